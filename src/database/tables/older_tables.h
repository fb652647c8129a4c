#pragma once

#include "database/table_definition.h"

#include <span>

// The tables of a list kept in the older folder format. Each is a file of its own in the list's folder, named as
// below (file names are matched without regard to case), holding one table of the file's name without its
// extension. The revision of a table's layout, its "user major version", is the file's own user version.
//
// The layouts here are those of the last revision, v4.2. The earlier ones are known only as far as the version
// steps need them: before v1.1 the members table held only its first five fields, and v4.2 added Phone and
// IntSearchHit to it (kMemberFieldsOfV1 and kMemberFieldsOfV40 count them). Every other table was made whole by the
// v4.0 step, or later by the table creation, so it has one layout.

/// One older table: its file, its layout, and the fields that every revision of it has, by which a file is known
/// to be that table and not a file of another program that happens to bear its name.
struct OlderTableSpec {
    const char* FileName;
    const char* Caption;  ///< What the progress of its upgrade shows.
    std::span<const FieldSpec> Fields;
    std::span<const IndexSpec> Indexes;
    const char* IdentifyingFields;  ///< Separated by ";".
    qint64 LastAutoInc = 0;         ///< Where a new table's IDs start: the first row gets the next one.
};

/// The user major version that the table creation and its restructuring give a table.
inline constexpr int kOlderTableVersion = 430;

/// The members.
namespace OldMember {

inline constexpr FieldSpec kFields[] = {
    {"Index", FieldType::AutoInc},         {"Item", FieldType::String, 80},      {"Category", FieldType::String, 80},
    {"Bounces", FieldType::Integer},       {"Comments", FieldType::String, 80},  {"Name", FieldType::String, 50},
    {"Salutation", FieldType::String, 25}, {"SendRights", FieldType::Boolean},   {"Surname", FieldType::String, 25},
    {"Company", FieldType::String, 50},    {"Address", FieldType::String, 60},   {"City", FieldType::String, 25},
    {"State", FieldType::String, 10},      {"ZIP", FieldType::String, 10},       {"Country", FieldType::String, 25},
    {"LastBounce", FieldType::Date},       {"Status", FieldType::Integer},       {"NewUser", FieldType::Boolean},
    {"SearchHit", FieldType::Boolean},     {"Tagged", FieldType::Boolean},       {"PlainText", FieldType::Boolean},
    {"InsertDate", FieldType::DateTime},   {"ExtraInt", FieldType::Integer},     {"ExtraBool", FieldType::Boolean},
    {"Phone", FieldType::String, 20},      {"IntSearchHit", FieldType::Integer},
};

inline constexpr int kMemberFieldsOfV1 = 5;
inline constexpr int kMemberFieldsOfV40 = 24;

inline constexpr IndexSpec kIndexes[] = {
    {"", "Index;Item", {.Unique = true, .CaseInsensitive = true}},
    {"ByCategory", "Category", {.CaseInsensitive = true}},
    {"ByBounce", "Bounces", {.CaseInsensitive = true}},
    {"ByItem", "Item", {.CaseInsensitive = true}},
    {"ByName", "Name", {.CaseInsensitive = true}},
    {"BySearchHit", "SearchHit", {.CaseInsensitive = true}},
};

inline constexpr OlderTableSpec kTable{.FileName = "memroll.DAT",
                                       .Caption = "Members",
                                       .Fields = kFields,
                                       .Indexes = kIndexes,
                                       .IdentifyingFields = "Item;Category;Bounces;Comments"};

TABLE_COLUMN(int, Index);
TABLE_COLUMN(QString, Item);
TABLE_COLUMN(QString, Category);
TABLE_COLUMN(int, Bounces);
TABLE_COLUMN(QString, Comments);
TABLE_COLUMN(QString, Name);
TABLE_COLUMN(QString, Salutation);
TABLE_COLUMN(bool, SendRights);
TABLE_COLUMN(QString, Surname);
TABLE_COLUMN(QString, Company);
TABLE_COLUMN(QString, Address);
TABLE_COLUMN(QString, City);
TABLE_COLUMN(QString, State);
TABLE_COLUMN(QString, ZIP);
TABLE_COLUMN(QString, Country);
TABLE_COLUMN(DateTime, LastBounce);
TABLE_COLUMN(int, Status);
TABLE_COLUMN(bool, NewUser);
TABLE_COLUMN(bool, SearchHit);
TABLE_COLUMN(bool, Tagged);
TABLE_COLUMN(bool, PlainText);
TABLE_COLUMN(DateTime, InsertDate);
TABLE_COLUMN(int, ExtraInt);
TABLE_COLUMN(bool, ExtraBool);
TABLE_COLUMN(QString, Phone);
TABLE_COLUMN(int, IntSearchHit);

}  // namespace OldMember

