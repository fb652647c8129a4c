#pragma once

#include "members/search_conditions.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

#include <optional>

// The member search of the main window, without its panel: a field, an evaluator and values mark the matching
// members with a number in SearchHit, in one statement that a change of the search can stop, and the members cursor
// is then filtered to that number. Searches combine by which members get or keep the number of the current results. The
// statement runs in ranges of rows with events let through between them (members/group_sql.h); one that is stopped
// (the shared flag of database/search_state.h) is undone, and the results stay as they were.

/// How a search meets the current results; the values are the positions of the search type list.
enum class SearchType { New = 0, WithinResults = 1, AddToResults = 2, RemoveFromResults = 3 };
/// The search type list's items, in the order of the types.
QStringList SearchTypeCaptions();

/// What the search panel holds when a search starts.
struct MemberSearchRequest {
    /// The field list's item: a field's label, a heading ("!Common Fields"), a "HIST:" item.
    QString FieldCaption;
    SearchEvaluator Evaluator = SearchEvaluator::Is;
    /// What the evaluator list shows for the evaluator, used in the description.
    QString EvaluatorCaption;
    /// The value as SearchValueText gives it: a comma list, an SQL date, a number, group names, a message item.
    QString Value;
    /// The second value of between and not between.
    QString SecondValue;
    SearchType Type = SearchType::New;
};

/// The field of a field list item: a member field, "Common Fields" and "Address Fields" for their headings, the
/// "HIST:" item itself; empty for the other headings and separators.
QString SearchFieldName(const QString& caption);
/// The kind of value of a field list item; the two category headings search text.
FieldValueKind SearchFieldKind(const QString& caption);

/// The value of the visible editor as a search value. For text, " OR " stands for a comma; a date becomes an SQL
/// date, or month × 100 + day for the annual birthday field.
struct SearchEditorValue {
    enum class Editor { Text, Date, Number, Groups, SingleChoice, MultiChoice };
    Editor Shown = Editor::Text;
    QString Text;
    DateTime Date;
    qint64 Number = 0;
    QStringList Checked;  ///< The checked items of the multiple choice list.
};
QString SearchValueText(const SearchEditorValue& editor, FieldValueKind kind, SearchEvaluator evaluator);
/// The evaluators that need no value.
bool EvaluatorNeedsValue(SearchEvaluator evaluator);
/// A field is chosen and either the evaluator needs no value or the value is not empty.
bool CanSearch(const QString& fieldCaption, SearchEvaluator evaluator, const QString& value);
/// Stops a running search (true) or clears the stop before a statement (false); with keep the flag stays.
void SetSearchCancelled(bool value, bool keep);
/// The items of a pick list that a value handed to the search chooses: the one equal to it ignoring case, or with
/// partial those containing it (the single choice list takes the first). Raises EError "The specified value cannot
/// be found" when none does.
QList<int> MatchSearchChoices(const QStringList& items, const QString& value, bool partial);
bool EvaluatorHasSecondValue(SearchEvaluator evaluator);
/// The date that the date editor shows for a value handed to the search: the value's own date (an SQL date or a
/// date as the user's locale writes it), today only when the value is no date.
DateTime SearchDateForValue(const QString& value);

/// The value split into the values that the statement compares with, as the field's kind wants them.
QStringList SplitSearchValues(const QString& value, FieldValueKind kind);
/// The sentence of a search that the results list shows.
QString DescribeSearch(const MemberSearchRequest& request);

/// The recently used fields: at most 6 captions, newest first.
void RecordRecentSearchField(QStringList& recent, const QString& caption);
/// Puts the field into the "Recently Used" section at the top of the field list, creating it when missing.
void AddRecentFieldToList(QStringList& items, const QString& caption);

/// The results list's lines after a search of that type.
void AddSearchToResults(QStringList& lines, SearchType type, const QString& description);
/// The results list is shown from the second combined search on.
bool SearchResultsListShown(const QStringList& lines, SearchType chosenType);

/// The members' marker numbers that one search works with.
struct SearchMarkers {
    int Current = 0;  ///< The marker of the current results.
    int Next = 0;     ///< A fresh marker from the shared counter, for a new search or a narrowing.
};
/// The statement of a search; empty when there is nothing to search (no field, a message item without a number, no
/// group found). Sets newCurrent to the marker of the results after the statement.
QString BuildMemberSearchStatement(const MemberSearchRequest& request, const SearchMarkers& markers, int& newCurrent);

/// The search state of the main window: the marker of the current results, kept apart from the counter that it
/// shares with the group filter, and the description lines of the results.
class MemberSearch {
public:
    /// The marker of the current results: until the first search, the counter's value as loaded.
    int CurrentMarker() const;
    void SetCurrentMarker(int marker) { m_current = marker; }
    const QStringList& ResultLines() const { return m_lines; }
    QStringList& RecentFields() { return m_recent; }

    enum class Outcome { Done, Nothing, Stopped, Failed };
    /// Runs the search and, unless it was stopped or failed, filters the members cursor to its results. A stopped
    /// or failed search leaves the marks, the results and the filter as they were; a failure shows "An error was
    /// encountered performing your search: " and its reason.
    Outcome Perform(const MemberSearchRequest& request);
    /// The filter of the members cursor for the current results.
    QString ResultsFilter() const;

private:
    std::optional<int> m_current;
    QStringList m_lines;
    QStringList m_recent;
};

/// The buttons of the alphabet bar: "123" and A to Z, with their names, hints and the character they jump to.
struct AlphabetButton {
    QString Name;  ///< "btnAlpha" and the caption.
    QString Caption;
    QString Hint;
    int Tag = 0;            ///< The character code of the caption's first character.
    QString SeparatorName;  ///< "AlphaSep" and the letter's code before a letter's button; empty before "123".
};
QList<AlphabetButton> AlphabetButtons();
/// The first row whose key starts with the character, ignoring case; -1 when none does.
int FirstRowStartingWith(const QStringList& keys, QChar character);
