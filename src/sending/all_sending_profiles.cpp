#include "sending/all_sending_profiles.h"

#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/ini_values.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "platform/program_state.h"
#include "sending/sending_profiles.h"

namespace {

bool ValidIndex(int index, int count)
{
    return index >= 0 && index < count;
}

bool IsFixedItem(const QString& item)
{
    return item == QLatin1String(kNoProfileItem) || item == QLatin1String(kNewProfileItem);
}

}  // namespace

// The whole list

int TAllSendingProfilesList::Add(const TSendingProfile& profile)
{
    m_profiles.append(profile);
    return Count() - 1;
}

TSendingProfile TAllSendingProfilesList::GetProfileByIndex(int index) const
{
    if (!ValidIndex(index, Count()))
        throw EVtFunctionError(Format("Sending profile index error (%d)", index));
    return m_profiles[index];
}

void TAllSendingProfilesList::SetProfileByIndex(int index, const TSendingProfile& profile)
{
    if (!ValidIndex(index, Count()))
        throw EVtFunctionError(Format("Sending profile index error (%d)", index));
    m_profiles[index] = profile;
}

void TAllSendingProfilesList::Delete(int index)
{
    if (ValidIndex(index, Count()))
        m_profiles.removeAt(index);
}

bool TAllSendingProfilesList::MoveUp(int index)
{
    if (index <= 0 || index >= Count())
        return false;
    m_profiles.swapItemsAt(index, index - 1);
    return true;
}

bool TAllSendingProfilesList::MoveDown(int index)
{
    if (index < 0 || index >= Count() - 1)
        return false;
    m_profiles.swapItemsAt(index, index + 1);
    return true;
}

void TAllSendingProfilesList::AssignTo(QStringList& items) const
{
    items.clear();
    for (const TSendingProfile& profile : m_profiles)
        items.append(SendingProfileItemText(profile));
}

bool TAllSendingProfilesList::LoadFromIni(const QString& fileName)
{
    Clear();
    return LoadProfilesFromIni(fileName, 0, [this](const TSendingProfile& profile) { Add(profile); });
}

bool TAllSendingProfilesList::SaveToIni(const QString& fileName)
{
    AddToDebugLog("TAllSendingProfilesList.SaveToIni", "Start: %s", fileName);
    try {
        if (fileName.isEmpty())
            throw EError("Sending profiles save failure: No filename");
        IniFile ini = OpenAccountsFile(fileName);
        ini.WriteString("Settings", "Note", "When editing this file manually ensure every account has a unique ID");
        IniWriteInt(ini, "Settings", "SendingProfileCount", Count());
        for (int index = 0; index < Count(); ++index)
            m_profiles[index].SaveToIni(ini, SendingProfileSection(index + 1));
        SaveAccountsFile(ini);
        Instance<TSendingProfiles>().ResetCache();
        AddToDebugLog("TAllSendingProfilesList.SaveToIni", "End");
        return true;
    } catch (const EError& error) {
        AddToDebugLog("TAllSendingProfilesList.SaveToIni", "Error: %s", error.Message());
        ShowError("An error was encountered saving your sending profiles:\r\n" + error.Message());
        return false;
    }
}

bool LoadProfilesFromIni(const QString& fileName, int skipMethod,
                         const std::function<void(const TSendingProfile&)>& receiver)
{
    AddToDebugLog("_LoadProfilesFromIni", "Start: %s", fileName);
    try {
        const IniFile ini = OpenAccountsFile(fileName);
        bool isNumber = false;
        const int count = ini.ReadString("Settings", "SendingProfileCount").trimmed().toInt(&isNumber);
        if (!isNumber) {
            AddToDebugLog("_LoadProfilesFromIni", "Error: Count=0");
            return false;
        }
        AddToDebugLog("_LoadProfilesFromIni", "Count: %d", count);
        for (int number = 1; number <= count; ++number) {
            TSendingProfile profile;
            profile.LoadFromIni(ini, SendingProfileSection(number));
            if (profile.GetSendingMethod() == skipMethod)
                continue;
            AddToDebugLog("_LoadProfilesFromIni", "Adding: %s", profile.GetProfileName());
            receiver(profile);
        }
        return true;
    } catch (const EError& error) {
        AddToDebugLog("_LoadProfilesFromIni", "Error: %s", error.Message());
        ShowError("An error was encountered loading your sending profiles:\r\n" + error.Message());
        return false;
    }
}

// Items

QString SendingProfileItemText(const TSendingProfile& profile)
{
    return Format("%d~%d~%s", profile.ID, profile.GetSendingMethod(), profile.GetProfileName());
}

QStringList SendingProfileItems(int skipMethod, bool addNew)
{
    AddToDebugLog("AddSendingProfilesToCombo", "Start");
    QStringList items;
    LoadProfilesFromIni(Instance<TSendingProfiles>().GetProfilesIniFilename(), skipMethod,
                        [&items](const TSendingProfile& profile) { items.append(SendingProfileItemText(profile)); });
    AddToDebugLog("AddSendingProfilesToCombo", "Count: %d", items.size());
    if (items.isEmpty())
        items.append(kNoProfileItem);
    if (addNew)
        items.append(kNewProfileItem);
    AddToDebugLog("AddSendingProfilesToCombo", "End");
    return items;
}

int SendingProfileItemID(const QString& item)
{
    return IsFixedItem(item) ? -1 : TextToIntDef(TextBefore(item, u"~"), -1);
}

int SendingProfileItemMethod(const QString& item)
{
    return IsFixedItem(item) ? 0 : TextToIntDef(SplitAtText3(item, u"~").Second, 0);
}

QString SendingProfileItemName(const QString& item)
{
    return IsFixedItem(item) ? item : SplitAtText3(item, u"~").Third;
}

QString SendingProfileItemCaption(const QString& item, const QString& senderText)
{
    const QString name = SendingProfileItemName(item);
    return senderText.isEmpty() || IsFixedItem(item) ? name : Format("%s, Sender: %s", name, senderText);
}

int FindSendingProfileItem(const QStringList& items, int id, int currentIndex)
{
    if (items.isEmpty())
        return -1;
    if (IsRolePseudoID(id))
        id = Instance<TSendingProfiles>().GetRoleProfileID(RoleOfPseudoID(id));
    const QString start = QString::number(id) + '~';
    for (int index = 0; index < items.size(); ++index)
        if (items[index].startsWith(start))
            return index;
    return ValidIndex(currentIndex, static_cast<int>(items.size())) ? currentIndex : 0;
}
