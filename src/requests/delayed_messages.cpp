#include "requests/delayed_messages.h"

#include "compose/message_files.h"
#include "foundation/ini_values.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "platform/clock.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cmath>

namespace {

constexpr int kHoursPerDay = 24;
constexpr int kHoursPerWeek = 168;
constexpr int kDaysPerWeek = 7;
constexpr int kDaysPerMonth = 30;
constexpr int kDisplayNameLength = 60;
/// The interval that the send dialog shows for a task that does not repeat.
constexpr int kShownIntervalOfOnce = 7;

const QString kSettings = QString::fromLatin1(kScheduleSettingsSection);

DelayUnit DelayUnitOf(int stored)
{
    return stored == 0 ? DelayUnit::Hours : stored == 2 ? DelayUnit::Weeks : DelayUnit::Days;
}

ResendUnit ResendUnitOf(int stored)
{
    return stored == 0 ? ResendUnit::Days : stored == 1 ? ResendUnit::Weeks : ResendUnit::Months;
}

const char* UnitWord(DelayUnit unit)
{
    switch (unit) {
    case DelayUnit::Hours: return "hour";
    case DelayUnit::Weeks: return "week";
    case DelayUnit::Days: break;
    }
    return "day";
}

}  // namespace

DelayedMessageReading ReadDelayedMessageTask(const IniFile& schedule, const QString& section)
{
    DelayedMessageReading reading;
    reading.Settings = {.Name = schedule.ReadString(kSettings, "Name").trimmed(),
                        .StopGroup = schedule.ReadString(kSettings, "StopDeliveryGroup").trimmed(),
                        .StopField = schedule.ReadString(kSettings, "StopDeliveryField").trimmed(),
                        .StopValue = schedule.ReadString(kSettings, "StopDeliveryFieldValue").trimmed(),
                        .StopDays = IniReadInt(schedule, kSettings, "StopDeliveryActivityDays", 0)};
    if (section.isEmpty() || SameText(section, kSettings))
        return reading;
    reading.Task = {.MessageFile = schedule.ReadString(section, "MessageFile").trimmed(),
                    .DelayHours = IniReadFloat(schedule, section, "DelayHours", 1),
                    .DelayType = DelayUnitOf(IniReadInt(schedule, section, "DelayType", 1)),
                    .ResendDays = IniReadInt(schedule, section, "ResendDays", 0),
                    .ResendType = ResendUnitOf(IniReadInt(schedule, section, "ResendType", 2)),
                    .DisplayName = schedule.ReadString(section, "DisplayName").trimmed()};
    reading.Active = !reading.Task.MessageFile.isEmpty() && IniReadBool(schedule, section, "Active", false);
    return reading;
}

DelayedMessageReading ReadDelayedMessageTask(const QString& scheduleFile, const QString& section, bool showErrors)
{
    IniFile schedule;
    schedule.SetFileName(scheduleFile);
    if (!schedule.Reload()) {
        if (showErrors)
            ShowError("An error was encountered loading your delayed message schedule.");
        DelayedMessageReading reading;
        reading.Readable = false;
        return reading;
    }
    return ReadDelayedMessageTask(schedule, section);
}

bool WriteDelayedScheduleSettings(const QString& scheduleFile, const DelayedScheduleSettings& settings)
{
    IniFile schedule;
    schedule.SetFileName(scheduleFile);
    bool written = schedule.Reload();
    if (written) {
        IniWriteTrimmedString(schedule, kSettings, "Name", settings.Name);
        IniWriteTrimmedString(schedule, kSettings, "StopDeliveryGroup", settings.StopGroup);
        IniWriteTrimmedString(schedule, kSettings, "StopDeliveryField", settings.StopField);
        IniWriteTrimmedString(schedule, kSettings, "StopDeliveryFieldValue", settings.StopValue);
        IniWriteInt(schedule, kSettings, "StopDeliveryActivityDays", settings.StopDays);
        written = schedule.UpdateFile();
    }
    if (!written)
        ShowError("An error was encountered saving your delayed message settings.");
    return written;
}

QString JoinFieldCondition(const QString& field, const QString& value)
{
    return field.isEmpty() || value.isEmpty() ? QString() : field + '=' + value;
}

StopFieldCondition SplitFieldCondition(const QString& condition)
{
    const qsizetype equals = condition.indexOf('=');
    if (equals <= 0 || equals == condition.size() - 1)
        return {};
    return {.Field = condition.left(equals), .Value = condition.mid(equals + 1)};
}

int HoursOfDelay(int number, DelayUnit unit)
{
    switch (unit) {
    case DelayUnit::Hours: return number;
    case DelayUnit::Weeks: return number * kHoursPerWeek;
    case DelayUnit::Days: break;
    }
    return number * kHoursPerDay;
}

int DelayNumberOfHours(double hours, DelayUnit unit)
{
    const auto whole = static_cast<int>(std::trunc(hours));
    switch (unit) {
    case DelayUnit::Hours: return whole;
    case DelayUnit::Weeks: return whole / kHoursPerWeek;
    case DelayUnit::Days: break;
    }
    return whole / kHoursPerDay;
}

