/*
 * Opens the editor for each kind of automated message and works out the acknowledge and confirm
 * boxes of the dialogs that enter members by hand. An edit function first makes sure that a
 * default text exists, then hands the editor a path and its captions; the result tells whether the
 * user saved. Messages that a group can have for itself pass through one shared routine, which
 * picks the list's file or the group's, while the rest name a single file. Delayed messages open a
 * task list instead, after a warning that is accepted once for both kinds. The box functions share
 * the stored settings and are meant to run as update, load, then save.
 */
#include "database/database_upgrade.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "members/group_names.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "requests/automated_messages_state.h"

#include <QFileInfo>

namespace {

constexpr char kAckHelp[] = "index20.htm#SendingAcknowledgementMessages";
constexpr char kDoubleOptHelp[] = "index76.htm";

/// The three parts of a default message: subject, heading and body.
struct DefaultText {
    const char* Subject;
    const char* Heading;
    const char* Body;
};

// Shared by the welcome and the reminder message. The text begins and ends inside a paragraph, and
// each "</P><P>" closes one and opens the next, so added paragraphs need the same pair.
constexpr char kWelcomeBody[] =
    "You can leave this list at any time by replying to this message and typing \"Unsubscribe\" in the subject\r\n"
    "</P><P>\r\n</P><P>%SIGNATURE%";

// An existing file is left as it is, so calling this before every edit cannot overwrite a text
// that the user has saved.
void WriteDefault(const QString& file, const QString& subject, const QString& heading, const QString& body)
{
    CreateDefaultAckMessageFile(file, subject, heading, body, true);
}

// Only -99 means the list; any other number, 0 included, is treated as a group's ID.
bool IsListWide(int groupId)
{
    return groupId == kListWideMessage;
}

// Asks for the instance at each call instead of keeping a reference, so the edit functions use
// whichever editor is in place at that moment.
AutomatedMessageEditor& Editor()
{
    return Instance<AutomatedMessageEditor>();
}

// What differs between the kinds. ListFile is a ready path, but GroupFile is a function, because
// calling it can create the group's folder and that must wait until a group is known to be meant.
// The prompts may stay null only when EditKind receives a prompt of its own.
struct KindOfMessage {
    const char* Caption;
    const char* ListPrompt;
    const char* GroupPrompt;
    QString ListFile;
    QString (*GroupFile)(int, bool);
    const char* TemplateName;
    bool Acknowledgement;
    const char* Help;
};

/// The list's message, or a group's: the defaults go into the list's file, or into the template that a group's new
/// message starts from.
bool EditKind(const KindOfMessage& kind, int groupId, const QString& subject, const QString& heading,
              const QString& body, const QString& prompt = {})
{
    const bool list = IsListWide(groupId);
    // The name is appended without a separator, so the settings folder's path has to end with one.
    const QString templateFile = GetSettingsFolder() + QString::fromLatin1(kind.TemplateName);
    // For a group the default goes into the template and not into the group's own file, which this
    // routine leaves unwritten; the editor gets both paths.
    WriteDefault(list ? kind.ListFile : templateFile, subject, heading, body);
    // The true creates the group's folder, so that the editor has a place to save to. The list's
    // message never gets here with its -99.
    const QString file = list ? kind.ListFile : kind.GroupFile(groupId, true);
    // A prompt passed in wins over both fixed ones. The reminder depends on this, since its
    // ListPrompt and GroupPrompt are null.
    return Editor().EditAutomatedMessage(
        {.Caption = QString::fromLatin1(kind.Caption),
         .Heading = prompt.isEmpty() ? QString::fromLatin1(list ? kind.ListPrompt : kind.GroupPrompt) : prompt,
         .MessageFile = file,
         .TemplateFile = templateFile,
         .Acknowledgement = kind.Acknowledgement,
         .GroupField = true,
         .HelpTopic = QString::fromLatin1(kind.Help)});
}

// For messages with one file and no variant for a group. TemplateFile stays empty, which means
// none, and no default is written here: a caller that has a default text must write it first.
bool EditSingle(const char* caption, const char* prompt, const QString& file, bool acknowledgement, bool groupField,
                const char* help)
{
    return Editor().EditAutomatedMessage({.Caption = QString::fromLatin1(caption),
                                          .Heading = QString::fromLatin1(prompt),
                                          .MessageFile = file,
                                          .Acknowledgement = acknowledgement,
                                          .GroupField = groupField,
                                          .HelpTopic = QString::fromLatin1(help)});
}

/// Asked once a run, before the first of the delayed welcome or reminder messages; a No asks again next time.
bool AcceptAdvancedOption(const char* warning)
{
    AutomatedMessageState& state = Instance<AutomatedMessageState>();
    if (state.AdvancedOptionAccepted)
        return true;
    // The flag is shared, so only the first caller's warning is seen: after a Yes for delayed
    // welcome messages, the delayed reminders open without their own.
    state.AdvancedOptionAccepted = Confirm(QString::fromLatin1(warning), MessageType::Warning);
    return state.AdvancedOptionAccepted;
}

// The welcome and reminder variants of a delayed schedule. ListFile and GroupFile name the initial
// message, not the schedule, whose path is derived from them.
struct DelayedKind {
    const char* Warning;
    int Mode;
    QString ListFile;
    QString (*GroupFile)(int, bool);
    const char* ListCaption;
    const char* GroupCaption;
};

bool EditDelayed(const DelayedKind& kind, int groupId, const QString& groupName, const TSmtpAddress& sender)
{
    // Asked before any path is built, so a No returns without creating the group's folder.
    if (!AcceptAdvancedOption(kind.Warning))
        return false;
    const bool list = IsListWide(groupId);
    // The schedule lies beside the initial message under the same name with ".skd". For a group
    // "News" the prefix is "News_Delayed", so a new task is named like "News_Delayed_1", and the
    // welcome caption is "News Delayed Welcome Messages". The stop conditions are saved with that
    // caption, so rewording it would separate them from an existing schedule.
    return EditTaskList(
        {.Mode = kind.Mode,
         .ScheduleFile = ScheduleFileOf(list ? kind.ListFile : kind.GroupFile(groupId, true)),
         .SectionPrefix = list ? QStringLiteral("Default_Delayed") : groupName + "_Delayed",
         .Caption = list ? QString::fromLatin1(kind.ListCaption) : groupName + QString::fromLatin1(kind.GroupCaption),
         .GroupName = groupName,
         .DefaultSender = sender});
}

}  // namespace

