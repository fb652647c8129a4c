#include "members/member_filters.h"

#include "database/database_info.h"
#include "database/record_accessors.h"
#include "database/sql_dates.h"
#include "foundation/format.h"
#include "foundation/settings/database_settings.h"
#include "members/batch_operations.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <array>

namespace {

enum class Row { Filter, Heading, Separator };

struct FilterKind {
    const char* Caption;
    Row Kind = Row::Filter;
};

constexpr FilterKind H(const char* caption)
{
    return {caption, Row::Heading};
}
constexpr FilterKind kSeparator{"", Row::Separator};

// The list's order is the kinds' stored numbers.
constexpr std::array<FilterKind, kMemberFilterKindCount> kKinds{{
    H("Membership"),
    {"Joined in the last seven days"},
    {"Joined in the last:"},
    {"Did not join in the last:"},
    {"Subscribed to multiple groups:"},
    kSeparator,
    H("Star Status"),
    {"No \"Star\" status"},
    {"Have \"Star\" status"},
    {"Have \"Double Star\" status"},
    {"Have \"Super Star\" status"},
    kSeparator,
    H("Delivery Type"),
    {"Have email address"},
    {"Have email address but no mobile phone number"},
    {"Have mobile phone number"},
    {"Have mobile phone number but no email address"},
    {"Have postal address"},
    {"Have postal address only"},
    kSeparator,
    H("Sending"),
    {"Have never been emailed"},
    {"Were emailed the last message"},
    {"Were emailed the last message (excluding undeliverable)"},
    {"Were emailed in the last:"},
    {"Not emailed in the last:"},
    {"Have been sent multiple messages:"},
    {"On vacation (sending is disabled)"},
    {"On vacation for more than:"},
    kSeparator,
    H("Undeliverable"),
    {"Undeliverable for the last message"},
    {"Undeliverable for every message"},
    {"Frequently undeliverable. Number of messages returned:"},
    {"Not undeliverable in the last:"},
    kSeparator,
    H("Activity"),
    {"Have been active in the last:"},
    {"Not active in the last:"},
    kSeparator,
    H("Member Sending"),
    {"Sending rights enabled"},
    {"Sending rights disabled"},
    {"Have sent multiple messages to the mailing list:"},
    {"Have sent messages in the last:"},
    {"Have not sent messages in the last:"},
    kSeparator,
    H("Selection"),
    {"Checked"},
    {"Unchecked"},
    kSeparator,
    H("Reminder Messages"),
    {"Have been sent any reminder"},
    {"Were sent a reminder in the last:"},
    {"Were not sent a reminder in the last:"},
    kSeparator,
    H("Birthday"),
    {"Have a birthday this month"},
    {"Have a birthday in the month of:"},
    kSeparator,
    H("Message Tracking"),
    {"Responded to the last message"},
    {"Responded to a message in the last:"},
    {"Have not responded to a message in the last:"},
    {"Have responded to multiple messages:"},
    {"Read the last message"},
    {"Read a message in the last:"},
    {"Have not read a message in the last:"},
    {"Have read multiple messages:"},
    kSeparator,
    H("Address Validation"),
    {"Have been validated"},
    {"Have failed validation"},
    kSeparator,
    H("Other"),
    {"Have been edited in the last:"},
    {"Checked custom fields"},
    {"Members with duplicate email addresses"},
    {"Custom Filter:"},
}};

const FilterKind* Find(int kind)
{
    if (kind < 0 || kind >= kMemberFilterKindCount)
        return nullptr;
    return &kKinds[static_cast<size_t>(kind)];
}

QString F(const char* name)
{
    return QStringLiteral("\"%1\"").arg(QLatin1StringView(name));
}

QString LastMessage()
{
    return DateToSQLStr(true, gDatabaseProperties().LastMessageSentDate);
}

QString StarCondition(const char* sign, int lower, int upper)
{
    const TStarStatusSettings& stars = Instance<TStarStatusSettings>();
    const QString op = QString::fromLatin1(sign);
    if (stars.StarStatusCriteria == TStarStatusSettings::MembershipYears) {
        // Longer membership means an earlier join date, so the date stands on the left.
        QString result = Format("%s %s %s", DateToSQLStr(true, Now().AddYears(-lower)), op, F("RecordDate"));
        if (upper >= 0)
            result = Format("(%s) and (%s < %s)", result, DateToSQLStr(true, Now().AddYears(-upper)), F("RecordDate"));
        return result;
    }
    const QString field =
        stars.StarStatusCriteria == TStarStatusSettings::MessagesReceived ? F("UserSentCount") : F("AdminSentCount");
    QString result = Format("%s %s %d", field, op, lower);
    if (upper >= 0)
        result = Format("(%s) and (%s < %d)", result, field, upper);
    return result;
}

QString BirthMonth(int month)
{
    return Format("(%s >= %d) and (%s < %d)", F("BirthMonthDay"), month * 100, F("BirthMonthDay"), month * 100 + 100);
}

}  // namespace

