/*
 * Does the work behind the lists of automatic tasks, responder rules and delayed messages, which
 * are all kept as INI files with one section per entry. Each operation on a list reads the file
 * anew, changes that copy and writes it back, so nothing is held between calls. The mode of a list
 * selects its texts and its sort order. The rest turns a schedule's stop conditions into dialog
 * choices and back, and sends a rule's response or a delayed message to addresses that were
 * entered. LoadRuleForSending comes before SendRuleToAddresses, as it turns away rules that cannot
 * be sent this way.
 */
#include "incoming/automatic_task_list.h"

#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/request_settings.h"
#include "foundation/text.h"
#include "members/history_codes.h"
#include "members/request_checks.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "requests/delayed_messages.h"

#include <algorithm>

namespace {

// The highest number that NewTaskName tries, which bounds its search.
constexpr int kMaxTaskNumber = 10000;
// The section of a schedule file that holds settings of the whole schedule. It is no message, so
// ReadTaskList leaves it out.
const QString kSettings = QString::fromLatin1(kScheduleSettingsSection);

/// The file read anew; nothing when it exists but cannot be read.
std::optional<IniFile> ReadTaskFile(const QString& taskFile)
{
    // No file name means no list: readers then give an empty or default result, and writers give
    // false.
    if (taskFile.isEmpty())
        return std::nullopt;
    IniFile file;
    file.SetFileName(taskFile);
    if (!file.Reload())
        return std::nullopt;
    return file;
}

// A section without a DisplayName is shown under its section name, so no item has a blank label. A
// missing image gives -1, and a missing Active key means inactive.
TaskListItem ItemOf(const IniFile& file, const QString& section)
{
    const QString name = file.ReadString(section, "DisplayName");
    return {.Section = section,
            .DisplayName = name.isEmpty() ? section : name,
            .DisplayImage = IniReadInt(file, section, "DisplayImage", -1),
            .Active = IniReadBool(file, section, "Active", false)};
}

// The number is read with a point as decimal sign whatever the system's locale: "1.5" gives 1.5,
// while "1,5" or an empty text gives 0 and sorts with the messages that have no delay.
double DelayOf(const IniFile& file, const QString& section)
{
    bool number = false;
    const double hours = file.ReadString(section, "DelayHours").trimmed().toDouble(&number);
    return number ? hours : 0;
}

/// Each entry as an address with an optional name; blank ones are left out.
QList<TSmtpAddress> AddressesOf(const QStringList& entries)
{
    // Order and duplicates are kept, so an address entered twice is handled twice.
    QList<TSmtpAddress> addresses;
    for (const QString& entry : entries)
        if (!entry.trimmed().isEmpty())
            addresses.append(TextToSmtpAddress(entry.trimmed()));
    return addresses;
}

}  // namespace

// The modes whose lists are schedules. They share most of their texts and are sorted by delay
// instead of by name.
bool IsDelayedMessageMode(TaskListMode mode)
{
    return mode == TaskListMode::DelayedWelcome || mode == TaskListMode::DelayedResponder ||
           mode == TaskListMode::DelayedReminder;
}

