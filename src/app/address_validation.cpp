#include "app/address_validation.h"

#include "app/program_settings.h"
#include "database/data_module.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "platform/program_state.h"
#include "sending/mail_send.h"
#include "sending/recipient_list_build.h"
#include "sending/recipient_table.h"
#include "sending/sending_profiles.h"

#include <QFileInfo>

#include <algorithm>

namespace {

constexpr char kSection[] = "Validate_Defaults";
constexpr char kTag[] = "ValidateMemberAddresses";

/// The scratch recipient table, closed and deleted on every way out.
class ValidationTable {
public:
    ValidationTable() : m_file(CreateOrLoadSendMailTable({})) {}
    ~ValidationTable()
    {
        try {
            if (SendListActive())
                CloseSendMailTable(true);
        } catch (const std::exception& error) {
            AddToDebugLog(kTag, "Error: %s", ErrorText(error));
        }
    }
    ValidationTable(const ValidationTable&) = delete;
    ValidationTable& operator=(const ValidationTable&) = delete;

    bool Opened() const { return !m_file.isEmpty(); }

private:
    QString m_file;
};

void ChooseMembers(ValidatedMembers members)
{
    Table& table = dmQV().tblMain;
    switch (members) {
    case ValidatedMembers::Displayed: break;
    case ValidatedMembers::NeverValidated:
        table.SetFilter(QuoteText(u"Validated") + " = NULL");
        table.SetFiltered(true);
        break;
    case ValidatedMembers::All: table.SetFiltered(false); break;
    }
}

}  // namespace

AddressValidationChoice LoadValidationDefaults()
{
    AddressValidationChoice choice;
    IniFile ini(GetSettingsIniFileName());
    if (QFileInfo::exists(ini.FileName()) && !ini.Reload())
        return choice;
    choice.Method = std::clamp(IniReadInt(ini, kSection, "ValidateMethod", choice.Method), 0, 2);
    choice.ThreadCount = std::clamp(IniReadInt(ini, kSection, "ThreadCount", choice.ThreadCount), 1, 100);
    choice.TimeOut = std::clamp(IniReadInt(ini, kSection, "TimeOut", choice.TimeOut), 10, 240);
    return choice;
}

void SaveValidationDefaults(const AddressValidationChoice& choice)
{
    IniFile ini(GetSettingsIniFileName());
    if (QFileInfo::exists(ini.FileName()) && !ini.Reload())
        return;
    IniWriteInt(ini, kSection, "ValidateMethod", choice.Method);
    IniWriteInt(ini, kSection, "ThreadCount", choice.ThreadCount);
    IniWriteInt(ini, kSection, "TimeOut", choice.TimeOut);
    if (!ini.UpdateFile())
        AddToDebugLog(kTag, "Cannot write %s", ini.FileName());
}

bool ValidateMemberAddresses(const std::function<bool(AddressValidationChoice& choice)>& ask)
{
    const ValidationTable table;
    if (!table.Opened())
        return false;
    AddressValidationChoice choice = LoadValidationDefaults();
    if (!ask(choice))
        return false;
    SaveValidationDefaults(choice);
    ChooseMembers(choice.Members);
    if (!BuildRecipientList(MemberRecipientBuild{.ValidationList = true}))
        return false;
    const int count = dmQV().SendListDB.QueryValue("SELECT COUNT(*) FROM \"" + SendListTableName() + "\"").AsInt();
    AddToDebugLog(kTag, "Recipients: %d", count);
    if (count == 0)
        return false;
    Instance<TProgramSettings>().AddressesHaveBeenValidated = true;
    TSendingProfiles& profiles = Instance<TSendingProfiles>();
    return dmMailSend().SendMail({.RecipientCount = count,
                                  .FromTable = true,
                                  .Validation = true,
                                  .ValidateMethod = choice.Method,
                                  .ValidateConnections = choice.ThreadCount,
                                  .ValidateTimeOut = choice.TimeOut,
                                  .ErrorMode = 1,
                                  .Sender = profiles.GetSenderAddress(SendingRole::Administrator),
                                  .Profile = profiles.GetProfile(SendingRole::Administrator)});
}
