#pragma once

#include "platform/date_time.h"

#include <QString>

#include <functional>

class QWidget;

/// The windows of other parts that the member windows open. Each that is unset hides its command, or, where the
/// member windows can do without it, gives way to a plain form of its own.
struct MemberWindowLinks {
    /// The duplicate member confirmation over the current member of the members cursor, which has the address already:
    /// 10001 replace, 10002 merge, 10003 add as a duplicate, 2 cancel.
    std::function<int(QWidget* owner, const QString& heading)> ConfirmDuplicate;
    /// The date dialog: caption, heading and the date it starts at; true on OK with the date chosen.
    std::function<bool(const QString& caption, const QString& heading, DateTime& date)> PromptForDate;
    /// The history entry dialog for a row that the user made; true when it was saved.
    std::function<bool(int historyIndex)> EditHistoryEntry;
    /// The custom-field list dialog.
    std::function<void()> EditCustomFieldList;
    /// Adds the current member to the mail program's contacts.
    std::function<void()> AddToContacts;
};

/// Puts the member properties frame and the member edit window in place for the main window.
void ProvideMemberWindows();