// The switch sets what is special to a mode, and the lines after it add what several modes share.
// A new mode needs its own case, and a place in IsDelayedMessageMode if it lists delayed messages.
TaskListTexts TaskListTextsOf(TaskListMode mode)
{
    const QString delayedNote = "NOTE: When a member unsubscribes any remaining messages in the schedule are NOT sent";
    TaskListTexts texts;
    switch (mode) {
    case TaskListMode::FolderTasks:
        texts = {.Caption = "Automatic E-mail Address Retrieval Tasks",
                 .Heading =
                     "Automatically process (add, remove, etc.) the addresses from messages in an Outlook folder",
                 .Note = "NOTE: Don't use this to process normal mailing list messages (subscribes, unsubscribes, etc) "
                         "as they are handled automatically",
                 .Add = "Add Task...",
                 .AddHint = "Add a new task",
                 .Clone = "Clone Task...",
                 .CloneHint = "Make a copy of the selected task and edit it",
                 .Edit = "Edit Task...",
                 .EditHint = "Edit the selected task",
                 .Delete = "Delete Task...",
                 .DeleteHint = "Delete the selected task",
                 .Link = "Run Task...",
                 .LinkHint = "Select a folder in Outlook and process addresses using the rules of the selected task",
                 .HelpTopic = "index75.htm"};
        // Returns here because the link of this list runs a task; the shared lines at the end
        // would replace its text with the one for sending to addresses.
        return texts;
    case TaskListMode::ResponderRules:
        texts = {.Caption = "Automatic Message Responding Rules",
                 .Heading = "Automatically send e-mail responses to messages that you have been sent (or received "
                            "from your web site)",
                 .Note = "NOTE: Don't use this to send responses when users subscribe or unsubscribe.  The "
                         "Acknowledgement and Welcome messages are available for that",
                 .Add = "Add Rule...",
                 .AddHint = "Add a new rule",
                 .Clone = "Clone Rule...",
                 .CloneHint = "Make a copy of the selected rule and edit it",
                 .Edit = "Edit Rule...",
                 .EditHint = "Edit the selected rule",
                 .Delete = "Delete Rule...",
                 .DeleteHint = "Delete the selected rule",
                 .HelpTopic = "index74.htm"};
        break;
    case TaskListMode::DelayedWelcome:
        texts = {.Caption = "Delayed Welcome Messages",
                 .Heading = "Create a message that will be delivered after a specified period (e.g. one month after "
                            "subscribing to the mailing list)",
                 .HelpTopic = "index20.htm#WelcomeMessages"};
        break;
    case TaskListMode::DelayedResponder:
        texts = {.Caption = "Delayed Automatic Responder Messages",
                 .Heading = "Create a message that will be delivered after a specified period (e.g. one month after "
                            "their first auto-response)",
                 .HelpTopic = "index74.htm"};
        break;
    case TaskListMode::DelayedReminder:
        texts = {.Caption = "Delayed Reminder Messages",
                 .Heading = "Create a message that will be delivered after a specified period (e.g. one week after "
                            "the initial reminder)",
                 .HelpTopic = "index20.htm#ReminderMessages"};
        break;
    }
    // The delayed cases above set only caption, heading and help topic, so the note and the button
    // texts have to come from here.
    if (IsDelayedMessageMode(mode)) {
        texts.Note = delayedNote;
        texts.Add = "Add...";
        texts.AddHint = "Add a new delayed message";
        texts.Clone = "Clone...";
        texts.CloneHint = "Make a copy of the selected message and edit it";
        texts.Edit = "Edit...";
        texts.EditHint = "Edit the selected message";
        texts.Delete = "Delete...";
        texts.DeleteHint = "Delete the selected message";
    }
    // Reached by the responder rules and the three delayed modes, whose link sends to addresses
    // that are entered.
    texts.Link = "Send to Addresses...";
    texts.LinkHint = "Specify addresses to send this message to";
    return texts;
}

// Every mode other than DelayedResponder gets the group messages folder, also those that have no
// delayed messages.
QString DelayedMessageSubFolder(TaskListMode mode)
{
    return mode == TaskListMode::DelayedResponder ? QStringLiteral("Responder") : QStringLiteral("GroupMessages");
}

// An unreadable file gives an empty list, which the caller cannot tell from a file without tasks.
QList<TaskListItem> ReadTaskList(const QString& taskFile, TaskListMode mode)
{
    const std::optional<IniFile> file = ReadTaskFile(taskFile);
    if (!file)
        return {};
    // The delay is needed only for sorting, so it travels beside the item and is dropped before
    // returning.
    struct Entry {
        TaskListItem Item;
        double Delay = 0;
    };
    QList<Entry> entries;
    for (const QString& section : file->ReadSections())
        if (!SameText(section, kSettings))
            entries.append({.Item = ItemOf(*file, section), .Delay = DelayOf(*file, section)});
    // Delays of 48, 0 and 24 hours are listed as 0, 24, 48. The sort is stable, so messages with
    // the same delay stay in file order and do not change places between two readings.
    if (IsDelayedMessageMode(mode))
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.Delay < b.Delay; });
    else
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            // Compares as the user's language orders words, which a plain comparison of character
            // codes would not do for accented letters.
            return QString::localeAwareCompare(a.Item.DisplayName, b.Item.DisplayName) < 0;
        });
    QList<TaskListItem> items;
    for (const Entry& entry : entries)
        items.append(entry.Item);
    return items;
}

TaskListItem ReadTaskListItem(const QString& taskFile, const QString& section)
{
    const std::optional<IniFile> file = ReadTaskFile(taskFile);
    // The item is named after its section even when the file cannot be read, so the caller still
    // has something to show.
    if (!file)
        return {.Section = section, .DisplayName = section};
    return ItemOf(*file, section);
}

// Gives a free section name, or an empty one when no number up to the limit is free; callers must
// check for that before writing.
QString NewTaskName(const QString& prefix, const QStringList& sections)
{
    const QString stem = (prefix.isEmpty() ? QStringLiteral("Task") : prefix) + '_';
    // Starts after the number of sections, so gaps are not looked for. With Task_1, Task_2 and
    // Task_4 the count is 3, Task_4 is taken, and the result is Task_5.
    for (qsizetype number = sections.size() + 1; number <= kMaxTaskNumber; ++number) {
        const QString name = stem + QString::number(number);
        // Case is ignored, so "task_4" also blocks Task_4.
        if (!sections.contains(name, Qt::CaseInsensitive))
            return name;
    }
    return {};
}

