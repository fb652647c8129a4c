#pragma once

#include "members/search_conditions.h"

#include <QString>
#include <QStringList>

// Ways of looking at the history: the ready-made history items of the filter lists ("HIST:" and a code), the month
// and group filters of the history views, and the statements that mark the members who have, or lack, history of
// given kinds.

/// The text begins with "HIST:", in capitals.
bool IsHistoryFilterItem(const QString& text);
QString MakeHistoryFilterItem(int code);
/// The item's code. Raises EError "Unknown history item!" when it is no number.
int GetHistoryFilterItemCode(const QString& item);
/// The history codes that an item stands for, as a comma list; empty for any history.
QString GetHistoryFilterCodes(const QString& item);
/// The item's caption and its picture.
QString GetHistoryFilterItemText(const QString& item, int& imageIndex);
/// Appends the history items in the order that the filter lists offer them.
void FillHistoryFilterItems(QStringList& list);

/// The conditions that leave out the per-member and the per-group copies of events of the whole list.
QString HistoryMemberCopiesFilter();
QString HistoryGroupCopiesFilter();

/// Filters tblHistory to one month, optionally without the rows of sent messages.
void FilterHistoryByMonth(int month, int year, bool hideMessageRows);
/// The filter of a group's history; empty for group IDs of 0 or less.
QString GetGroupHistoryFilter(int groupId);

/// The searches of the sent-message history.
struct HistoryMemberSearch {
    QString MarkerField = "SearchHit";
    int MarkerValue = 0;
    QString SearchName;   ///< "Responded to Message", "Read Message" or "Recipients of Message".
    int RestrictTo = -1;  ///< Only the members that carry this marker already; -1 for all.
    bool Not = false;     ///< The members whose history lacks it.
    int SentLogId = 0;
};
/// Raises EError "Unexpected field: " for a search name it does not know.
QString BuildHistoryMemberUpdateSQL(const HistoryMemberSearch& search);

/// The members with history of some codes and dates.
struct HistoryFilterSearch {
    QString MarkerField = "SearchHit";
    int MarkerValue = 0;
    QString Codes;  ///< A comma list; empty for any code.
    int RestrictTo = -1;
    bool Not = false;
    SearchEvaluator DateEvaluator = SearchEvaluator::Is;
    QString Date;  ///< An SQL date text; empty for any date.
    QString Date2;
};
QString BuildHistoryFilterSQL(const HistoryFilterSearch& search);

/// Deletes a row of the history after asking; also one that the filter of tblHistory hides.
bool DeleteHistoryItem(int index);
/// Gives the history of one member to another; the result of the statement.
bool ReassignHistory(int oldMemberId, int newMemberId);
/// Keeps a member's history as history of no member.
bool DetachHistory(int memberId);
