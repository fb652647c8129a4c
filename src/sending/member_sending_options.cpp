#include "sending/member_sending_options.h"

#include "foundation/html_text.h"
#include "foundation/ini_values.h"
#include "foundation/settings/setting_keys.h"
#include "foundation/settings_folder.h"
#include "foundation/string_lists.h"

#include <QFile>
#include <QFileInfo>

namespace {

using MS = TMemberSendingOptions;
constexpr char kSection[] = "Member_Sending";
const SettingKey<MS> kKeys[] = {
    {kSection, "SendWarningMessage", &MS::SendWarningMessage},
    {kSection, "ForwardInPlainText", &MS::ForwardInPlainText},
    {kSection, "ForwardAttachments", &MS::ForwardAttachments},
    {kSection, "ForwardGroupInSubject", &MS::ForwardGroupInSubject},
    {kSection, "ForwardedMessageSenderEmailOption", &MS::ForwardedMessageSenderEmailOption},
    {kSection, "ForwardedMessageSenderNameOption", &MS::ForwardedMessageSenderNameOption},
    {kSection, "MemberSendingModeration", &MS::MemberSendingModeration},
    {kSection, "MemberSendingDefaultGroup", &MS::MemberSendingDefaultGroup},
    {kSection, "AddMembersMessageHeader", &MS::AddMembersMessageHeader},
    {kSection, "AddMembersMessageFooter", &MS::AddMembersMessageFooter},
    {kSection, "ForwardingGroup", &MS::ForwardingGroup},
    {kSection, "ForwardingRights", &MS::ForwardingRights},
    {kSection, "ForwardingAddresses", &MS::ForwardingAddresses},
    {kSection, "PermittedMemberSendingGroup", &MS::PermittedMemberSendingGroup},
    {kSection, "MemberMessageDetermination", &MS::MemberMessageDetermination},
    {kSection, "DefaultNoMemberSending", &MS::DefaultNoMemberSending},
    {kSection, "AlsoSendToSubGroups", &MS::AlsoSendToSubGroups},
    {kSection, "AddMemberMessagesToMembersHistory", &MS::AddMemberMessagesToMembersHistory},
    {kSection, "AllowMemberSending", &MS::AllowMemberSending},
};

struct TextFile {
    const char* Name;
    QStringList MS::*List;
};
const TextFile kFiles[] = {
    {"MembersHeader.txt", &MS::HeaderPlain},
    {"MembersHeader.html", &MS::HeaderHTML},
    {"MembersFooter.txt", &MS::FooterPlain},
    {"MembersFooter.html", &MS::FooterHTML},
};

QString FolderOrSettings(const QString& folder)
{
    QString result = folder.isEmpty() ? GetSettingsFolder() : folder;
    if (!result.endsWith('/'))
        result += '/';
    return result;
}

QString Joined(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

/// The HTML text when there is one, else the plain text made HTML; or the plain text.
QString FramingText(const QStringList& plain, const QStringList& html, bool asHtml, bool leadingBreak)
{
    if (!asHtml)
        return (leadingBreak ? QStringLiteral("\r\n") : QString()) + Joined(plain);
    const QString htmlText = Joined(html);
    if (!htmlText.trimmed().isEmpty())
        return (leadingBreak ? QStringLiteral("\r\n<BR>") : QString()) + htmlText;
    return TextToHtml(Joined(plain), {.BrBeforeFirst = leadingBreak});
}

}  // namespace

void TMemberSendingOptions::Load(const IniFile& ini, const QString& folder)
{
    const UnreadKeys unread = LoadKeys<MS>(ini, *this, kKeys, TMemberSendingOptions());
    if (ForwardedMessageSenderEmailOption.isEmpty())
        ForwardedMessageSenderEmailOption = QStringLiteral("D");
    if (ForwardedMessageSenderNameOption.isEmpty())
        ForwardedMessageSenderNameOption = QStringLiteral("G");
    // Older versions only knew whether posts were moderated.
    if (unread.contains("MemberSendingModeration"))
        MemberSendingModeration = IniReadBool(ini, "Settings", "ModerateMessages", false) ? 2 : 0;

    const QString place = FolderOrSettings(folder);
    for (const TextFile& file : kFiles) {
        QStringList& list = this->*file.List;
        list.clear();
        if (QFileInfo::exists(place + file.Name))
            LoadListFromFile(list, place + file.Name);
    }
    if (Joined(HeaderPlain).trimmed().isEmpty())
        HeaderPlain = {"*** Member's Message ****", "Sender: %FullName% <%Email%>", "Date: %Date%"};
}

void TMemberSendingOptions::Save(IniFile& ini, const QString& folder) const
{
    SaveKeys<MS>(ini, *this, kKeys);
    const QString place = FolderOrSettings(folder);
    for (const TextFile& file : kFiles) {
        const QStringList& list = this->*file.List;
        // An empty text is no file, so that the next load gives the default of the plain header again.
        if (Joined(list).trimmed().isEmpty())
            QFile::remove(place + file.Name);
        else
            SaveListToFile(list, place + file.Name);
    }
}

QString TMemberSendingOptions::GetHeader(bool html, bool leadingBreak) const
{
    return FramingText(HeaderPlain, HeaderHTML, html, leadingBreak);
}

QString TMemberSendingOptions::GetFooter(bool html, bool leadingBreak) const
{
    return FramingText(FooterPlain, FooterHTML, html, leadingBreak);
}

bool TMemberSendingOptions::CanSendWarningMessage() const
{
    return AllowMemberSending && SendWarningMessage && QFileInfo::exists(GetUnforwardableMessageFile());
}

QString GetUnforwardableMessageFile()
{
    return GetSettingsFilePath("Unforwardable.qvn");
}
