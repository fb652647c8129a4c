#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The messages of the send log that pickers and menus offer again: the newest first.

/// A message that the administrator sent, for the recent-messages menu of the message windows.
struct RecentSentMessage {
    QString Title;            ///< The subject cut to 30 characters with "...".
    QString Subject;          ///< Whole; the menu cuts it to the width it has.
    qint64 RecordNumber = 0;  ///< The row's position in the send log's default order.
    int ImageIndex = 1;
};

/// The last ten messages of one task type (1 e-mail, 2 SMS, 3 letter) that the administrator sent, each subject
/// once for as long as it repeats. The send log is left unfiltered in its default order, on the row that was current.
QList<RecentSentMessage> RecentAdminMessages(int taskType);

/// The pick list of sent messages: at most 50 lines "subject       [MSG:12]", newest first; the tag names the
/// kind and the row, and is read back by ParseHistoryDetailTag. "No sent messages found" when there are none.
void ListRecentSentMessages(QStringList& list);
