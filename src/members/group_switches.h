#pragma once

#include "foundation/smtp_address.h"

#include <QString>
#include <QStringList>

/// The results of changing a group's switch.
enum GroupSwitchResult : int { SwitchAlreadySet = 5, SwitchChanged = 6, SwitchFailed = 7 };

bool IsGroupLocked(int groupId);
int SetGroupLocked(const QString& name, bool locked);
int SetGroupMemberSending(const QString& name, bool allowed);
/// Sets a Boolean field of a group that is not deleted; the reason of a failure goes to LastErrorText.
int SetGroupSwitch(const QString& name, const QString& field, bool value);

/// The groups of a comma list as a comma list of IDs, "-1" when none remains. With groupAction 3 a missing group is
/// created; with skipLocked locked groups are left out.
QString GroupNamesToIDs(const QString& names, bool showError, int groupAction, bool skipLocked);
/// The groups whose names the evaluator accepts against any term; "-1" for none.
QString FindGroupIDsByPattern(const QString& evaluator, const QString& terms, bool showMessage);

/// The groups of the list followed, when sub-groups are on, by all their descendants, breadth first.
QStringList GetSubGroups(const QString& groups);
QString ExpandSubGroups(const QString& groups);

/// The reply address of a group that is not deleted; empty otherwise.
TSmtpAddress GetGroupReplyAddress(const QString& name);
