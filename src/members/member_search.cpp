/*
 * Turns a field, an evaluator and values from the search panel into one SQL statement, runs it and
 * filters the members cursor to the marker number held in SearchHit. SearchValueText reduces the
 * visible editor to one text, which reaches Perform inside a MemberSearchRequest. Perform obtains
 * the marker numbers, lets BuildMemberSearchStatement pick a group, history or plain field
 * statement, and runs it. An empty statement ends the search with the results untouched. The new
 * marker is stored only after the statement succeeds, and the description line only once the
 * filter is set. Smaller functions around this path prepare the panel's lists and the alphabet
 * bar.
 */
#include "members/member_search.h"

#include "database/change_reasons.h"
#include "database/data_module.h"
#include "database/member_field_catalogue.h"
#include "database/search_state.h"
#include "database/sql_dates.h"
#include "database/tables/member_table.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/languages.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "members/group_filter.h"
#include "members/group_settings.h"
#include "members/group_sql.h"
#include "members/group_switches.h"
#include "members/history_filters.h"
#include "members/lookup_table.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

using E = SearchEvaluator;

constexpr int kMaxRecentFields = 6;
constexpr int kDescribedValueLength = 60;
// The leading "!" makes SearchFieldName return an empty name, so CanSearch refuses this heading as
// a field.
constexpr char kRecentHeading[] = "!Recently Used";

const char* EvaluatorSymbol(E evaluator)
{
    // Indexed by the numeric value of the evaluator, so the order here has to follow the order in
    // which SearchEvaluator declares its values.
    static constexpr const char* kSymbols[] = {
        "=", "<>", "*=", "*<>", "<", "<=", ">", ">=", "<>~", "=~", ">*<", "*</>*"};
    return kSymbols[static_cast<int>(evaluator)];
}

// Narrowing relies on this: it keeps the matches by unmarking the members for which the opposite
// holds, so "less than 10" is sent as "greater than or equal to 10". Each pair has to map both
// ways.
E Opposite(E evaluator)
{
    switch (evaluator) {
    case E::Is: return E::IsNot;
    case E::IsNot: return E::Is;
    case E::Contains: return E::DoesNotContain;
    case E::DoesNotContain: return E::Contains;
    case E::Less: return E::GreaterOrEqual;
    case E::LessOrEqual: return E::Greater;
    case E::Greater: return E::LessOrEqual;
    case E::GreaterOrEqual: return E::Less;
    case E::HasText: return E::HasNoText;
    case E::HasNoText: return E::HasText;
    case E::Between: return E::NotBetween;
    case E::NotBetween: return E::Between;
    }
    throw EError("Unknown evaluator");
}

// Tells the group statement to take the members outside the groups found. HasNoText is not among
// these, because GroupIDsOfSearch hands it to the pattern search under its own symbol.
bool IsNegative(E evaluator)
{
    return evaluator == E::IsNot || evaluator == E::DoesNotContain || evaluator == E::NotBetween;
}

QString Unquoted(QString text)
{
    text = text.trimmed();
    // The size test keeps a lone quote as it is, since that one character both starts and ends the
    // text. Doubled quotes inside become single ones: "Smith ""Al""" in quotes gives Smith "Al".
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        text = text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return text;
}

QStringList SplitAtCommas(const QString& value)
{
    QStringList values;
    for (const QString& item : SplitCommaList(value, true, true))
        values << Unquoted(item);
    return values;
}

/// The non-deleted groups whose names lie between the two texts, ignoring case; "-1" when none does.
QString GroupIDsBetween(const QString& low, const QString& high)
{
    // Both ends are inclusive, but a longer name sorts after its own beginning: between "A" and
    // "M" leaves out "Members". A null GroupDeleted counts as not deleted.
    const QString ids =
        dmQV()
            .DBQV
            .QueryValue(QStringLiteral("SELECT group_concat(\"Index\", ',') FROM qvn_grps WHERE NOT "
                                       "COALESCE(\"GroupDeleted\", 0) AND \"Group\" COLLATE CASEFOLD >= ? "
                                       "AND \"Group\" COLLATE CASEFOLD <= ?"),
                        {low, high})
            .AsString();
    return ids.isEmpty() ? QStringLiteral("-1") : ids;
}