// Returns false, which callers read the same way as an edit that was not saved. The caption tells
// the user which message was meant.
bool AutomatedMessageEditorAlone::EditAutomatedMessage(const AutomatedMessageEdit& edit)
{
    ShowInformation(edit.Caption + ": the message editor is not available in this version.");
    return false;
}

// Reports false like a task list closed without OK, so callers need no special case for the absent
// window.
bool AutomatedMessageEditorAlone::EditTaskList(const TaskListEdit& edit)
{
    ShowInformation(edit.Caption + ": the task list is not available in this version.");
    return false;
}

// Public way to the task list; the delayed welcome and reminder messages use it too.
bool EditTaskList(const TaskListEdit& edit)
{
    return Editor().EditTaskList(edit);
}

// One default text serves both outcomes, chosen by the %CONDITION% marks when it is personalized:
// with success the subject ends in "has Succeeded", otherwise in "has Failed". Every condition
// needs its END mark, or the text after it would belong to the last branch.
bool EditSubscribeAcknowledgement(int groupId)
{
    return EditKind(
        {.Caption = "Edit Subscribe Acknowledgement",
         .ListPrompt = "Specify the message to send to users when they request subscription to your "
                       "mailing list",
         .GroupPrompt = "Specify the message to send to users when they request subscription to this "
                        "group",
         .ListFile = GetSubscribeAckFile(),
         .GroupFile = GetGroupSubscribeMessageFile,
         .TemplateName = "Recent_Subscribe.qvn",
         .Acknowledgement = true,
         .Help = kAckHelp},
        groupId,
        "Your Mailing List Subscription has %CONDITION:SUCCESS=TRUE%Succeeded%CONDITION:ELSE%Failed%CONDITION:END%",
        "Subscription of %EMAIL% to Mailing List",
        "Your request to join our mailing list has been processed.\r\n</P><P>\r\n%RESULT%\r\n</P><P>\r\n"
        "%CONDITION:SUCCESS=TRUE%Please advise us immediately if this action was incorrect.%CONDITION:ELSE%Please "
        "email us for assistance if you are unable to subscribe to our list.%CONDITION:END%"
        "\r\n</P><P>\r\n</P><P>%SIGNATURE%");
}