/// The list's totals of each day.
namespace OldStatistic {

inline constexpr FieldSpec kFields[] = {
    {"Date", FieldType::Date, 0, true}, {"Subscribes", FieldType::Integer}, {"Unsubscribes", FieldType::Integer},
    {"Bounces", FieldType::Integer},    {"Notes", FieldType::String, 200},  {"Total", FieldType::Integer},
};

inline constexpr IndexSpec kIndexes[] = {
    {"ByDate", "Date", {.Unique = true, .CaseInsensitive = true}},
};

inline constexpr OlderTableSpec kTable{.FileName = "mailstat.DAT",
                                       .Caption = "Statistics",
                                       .Fields = kFields,
                                       .Indexes = kIndexes,
                                       .IdentifyingFields = "Date;Subscribes;Unsubscribes"};

TABLE_COLUMN(DateTime, Date);
TABLE_COLUMN(int, Subscribes);
TABLE_COLUMN(int, Unsubscribes);
TABLE_COLUMN(int, Bounces);
TABLE_COLUMN(QString, Notes);
TABLE_COLUMN(int, Total);

}  // namespace OldStatistic

/// Subscribes of each day and group.
namespace OldGroupStatistic {

inline constexpr FieldSpec kFields[] = {
    {"Index", FieldType::AutoInc},
    {"Date", FieldType::Date},
    {"Category", FieldType::String, 80},
    {"Count", FieldType::Integer},
};

inline constexpr IndexSpec kIndexes[] = {
    {"ByDateCategory", "Date;Category", {.Unique = true, .CaseInsensitive = true}},
    {"ByCategory", "Category", {.CaseInsensitive = true}},
};

inline constexpr OlderTableSpec kTable{.FileName = "mailsubs.DAT",
                                       .Caption = "Subscribe Statistics",
                                       .Fields = kFields,
                                       .Indexes = kIndexes,
                                       .IdentifyingFields = "Date;Category;Count"};

TABLE_COLUMN(int, Index);
TABLE_COLUMN(DateTime, Date);
TABLE_COLUMN(QString, Category);
TABLE_COLUMN(int, Count);

}  // namespace OldGroupStatistic

/// Sent mail.
namespace OldSentMail {

inline constexpr FieldSpec kFields[] = {
    {"Index", FieldType::AutoInc},
    {"Date", FieldType::Date},
    {"Recipients", FieldType::String, 40},
    {"RecipientString", FieldType::String, 200},
    {"RecipientCount", FieldType::Integer},
    {"Subject", FieldType::String, 120},
    {"Body", FieldType::Memo},
    {"IsHTML", FieldType::Boolean},
    {"CustomHTML", FieldType::Boolean},
    {"Attachments", FieldType::Memo},
    {"Comments", FieldType::String, 200, false, "Sender"},
    {"ExtraInt", FieldType::Integer},
    {"ExtraBool", FieldType::Boolean},
};

inline constexpr IndexSpec kIndexes[] = {
    {"", "Index", {.Unique = true}},
    {"BySubject", "Subject", {.CaseInsensitive = true}},
};

inline constexpr OlderTableSpec kTable{.FileName = "maillog.DAT",
                                       .Caption = "Sent Mail",
                                       .Fields = kFields,
                                       .Indexes = kIndexes,
                                       .IdentifyingFields = "Recipients;Subject;Body"};

TABLE_COLUMN(int, Index);
TABLE_COLUMN(DateTime, Date);
TABLE_COLUMN(QString, Recipients);
TABLE_COLUMN(QString, RecipientString);
TABLE_COLUMN(int, RecipientCount);
TABLE_COLUMN(QString, Subject);
TABLE_COLUMN(QString, Body);
TABLE_COLUMN(bool, IsHTML);
TABLE_COLUMN(bool, CustomHTML);
TABLE_COLUMN(QString, Attachments);
TABLE_COLUMN(QString, Comments);
TABLE_COLUMN(int, ExtraInt);
TABLE_COLUMN(bool, ExtraBool);

}  // namespace OldSentMail

