#pragma once

#include <QString>
#include <QStringList>

// The kinds of history rows. Every row of the history keeps one of these numbers in HistoryCode, so they never change:
// positive numbers are events, -117 to -100 serious errors while processing.

namespace HistoryCode {
inline constexpr int OtherHistory = 1009;  ///< A row that the user wrote, without an address.
inline constexpr int ResponseReceived = 8003;
inline constexpr int MemberSubscribed = 9001;
inline constexpr int OtherCustomerHistory = 14012;  ///< A row that the user wrote for a member.
}  // namespace HistoryCode

/// The history views' categories: a name and the codes from First to Last.
struct HistoryCategory {
    const char* Name;
    int First;
    int Last;
};

/// The short title; empty for a code that has none.
QString GetHistoryTitle(int code);
/// The picture of a code in the program's image list; -1 for a code without one.
int GetHistoryImageIndex(int code);
/// The codes that the category list leaves out: each stands beside another of the same meaning.
bool IsUnlistedHistoryCode(int code);

/// The categories in the order in which the history views show them.
QList<HistoryCategory> HistoryCategories();

/// Lines "image~caption~condition" for the history views' tree of categories: a header for each category with the
/// condition on its range, then a line for each of its codes, and a blank line between categories. The condition
/// names the history table's field.
void AddHistoryCategory(QStringList& list, const HistoryCategory& category, const QString& fieldName = "HistoryCode");
/// Replaces the list by every category.
void FillHistoryCategories(QStringList& list, const QString& fieldName = "HistoryCode");
/// Every category, as the history views show them.
QStringList HistoryCategoryList(const QString& fieldName = "HistoryCode");

/// The send-log row that a row points to through its DetailID; -1 for codes whose DetailID is something else.
int GetHistorySentMessageID(int code, int detailId);
/// For the rows of a message sent to a group, which keep the group in DetailID: the send-log row kept in Detail; -1
/// for other codes or when Detail holds no number.
int GetGroupHistorySentMessageID(int code, const QString& detail);
/// The group that a subscription row joined; -1 for other codes.
int GetHistorySubscribeGroupID(int code, int detailId);