// Built like the subscribe acknowledgement but with its own template name, so that the default of
// one kind never serves as the starting text of the other.
bool EditUnsubscribeAcknowledgement(int groupId)
{
    return EditKind(
        {.Caption = "Edit Unsubscribe Acknowledgement",
         .ListPrompt = "Specify the message to send to members when they request removal from your "
                       "mailing list",
         .GroupPrompt = "Specify the message to send to members when they request removal from this "
                        "group",
         .ListFile = GetUnsubscribeAckFile(),
         .GroupFile = GetGroupUnsubscribeMessageFile,
         .TemplateName = "Recent_Unsubscribe.qvn",
         .Acknowledgement = true,
         .Help = kAckHelp},
        groupId,
        "Your Mailing List Removal Request has %CONDITION:SUCCESS=TRUE%Succeeded%CONDITION:ELSE%Failed%CONDITION:END%",
        "Removal of %EMAIL% from Mailing List",
        "Your request to leave our mailing list has been processed.\r\n</P><P>\r\n%RESULT%\r\n</P><P>\r\n"
        "%CONDITION:SUCCESS=TRUE%Please advise us immediately if this action was incorrect.%CONDITION:ELSE%Please "
        "email us for assistance if you are unable to remove yourself from our mailing list.%CONDITION:END%"
        "\r\n</P><P>\r\n</P><P>%SIGNATURE%");
}

// A change of address concerns the member and not one group, so there is no group variant and the
// group field is off. The default is written before the editor opens the same file.
bool EditEmailUpdateAcknowledgement()
{
    WriteDefault(
        GetModifyAckFile(),
        "Your Email Address Update has %CONDITION:SUCCESS=TRUE%Succeeded%CONDITION:ELSE%Failed%CONDITION:END%",
        "%CONDITION:SUCCESS=TRUE%Email Address Updated%CONDITION:ELSE%Email Address Update "
        "Failure%CONDITION:END%",
        "Your request to update your email address has been processed.\r\n</P><P>\r\n%RESULT%\r\n</P><P>\r\n"
        "%CONDITION:SUCCESS=TRUE%Please advise us immediately if this action was incorrect.%CONDITION:ELSE%Please "
        "email us for assistance if you are unable to update your address.%CONDITION:END%"
        "\r\n</P><P>\r\n</P><P>%SIGNATURE%");
    return EditSingle("Edit Update Acknowledgement",
                      "Specify the message to send when a member notifies of a change to their e-mail address:",
                      GetModifyAckFile(), true, false, kAckHelp);
}

// Has one file for the whole list, yet offers the group field, unlike the address update
// acknowledgement.
bool EditVacationAcknowledgement()
{
    // SUCCESS stands here for the new state and not for a failed request: true gives "Vacation
    // Mode Enabled", false "Vacation Mode Disabled". The same string serves as subject and
    // heading, and the hint about switching off appears only in the true branch.
    const QString title = "Vacation Mode %CONDITION:SUCCESS=TRUE%Enabled%CONDITION:ELSE%Disabled%CONDITION:END%";
    WriteDefault(GetVacationModeMessageFile(), title, title,
                 "Your request to turn %CONDITION:SUCCESS=TRUE%on%CONDITION:ELSE%off%CONDITION:END% Vacation mode "
                 "has been processed.\r\n</P><P>\r\n%RESULT%\r\n</P><P>\r\n%CONDITION:SUCCESS=TRUE%To recommence "
                 "your message delivery, reply to this message and change the subject to \"Vacation "
                 "OFF\"%CONDITION:END%\r\n</P><P>\r\n</P><P>%SIGNATURE%");
    return EditSingle("Edit Vacation Acknowledgement",
                      "Specify the message to send when a member changes their vacation status:",
                      GetVacationModeMessageFile(), true, true, kAckHelp);
}

