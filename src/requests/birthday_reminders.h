#pragma once

#include "platform/date_time.h"

// Two of the daily tasks: birthday greetings, and reminder messages to members who have not had one for the
// configured number of months. Each selects its members with one statement and hands one automated message per
// member to the message-file sender.

/// Greets the members whose birthday falls between the two days, both included, from "Birthday.qvn" of the settings
/// folder, while the setting asks for greetings. A range that crosses the year end takes both ends of the year; a
/// from day after the to day takes nobody. True when at least one member was selected.
bool SendBirthdayGreetings(DateTime from, DateTime to);

/// Sends each member whose last reminder is older than the configured months (or who never had one) the reminders
/// of its groups that send them, or the default reminder where the settings ask for it. Each member is handled once
/// and its LastReminder set once, however many reminder groups it is in.
void SendReminderMessages();