/// Scheduled mailings.
namespace OldScheduledMail {

inline constexpr FieldSpec kFields[] = {
    {"Index", FieldType::AutoInc},
    {"BatchName", FieldType::String, 50},
    {"StartDate", FieldType::DateTime},
    {"NextSend", FieldType::DateTime},
    {"Frequency", FieldType::Integer},
    {"SendCount", FieldType::Integer},
    {"RecipientTotal", FieldType::Integer},
    {"RecipientSent", FieldType::Integer},
    {"Subject", FieldType::String, 200},
    {"Body", FieldType::Memo},
    {"HTML", FieldType::Boolean},
    {"Customized", FieldType::Boolean},
    {"Attachments", FieldType::Memo},
    {"SendType", FieldType::Integer},
    {"SendTable", FieldType::Blob},
    {"Status", FieldType::Integer},
    {"SendTableFile", FieldType::String, 250},
};

inline constexpr IndexSpec kIndexes[] = {
    {"", "Index", {.Unique = true}},
};

inline constexpr OlderTableSpec kTable{.FileName = "mailschd.dat",
                                       .Caption = "Scheduled Mail",
                                       .Fields = kFields,
                                       .Indexes = kIndexes,
                                       .IdentifyingFields = "BatchName;NextSend;Subject"};

TABLE_COLUMN(int, Index);
TABLE_COLUMN(QString, BatchName);
TABLE_COLUMN(DateTime, StartDate);
TABLE_COLUMN(DateTime, NextSend);
TABLE_COLUMN(int, Frequency);
TABLE_COLUMN(int, SendCount);
TABLE_COLUMN(int, RecipientTotal);
TABLE_COLUMN(int, RecipientSent);
TABLE_COLUMN(QString, Subject);
TABLE_COLUMN(QString, Body);
TABLE_COLUMN(bool, HTML);
TABLE_COLUMN(bool, Customized);
TABLE_COLUMN(QString, Attachments);
TABLE_COLUMN(int, SendType);
TABLE_COLUMN(QByteArray, SendTable);
TABLE_COLUMN(int, Status);
TABLE_COLUMN(QString, SendTableFile);

}  // namespace OldScheduledMail

/// Opt-in requests that wait for their confirmation.
namespace OldOptIn {

inline constexpr FieldSpec kFields[] = {
    {"Index", FieldType::AutoInc},       {"Email", FieldType::String, 80},    {"Group", FieldType::String, 80},
    {"Comments", FieldType::String, 80}, {"FullName", FieldType::String, 50}, {"Other", FieldType::Memo},
    {"Date", FieldType::DateTime},       {"Action", FieldType::SmallInt},
};

/// The values of Action.
enum Action : int { Subscribe = 0, Unsubscribe = 1 };

inline constexpr IndexSpec kIndexes[] = {
    {"", "Index", {.Unique = true}},
    {"EmailGroup", "Email;Group", {.CaseInsensitive = true}},
};

inline constexpr OlderTableSpec kTable{.FileName = "mailopts.dat",
                                       .Caption = "Opt-In",
                                       .Fields = kFields,
                                       .Indexes = kIndexes,
                                       .IdentifyingFields = "Email;Group;Action",
                                       .LastAutoInc = 9999};

TABLE_COLUMN(int, Index);
TABLE_COLUMN(QString, Email);
TABLE_COLUMN(QString, Group);
TABLE_COLUMN(QString, Comments);
TABLE_COLUMN(QString, FullName);
TABLE_COLUMN(QString, Other);
TABLE_COLUMN(DateTime, Date);
TABLE_COLUMN(int, Action);

}  // namespace OldOptIn

/// The six tables, in the order in which they are opened.
inline constexpr const OlderTableSpec* kOlderTables[] = {&OldMember::kTable,         &OldStatistic::kTable,
                                                         &OldSentMail::kTable,       &OldScheduledMail::kTable,
                                                         &OldGroupStatistic::kTable, &OldOptIn::kTable};

/// The table's layout with its first fieldCount fields (all for -1), at a user major version.
TableDef MakeOlderTableDef(const OlderTableSpec& spec, int version, int fieldCount = -1);
