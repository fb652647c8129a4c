#include "members/history_filters.h"

#include "database/data_module.h"
#include "database/member_sql_updates.h"
#include "database/sql_dates.h"
#include "database/sql_execution.h"
#include "database/sql_names.h"
#include "database/tables.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/settings/request_settings.h"
#include "members/history_codes.h"
#include "platform/program_state.h"

namespace {

constexpr QLatin1StringView kItemPrefix{"HIST:"};

constexpr int kFilterItems[] = {-1,    9001,  10002, 10007, 11002, 6005,  5007,  6014,  6019,  6017,  3009,  3008,
                                3003,  3011,  3010,  8003,  12001, 12000, 2005,  2006,  2000,  -33,   14000, 14001,
                                14002, 14003, 14004, 14005, -34,   14006, 14007, 14008, 14009, 14010, 14011, 14012};

struct ItemCodes {
    int Item;
    const char* Codes;
};
constexpr ItemCodes kItemCodes[] = {
    {-1, ""},
    {-33, "14000,14001,14002,14003,14004,14005"},
    {-34, "14006,14007,14008,14009"},
    {2000, "2000,1999,2008,2009,2007,2002"},
    {3010, "3010,3004,7000,3001,7001,3007,3006,3000,3005"},
    {8003, "8003,8000,8004,8005"},
    {9001, "9001,9006"},
    {10002, "10002,1002"},
    {10007, "10007,1000,10006,1005"},
    {12000, "12000,12003"},
};

struct ItemText {
    int Item;
    const char* Caption;
    int Image;  ///< -1 keeps the code's own picture.
};
constexpr ItemText kItemTexts[] = {
    {-1, "Any History Item", 104},
    {-33, "Any customer contact", 148},
    {-34, "Any customer response", 158},
    {2000, "Message returned as undeliverable", -1},
    {3010, "Sent other automated message", 145},
    {8003, "Read or responded to message", 241},
};

/// The history codes of messages sent to members, and to groups, which the month filter can hide.
constexpr int HistoryMemberMessageExclusion[] = {6005, 5007, 6014, 6017, 6019, 8005};
constexpr int HistoryGroupMessageExclusion[] = {5008, 6020, 6021, 6022, 6023, 8005};

constexpr int kGroupHistoryCodes[] = {1001, 1008,  1007,  5002,  5003, 1005, 6011, 6009, 3000, 3004, 7000, 3001, 7001,
                                      3003, 3011,  9001,  9002,  9003, 9004, 9005, 9006, 9008, 9010, 9011, 9012, 9014,
                                      9015, 11002, 11003, 11004, 5008, 6020, 6021, 6022, 6023, 1004, 8004};

QString CodeExclusion(const QString& field, std::span<const int> codes)
{
    QStringList parts;
    for (const int code : codes)
        parts << Format("(%s <> %d)", field, code);
    return parts.join(" AND ");
}

QString Members()
{
    return SqlTable(Member::kTable);
}

QString HistoryTable()
{
    return SqlTable(History::kTable);
}

QString Restriction(const QString& markerField, int restrictTo)
{
    return restrictTo >= 0 ? Format(" AND (M2.%s=%d)", SqlField(markerField), restrictTo) : QString();
}

QString MemberHistoryUpdate(const QString& markerField, int markerValue, bool negated, const QString& subSelect,
                            int restrictTo)
{
    return Format("UPDATE %s M2 set %s=%d  WHERE UPPER(M2.\"Email\")%s(SELECT UPPER(\"Email\") FROM %s H2%s)%s",
                  Members(), SqlField(markerField), markerValue, negated ? " NOT IN " : " IN ", HistoryTable(),
                  subSelect, Restriction(markerField, restrictTo));
}

QString ResponseCodes()
{
    switch (Instance<TMessageTrackingSettings>().AutoSetResponseMethod) {
    case 1:
    case 2: return "8004,8005,8003";
    case 3: return "8000,8003";
    default: return "8003";
    }
}

}  // namespace

bool IsHistoryFilterItem(const QString& text)
{
    return text.startsWith(kItemPrefix);
}

QString MakeHistoryFilterItem(int code)
{
    return kItemPrefix + QString::number(code);
}

int GetHistoryFilterItemCode(const QString& item)
{
    bool ok = false;
    const int code = item.mid(kItemPrefix.size()).toInt(&ok);
    if (!ok)
        throw EError("Unknown history item!");
    return code;
}

QString GetHistoryFilterCodes(const QString& item)
{
    const int code = GetHistoryFilterItemCode(item);
    for (const auto& [known, codes] : kItemCodes)
        if (known == code)
            return QString::fromLatin1(codes);
    return QString::number(code);
}

QString GetHistoryFilterItemText(const QString& item, int& imageIndex)
{
    const int code = GetHistoryFilterItemCode(item);
    imageIndex = GetHistoryImageIndex(code);
    for (const auto& [known, caption, image] : kItemTexts) {
        if (known != code)
            continue;
        if (image >= 0)
            imageIndex = image;
        return QString::fromLatin1(caption);
    }
    return GetHistoryTitle(code);
}