// The ready-made message has to be copied before EditKind runs, because the editor then opens the
// same path.
bool EditWelcomeMessage(int groupId)
{
    // A group with a ready-made welcome message of its name starts from that one.
    if (!IsListWide(groupId)) {
        // Without a name there is nothing to look up, so the copy is skipped and the group starts
        // from the template that EditKind writes.
        const QString name = GetGroupNameByID(groupId);
        if (!name.isEmpty())
            CopyDefaultMessageFile(name, GetGroupWelcomeMessageFile(groupId, true), GetSettingsFolder());
    }
    return EditKind({.Caption = "Edit Welcome Message",
                     .ListPrompt = "Specify the message sent to members when they are added to a group (for the "
                                   "first time)",
                     .GroupPrompt = "Specify the message sent to members when they are added to this group (for the "
                                    "first time)",
                     .ListFile = GetDefaultWelcomeMessageFile(),
                     .GroupFile = GetGroupWelcomeMessageFile,
                     .TemplateName = "Recent_Welcome.qvn",
                     .Acknowledgement = false,
                     .Help = "index20.htm#WelcomeMessages"},
                    groupId, "Welcome to our Mailing List", "You have joined the group \"%GROUP%\"", kWelcomeBody);
}

// Passes the welcome message's own files, from which the schedule's path is derived. Mode 2
// selects delayed welcome messages in the task list.
bool EditDelayedWelcomeMessages(int groupId, const QString& groupName, const TSmtpAddress& defaultSender)
{
    return EditDelayed({.Warning = "ADVANCED OPTION WARNING\r\n\r\n"
                                   "This is an advanced function that allows you to send additional, delayed messages "
                                   "after the initial Welcome message."
                                   "\r\n\r\nDo you want to continue?",
                        .Mode = 2,
                        .ListFile = GetDefaultWelcomeMessageFile(),
                        .GroupFile = GetGroupWelcomeMessageFile,
                        .ListCaption = "Mailing List Delayed Welcome Messages",
                        .GroupCaption = " Delayed Welcome Messages"},
                       groupId, groupName, defaultSender);
}

bool EditReminderMessage(int groupId)
{
    // Read each time the editor opens, so the prompt shows the current setting; a frequency of 6
    // gives "(every 6 months)".
    const int months = Instance<TAutomatedMessages>().SendReminderFrequency;
    const bool list = IsListWide(groupId);
    const QString prompt =
        list ? Format("Specify the reminder message sent to members on the anniversary of their joining (every %d "
                      "months)",
                      months)
             : Format("Specify the reminder message sent to members on the anniversary of their joining this group "
                      "(every %d months)",
                      months);
    // Both fixed prompts are left out because the finished prompt is passed as the last argument.
    // It must not be empty, or EditKind would fall back to the null pointers.
    return EditKind({.Caption = "Edit Reminder Message",
                     .ListFile = GetDefaultReminderMessageFile(),
                     .GroupFile = GetGroupReminderMessageFile,
                     .TemplateName = "Recent_Reminder.qvn",
                     .Acknowledgement = false,
                     .Help = "index20.htm#ReminderMessages"},
                    groupId, "Mailing List Subscription Reminder", "You are a member of the group \"%GROUP%\"",
                    kWelcomeBody, prompt);
}

// Differs from the delayed welcome messages in its files, captions and Mode 4. The two must keep
// different modes, since the task list tells them apart by that number.
bool EditDelayedReminderMessages(int groupId, const QString& groupName, const TSmtpAddress& defaultSender)
{
    return EditDelayed({.Warning = "ADVANCED OPTION WARNING\r\n\r\n"
                                   "This is an advanced function that allows you to send additional, delayed messages "
                                   "after the initial Reminder message."
                                   "\r\n\r\nDo you want to continue?",
                        .Mode = 4,
                        .ListFile = GetDefaultReminderMessageFile(),
                        .GroupFile = GetGroupReminderMessageFile,
                        .ListCaption = "Mailing List Delayed Reminder Messages",
                        .GroupCaption = " Delayed Reminder Messages"},
                       groupId, groupName, defaultSender);
}

