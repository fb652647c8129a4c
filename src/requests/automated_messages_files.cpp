#include "compose/message_files.h"
#include "database/data_module.h"
#include "database/database_upgrade.h"
#include "database/tables/group_table.h"
#include "foundation/format.h"
#include "foundation/member_address.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "members/group_names.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "requests/automated_messages_state.h"
#include "sending/sending_profile.h"
#include "sending/sending_profiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

/// How a group answers each kind of message. Stored with the group; keep the values.
enum class GroupChoice { ListMessage = 0, OwnMessage = 1, None = 2 };

QString InSettings(const char* name)
{
    return GetSettingsFolder() + QString::fromLatin1(name);
}

struct ChosenGroup {
    int Id = -1;
    GroupChoice Choice = GroupChoice::ListMessage;
};

/// The group and its choice for the field; a group that does not exist uses the list's message.
ChosenGroup GroupChoiceOf(const QString& group, const char* field)
{
    ChosenGroup chosen;
    if (!dmQV().DBQV.IsOpen())
        return chosen;
    chosen.Id = GetGroupIDByName(group.trimmed(), false, true, false);
    if (chosen.Id < 0)
        return chosen;
    try {
        const Value value =
            dmQV().DBQV.QueryValue(Format("SELECT \"%s\" FROM qvn_grps WHERE \"Index\" = ?", field), {chosen.Id});
        const qint64 stored = value.IsNull() ? 0 : value.AsInteger();
        if (stored == 1 || stored == 2)
            chosen.Choice = static_cast<GroupChoice>(stored);
    } catch (const std::exception&) {
        chosen.Id = -1;
    }
    return chosen;
}

QString ExistingOrEmpty(const QString& file)
{
    return QFileInfo::exists(file) ? file : QString();
}

/// The file of an acknowledgement or a confirmation request: the group's own when it has one, none when it sends
/// none, else the list's when its switch is on.
QString FileForGroup(const QString& group, const char* field, QString (*groupFile)(int, bool), bool listSwitch,
                     const QString& listFile)
{
    const ChosenGroup chosen = GroupChoiceOf(group, field);
    if (chosen.Choice == GroupChoice::None)
        return {};
    if (chosen.Choice == GroupChoice::OwnMessage) {
        const QString own = ExistingOrEmpty(groupFile(chosen.Id, false));
        if (!own.isEmpty())
            return own;
    }
    return listSwitch ? listFile : QString();
}

}  // namespace

QString GetResponderFolder(bool create)
{
    const QString folder = GetSettingsFolder() + QStringLiteral("Responder/");
    if (create)
        QDir().mkpath(folder);
    return folder;
}

QString ScheduleFileOf(const QString& messageFile)
{
    return SkdFileName(messageFile);
}

QString GetGroupWelcomeSkdFile(int groupId, bool create)
{
    return ScheduleFileOf(GetGroupWelcomeMessageFile(groupId, create));
}

QString GetGroupReminderSkdFile(int groupId, bool create)
{
    return ScheduleFileOf(GetGroupReminderMessageFile(groupId, create));
}

QString GetSubscribeAckFile()
{
    return InSettings("Subscribe.qvn");
}

QString GetUnsubscribeAckFile()
{
    return InSettings("Unsubscribe.qvn");
}

QString GetModifyAckFile()
{
    return InSettings("Modify.qvn");
}

QString GetVacationModeMessageFile()
{
    return InSettings("VacationMode.qvn");
}

QString GetDefaultWelcomeMessageFile()
{
    return InSettings("Default_Welcome.qvn");
}

QString GetDefaultWelcomeSkdFile()
{
    return ScheduleFileOf(GetDefaultWelcomeMessageFile());
}

QString GetDefaultReminderMessageFile()
{
    return InSettings("Default_Reminder.qvn");
}

QString GetDefaultReminderSkdFile()
{
    return ScheduleFileOf(GetDefaultReminderMessageFile());
}

QString GetDefaultSubDoubleOptFile()
{
    return InSettings("Default_SubDoubleOpt.qvn");
}

QString GetDefaultUnsubDoubleOptFile()
{
    return InSettings("Default_UnsubDoubleOpt.qvn");
}

QString GetBirthdayMessageFile()
{
    return InSettings("Birthday.qvn");
}