// Removes only the section. A message file that it names is not deleted here.
bool DeleteTask(const QString& taskFile, const QString& section)
{
    std::optional<IniFile> file = ReadTaskFile(taskFile);
    if (!file)
        return false;
    file->EraseSection(section);
    return file->UpdateFile();
}

// Changes the shown name alone. The section name stays, so whatever refers to the task by its
// section still finds it. An empty name makes the list show the section name again.
bool RenameTask(const QString& taskFile, const QString& section, const QString& displayName)
{
    std::optional<IniFile> file = ReadTaskFile(taskFile);
    if (!file)
        return false;
    file->WriteString(section, "DisplayName", displayName);
    return file->UpdateFile();
}

// Stores the ticks of a whole list in one write. Only the Active keys are touched, so other
// changes made to the file since the list was read are kept.
bool WriteActiveFlags(const QString& taskFile, const QList<TaskListItem>& items)
{
    std::optional<IniFile> file = ReadTaskFile(taskFile);
    if (!file)
        return false;
    for (const TaskListItem& item : items)
        if (file->SectionExists(item.Section))
            IniWriteBool(*file, item.Section, "Active", item.Active);
    return file->UpdateFile();
}

// False for an empty list.
bool AnyActive(const QList<TaskListItem>& items)
{
    return std::any_of(items.begin(), items.end(), [](const TaskListItem& item) { return item.Active; });
}

// The two choices are passed through unchanged, even when the option is not offered, so the caller
// has to look at both values. Acknowledgements are offered as soon as one of the three automated
// messages is switched on.
FolderTaskOptions OfferedFolderTaskOptions(bool sendAcknowledgement, bool sendOptIn)
{
    const TAutomatedMessages& automated = Instance<TAutomatedMessages>();
    return {.SendAcknowledgement = sendAcknowledgement,
            .SendOptIn = sendOptIn,
            .AcknowledgementOffered = automated.SubAcknowledgement || automated.UnsubAcknowledgement ||
                                      automated.SendWelcomeMessageForUnassignedGroups,
            .OptInOffered = Instance<TDoubleOptInSettings>().IsEnabled()};
}

// Turns stored settings into ticks: a condition counts as ticked when its stored value is not
// empty, or above 0 for the days.
StopConditionChoice StopConditionsOfSchedule(const QString& scheduleFile, const QStringList& fields, bool showErrors)
{
    const DelayedScheduleSettings stored = ReadDelayedMessageTask(scheduleFile, QString(), showErrors).Settings;
    StopConditionChoice choice;
    choice.Group = stored.StopGroup;
    choice.GroupTicked = !stored.StopGroup.isEmpty();
    // A stored field that is no longer among the fields gives -1. The first field is then shown,
    // or an empty text if there are none, and the condition is not ticked although its value is
    // still filled in.
    const qsizetype field = fields.indexOf(stored.StopField);
    choice.Field = field >= 0 ? fields[field] : fields.value(0);
    choice.Value = stored.StopValue;
    choice.FieldTicked = field >= 0 && !stored.StopValue.isEmpty();
    choice.ActivityTicked = stored.StopDays > 0;
    // With no stored days the default of StopConditionChoice is kept, so the dialog does not offer
    // 0.
    if (choice.ActivityTicked)
        choice.ActivityDays = stored.StopDays;
    return choice;
}

// Nothing is written until all checks have passed; false means that the stored settings are as
// before or that writing failed.
bool SaveStopConditions(const QString& scheduleFile, const QString& scheduleName, StopConditionChoice& choice)
{
    // A ticked group left blank is treated as not ticked, whereas a ticked field without a value
    // is refused with a message.
    const bool group = choice.GroupTicked && !choice.Group.trimmed().isEmpty();
    if (group && !CheckGroupSupported_GroupsCombo(choice.Group, false, false, false))
        return false;
    const bool field = choice.FieldTicked && !choice.Field.isEmpty();
    if (field && choice.Value.trimmed().isEmpty()) {
        ShowError("You have not specified a value to check in the " + choice.Field + " field.");
        return false;
    }
    // Conditions that are not ticked are stored as empty texts or 0, which
    // StopConditionsOfSchedule reads back as not ticked. Their earlier values are lost.
    return WriteDelayedScheduleSettings(scheduleFile, {.Name = scheduleName,
                                                       .StopGroup = group ? choice.Group : QString(),
                                                       .StopField = field ? choice.Field : QString(),
                                                       .StopValue = field ? choice.Value : QString(),
                                                       .StopDays = choice.ActivityTicked ? choice.ActivityDays : 0});
}