// The text asks the reader to keep the subject line because sending adds the confirmation tag
// there: for ID 12 the subject becomes "Confirm your Subscription  (QVN-ID:12)". An edited message
// should keep that request.
bool EditSubscribeDoubleOptInMessage(int groupId)
{
    return EditKind(
        {.Caption = "Edit Subscribe Double Opt-In",
         .ListPrompt = "Specify the message sent to members when they request a subscription to your mailing list "
                       "and need to confirm it",
         .GroupPrompt = "Specify the message sent to members when they request a subscription to this group and "
                        "need to confirm it",
         .ListFile = GetDefaultSubDoubleOptFile(),
         .GroupFile = GetGroupSubDoubleOptMessageFile,
         .TemplateName = "Recent_SubDoubleOpt.qvn",
         .Acknowledgement = false,
         .Help = kDoubleOptHelp},
        groupId, "Confirm your Subscription", "Confirm your Subscription to %GROUP%",
        "Your request to join the group, %GROUP%, has been received.\r\n</P><P>\r\nTo complete the subscription "
        "process you must <B>reply to this message</B> without removing the subject line.\r\n</P><P>\r\nIf you do "
        "not wish to join the mailing list then no further action is required.\r\n</P><P>\r\n</P><P>%SIGNATURE%\r\n"
        "</P><P>\r\n\r\n</P><P>\r\n<font size=\"1\">SUB-ID: %RESULT%</font>");
}

// The removal counterpart of the opt-in message, with its own files and template. The subject is
// tagged in the same way on sending, so this text also asks for a reply with the subject intact.
bool EditUnsubscribeDoubleOptOutMessage(int groupId)
{
    return EditKind(
        {.Caption = "Edit Unsubscribe Double Opt-Out",
         .ListPrompt = "Specify the message sent to members when they request removal from your mailing list and "
                       "need to confirm it",
         .GroupPrompt = "Specify the message sent to members when they request removal from this group and need to "
                        "confirm it",
         .ListFile = GetDefaultUnsubDoubleOptFile(),
         .GroupFile = GetGroupUnsubDoubleOptMessageFile,
         .TemplateName = "Recent_UnsubDoubleOpt.qvn",
         .Acknowledgement = false,
         .Help = kDoubleOptHelp},
        groupId, "Confirm your Removal", "Confirm your Removal from %GROUP%",
        "Your request to be leave our mailing list has been received.\r\n</P><P>\r\nIn order to complete the removal "
        "process you must <B>reply to this message</B> without removing the subject line.\r\n</P><P>\r\nIf you do "
        "not wish to leave the mailing list then no further action is required\r\n</P><P>\r\n</P><P>%SIGNATURE%\r\n"
        "</P><P>\r\n\r\n</P><P>\r\n<font size=\"1\">UNSUB-ID: %RESULT%</font>");
}

// This default has no result and no condition, since the greeting answers no request; it is
// therefore not marked as an acknowledgement either.
bool EditBirthdayGreeting()
{
    WriteDefault(GetBirthdayMessageFile(), "Happy Birthday", "Happy Birthday %FirstName%",
                 "We wish you all the best for your birthday!");
    return EditSingle("Edit Birthday Greeting",
                      "Specify the message sent to members on their birthday (if it is known)",
                      GetBirthdayMessageFile(), false, false, kAckHelp);
}

// The caller supplies the path, as each rule can have its own message. No default is written, so
// the file may not exist yet when the editor receives it.
bool EditAutoResponderMessage(const QString& file)
{
    return EditSingle("Edit Auto-Responder",
                      "Specify the message to send in response to messages that match your current rule", file, false,
                      false, "index74.htm");
}

// The caller decides about the group field, because a delayed message may or may not belong to a
// group. As with the auto-responder, no default text is written.
bool EditDelayedMessage(const QString& file, bool groupField)
{
    return EditSingle("Edit Delayed Message", "Specify the message to be sent after the specified delay", file, false,
                      groupField, "index60.htm#DelayedMessages");
}

