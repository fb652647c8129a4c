#include "members/list_statistics_summary.h"

#include "database/data_module.h"
#include "foundation/format.h"
#include "foundation/text.h"
#include "members/group_names.h"

#include <QDate>

#include <chrono>
#include <optional>

namespace {

// The group numbers of the statistics rows that are not groups.
constexpr int kSendingRow = -99;
constexpr int kListRow = -1;

QString ShortDate(DateTime value)
{
    return DateTimeText(DateTextKind::ShortDate, 0, u"", value, false);
}

/// The largest value seen and the day of the last row that had it.
struct Peak {
    qint64 Value = 0;
    DateTime Date;
    int Group = 0;
    bool Seen = false;

    void Offer(qint64 value, DateTime date, int group = 0)
    {
        if (Seen && value < Value)
            return;
        Value = value;
        Date = date;
        Group = group;
        Seen = true;
    }
    QString Text() const { return Format("%s on %s", FormatThousands(Value), ShortDate(Date)); }
    /// The count with its day; only the count when it is zero.
    QString TextOrZero() const { return Value == 0 ? QStringLiteral("0") : Text(); }
};

struct StatRow {
    DateTime Date;
    int Group = 0;
    int Subscribes = 0;
    int Unsubscribes = 0;
    int Deletes = 0;
    int Bounces = 0;
    qint64 Total = 0;
    qint64 Unique = 0;
};

std::optional<DateTime> PeriodStart(SummaryPeriod period, DateTime now)
{
    switch (period) {
    case SummaryPeriod::ThisYear: return DateTime(now.Date().year(), 1, 1);
    case SummaryPeriod::LastTwelveMonths: return now - std::chrono::days(365);
    case SummaryPeriod::AllTime: break;
    }
    return std::nullopt;
}

}  // namespace

QStringList BuildStatisticsSummary(SummaryPeriod period, DateTime now)
{
    const std::optional<DateTime> start = PeriodStart(period, now);
    QList<StatRow> rows;
    const QString sql =
        QStringLiteral(R"(SELECT "Date","Group","Subscribes","Unsubscribes","Deletes","Bounces",)"
                       R"("DBRecordTotal","UniqueRecordTotal" FROM "qvn_stat" ORDER BY "Date","Index")");
    dmQV().DBQV.QueryRows(sql, {}, [&](const QList<Value>& v) {
        if (start && v[0].AsDateTime() < *start)
            return;
        rows << StatRow{.Date = v[0].AsDateTime(),
                        .Group = v[1].AsInt(),
                        .Subscribes = v[2].AsInt(),
                        .Unsubscribes = v[3].AsInt(),
                        .Deletes = v[4].AsInt(),
                        .Bounces = v[5].AsInt(),
                        .Total = v[6].AsInteger(),
                        .Unique = v[7].AsInteger()};
    });

    Peak maxMembers, biggestGroup, subscribes, unsubscribes, deletions;
    Peak adminMessages, memberMessages, responses, undeliverable;
    std::optional<Peak> minMembers;
    qint64 sent = 0;
    bool sendingRows = false;
    for (const StatRow& row : std::as_const(rows)) {
        if (row.Group == kListRow) {
            maxMembers.Offer(row.Unique, row.Date);
            if (!minMembers)
                minMembers = Peak{.Value = row.Unique, .Date = row.Date, .Seen = true};
            else if (row.Unique >= 0 && row.Unique <= minMembers->Value)
                *minMembers = Peak{.Value = row.Unique, .Date = row.Date, .Seen = true};
            subscribes.Offer(row.Subscribes, row.Date);
            unsubscribes.Offer(row.Unsubscribes, row.Date);
            deletions.Offer(row.Deletes, row.Date);
        } else if (row.Group == kSendingRow) {
            sendingRows = true;
            adminMessages.Offer(row.Subscribes, row.Date);
            memberMessages.Offer(row.Unsubscribes, row.Date);
            responses.Offer(row.Deletes, row.Date);
            undeliverable.Offer(row.Bounces, row.Date);
            sent += row.Total;
        } else {
            biggestGroup.Offer(row.Unique, row.Date, row.Group);
        }
    }

    const DateTime first = rows.isEmpty() ? now : rows.first().Date;
    QStringList lines;
    const auto add = [&](const QString& label, const QString& value) { lines << label + ":|" + value; };
    add("Period", Format("%s - %s", ShortDate(start.value_or(first)), ShortDate(now)));
    if (maxMembers.Seen) {
        add("Max Membership", maxMembers.Text());
        // Over all time the list started empty.
        add("Min Membership",
            period == SummaryPeriod::AllTime ? Peak{.Value = 0, .Date = first}.Text() : minMembers->Text());
    }
    if (biggestGroup.Seen) {
        QString name = GetGroupNameByID(biggestGroup.Group);
        if (name.isEmpty())
            name = "Unknown";
        add("Biggest Group",
            Format("%s, %s on %s", name, FormatThousands(biggestGroup.Value), ShortDate(biggestGroup.Date)));
    }
    if (maxMembers.Seen) {
        add("Most Subscribes", subscribes.TextOrZero());
        add("Most Unsubscribes", unsubscribes.TextOrZero());
        if (deletions.Value > 0)
            add("Most Deletions", deletions.Text());
    }
    if (sendingRows) {
        add("Most Admin Messages", adminMessages.TextOrZero());
        for (const auto& [label, peak] :
             {std::pair{"Most Member Messages", &memberMessages}, std::pair{"Most Responses", &responses},
              std::pair{"Most Undeliverable", &undeliverable}})
            if (peak->Value > 0)
                add(label, peak->Text());
    }
    add("Messages Sent", FormatThousands(sent));
    return lines;
}
