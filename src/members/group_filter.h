#pragma once

#include "foundation/smtp_address.h"

#include <QString>

// Filtering the members by groups: members of the groups get a fresh marker in GroupHit, and the members cursor is
// filtered on it. And the two checks of a member's message for the list.

/// The next marker: one that no member carries yet in GroupHit or SearchHit.
int NextGroupHitValue();
/// Marks the members of the groups (a comma list of IDs) and gives the marker; -1 when the marking failed or was
/// stopped, which leaves no marker cached.
int GetContactsMatchingGroup(const QString& groupIds);
/// Filters the members cursor to the members of the groups, or to the others when excluding. False when the marking
/// failed, with the filter left as it was.
bool FilterTblMainByGroups(const QString& groupText, bool exclude, bool showErrors);

/// The statement that sets a member field to a value for the members of the groups, or of none of them.
/// onlyWhereValue below 0 puts no condition on the field's old value.
QString BuildGroupMemberUpdateSQL(const QString& field, int value, const QString& groupIds, bool notInGroups,
                                  int onlyWhereValue);

/// Who may send to the list, as the member-sending options say.
struct MemberSendingRules {
    int ForwardingRights = 2;  ///< 0 anyone, 1 members with sending rights, 2 those in the target group, 3 the
                               ///< listed addresses, 4 the members of one group.
    int ForwardingGroup = 0;   ///< 3 switches off the group test of rights 2.
    QString ForwardingAddresses;
    QString PermittedMemberSendingGroup;
};

/// Whether the sender may send a message to the target groups. A rights value out of range is taken, and kept in
/// the options, as 2.
template <class Options>
bool MemberCanSend(const TSmtpAddress& sender, const QString& target, Options& options);
bool MemberCanSendUnder(const MemberSendingRules& rules, const TSmtpAddress& sender, const QString& target);

/// 0 no such group, 1 a group without member sending, 2 one with it. A list keeps only its groups with member
/// sending, when there are any.
int GroupPermitsUserSending(QString& groupText);

void LogForwardingRights(const QString& target, int rights);

template <class Options>
bool MemberCanSend(const TSmtpAddress& sender, const QString& target, Options& options)
{
    LogForwardingRights(target, options.ForwardingRights);
    if (options.ForwardingRights > 4 || options.ForwardingRights < 0)
        options.ForwardingRights = 2;
    return MemberCanSendUnder({.ForwardingRights = options.ForwardingRights,
                               .ForwardingGroup = options.ForwardingGroup,
                               .ForwardingAddresses = options.ForwardingAddresses,
                               .PermittedMemberSendingGroup = options.PermittedMemberSendingGroup},
                              sender, target);
}