// %RESULT% carries the reason for the refusal into the text, so a message edited without it would
// no longer tell the sender why.
bool EditUnforwardableMessage()
{
    WriteDefault(GetUnforwardableMessageFile(), "Your message was not sent",
                 "Your message to our mailing list was not sent",
                 "You have sent a message intended for our mailing list however it could not be forwarded to other "
                 "members.\r\n</P><P>\r\n%RESULT%\r\n</P><P>\r\nPlease email us if you continue to have problems "
                 "sending to our mailing list.\r\n</P><P>\r\n</P><P>%SIGNATURE%");
    return EditSingle("Edit Unforwardable Message Acknowledgement",
                      "Specify the acknowledgement message that is sent when a message is not forwarded due to "
                      "insufficient sending rights",
                      GetUnforwardableMessageFile(), true, false, kAckHelp);
}

// The options of the dialogs that enter members by hand

AckOptionBoxes UpdateAckOptionCheckBoxes(int action, const QString& group)
{
    // All boxes start disabled, and each case enables only what applies to its action.
    AckOptionBoxes boxes;
    switch (action) {
    case -1:
        // An empty path means that no message applies to the group, by its own choice or by the
        // settings, so there would be nothing to send and the box stays disabled.
        boxes.AcknowledgeEnabled = !GetUnsubscribeAckFileForGroup(group).isEmpty();
        boxes.ConfirmEnabled = !GetUnsubDoubleOptFileForGroup(group).isEmpty();
        boxes.ConfirmCaption = QStringLiteral("Require contacts to confirm their removal via email");
        break;
    case 1:
        // Either message is enough: a group without a subscribe acknowledgement but with a welcome
        // message still enables the box.
        boxes.AcknowledgeEnabled =
            !GetSubscribeAckFileForGroup(group).isEmpty() || !GetWelcomeMessageFileForGroup(group).isEmpty();
        boxes.ConfirmEnabled = !GetSubDoubleOptFileForGroup(group).isEmpty();
        boxes.ConfirmCaption = QStringLiteral("Require contacts to confirm their subscription via email");
        break;
    case 5:
        // Depends on a setting alone, since this acknowledgement has no group variant.
        // ConfirmEnabled keeps its false, so a modification never offers confirmation.
        boxes.AcknowledgeEnabled = Instance<TAutomatedMessages>().ModifyAcknowledgement;
        boxes.ConfirmCaption = QStringLiteral("Require contacts to confirm via email");
        break;
    // Even with both boxes disabled the caption is set, so the window does not show an empty
    // label.
    default: boxes.ConfirmCaption = QStringLiteral("Require contacts to confirm via email"); break;
    }
    // Has to follow the switch, as it combines what the cases have set.
    boxes.LabelEnabled = boxes.AcknowledgeEnabled || boxes.ConfirmEnabled;
    return boxes;
}

// Takes the enabled states that UpdateAckOptionCheckBoxes worked out. Despite its name it can also
// change a setting.
AckOptionChecks LoadAckOptionCheckBoxes(bool acknowledgeEnabled, bool confirmEnabled)
{
    TDoubleOptInSettings& doubleOpt = Instance<TDoubleOptInSettings>();
    // The stored choice is cleared and not merely hidden: if it was true while double opt is off,
    // it becomes false and stays so when double opt is turned on again.
    if (!doubleOpt.IsEnabled())
        doubleOpt.DoubleOptInManualEntries = false;
    // A disabled box shows no check mark even if its setting is true; the acknowledge setting
    // itself is left alone.
    return {.Acknowledge = acknowledgeEnabled && Instance<TAutomatedMessages>().AckManualEntries,
            .Confirm = confirmEnabled && doubleOpt.DoubleOptInManualEntries};
}

// Expects the same enabled states that were used for loading.
void SaveAckOptionCheckBoxes(bool acknowledgeEnabled, bool acknowledge, bool confirmEnabled, bool confirm)
{
    // A disabled box was shown unchecked whatever its setting, so saving it would turn a stored
    // true into false. Skipping it keeps the user's choice for the next action or group that
    // enables the box.
    if (acknowledgeEnabled)
        Instance<TAutomatedMessages>().AckManualEntries = acknowledge;
    if (confirmEnabled)
        Instance<TDoubleOptInSettings>().DoubleOptInManualEntries = confirm;
}
