#pragma once

#include "foundation/settings/failure_types.h"
#include "members/history_codes.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The rules of the history page that need no window: which logs its tabs show, the filters of their combos, the
// icons and texts of their codes, the status line, and which history commands show and work for the visible tab. A
// search of the history for an address or a domain is a filter condition that the grid reads as it paints, never a
// marker written into the rows.

/// The tabs of the history page, in the order of the history display modes.
enum class HistoryTab { Errors = 0, DoubleOptIn = 1, Vacation = 2, Removals = 3, SentMail = 4, History = 5 };
inline constexpr int kHistoryTabCount = 6;

/// "Processing Errors" ... "Mailing List History"; empty for a number that is no tab.
QString HistoryTabTitle(int tab);

/// A text between single quotes for a filter, every quote inside it doubled.
QString QuotedFilterText(const QString& text);

/// The find text of a "Find Address" entry: a prefix match, and nothing at all for an empty text.
QString FindAddressPattern(const QString& text);

// The filters of the tabs' combos, by entry. Empty means that the table shows every row.

QString ErrorsFilter(int entry, const QString& findText);
QString DoubleOptInFilter(int entry, const QString& findText);
QString VacationFilter(int entry, const QString& findText);
QString RemovedFilter(int entry, const QString& findText);
/// By filter code 0 to 5; code 5 searches subject and plain text for the find text.
QString SentMailFilter(int code, const QString& findText);

/// The filter codes that the sent-mail combo offers: SMS only while SMS sending is on.
QList<int> SentMailFilterCodes(bool smsEnabled);
QString SentMailFilterCaption(int code);
int SentMailFilterImage(int code);

/// The history without the per-member and per-group copies of events of the whole list.
QString AllHistoryFilter();
/// "Find Email or Domain": a valid address matches the addresses that begin with it; any other text the addresses
/// that contain it in any letter case, with its asterisks left out. An empty text matches nothing.
QString HistoryAddressSearchFilter(const QString& text, bool isValidAddress);

// Codes as the grids show them. Icons are numbers of the main window's small toolbar pictures; -1 none.

QString ErrorTypeText(int errorType);
int ErrorTypeImage(int errorType);
/// Pending rows: 1 subscribe, -1 unsubscribe, -3 vacation.
int PendingActionImage(int action);
QString PendingActionText(int action);
/// Removed rows: WasBounce null (an administrator's deletion), false (unsubscribed), true (undeliverable).
int RemovedKindImage(std::optional<bool> wasBounce);
int SentMailImage(bool senderIsAdmin, int taskType);

/// The customer relationship codes: the history that the user writes by hand, the only history that may be edited.
bool IsUserHistoryCode(int code);
inline constexpr int kFirstUserHistoryCode = HistoryCode::CustomerContactTelephoneSuccess;
inline constexpr int kLastUserHistoryCode = HistoryCode::OtherCustomerHistory;

/// "12 Processing Errors", "2 Selected History Items": with two or more selected rows the count is theirs, while
/// the plural follows the table's record count.
QString HistoryStatusText(int tab, qint64 recordCount, qint64 selectedCount);

/// The month and year after (or before) the given one, within the years listed; nothing at either end.
struct LogMonth {
    int Month = 1;
    int Year = 2000;
};
std::optional<LogMonth> StepLogMonth(LogMonth month, bool forward, int firstYear, int lastYear);

/// What the history commands depend on.
struct HistoryCommandInput {
    int Tab = 0;
    bool Selection = false;      ///< The visible grid has a selected row.
    int CurrentErrorType = 0;    ///< The errors tab's current row.
    int CurrentHistoryCode = 0;  ///< The history tab's current row.
    bool MonthView = false;      ///< The history tab shows "History for Month".
    bool ShowingCurrentMonth = false;
    QString TabTitle;
};

/// One command's state; a state left empty is not changed.
struct HistoryCommandState {
    QString Name;
    std::optional<bool> Visible;
    std::optional<bool> Enabled;
    std::optional<QString> Caption;
};
std::vector<HistoryCommandState> ComputeHistoryCommandStates(const HistoryCommandInput& input);