int DaysOfResend(int number, ResendUnit unit)
{
    switch (unit) {
    case ResendUnit::Days: return number;
    case ResendUnit::Weeks: return number * kDaysPerWeek;
    case ResendUnit::Months: break;
    }
    return number * kDaysPerMonth;
}

int ResendNumberOfDays(int days, ResendUnit unit)
{
    switch (unit) {
    case ResendUnit::Days: return days;
    case ResendUnit::Weeks: return days / kDaysPerWeek;
    case ResendUnit::Months: break;
    }
    return days / kDaysPerMonth;
}

DelayedMessageChoice ChoiceOfTask(const DelayedMessageTask& task)
{
    DelayedMessageChoice choice{.MessageFile = task.MessageFile,
                                .DelayNumber = DelayNumberOfHours(task.DelayHours, task.DelayType),
                                .DelayType = task.DelayType,
                                .Resend = task.ResendDays > 0,
                                .ResendType = task.ResendType};
    if (choice.Resend)
        choice.ResendNumber = ResendNumberOfDays(task.ResendDays, task.ResendType);
    return choice;
}

QString DelayedMessageDisplayName(const DelayedMessageChoice& choice, const QString& subject)
{
    QString unit = QString::fromLatin1(UnitWord(choice.DelayType));
    if (choice.DelayNumber != 1)
        unit += 's';
    const QString what = subject.isEmpty() ? QFileInfo(choice.MessageFile).fileName() : subject;
    return ShortenText(QString("After %1 %2 send: %3").arg(choice.DelayNumber).arg(unit, what), kDisplayNameLength,
                       true);
}

bool WriteDelayedMessageTask(const QString& scheduleFile, const QString& section, const DelayedMessageChoice& choice)
{
    IniFile schedule;
    schedule.SetFileName(scheduleFile);
    bool written = schedule.Reload();
    if (written) {
        schedule.WriteString(section, "MessageFile", choice.MessageFile);
        IniWriteInt(schedule, section, "DelayHours", HoursOfDelay(choice.DelayNumber, choice.DelayType));
        IniWriteInt(schedule, section, "DelayType", static_cast<int>(choice.DelayType));
        IniWriteInt(schedule, section, "ResendDays",
                    choice.Resend ? DaysOfResend(choice.ResendNumber, choice.ResendType) : 0);
        IniWriteInt(schedule, section, "ResendType", static_cast<int>(choice.ResendType));
        schedule.WriteString(section, "DisplayName",
                             DelayedMessageDisplayName(choice, LoadQVNMessageFileSubject(choice.MessageFile)));
        IniWriteInt(schedule, section, "DisplayImage",
                    choice.Resend ? kRepeatedDelayedMessagePicture : kDelayedMessagePicture);
        written = schedule.UpdateFile();
    }
    if (!written)
        ShowError("An error was encountered saving your task settings.");
    return written;
}

DelayedMessageChoice LoadDelayedMessageForEdit(const DelayedMessageOpening& opening)
{
    const bool copy = opening.IsNew && !opening.SourceSection.isEmpty();
    DelayedMessageChoice choice{.MessageFile = opening.FreshMessageFile};
    if (opening.IsNew && !copy)
        return choice;
    const DelayedMessageReading reading =
        ReadDelayedMessageTask(opening.ScheduleFile, copy ? opening.SourceSection : opening.Section, true);
    if (!reading.Readable)
        return choice;
    choice = ChoiceOfTask(reading.Task);
    const QString stored = reading.Task.MessageFile;
    choice.MessageFile = opening.FreshMessageFile;
    if (stored.isEmpty() || !QFileInfo::exists(stored))
        return choice;
    // A copy gets a message of its own, so that editing one leaves the other as it was. When the copy fails the
    // fresh name stays, and the editor asks for a message before it saves.
    if (!copy)
        choice.MessageFile = stored;
    else
        QFile::copy(stored, opening.FreshMessageFile);
    return choice;
}

QString ResendIntervalText(int days, ResendUnit unit)
{
    if (days <= 0) {
        days = kShownIntervalOfOnce;
        unit = ResendUnit::Days;
    }
    const auto text = [](int number, const char* one, const char* many) {
        return number == 1 ? QString::fromLatin1(one) : QString::number(number) + QString::fromLatin1(many);
    };
    switch (unit) {
    case ResendUnit::Weeks: return text(days / kDaysPerWeek, "week", " weeks");
    case ResendUnit::Months: return text(days / kDaysPerMonth, "month", " months");
    case ResendUnit::Days: break;
    }
    return text(days, "day", " days");
}

DateTime DelayedSendTime(bool sendNow, int number, DelayUnit unit)
{
    if (sendNow)
        return Now();
    return Now() + std::chrono::hours(HoursOfDelay(number, unit));
}
