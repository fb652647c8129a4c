#pragma once

#include <QString>

#include <functional>

// What saving a member asks when the address being saved already belongs to another member. The question is about
// the members table's current member, which is that other member while it is asked, so that the window can show its
// details.

/// The answers; the values are the dialog's results, which the member saving compares with.
enum class DuplicateMemberChoice { Cancel = 2, Replace = 10001, Merge = 10002, AddDuplicate = 10003 };

/// The window that asks; Instance<DuplicateMemberQuestion>(). Unconnected, nothing is asked and the save is cancelled.
struct DuplicateMemberQuestion {
    /// The heading is ready to show.
    std::function<DuplicateMemberChoice(const QString& heading)> Ask;
};

/// "The contact, %s, already exists in your mailing list!" with the address, asked about the current member.
DuplicateMemberChoice ConfirmDuplicateMember(const QString& address);