// DoesNotContain looks up the groups that do contain the text; IsNegative then turns the selection
// round in the member statement. Looking up the groups that lack the text would instead find
// members of any other group.
QString GroupIDsOfSearch(const MemberSearchRequest& request)
{
    switch (request.Evaluator) {
    case E::Is:
    case E::IsNot: return GroupNamesToIDs(request.Value, false, 0, false);
    case E::DoesNotContain: return FindGroupIDsByPattern(EvaluatorSymbol(E::Contains), request.Value, true);
    case E::Between:
    case E::NotBetween: return GroupIDsBetween(request.Value, request.SecondValue);
    default: return FindGroupIDsByPattern(EvaluatorSymbol(request.Evaluator), request.Value, true);
    }
}

/// The send-log row of a message item; -1 when its tag holds none.
int MessageNumber(const QString& item)
{
    // The parser takes its text by reference, so it gets a copy and the caller's item stays whole.
    QString text = item;
    int image = -1;
    return ParseHistoryDetailTag(text, image);
}

// The value is month × 100 + day: 704 splits into 7 and 4 and gives "Jul 4". The year 2000 is a
// leap year, so 229 is accepted as Feb 29. A number that is no date, such as 1301, comes back
// unchanged.
QString MonthDayText(const QString& value)
{
    const int monthDay = value.toInt();
    const QDate date(2000, monthDay / 100, monthDay % 100);
    return date.isValid() ? QLocale::c().toString(date, QStringLiteral("MMM d")) : value;
}

}  // namespace

QStringList SearchTypeCaptions()
{
    return {QStringLiteral("New search"), QStringLiteral("Search within results "),
            QStringLiteral("Add to current results"), QStringLiteral("Remove from results")};
}

bool CanSearch(const QString& fieldCaption, SearchEvaluator evaluator, const QString& value)
{
    return !SearchFieldName(fieldCaption).isEmpty() && (!EvaluatorNeedsValue(evaluator) || !value.isEmpty());
}

void SetSearchCancelled(bool value, bool keep)
{
    if (!keep)
        Search().Aborted = value;
}

// The result holds positions in items, in list order, not the texts. With partial, an empty value
// is contained in every item and so chooses them all.
QList<int> MatchSearchChoices(const QStringList& items, const QString& value, bool partial)
{
    QList<int> matches;
    for (int i = 0; i < items.size(); ++i)
        if (partial ? items[i].contains(value, Qt::CaseInsensitive) : items[i].compare(value, Qt::CaseInsensitive) == 0)
            matches << i;
    if (matches.isEmpty())
        throw EError("The specified value cannot be found");
    return matches;
}

QString SearchFieldName(const QString& caption)
{
    // These two headings have to be tested before the general rule below, which gives an empty
    // name to anything else that starts with "!".
    if (caption == "!Common Fields" || caption == "!Address Fields")
        return caption.mid(1);
    if (caption.isEmpty() || caption.startsWith('!'))
        return {};
    if (IsHistoryFilterItem(caption))
        return caption;
    return DisplayNameToFieldName(caption);
}

FieldValueKind SearchFieldKind(const QString& caption)
{
    const QString field = SearchFieldName(caption);
    if (field == "Common Fields" || field == "Address Fields")
        return FieldValueKind::Text;
    return field.isEmpty() ? FieldValueKind::Unknown : GetFieldValueKind(field);
}

bool EvaluatorNeedsValue(SearchEvaluator evaluator)
{
    return evaluator != E::HasText && evaluator != E::HasNoText;
}

bool EvaluatorHasSecondValue(SearchEvaluator evaluator)
{
    return evaluator == E::Between || evaluator == E::NotBetween;
}