FolderTaskTarget ReadFolderTaskTarget(const QString& taskFile, const QString& section)
{
    const TaskListItem item = ReadTaskListItem(taskFile, section);
    const std::optional<IniFile> file = ReadTaskFile(taskFile);
    // An unreadable file gives the section name and an empty folder, so an empty folder has to be
    // handled by the caller.
    return {.DisplayName = item.DisplayName, .Folder = file ? file->ReadString(section, "ProcessFolder") : QString()};
}

// Gives nothing after telling the user why. Active is not tested, so a rule that is switched off
// can still be sent by hand.
std::optional<TAutoResponderRule> LoadRuleForSending(const QString& rulesFile, const QString& section)
{
    TAutoResponderRule rule;
    // Errors are not shown by the loader, so that the user sees one message, the one below. A
    // missing section is no error and gives a rule without a message file.
    if (!LoadAutoResponderRule(rule, rulesFile, section, false)) {
        ShowError("Error encountered loading rule");
        return std::nullopt;
    }
    if (rule.WebFormEmail) {
        ShowError("The selected automatic responder is only for web form messages.  You cannot add recipients to "
                  "this task!");
        return std::nullopt;
    }
    return rule;
}

// Sends what AnswerWithMessage sends, but does not add the recipients to the rule's group; the
// group is only passed along with the messages. The result counts the responses, not the delayed
// messages.
int SendRuleToAddresses(const TAutoResponderRule& rule, const QStringList& entries)
{
    const QList<TSmtpAddress> addresses = AddressesOf(entries);
    QStringList copies;
    if (!rule.CcAddress.IsEmpty())
        copies.append(rule.CcAddress.GetDisplayText());
    // Lives until the function returns, so the progress display ends on every way out, also after
    // a break.
    const ProgressScope progress;
    int queued = 0;
    for (qsizetype index = 0; index < addresses.size(); ++index) {
        const TSmtpAddress& address = addresses[index];
        // Asked before each address. False ends the loop there, and what was created for earlier
        // addresses stays and is counted.
        if (!UpdateProgress({.Caption = "Sending Auto-Responders",
                             .Message = "Creating auto-responder message for " + address.GetAddress(),
                             .Position = index,
                             .Total = addresses.size()}))
            break;
        if (SendMessageFromFile2({.TaskName = "Automatic Response to " + address.GetDisplayText(),
                                  .MessageFile = rule.MessageFile,
                                  .Recipient = address,
                                  .ProfileID = kAutomatedProfile,
                                  .Sender = rule.Sender,
                                  .Group = rule.Group,
                                  .HistoryCode = HistoryCode::SentAutoResponse,
                                  .HistoryText = rule.DisplayName,
                                  .CopyAddresses = copies}))
            ++queued;
        // Runs whether or not the response was created, so an address that is not counted may
        // still get the delayed messages.
        ProcessScheduledMessagesFile({.ScheduleFile = ScheduleFileOf(rule.MessageFile),
                                      .Recipient = address,
                                      .ProfileID = kAutomatedProfile,
                                      .Sender = rule.Sender,
                                      .Group = rule.Group,
                                      .CopyAddresses = copies,
                                      .MessageFolder = GetResponderFolder()});
    }
    return queued;
}

// Runs the schedule once per address, limited to the one section that was selected. An address is
// counted when the call reports success, so the result can be lower than the number of entries.
int SendDelayedMessageToAddresses(const DelayedMessageSending& sending)
{
    const QList<TSmtpAddress> addresses = AddressesOf(sending.Entries);
    const ProgressScope progress;
    int queued = 0;
    for (qsizetype index = 0; index < addresses.size(); ++index) {
        const TSmtpAddress& address = addresses[index];
        if (!UpdateProgress({.Caption = "Sending Delayed Messages",
                             .Message = "Creating delayed message for " + address.GetAddress(),
                             .Position = index,
                             .Total = addresses.size()}))
            break;
        if (ProcessScheduledMessagesFile({.ScheduleFile = sending.ScheduleFile,
                                          .Recipient = address,
                                          .ProfileID = kAutomatedProfile,
                                          .Sender = sending.Sender,
                                          .Group = sending.Group,
                                          .MessageFolder = sending.MessageFolder,
                                          .OnlySection = sending.Section,
                                          .FixedSendDate = sending.SendDate,
                                          .AllowRepeat = sending.Resend}))
            ++queued;
    }
    return queued;
}