void FillMemberFilterKinds(QStringList& list)
{
    list.clear();
    for (int kind = 0; kind < kMemberFilterKindCount; ++kind)
        list.append(QString::number(kind));
}

QString GetMemberFilterName(int kind)
{
    const FilterKind* row = Find(kind);
    return row ? QString::fromUtf8(row->Caption) : QString();
}

bool IsMemberFilterHeading(int kind)
{
    const FilterKind* row = Find(kind);
    return row && row->Kind == Row::Heading;
}

bool IsMemberFilterSeparator(int kind)
{
    const FilterKind* row = Find(kind);
    return row && row->Kind == Row::Separator;
}

QString GetMemberFilterUnit(int kind)
{
    switch (kind) {
    case 4: return "Groups";
    case 26:
    case 43:
    case 64:
    case 68: return "Messages";
    default: return {};
    }
}

bool SetMemberFilterButtons(int kind, MemberFilterButton& selectedButton, MemberFilterButton& allButton)
{
    auto both = [&](const char* first, const char* firstHint, const char* second, const char* secondHint) {
        selectedButton.Caption = first;
        selectedButton.Hint = firstHint;
        selectedButton.Visible = true;
        allButton.Caption = second;
        allButton.Hint = secondHint;
        return true;
    };
    switch (kind) {
    case 21:
        return both("Mark Mailed",
                    "Mark the selected members as having been sent a message (has the same effect as sending them a "
                    "message)",
                    "Mark All Mailed",
                    "Mark all members as having been sent a message (has the same effect as sending them a message)");
    case 27:
    case 28:
        return both("Enable Selected", "Enables message sending for the selected members (disables Vacation mode)",
                    "Enable All", "Enable message sending for all members (disables Vacation mode)");
    case 31:
    case 32:
    case 33:
        return both("Delete Member", "Delete the selected members from your database", "Delete All",
                    "Delete all displayed members from the database");
    case 41:
        return both("Disallow Sending", "Do not allow the selected members to send messages to your groups",
                    "Disallow All", "Do not allow any members to send messages to your groups");
    case 42:
        return both("Allow to Send", "Allow the selected members to send messages to your groups", "Allow All",
                    "Allow all members to send messages to your groups");
    case 48:
        return both("Uncheck Selected", "Clear the checkbox of the selected members", "Uncheck All",
                    "Clear the checkbox of all displayed members");
    case 49:
        return both("Check Selected", "Set the checkbox of the selected members", "Check All",
                    "Set the checkbox of all displayed members");
    case 71:
    case 72:
        selectedButton.Visible = false;
        allButton.Caption = "Validate...";
        allButton.Hint = "Check addresses to determine if they are valid";
        return true;
    case 76: return both("Show Counts", "Show counts of each checked field", "Uncheck All", "Clear all checkboxes");
    case 77:
        return both("Refresh", "Refresh the list of duplicate addresses", "Copy to Clipboard",
                    "Copy all duplicates to the clipboard");
    default: return false;
    }
}

int MemberFilterFirstButtonAction(int kind)
{
    switch (kind) {
    case 21: return 4;
    case 27:
    case 28: return 18;
    case 41: return 3;
    case 42: return 2;
    case 48: return 6;
    case 49: return 5;
    default: return 0;
    }
}

QString MemberFilterPeriodStart(int value, int unit)
{
    const DateTime now = Now();
    DateTime start;
    switch (unit) {
    case 0: start = now.AddDays(-value); break;
    case 1: start = now.AddDays(-7 * static_cast<qint64>(value)); break;
    case 3: start = now.AddYears(-value); break;
    default: start = now.AddMonths(-value); break;
    }
    return DateToSQLStr(true, start);
}