QString SearchValueText(const SearchEditorValue& editor, FieldValueKind kind, SearchEvaluator evaluator)
{
    using Editor = SearchEditorValue::Editor;
    if (!EvaluatorNeedsValue(evaluator))
        return {};
    switch (editor.Shown) {
    // Only the upper-case word with a space on each side is replaced: "Paris OR Rome" becomes
    // "Paris,Rome", which SplitSearchValues later reads as two values, while "Paris or Rome" stays
    // one.
    case Editor::Text: return QString(editor.Text).replace(QLatin1String(" OR "), QLatin1String(","));
    case Editor::Date:
        if (kind == FieldValueKind::AnnualBirthday) {
            const QDate date = editor.Date.Date();
            // 5 March becomes 305; the year is dropped, and MonthDayText reads the same form back
            // for the description.
            return QString::number(date.month() * 100 + date.day());
        }
        return DateToSQLStr(false, editor.Date);
    case Editor::Number: return QString::number(editor.Number);
    case Editor::Groups:
    case Editor::SingleChoice: return editor.Text;
    case Editor::MultiChoice: return editor.Checked.join(',');
    }
    throw EError("No Search Box");
}

DateTime SearchDateForValue(const QString& value)
{
    const QString text = value.trimmed();
    // The SQL form is tried first, so the user's locale cannot give a stored date another meaning;
    // the locale's short and long forms follow.
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = QLocale().toDate(text, QLocale::ShortFormat);
    if (!date.isValid())
        date = QLocale().toDate(text, QLocale::LongFormat);
    return date.isValid() ? DateTime(date) : Today();
}

QStringList SplitSearchValues(const QString& value, FieldValueKind kind)
{
    const QStringList given = SplitAtCommas(value);
    QStringList values;
    for (const QString& item : given) {
        switch (kind) {
        case FieldValueKind::Language: values << LanguageToCode(item, item.left(2)); break;
        case FieldValueKind::Gender: {
            const QString first = item.left(1).toUpper();
            // Only the first letter counts, so "male" gives "M". Any other text becomes an empty
            // value rather than being dropped, which keeps one entry for each item given.
            values << (first == "M" || first == "F" ? first : QString());
            break;
        }
        default: values << item;
        }
    }
    // A country is also found under its other names and codes.
    if (kind == FieldValueKind::Country)
        for (const QString& country : given)
            values << SplitAtCommas(GetValueFromLookupTable(LookupType::CountryAliases, country));
    return values;
}

// Builds the sentence from the captions the user saw, not from the field name or symbol that the
// statement uses, for example: Age between 20 and 30.
QString DescribeSearch(const MemberSearchRequest& request)
{
    const FieldValueKind kind = SearchFieldKind(request.FieldCaption);
    const QString field = request.FieldCaption.startsWith('!') ? request.FieldCaption.mid(1) : request.FieldCaption;
    const QString evaluator = request.EvaluatorCaption.toLower();
    if (!EvaluatorNeedsValue(request.Evaluator))
        return Format("%s %s", field, evaluator);

    // Applied to each value separately, so in a between search one value can be shortened while
    // the other is shown whole.
    auto shown = [&](const QString& value) {
        if (kind == FieldValueKind::AnnualBirthday)
            return MonthDayText(value);
        QString text = value;
        if (kind == FieldValueKind::SentMessage) {
            int image = -1;
            ParseHistoryDetailTag(text, image);
        }
        text.replace(QLatin1String(","), QLatin1String(", "));
        // The length is measured after the commas were widened, so the added spaces count. A long
        // list of countries, languages or groups is replaced entirely, as a cut list would
        // misstate the selection; other values keep their first 60 characters.
        if (text.size() > kDescribedValueLength) {
            if (kind == FieldValueKind::Country || kind == FieldValueKind::Language || kind == FieldValueKind::Group)
                return QStringLiteral("within selection");
            text = text.left(kDescribedValueLength) + "...";
        }
        return kind == FieldValueKind::Text ? '"' + text + '"' : text;
    };
    if (EvaluatorHasSecondValue(request.Evaluator))
        return Format("%s %s %s and %s", field, evaluator, shown(request.Value), shown(request.SecondValue));
    return Format("%s %s %s", field, evaluator, shown(request.Value));
}

