#pragma once

#include <QString>

#include <functional>

class QWidget;

/// The windows of other parts that the member windows open. Each that is unset hides its command, or, where the
/// member windows can do without it, gives way to a plain form of its own.
struct MemberWindowLinks {
    /// The history entry dialog for a row that the user made; true when it was saved.
    std::function<bool(int historyIndex)> EditHistoryEntry;
    /// The custom-field list dialog.
    std::function<void()> EditCustomFieldList;
    /// Shows an address on the map of the map provider that the settings name, in the desktop's web browser.
    std::function<void(const QString& address)> ShowAddressOnMap;
    /// Adds the current member to the mail program's contacts.
    std::function<void()> AddToContacts;
};

/// Puts the member properties frame and the member edit window in place for the main window.
void ProvideMemberWindows();
