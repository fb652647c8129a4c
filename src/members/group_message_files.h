#pragma once

#include <QString>

// The per-group automated messages, kept in the "GroupMessages" folder of the settings folder under the group's ID.

/// The folder with "/"; created when asked.
QString GetGroupMessagesFolder(bool create);
QString GetGroupSubscribeMessageFile(int groupId, bool create = false);
QString GetGroupUnsubscribeMessageFile(int groupId, bool create = false);
/// Its schedule of follow-up messages is the file of the same name with ".skd".
QString GetGroupWelcomeMessageFile(int groupId, bool create = false);
QString GetGroupReminderMessageFile(int groupId, bool create = false);
QString GetGroupSubDoubleOptMessageFile(int groupId, bool create = false);
QString GetGroupUnsubDoubleOptMessageFile(int groupId, bool create = false);

/// Moves the messages that the group dialog kept under group 0, while a new group had no ID yet, to the group's ID.
/// A file that is missing is skipped.
void MoveNewGroupMessageFiles(int groupId);