void RecordRecentSearchField(QStringList& recent, const QString& caption)
{
    // Removing the caption first moves a repeated field to the front instead of listing it twice,
    // and keeps the repeat from pushing out another field.
    recent.removeAll(caption);
    recent.prepend(caption);
    while (recent.size() > kMaxRecentFields)
        recent.removeLast();
}

// The section is the heading, its captions and the first empty item after them. A caption goes in
// last, just before that empty item, so captions passed newest first stay newest first. With A and
// B listed, adding A leaves B, A.
void AddRecentFieldToList(QStringList& items, const QString& caption)
{
    if (items.isEmpty() || items.first() != kRecentHeading) {
        items.prepend(QString());
        items.prepend(kRecentHeading);
    }
    const int end = items.indexOf(QString(), 1);
    // Looks only between the heading and the empty item, so the field's regular place further down
    // the list is kept. The copy starts at position 1, hence the added 1 on removal.
    const int earlier = items.mid(1, end - 1).indexOf(caption);
    if (earlier >= 0)
        items.removeAt(earlier + 1);
    // The end is searched again because the removal above may have moved it up by one.
    items.insert(items.indexOf(QString(), 1), caption);
}

// A new search discards the earlier lines; the other types append to them, so the lines read from
// top to bottom as one combined condition.
void AddSearchToResults(QStringList& lines, SearchType type, const QString& description)
{
    switch (type) {
    case SearchType::New: lines = QStringList{description}; break;
    case SearchType::WithinResults: lines << "AND " + description; break;
    case SearchType::AddToResults: lines << "OR " + description; break;
    case SearchType::RemoveFromResults: lines << "AND NOT " + description; break;
    }
}

bool SearchResultsListShown(const QStringList& lines, SearchType chosenType)
{
    return lines.size() >= 2 && chosenType != SearchType::New;
}

