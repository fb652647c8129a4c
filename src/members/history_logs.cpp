#include "members/history_logs.h"

#include "foundation/format.h"
#include "foundation/text.h"
#include "members/history_filters.h"
#include "members/processing_error_log.h"

namespace {

constexpr const char* kTitles[kHistoryTabCount] = {"Processing Errors",   "Pending Double Opt-In",
                                                   "Vacationing Members", "Removed Members",
                                                   "Sent Mail History",   "Mailing List History"};
constexpr const char* kStatusNouns[kHistoryTabCount] = {
    "Processing Error", "Pending Confirmation", "Vacationing Member", "Removed Member", "Message", "History Item"};

QString Field(const char* name)
{
    return QString("\"%1\"").arg(QLatin1StringView(name));
}

/// Upper case for the ASCII letters only, as the search has always compared.
QString AsciiUpper(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        if (c >= 'a' && c <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return result;
}

}  // namespace

QString HistoryTabTitle(int tab)
{
    return tab >= 0 && tab < kHistoryTabCount ? QString(kTitles[tab]) : QString();
}

QString QuotedFilterText(const QString& text)
{
    QString doubled = text;
    doubled.replace('\'', "''");
    return "'" + doubled + "'";
}

QString FindAddressPattern(const QString& text)
{
    return QuotedFilterText((text.isEmpty() ? QString("!NIL!") : text) + "*");
}

QString ErrorsFilter(int entry, const QString& findText)
{
    const QString action = Field("Action");
    switch (entry) {
    case 1:
        return Format("%s in (%d,%d,%d)", action, FailureType::MemberSubscribe, FailureType::AdministratorSubscribe,
                      FailureType::ImportSubscribe);
    case 2:
        return Format("%s in (%d,%d)", action, FailureType::MemberUnsubscribe, FailureType::AdministratorUnsubscribe);
    case 3: return Format("%s in (%d,%d)", action, FailureType::MemberModify, FailureType::AdministratorModify);
    case 4: return Format("%s=%d", action, kUnprocessedMessageAction);
    case 5: return Format("%s = %s", Field("Email"), FindAddressPattern(findText));
    default: return {};
    }
}

QString DoubleOptInFilter(int entry, const QString& findText)
{
    if (entry == 1)
        return Format("(%s <> %d) and (%s = %s)", Field("Action"), -3, Field("Email"), FindAddressPattern(findText));
    return Format("%s <> %d", Field("Action"), -3);
}

QString VacationFilter(int entry, const QString& findText)
{
    if (entry == 1)
        return Format("(%s = %d) and (%s = %s)", Field("Action"), -3, Field("Email"), FindAddressPattern(findText));
    return Format("%s = %d", Field("Action"), -3);
}

QString RemovedFilter(int entry, const QString& findText)
{
    switch (entry) {
    case 1: return Format("%s = %s", Field("WasBounce"), "FALSE");
    case 2: return Format("%s = %s", Field("WasBounce"), "TRUE");
    case 3: return Format("%s = %s", Field("WasBounce"), "NULL");
    case 4: return Format("%s = %s", Field("Email"), FindAddressPattern(findText));
    default: return {};
    }
}

QString SentMailFilter(int code, const QString& findText)
{
    const QString admin = Field("SenderIsAdmin");
    const QString type = Field("ExtraInt");
    switch (code) {
    case 1: return Format("(%s = TRUE) and (%s = %d)", admin, type, 1);
    case 2: return Format("%s = FALSE", admin);
    case 3: return Format("(%s = TRUE) and (%s = %d)", admin, type, 3);
    case 4: return Format("(%s = TRUE) and (%s = %d)", admin, type, 2);
    case 5: {
        const QString text = QuotedFilterText(findText);
        return Format("TextSearch(%s IN %s) OR TextSearch(%s IN %s)", text, Field("Subject"), text,
                      Field("PlainTextBody"));
    }
    default: return {};
    }
}

QList<int> SentMailFilterCodes(bool smsEnabled)
{
    QList<int> codes{0, 1, 2, 3};
    if (smsEnabled)
        codes << 4;
    codes << 5;
    return codes;
}

QString SentMailFilterCaption(int code)
{
    static const char* const kCaptions[] = {"All Messages", "My Messages",  "Members' Messages",
                                            "My Letters",   "My SMS Texts", "Find Message"};
    return code >= 0 && code <= 5 ? QString(kCaptions[code]) : QString();
}

int SentMailFilterImage(int code)
{
    static const int kImages[] = {122, 73, 22, 171, 9, 13};
    return code >= 0 && code <= 5 ? kImages[code] : -1;
}

QString AllHistoryFilter()
{
    return HistoryMemberCopiesFilter() + " AND " + HistoryGroupCopiesFilter();
}

QString HistoryAddressSearchFilter(const QString& text, bool isValidAddress)
{
    QString condition;
    if (!text.isEmpty() && !isValidAddress) {
        QString part = text;
        part.remove('*');
        // The condition itself, rather than a marker written into every matching row first: the grid reads only
        // the rows it shows, and a search over millions of rows costs nothing until they are read.
        condition = part.isEmpty()
                        ? Format("(%s = -999)", Field("HistoryCode"))
                        : Format("(OCCURS(%s IN UPPER(%s)) > 0)", QuotedFilterText(AsciiUpper(part)), Field("Email"));
    } else {
        condition = Format("(%s = %s)", Field("Email"), QuotedFilterText((text.isEmpty() ? "Z$)" : text) + "*"));
    }
    return condition + " AND " + HistoryGroupCopiesFilter();
}

QString ErrorTypeText(int errorType)
{
    using namespace FailureType;
    switch (errorType) {
    case RequestKind::Subscribe:
    case MemberSubscribe: return "Subscribe";
    case AdministratorSubscribe: return "Subscribe (Admin)";
    case ImportSubscribe: return "Import";
    case RequestKind::Modify:
    case MemberModify: return "Update";
    case AdministratorModify: return "Update (Admin)";
    case RequestKind::Unsubscribe:
    case MemberUnsubscribe: return "Unsubscribe";
    case AdministratorUnsubscribe: return "Unsubscribe (Admin)";
    default: return "Unknown";
    }
}

int ErrorTypeImage(int errorType)
{
    using namespace FailureType;
    switch (errorType) {
    case RequestKind::Subscribe:
    case MemberSubscribe:
    case AdministratorSubscribe: return 90;
    case ImportSubscribe: return 220;
    case RequestKind::Modify:
    case MemberModify:
    case AdministratorModify: return 88;
    case RequestKind::Unsubscribe:
    case MemberUnsubscribe:
    case AdministratorUnsubscribe: return 89;
    default: return 222;
    }
}

int PendingActionImage(int action)
{
    if (action == -1)
        return 89;
    return action == -3 ? 143 : 90;
}

QString PendingActionText(int action)
{
    return action == -1 ? "Unsubscribe" : "Subscribe";
}

int RemovedKindImage(std::optional<bool> wasBounce)
{
    if (!wasBounce)
        return 20;
    return *wasBounce ? 92 : 89;
}

int SentMailImage(bool senderIsAdmin, int taskType)
{
    if (!senderIsAdmin)
        return 22;
    switch (taskType) {
    case 2: return 9;
    case 3: return 171;
    default: return 73;
    }
}

bool IsUserHistoryCode(int code)
{
    return code >= kFirstUserHistoryCode && code <= kLastUserHistoryCode;
}

QString HistoryStatusText(int tab, qint64 recordCount, qint64 selectedCount)
{
    if (tab < 0 || tab >= kHistoryTabCount)
        return {};
    const bool selected = selectedCount >= 2;
    return Format("%s %s%s%s", FormatThousands(selected ? selectedCount : recordCount), selected ? "Selected " : "",
                  kStatusNouns[tab], recordCount == 1 ? "" : "s");
}

std::optional<LogMonth> StepLogMonth(LogMonth month, bool forward, int firstYear, int lastYear)
{
    if (forward) {
        if (month.Month < 12)
            return LogMonth{month.Month + 1, month.Year};
        if (month.Year >= lastYear)
            return std::nullopt;
        return LogMonth{1, month.Year + 1};
    }
    if (month.Month > 1)
        return LogMonth{month.Month - 1, month.Year};
    if (month.Year <= firstYear)
        return std::nullopt;
    return LogMonth{12, month.Year - 1};
}

std::vector<HistoryCommandState> ComputeHistoryCommandStates(const HistoryCommandInput& input)
{
    const int t = input.Tab;
    const bool s = input.Selection;
    const bool unknownMessage = t == 0 && input.CurrentErrorType == kUnprocessedMessageAction;
    std::vector<HistoryCommandState> states;
    const auto add = [&](const char* name, std::optional<bool> visible, std::optional<bool> enabled) {
        states.push_back({.Name = name, .Visible = visible, .Enabled = enabled});
    };
    add("actErrorEditAndReprocess", t == 0, s && input.CurrentErrorType != kUnprocessedMessageAction);
    add("actErrorAddToUnsub", t == 0, ErrorTypeToRequestKind(input.CurrentErrorType) == RequestKind::Unsubscribe);
    for (const char* name : {"actErrorReprocessAll", "actErrorReprocess"})
        add(name, t == 0, s);
    for (const char* name :
         {"actDoubleOptReprocess", "actDoubleOptProcess", "actDoubleOptResendConfirmation", "actDoubleOptEdit"})
        add(name, t == 1, s);
    for (const char* name : {"actRemovedReprocess", "actRemovedRestore", "actRemovedRemoveAgain",
                             "actRemovedRemoveFromAll", "actRemovedViewRemoval"})
        add(name, t == 3, s);
    add("actHistoryPreviousMonth", std::nullopt, t == 5 && input.MonthView);
    add("actHistoryNextMonth", std::nullopt, t == 5 && input.MonthView && !input.ShowingCurrentMonth);
    for (const char* name :
         {"actVacationLogMode", "actVacationLogTurnOff", "actVacationLogTurnOn", "actVacationLogSetExpiry"})
        add(name, t == 2, s);
    add("actHistoryViewMessage", t == 4 || unknownMessage, s);
    add("actSendLogResendMessage", false, s);
    for (const char* name : {"actSendLogFindRecipients", "actSendLogFindResponses"})
        add(name, t == 4, s);
    add("actHistoryViewEntry", t == 5, s);
    add("actHistoryEditEntry", t == 5, s && IsUserHistoryCode(input.CurrentHistoryCode));
    add("actHistoryDelete", std::nullopt, s && t != 2);
    states.push_back({.Name = "actPrintHistory", .Visible = true, .Caption = Format("Print %s...", input.TabTitle)});
    states.push_back({.Name = "actExportHistory", .Visible = true, .Caption = Format("Export %s...", input.TabTitle)});
    add("actImportUnsubscribers", t == 3, std::nullopt);
    add("actImportUndeliverables", t == 3, std::nullopt);
    add("actImportHistory", t == 5, std::nullopt);
    add("actImportVacations", t == 2, std::nullopt);
    add("actHistoryCopyRecords", t == 4 || t == 5, s);
    add("actHistoryCopyAddresses", true, s);
    return states;
}
