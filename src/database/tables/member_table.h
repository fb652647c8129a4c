/*
 * Describes the members table: a row holds a person's address and details, the counters and dates
 * of mail and responses, and marks such as Tagged and SearchHit. A member's groups and custom
 * field values have tables of their own, Link and CustomValue, whose rows carry a UserID. kTable
 * joins the fields and indexes for kListTables, and the typed columns at the end repeat the field
 * names, so a new or renamed field touches more than one list.
 */
#pragma once

#include "database/table_definition.h"

/// One row for each member.
namespace Member {

// Captions and names part in places: Comments reads "Notes", Sex reads "Gender", Tagged reads
// "Check Box" and ClickCount reads "Response Count". The indexes and columns go by the name on the
// left, so a caption can change without them. LastBounce, LastReadReceipt, VacationSince and
// Birthday are plain dates, while moments such as LastClick and LastReminder are kept as DateTime.
inline constexpr FieldSpec kFields[] = {
    {"Index", FieldType::AutoInc},
    {"Email", FieldType::String, 80, false, "E-mail"},
    {"Domain", FieldType::String, 20},
    {"TLD", FieldType::String, 7},
    {"FullName", FieldType::String, 50, false, "Full Name"},
    {"FirstName", FieldType::String, 25, false, "First Name"},
    {"LastName", FieldType::String, 25, false, "Last Name"},
    {"Company", FieldType::String, 100},
    {"Address", FieldType::Memo},
    {"City", FieldType::String, 25},
    {"State", FieldType::String, 25, false, "State/Province"},
    {"ZIP", FieldType::String, 10, false, "ZIP/Postcode"},
    {"Country", FieldType::String, 25},
    {"Phone", FieldType::String, 20},
    {"Fax", FieldType::String, 20},
    {"Sex", FieldType::String, 1, false, "Gender"},
    {"CustomFields", FieldType::Memo},
    {"Comments", FieldType::Memo, 0, false, "Notes"},
    {"RecordDate", FieldType::DateTime, 0, false, "Join Date"},
    {"History", FieldType::Memo},
    {"GroupMembership", FieldType::Integer, 0, false, "Group Membership"},
    {"LastGroupJoined", FieldType::Integer, 0, false, "Last Group Joined"},
    {"BounceCount", FieldType::Integer, 0, false, "Undeliverable Message Count"},
    {"LastBounce", FieldType::Date, 0, false, "Last Undeliverable Message"},
    {"ReadReceiptCount", FieldType::Integer, 0, false, "Messages Read Count"},
    {"LastReadReceipt", FieldType::Date, 0, false, "Last Message Read"},
    {"NewUser", FieldType::Boolean, 0, false, "New Member"},
    {"AdminSentDate", FieldType::DateTime, 0, false, "Admin Sent Date"},
    {"AdminSentCount", FieldType::Integer, 0, false, "Admin Sent Count"},
    {"UserSentDate", FieldType::DateTime, 0, false, "Member Sent Date"},
    {"UserSentCount", FieldType::Integer, 0, false, "Member Sent Count"},
    {"SendRights", FieldType::Boolean, 0, false, "Sending Rights"},
    {"Tagged", FieldType::Boolean, 0, false, "Check Box"},
    {"PlainText", FieldType::Boolean},
    {"Validated", FieldType::Boolean},
    {"SearchHit", FieldType::Integer},
    {"GroupHit", FieldType::Integer},
    {"ExtraInt", FieldType::Integer},
    {"ExtraInt2", FieldType::Integer},
    {"ExtraBool", FieldType::Boolean},
    {"ExtraBool2", FieldType::Boolean},
    {"ClickCount", FieldType::Integer, 0, false, "Response Count"},
    {"LastClick", FieldType::DateTime, 0, false, "Last Response"},
    {"ActivityCount", FieldType::Integer, 0, false, "Activity Count"},
    {"LastActivity", FieldType::DateTime, 0, false, "Last Activity"},
    {"Vacation", FieldType::Boolean},
    {"EntryID", FieldType::Memo},
    {"Mobile", FieldType::Memo},
    {"VacationSince", FieldType::Date, 0, false, "Vacation Date"},
    {"Title", FieldType::String, 8},
    {"Language", FieldType::String, 2},
    {"Birthday", FieldType::Date},
    {"BirthMonthDay", FieldType::Word},
    {"ModifyDate", FieldType::DateTime, 0, false, "Modify Date"},
    {"LastSyncDate", FieldType::DateTime, 0, false, "Last Sync Date"},
    {"MobileRaw", FieldType::String, 15},
    {"LastReminder", FieldType::DateTime, 0, false, "Last Reminder"},
    {"AdminSentMsgID", FieldType::Integer, 0, false, "Last Admin Message"},
};

// Only Index is unique. ByEmail ignores case but lets two members share an address, so a search by
// address can meet more than one row. CaseInsensitive matters for text such as LastName; a number
// such as BounceCount has no case. Mobile is a memo without an index, and MobileRaw is the short
// string that has one.
inline constexpr IndexSpec kIndexes[] = {
    {"", "Index", {.Unique = true}},
    {"ByEmail", "Email", {.CaseInsensitive = true}},
    {"ByBounceCount", "BounceCount", {.CaseInsensitive = true}},
    {"ByDomain", "Domain", {.CaseInsensitive = true}},
    {"ByTagged", "Tagged", {.CaseInsensitive = true}},
    {"BySearchHit", "SearchHit", {.CaseInsensitive = true}},
    {"ByTLD", "TLD", {.CaseInsensitive = true}},
    {"ByFullName", "FullName", {.CaseInsensitive = true}},
    {"ByLastName", "LastName", {.CaseInsensitive = true}},
    {"ByCompany", "Company", {.CaseInsensitive = true}},
    {"ByCity", "City", {.CaseInsensitive = true}},
    {"ByState", "State", {.CaseInsensitive = true}},
    {"ByCountry", "Country", {.CaseInsensitive = true}},
    {"ByGroupHit", "GroupHit", {.CaseInsensitive = true}},
    {"ByLanguage", "Language", {.CaseInsensitive = true}},
    {"ByBirthMonthDay", "BirthMonthDay", {.CaseInsensitive = true}},
    {"ByModifyDate", "ModifyDate"},
    {"ByLastSyncDate", "LastSyncDate"},
    {"ByMobileRaw", "MobileRaw", {.CaseInsensitive = true}},
    {"ByLastReminder", "LastReminder"},
};

// The first member gets Index 15001, one past LastAutoInc. kFields and kIndexes have to stand
// above, because this initializer uses them. As the constant is inline, the source files that
// include it share one object, so the pointer in kListTables is the same in all of them.
// GetTableDisplayName turns this file name into "Members Table", so a new name concerns that
// function too.
inline constexpr TableSpec kTable{.Number = TableNumber::Members,
                                  .FileName = "qvn_main.dat",
                                  .Caption = "Members",
                                  .Fields = kFields,
                                  .Indexes = kIndexes,
                                  .LastAutoInc = 15000};

TABLE_COLUMN(int, Index);
TABLE_COLUMN(QString, Email);
TABLE_COLUMN(QString, Domain);
TABLE_COLUMN(QString, TLD);
TABLE_COLUMN(QString, FullName);
TABLE_COLUMN(QString, FirstName);
TABLE_COLUMN(QString, LastName);
TABLE_COLUMN(QString, Company);
TABLE_COLUMN(QString, Address);
TABLE_COLUMN(QString, City);
TABLE_COLUMN(QString, State);
TABLE_COLUMN(QString, ZIP);
TABLE_COLUMN(QString, Country);
TABLE_COLUMN(QString, Phone);
TABLE_COLUMN(QString, Fax);
TABLE_COLUMN(QString, Sex);
TABLE_COLUMN(QString, CustomFields);
TABLE_COLUMN(QString, Comments);
TABLE_COLUMN(DateTime, RecordDate);
TABLE_COLUMN(QString, History);
TABLE_COLUMN(int, GroupMembership);
TABLE_COLUMN(int, LastGroupJoined);
TABLE_COLUMN(int, BounceCount);
// The plain Date fields come as DateTime as well, so the column's type does not show that the
// table holds only a day.
TABLE_COLUMN(DateTime, LastBounce);
TABLE_COLUMN(int, ReadReceiptCount);
TABLE_COLUMN(DateTime, LastReadReceipt);
TABLE_COLUMN(bool, NewUser);
TABLE_COLUMN(DateTime, AdminSentDate);
TABLE_COLUMN(int, AdminSentCount);
TABLE_COLUMN(DateTime, UserSentDate);
TABLE_COLUMN(int, UserSentCount);
TABLE_COLUMN(bool, SendRights);
TABLE_COLUMN(bool, Tagged);
TABLE_COLUMN(bool, PlainText);
TABLE_COLUMN(bool, Validated);
// An integer here, whereas OldMember::SearchHit is a Boolean; the older layout has its integer in
// IntSearchHit.
TABLE_COLUMN(int, SearchHit);
TABLE_COLUMN(int, GroupHit);
TABLE_COLUMN(int, ExtraInt);
TABLE_COLUMN(int, ExtraInt2);
TABLE_COLUMN(bool, ExtraBool);
TABLE_COLUMN(bool, ExtraBool2);
TABLE_COLUMN(int, ClickCount);
TABLE_COLUMN(DateTime, LastClick);
TABLE_COLUMN(int, ActivityCount);
TABLE_COLUMN(DateTime, LastActivity);
TABLE_COLUMN(bool, Vacation);
TABLE_COLUMN(QString, EntryID);
TABLE_COLUMN(QString, Mobile);
TABLE_COLUMN(DateTime, VacationSince);
TABLE_COLUMN(QString, Title);
TABLE_COLUMN(QString, Language);
TABLE_COLUMN(DateTime, Birthday);
// Indexed by ByBirthMonthDay, whereas the full date in Birthday has no index. The two are separate
// fields, so code that writes one has to keep the other in step.
TABLE_COLUMN(int, BirthMonthDay);
TABLE_COLUMN(DateTime, ModifyDate);
TABLE_COLUMN(DateTime, LastSyncDate);
TABLE_COLUMN(QString, MobileRaw);
TABLE_COLUMN(DateTime, LastReminder);
TABLE_COLUMN(int, AdminSentMsgID);

}  // namespace Member