QString BuildMemberSearchStatement(const MemberSearchRequest& request, const SearchMarkers& markers, int& newCurrent)
{
    QString field = SearchFieldName(request.FieldCaption);
    // Set before the first return, so that a search which yields no statement reports the current
    // marker unchanged.
    newCurrent = markers.Current;
    if (field.isEmpty())
        return {};
    const FieldValueKind kind = SearchFieldKind(request.FieldCaption);
    const E evaluator = request.Evaluator;
    QString second = request.SecondValue;
    // Replaces any second value in the request with the following day. For 5 March it is 6 March,
    // which gives the statement both ends of the day.
    if (kind == FieldValueKind::Date && (evaluator == E::Is || evaluator == E::IsNot))
        second = DateToSQLStr(false, SearchDateForValue(request.Value).AddDays(1));

    const bool within = request.Type == SearchType::WithinResults;
    // A new search and a narrowing take a fresh marker; adding keeps the current one. Removing stamps 0, which no
    // later search draws, so that the removed members stay out of every later result.
    int marker = markers.Current;
    // With Current 7 and Next 8, a new search stamps 8, adding stamps 7 and removing stamps 0.
    // Narrowing by group, sent message or history stamps 8 on those members marked 7 that match;
    // narrowing by a plain field leaves the 8 unused.
    if (request.Type == SearchType::New || within)
        marker = markers.Next;
    else if (request.Type == SearchType::RemoveFromResults)
        marker = 0;
    // Names the marker that a narrowing picks its members from; -1 goes with the other types,
    // which look beyond the current results.
    const int restrictTo = within ? markers.Current : -1;
    const QString hitField = QString::fromLatin1(Member::SearchHit.Name);

    if (kind == FieldValueKind::Group) {
        const QString ids = GroupIDsOfSearch(request);
        // Returns before newCurrent moves. This holds for the negative evaluators too: "is not"
        // with an unknown group searches nothing instead of selecting everybody.
        if (ids.isEmpty() || ids == "-1")
            return {};
        // Adding keeps the current number, and the 0 of a removal must not become the current
        // marker, or the filter would show the members outside the results.
        if (request.Type == SearchType::New || within)
            newCurrent = marker;
        return BuildGroupMemberUpdateSQL(hitField, marker, ids, IsNegative(evaluator), restrictTo);
    }
    // AdminSentMsgID is left out here and handled further down as a plain field that is compared
    // with the message number.
    if (kind == FieldValueKind::SentMessage && field.compare("AdminSentMsgID", Qt::CaseInsensitive) != 0) {
        const int number = MessageNumber(request.Value);
        if (number < 0) {
            Beep();
            return {};
        }
        if (request.Type == SearchType::New || within)
            newCurrent = marker;
        return BuildHistoryMemberUpdateSQL({.MarkerField = hitField,
                                            .MarkerValue = marker,
                                            .SearchName = field,
                                            .RestrictTo = restrictTo,
                                            .Not = evaluator == E::IsNot,
                                            .SentLogId = number});
    }
    if (kind == FieldValueKind::HistoryFilterItem) {
        // The history item's value is the date of the history: without one any date counts, and "has no text"
        // finds the members without such history.
        const bool anyDate = !EvaluatorNeedsValue(evaluator);
        if (request.Type == SearchType::New || within)
            newCurrent = marker;
        // The codes are looked up by the list item itself, since SearchFieldName returns history
        // items unchanged.
        return BuildHistoryFilterSQL({.MarkerField = hitField,
                                      .MarkerValue = marker,
                                      .Codes = GetHistoryFilterCodes(field),
                                      .RestrictTo = restrictTo,
                                      .Not = evaluator == E::HasNoText,
                                      .DateEvaluator = evaluator,
                                      .Date = anyDate ? QString() : request.Value,
                                      .Date2 = anyDate ? QString() : second});
    }

    QString customField;
    QStringList values;
    // The statement gets the general name "CustomFields", with the field's own name carried beside
    // it. Both must be set together, as the name alone does not say which custom field is meant.
    if (kind == FieldValueKind::CustomField) {
        customField = field;
        field = QStringLiteral("CustomFields");
        values = SplitAtCommas(request.Value);
    } else if (kind == FieldValueKind::SentMessage) {
        const int number = MessageNumber(request.Value);
        // A value without a tag is read as a bare number, so "42" searches for 42; text that is no
        // number gives 0.
        values << QString::number(number >= 0 ? number : request.Value.toInt());
    } else {
        values = SplitSearchValues(request.Value, kind);
    }
    // With marker 7, narrowing to "City is Paris" sends "is not Paris" within 7 and stamps 0:
    // members elsewhere go from 7 to 0, those in Paris keep 7, and newCurrent stays 7.
    if (within) {
        // Narrowing: the members of the results that do not match drop out; the marker stays.
        return BuildSearchHitUpdate({.FieldOrCategory = field,
                                     .Kind = kind,
                                     .Evaluator = Opposite(evaluator),
                                     .CustomFieldName = customField,
                                     .WithinHit = markers.Current,
                                     .HitValue = 0,
                                     .Value2 = second,
                                     .Values = values});
    }
    if (request.Type == SearchType::New)
        newCurrent = marker;
    // Reached by new, adding and removing searches, which differ only in the marker: fresh,
    // current or 0.
    return BuildSearchHitUpdate({.FieldOrCategory = field,
                                 .Kind = kind,
                                 .Evaluator = evaluator,
                                 .CustomFieldName = customField,
                                 .HitValue = marker,
                                 .Value2 = second,
                                 .Values = values});
}

int MemberSearch::CurrentMarker() const
{
    return m_current ? *m_current : Instance<GroupSettings>().CurrentSearchFilterValue;
}

