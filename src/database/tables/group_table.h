/*
 * Describes the groups table: a row holds one group with its parent, its member and mailing
 * counters, and its own settings for acknowledgements, opt-ins and reminders. kIndexes refers to
 * the fields by the text of their names, and the columns repeat those names with a C++ type, so a
 * renamed field has to change in each of these lists.
 */
#pragma once

#include "database/table_definition.h"

/// The groups, with their settings; deleted groups stay, marked.
namespace Group {

// The text at the end of an entry is a caption and can differ from the field's name: CategoryIndex
// reads "Parent", and UserSentCount reads "Member Sent Count". ReplyEmail takes 50 characters,
// where Member::Email takes 80.
inline constexpr FieldSpec kFields[] = {
    {"Index", FieldType::AutoInc},
    {"Group", FieldType::String, 120},
    {"CategoryIndex", FieldType::Integer, 0, false, "Parent"},
    {"Description", FieldType::Memo},
    {"CreationDate", FieldType::DateTime, 0, false, "Creation Date"},
    {"GroupDeleted", FieldType::Boolean},
    {"Locked", FieldType::Boolean},
    {"MemberCount", FieldType::Integer, 0, false, "Members"},
    {"LastJoinDate", FieldType::DateTime, 0, false, "Last Join Date"},
    {"AdminSentDate", FieldType::DateTime, 0, false, "Admin Sent Date"},
    {"AdminSentCount", FieldType::Integer, 0, false, "Admin Sent Count"},
    {"UserSentDate", FieldType::DateTime, 0, false, "Member Sent Date"},
    {"UserSentCount", FieldType::Integer, 0, false, "Member Sent Count"},
    {"UsersCanSendTo", FieldType::Boolean, 0, false, "Member Sending"},
    {"HasWelcomeMessage", FieldType::Boolean},
    {"ReplyEmail", FieldType::String, 50},
    {"ReplyName", FieldType::String, 60},
    {"ExtraInt", FieldType::Integer},
    {"DisableAcknowledgements", FieldType::Boolean},
    {"DisableDoubleOptIns", FieldType::Boolean},
    {"SendWelcomeMessage", FieldType::SmallInt, 0, false, "Welcome Message"},
    {"SendSubscribeAck", FieldType::SmallInt, 0, false, "Subscribe Ack"},
    {"SendUnsubscribeAck", FieldType::SmallInt, 0, false, "Unsubscribe Ack"},
    {"SendDoubleOptIn", FieldType::SmallInt, 0, false, "Subscribe Opt-In"},
    {"SendDoubleOptOut", FieldType::SmallInt, 0, false, "Unsubscribe Opt-Out"},
    {"SendReminder", FieldType::SmallInt},
};

// ByGroup allows equal names. A deleted group keeps its row, so a new group of the same name can
// stand beside it, and GroupDeleted is needed to tell the two apart. ByMemberCount descends, which
// puts the largest group first.
inline constexpr IndexSpec kIndexes[] = {
    {"", "Index", {.Unique = true}},
    {"ByGroup", "Group", {.CaseInsensitive = true}},
    {"ByMemberCount", "MemberCount", {.Descending = true}},
    {"ByGroupDeleted", "GroupDeleted"},
    {"BySendReminder", "SendReminder"},
};

// The first group gets Index 11, one past LastAutoInc.
inline constexpr TableSpec kTable{.Number = TableNumber::Groups,
                                  .FileName = "qvn_grps.dat",
                                  .Caption = "Groups",
                                  .Fields = kFields,
                                  .Indexes = kIndexes,
                                  .LastAutoInc = 10};

TABLE_COLUMN(int, Index);
TABLE_COLUMN(QString, Group);
TABLE_COLUMN(int, CategoryIndex);
TABLE_COLUMN(QString, Description);
TABLE_COLUMN(DateTime, CreationDate);
TABLE_COLUMN(bool, GroupDeleted);
TABLE_COLUMN(bool, Locked);
TABLE_COLUMN(int, MemberCount);
TABLE_COLUMN(DateTime, LastJoinDate);
TABLE_COLUMN(DateTime, AdminSentDate);
TABLE_COLUMN(int, AdminSentCount);
TABLE_COLUMN(DateTime, UserSentDate);
TABLE_COLUMN(int, UserSentCount);
TABLE_COLUMN(bool, UsersCanSendTo);
TABLE_COLUMN(bool, HasWelcomeMessage);
TABLE_COLUMN(QString, ReplyEmail);
TABLE_COLUMN(QString, ReplyName);
TABLE_COLUMN(int, ExtraInt);
TABLE_COLUMN(bool, DisableAcknowledgements);
TABLE_COLUMN(bool, DisableDoubleOptIns);
// The Send settings are small integers, unlike the Boolean Disable flags above, so a test for true
// or false can lose a difference between their values.
TABLE_COLUMN(int, SendWelcomeMessage);
TABLE_COLUMN(int, SendSubscribeAck);
TABLE_COLUMN(int, SendUnsubscribeAck);
TABLE_COLUMN(int, SendDoubleOptIn);
TABLE_COLUMN(int, SendDoubleOptOut);
TABLE_COLUMN(int, SendReminder);

}  // namespace Group