void FillHistoryFilterItems(QStringList& list)
{
    for (const int code : kFilterItems)
        list << MakeHistoryFilterItem(code);
}

QString HistoryMemberCopiesFilter()
{
    return CodeExclusion(SqlField(History::HistoryCode.Name), HistoryMemberMessageExclusion);
}

QString HistoryGroupCopiesFilter()
{
    return CodeExclusion(SqlField(History::HistoryCode.Name), HistoryGroupMessageExclusion);
}

void FilterHistoryByMonth(int month, int year, bool hideMessageRows)
{
    try {
        const DateTime first(year, month, 1);
        const DateTime next = month == 12 ? DateTime(year + 1, 1, 1) : DateTime(year, month + 1, 1);
        QString filter = Format("(%s BETWEEN %s AND %s)", SqlField(History::Date.Name), DateToSQLStr(true, first),
                                DateToSQLStr(true, next));
        if (hideMessageRows) {
            const QString code = SqlField(History::HistoryCode.Name);
            filter += " AND " + CodeExclusion(code, HistoryMemberMessageExclusion) + " AND " +
                      CodeExclusion(code, HistoryGroupMessageExclusion);
        }
        Table& history = dmQV().tblHistory;
        history.SetFilter(filter);
        history.SetFiltered(true);
        LogFilterOptimization(history);
    } catch (const std::exception& error) {
        ShowError("Date filtering error: " + ErrorText(error));
    }
}

QString GetGroupHistoryFilter(int groupId)
{
    if (groupId <= 0)
        return {};
    QStringList codes;
    for (const int code : kGroupHistoryCodes)
        codes << QString::number(code);
    return Format("(%s IN (%s)) AND (%s = %d)", SqlField(History::HistoryCode.Name), codes.join(","),
                  SqlField(History::DetailID.Name), groupId);
}

QString BuildHistoryMemberUpdateSQL(const HistoryMemberSearch& search)
{
    QString codes;
    if (search.SearchName == "Responded to Message")
        codes = ResponseCodes();
    else if (search.SearchName == "Read Message")
        codes = "8000";
    else if (search.SearchName == "Recipients of Message")
        codes = "6005,5007,6014,6017,6019";
    else
        throw EError("Unexpected field: " + search.SearchName);
    const QString subSelect =
        Format(" WHERE (H2.\"HistoryCode\" IN (%s)) AND (H2.\"DetailID\" = %d)", codes, search.SentLogId);
    return MemberHistoryUpdate(search.MarkerField, search.MarkerValue, search.Not, subSelect, search.RestrictTo);
}

QString BuildHistoryFilterSQL(const HistoryFilterSearch& search)
{
    QString datePart;
    if (!search.Date.isEmpty())
        datePart = BuildFieldCondition({.Field = "H2.\"Date\"",
                                        .Evaluator = search.DateEvaluator,
                                        .Value = search.Date,
                                        .IsDate = true,
                                        .TextMode = false,
                                        .Value2 = search.Date2});
    QString codePart;
    if (search.Codes.contains(','))
        codePart = Format("%s in (%s)", "H2.\"HistoryCode\"", search.Codes);
    else if (!search.Codes.isEmpty())
        codePart = Format("%s=%s", "H2.\"HistoryCode\"", search.Codes);

    QString condition =
        datePart.isEmpty() || codePart.isEmpty() ? datePart + codePart : Format("(%s) AND (%s)", datePart, codePart);
    // Without a date and without codes any history row counts, and the sub-select needs no WHERE.
    const QString subSelect = condition.isEmpty() ? QString() : " WHERE " + condition;
    return MemberHistoryUpdate(search.MarkerField, search.MarkerValue, search.Not, subSelect, search.RestrictTo);
}

bool DeleteHistoryItem(int index)
{
    if (index < 1) {
        Beep();
        return false;
    }
    try {
        if (!Confirm("Are you sure you want to delete the selected history item?"))
            return false;
        Table& history = dmQV().tblHistory;
        if (!history.FindId(index)) {
            history.SetFiltered(false);
            if (!history.FindId(index))
                throw EError("History not found!");
        }
        history.Delete();
        return true;
    } catch (const std::exception& error) {
        ShowError("An error was encountered deleting your history: " + ErrorText(error));
        return false;
    }
}

bool ReassignHistory(int oldMemberId, int newMemberId)
{
    const QString userId = SqlField(History::UserID.Name);
    return ExecuteSQLQuery({.Sql = Format("UPDATE %s M2 set %s=%d WHERE (%s=%d)", HistoryTable(), userId, newMemberId,
                                          userId, oldMemberId)});
}

bool DetachHistory(int memberId)
{
    return ReassignHistory(memberId, 0);
}