QString MemberSearch::ResultsFilter() const
{
    // The column is written out here, while the statements take it from Member::SearchHit.Name;
    // both must name the same column. Marker 8 gives "SearchHit" = 8.
    return Format("%s = %d", "\"SearchHit\"", CurrentMarker());
}

// Works in strict order: build, run, store the marker, filter, describe. Each early return comes
// before the steps that would record a search that did not finish.
MemberSearch::Outcome MemberSearch::Perform(const MemberSearchRequest& request)
{
    constexpr char kTag[] = "PerformSearch";
    AddToDebugLog(kTag, "Commence");
    if (SearchFieldName(request.FieldCaption).isEmpty())
        return Outcome::Nothing;
    HourglassHandler hourglass;
    Table& members = dmQV().tblMain;
    QString sql;
    int newCurrent = CurrentMarker();
    try {
        const bool fresh = request.Type == SearchType::New || request.Type == SearchType::WithinResults;
        // Braced values are evaluated from left to right, so Current is read before a fresh number
        // is drawn. Adding and removing draw none, which is why Next is 0 for them.
        const SearchMarkers markers{.Current = CurrentMarker(), .Next = fresh ? NextGroupHitValue() : 0};
        sql = BuildMemberSearchStatement(request, markers, newCurrent);
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Search Error: %s", error);
        ShowInformation("An error was encountered performing your search: " + ErrorText(error));
        return Outcome::Failed;
    }
    if (sql.isEmpty())
        return Outcome::Nothing;
    // Remembered before the statement runs, so a field whose search is then stopped or fails still
    // counts as recently used.
    RecordRecentSearchField(m_recent, request.FieldCaption);

    const StatementResult result =
        RunGroupStatement({.Sql = sql, .ProgressCaption = QStringLiteral("Filtering Members")});
    HideStatusProgress();
    if (result.Outcome == StatementOutcome::Stopped) {
        AddToDebugLog(kTag, "Stopped");
        return Outcome::Stopped;
    }
    if (result.Outcome == StatementOutcome::Failed) {
        AddToDebugLog(kTag, "Search Error: %s", result.ErrorText);
        ShowInformation("An error was encountered performing your search: " + result.ErrorText);
        return Outcome::Failed;
    }
    // Must precede ResultsFilter, which builds the filter from this marker.
    m_current = newCurrent;
    try {
        members.SetFilter(ResultsFilter());
        AddToDebugLog(kTag, "Unfiltered Count: %d", members.RecordCount());
        members.SetFiltered(true);
        // Adding, removing and plain narrowing keep the marker, so the filter text is the same as
        // before although the marks have changed; the refresh makes the cursor read them again.
        members.Refresh();
        AddToDebugLog(kTag, "Filtered Count: %d", members.RecordCount());
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Search Error: %s", error);
        ShowInformation("An error was encountered performing your search: " + ErrorText(error));
        return Outcome::Failed;
    }
    AddSearchToResults(m_lines, request.Type, DescribeSearch(request));
    AddToDebugLog(kTag, "End");
    return Outcome::Done;
}

QList<AlphabetButton> AlphabetButtons()
{
    QList<AlphabetButton> buttons;
    auto add = [&](const QString& caption, const QString& separator) {
        buttons << AlphabetButton{.Name = "btnAlpha" + caption,
                                  .Caption = caption,
                                  .Hint = "Show Addresses starting with \"" + caption + '"',
                                  .Tag = caption.at(0).unicode(),
                                  .SeparatorName = separator};
    };
    // The tag is the code of the first character: 49 for "123", and 65 for A, whose separator is
    // "AlphaSep65".
    add(QStringLiteral("123"), {});
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        add(QString(QChar(letter)), "AlphaSep" + QString::number(int(letter)));
    return buttons;
}

// Scans from the top and does not need sorted keys; the caller's order decides which of several
// matches is first.
int FirstRowStartingWith(const QStringList& keys, QChar character)
{
    for (int row = 0; row < keys.size(); ++row)
        if (keys[row].startsWith(character, Qt::CaseInsensitive))
            return row;
    return -1;
}
