#pragma once

#include "foundation/ini_file.h"
#include "platform/date_time.h"

#include <QString>

// A schedule of delayed messages: the follow-ups that go out some time after an event (a welcome message, an
// auto-responder's answer, a reminder). It is the ".skd" companion of the event's message file, an INI file with one
// section of stop conditions for the whole schedule, "Global_Settings", and one section for each delayed message.
// The task list names the sections and writes their Active flags and the stop conditions; the delayed-message editor
// writes the rest of a section. Queuing the messages for a recipient reads the same sections with the same reader.
//
// The delay is stored in hours and the repetition in days, together with the unit that the editor showed, so that
// the editor shows the number again in that unit: a week is 168 hours or 7 days, a day 24 hours, a month 30 days.
// A number that does not divide evenly is shown as the whole units it holds.

inline constexpr char kScheduleSettingsSection[] = "Global_Settings";

/// The unit of a delay, as DelayType stores it.
enum class DelayUnit { Hours = 0, Days = 1, Weeks = 2 };
/// The unit of a repetition, as ResendType stores it.
enum class ResendUnit { Days = 0, Weeks = 1, Months = 2 };

/// The pictures of the main window's toolbar set that a delayed message shows in the task list.
inline constexpr int kDelayedMessagePicture = 52;
inline constexpr int kRepeatedDelayedMessagePicture = 149;

/// The stop conditions of a whole schedule: its remaining messages are not sent to a recipient who has joined the
/// group, whose field has the value, or who was active within the days (0 for no such condition).
struct DelayedScheduleSettings {
    QString Name;
    QString StopGroup;
    QString StopField;
    QString StopValue;
    int StopDays = 0;
};

/// One delayed message of a schedule, as stored.
struct DelayedMessageTask {
    QString MessageFile;
    double DelayHours = 1;
    DelayUnit DelayType = DelayUnit::Days;
    int ResendDays = 0;  ///< 0: sent once.
    ResendUnit ResendType = ResendUnit::Months;
    QString DisplayName;
};

struct DelayedMessageReading {
    /// A section was asked for, and it is an active delayed message with a message file.
    bool Active = false;
    /// False when the file could not be read; what was read before stays.
    bool Readable = true;
    DelayedScheduleSettings Settings;
    DelayedMessageTask Task;  ///< The defaults when no section was asked for.
};

/// Reads the stop conditions of a schedule and, when a section is given, that delayed message. A missing file reads
/// as an empty schedule. When the file cannot be read, the message "An error was encountered loading your delayed
/// message schedule." is shown if asked for.
DelayedMessageReading ReadDelayedMessageTask(const QString& scheduleFile, const QString& section, bool showErrors);
/// The same on a schedule already in memory.
DelayedMessageReading ReadDelayedMessageTask(const IniFile& schedule, const QString& section);

/// Writes the stop conditions, each text trimmed, and the file. False, after the message, when it cannot be written.
bool WriteDelayedScheduleSettings(const QString& scheduleFile, const DelayedScheduleSettings& settings);

/// The stop condition on a custom field as a queued message keeps it: "field=value", or empty unless both are given.
QString JoinFieldCondition(const QString& field, const QString& value);
struct StopFieldCondition {
    QString Field;
    QString Value;
};
/// The reverse: split at the first "="; both empty when either part is empty or there is no "=".
StopFieldCondition SplitFieldCondition(const QString& condition);

// --- What the editor shows, and how it is stored.

/// A delayed message as the editor shows it: numbers in the units shown.
struct DelayedMessageChoice {
    QString MessageFile;
    int DelayNumber = 1;
    DelayUnit DelayType = DelayUnit::Days;
    bool Resend = false;
    int ResendNumber = 1;
    ResendUnit ResendType = ResendUnit::Months;
};

int HoursOfDelay(int number, DelayUnit unit);
/// Whole units: 30 hours are 1 day.
int DelayNumberOfHours(double hours, DelayUnit unit);
int DaysOfResend(int number, ResendUnit unit);
int ResendNumberOfDays(int days, ResendUnit unit);
/// The stored task in the editor's numbers; the message file as stored.
DelayedMessageChoice ChoiceOfTask(const DelayedMessageTask& task);

/// "After %d %s send: %s": the number, the unit word with "s" unless the number is 1, and the subject (the file's
/// name when the message has no subject), cut to 60 characters with "...".
QString DelayedMessageDisplayName(const DelayedMessageChoice& choice, const QString& subject);

/// Writes the editor's choice into the section: the message file, the delay and repetition with their units, the
/// display name and the picture; not Active, which the task list writes. False, after the message "An error was
/// encountered saving your task settings.", when the file cannot be written.
bool WriteDelayedMessageTask(const QString& scheduleFile, const QString& section, const DelayedMessageChoice& choice);

/// What the editor starts from.
struct DelayedMessageOpening {
    QString ScheduleFile;
    QString Section;
    bool IsNew = false;
    QString SourceSection;     ///< A new task copied from this one.
    QString FreshMessageFile;  ///< An unused file name in the message folder, made from the section's name.
};
/// An existing task as stored; a copy of the source with a copy of its message file under the fresh name; or the
/// defaults. A message file that does not exist gives way to the fresh name. The reading shows its errors.
DelayedMessageChoice LoadDelayedMessageForEdit(const DelayedMessageOpening& opening);

/// The caption of the send dialog's resend box: "week", "3 weeks", "month", "2 months", "day", "10 days". A task
/// that does not repeat is shown with 7 days.
QString ResendIntervalText(int days, ResendUnit unit);
/// When a delayed message sent by hand goes out: now, or now plus the number in the unit.
DateTime DelayedSendTime(bool sendNow, int number, DelayUnit unit);