QString GetMemberFilterCondition(int kind, const MemberFilterInputs& in)
{
    const FilterKind* row = Find(kind);
    if (!row || row->Kind != Row::Filter)
        return {};
    auto period = [&] { return MemberFilterPeriodStart(in.Value, in.Unit); };
    const TStarStatusSettings& stars = Instance<TStarStatusSettings>();
    switch (kind) {
    case 1: return Format("%s > %s", F("RecordDate"), DateToSQLStr(true, Today().AddDays(-7)));
    case 2: return Format("%s >= %s", F("RecordDate"), period());
    case 3: return Format("%s < %s", F("RecordDate"), period());
    case 4: return Format("%s >= %d", F("GroupMembership"), in.Value);
    case 7: return StarCondition("<", stars.StarStatus1Star, -1);
    case 8: return StarCondition(">=", stars.StarStatus1Star, stars.StarStatus2Star);
    case 9: return StarCondition(">=", stars.StarStatus2Star, stars.StarStatus3Star);
    case 10: return StarCondition(">=", stars.StarStatus3Star, -1);
    case 13: return Format("%s IS NOT NULL", F("Email"));
    case 14: return Format("(%s IS NOT NULL) and (%s IS NULL)", F("Email"), F("MobileRaw"));
    case 15: return Format("%s IS NOT NULL", F("MobileRaw"));
    case 16: return Format("(%s IS NOT NULL) and (%s IS NULL)", F("MobileRaw"), F("Email"));
    case 17: return Format("(%s IS NOT NULL) and (%s IS NOT NULL)", F("Address"), F("City"));
    case 18:
        return Format("(%s IS NOT NULL) and (%s IS NOT NULL) and (%s IS NULL) and (%s IS NULL)", F("Address"),
                      F("City"), F("Email"), F("MobileRaw"));
    case 21: return Format("%s = TRUE", F("NewUser"));
    case 22: return Format("%s >= %s", F("AdminSentDate"), LastMessage());
    case 23:
        return Format("(%s >= %s) AND (%s < %s)", F("AdminSentDate"), LastMessage(), F("LastBounce"), LastMessage());
    case 24: return Format("%s >= %s", F("AdminSentDate"), period());
    case 25: return Format("%s < %s", F("AdminSentDate"), period());
    case 26: return Format("%s >= %d", F("AdminSentCount"), in.Value);
    case 27: return Format("%s = TRUE", F("Vacation"));
    case 28: return Format("%s < %s", F("VacationSince"), period());
    case 31: return Format("%s >= %s", F("LastBounce"), LastMessage());
    case 32:
        return Format("(%s > 2) AND (%s >= %s+%s)", F("BounceCount"), F("BounceCount"), F("AdminSentCount"),
                      F("UserSentCount"));
    case 33: return Format("%s >= %d", F("BounceCount"), in.Value);
    // Members without a bounce since the period start: never bounced, or last bounced before it.
    case 34: return Format("(%s IS NULL) or (%s < %s)", F("LastBounce"), F("LastBounce"), period());
    case 37: return Format("%s >= %s", F("LastActivity"), period());
    case 38: return Format("%s < %s", F("LastActivity"), period());
    case 41: return Format("%s = TRUE", F("SendRights"));
    case 42: return Format("%s = FALSE", F("SendRights"));
    case 43: return Format("%s >= %d", F("UserSentCount"), in.Value);
    case 44: return Format("%s >= %s", F("UserSentDate"), period());
    case 45: return Format("%s < %s", F("UserSentDate"), period());
    case 48: return Format("%s = TRUE", F("Tagged"));
    case 49: return Format("%s = FALSE", F("Tagged"));
    case 52: return Format("%s > %s", F("LastReminder"), F("RecordDate"));
    case 53: return Format("%s >= %s", F("LastReminder"), period());
    case 54: return Format("(%s = NULL) or (%s < %s)", F("LastReminder"), F("LastReminder"), period());
    case 57: return BirthMonth(Today().Date().month());
    case 58: return BirthMonth(in.Value);
    case 61: return Format("%s > %s", F("LastClick"), LastMessage());
    case 62: return Format("%s >= %s", F("LastClick"), period());
    case 63: return Format("%s < %s", F("LastClick"), period());
    case 64: return Format("%s >= %d", F("ClickCount"), in.Value);
    case 65: return Format("%s > %s", F("LastReadReceipt"), LastMessage());
    case 66: return Format("%s >= %s", F("LastReadReceipt"), period());
    case 67: return Format("%s < %s", F("LastReadReceipt"), period());
    case 68: return Format("%s >= %d", F("ReadReceiptCount"), in.Value);
    case 71: return Format("%s = TRUE", F("Validated"));
    case 72: return Format("%s = FALSE", F("Validated"));
    case 75: return Format("%s >= %s", F("ModifyDate"), period());
    case 76:
        BatchState().DuplicateFlagsCurrent = false;
        ShowCheckboxFieldCounts(CheckboxCountMode::MarkChecked, in.JustChosen);
        return Format("%s = TRUE", F("Tagged"));
    case 77:
        if (Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses && !BatchState().DuplicateFlagsCurrent)
            RefreshDuplicateMembers();
        return Format("%s = TRUE", F("Tagged"));
    case 78: return in.Text;
    default: return {};
    }
}