QString GetUnforwardableMessageFile()
{
    return InSettings("Unforwardable.qvn");
}

QString GetWelcomeMessageFileForGroup(const QString& group)
{
    const ChosenGroup chosen = GroupChoiceOf(group, "SendWelcomeMessage");
    if (chosen.Choice == GroupChoice::None)
        return {};
    QString file;
    if (chosen.Choice == GroupChoice::OwnMessage) {
        const QString own = GetGroupWelcomeMessageFile(chosen.Id, false);
        // A group made with a ready-made welcome message of its name gets that one the first time.
        if (!QFileInfo::exists(own))
            CopyDefaultMessageFile(group.trimmed(), own, GetSettingsFolder());
        file = ExistingOrEmpty(own);
    }
    if (file.isEmpty() && Instance<TAutomatedMessages>().SendWelcomeMessageForUnassignedGroups)
        file = GetDefaultWelcomeMessageFile();
    return file;
}

QString GetWelcomeSkdFileForGroup(const QString& group)
{
    const QString file = GetWelcomeMessageFileForGroup(group);
    return file.isEmpty() ? QString() : ScheduleFileOf(file);
}

QString GetSubscribeAckFileForGroup(const QString& group)
{
    return FileForGroup(group, "SendSubscribeAck", GetGroupSubscribeMessageFile,
                        Instance<TAutomatedMessages>().SubAcknowledgement, GetSubscribeAckFile());
}

QString GetUnsubscribeAckFileForGroup(const QString& group)
{
    return FileForGroup(group, "SendUnsubscribeAck", GetGroupUnsubscribeMessageFile,
                        Instance<TAutomatedMessages>().UnsubAcknowledgement, GetUnsubscribeAckFile());
}

QString GetSubDoubleOptFileForGroup(const QString& group)
{
    if (!Instance<TDoubleOptInSettings>().SubscribeDoubleOptIn)
        return {};
    return FileForGroup(group, "SendDoubleOptIn", GetGroupSubDoubleOptMessageFile, true, GetDefaultSubDoubleOptFile());
}

QString GetUnsubDoubleOptFileForGroup(const QString& group)
{
    if (!Instance<TDoubleOptInSettings>().UnsubscribeDoubleOptIn)
        return {};
    return FileForGroup(group, "SendDoubleOptOut", GetGroupUnsubDoubleOptMessageFile, true,
                        GetDefaultUnsubDoubleOptFile());
}

// Default texts

namespace {

constexpr char kBuiltInTemplate[] = "<HTML><BODY>\r\n<h2>%HEADING%</h2>\r\n<P>%BODY%</P>\r\n</BODY></HTML>";

const QString& AckTemplate()
{
    AutomatedMessageState& state = Instance<AutomatedMessageState>();
    if (!state.TemplateText) {
        QFile file(state.ShippedFile("Template.html"));
        state.TemplateText = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    return *state.TemplateText;
}

QString ReplaceNoCase(QString text, const QString& token, const QString& value)
{
    return text.replace(token, value, Qt::CaseInsensitive);
}

}  // namespace

QString BuildAckHtmlBody(const QString& heading, const QString& body)
{
    QString html = AckTemplate();
    if (html.trimmed().isEmpty())
        html = QString::fromLatin1(kBuiltInTemplate);
    TSendingProfile profile;
    Instance<TSendingProfiles>().ProfileByID(kAutomatedProfile, kAutomatedProfile, profile);
    QString signature = GetSendingSignatureText(profile.Signature, true, false);
    if (signature.trimmed().isEmpty())
        signature = QStringLiteral("Thank You");
    // The heading and body may hold the signature token themselves: the signature goes in last.
    html = ReplaceNoCase(html, "%HEADING%", heading);
    html = ReplaceNoCase(html, "%BODY%", body);
    return ReplaceNoCase(html, "%SIGNATURE%", signature);
}

void CreateDefaultAckMessageFile(const QString& file, const QString& subject, const QString& heading,
                                 const QString& body, bool html)
{
    if (QFileInfo::exists(file))
        return;
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QString plain = JoinNonEmpty(heading, body, u"\r\n\r\n");
    SaveQVNMessageFile(file, subject, html ? BuildAckHtmlBody(heading, body) : plain, plain, html);
}
