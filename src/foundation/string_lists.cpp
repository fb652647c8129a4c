/*
 * Sorts, searches, joins, splits, loads and saves lists of texts that the caller owns, keeping no
 * state between calls. Sorting turns a mode into one three-way comparison and gives it to a stable
 * sort; NaturalCompare, which walks two texts run by run, is the fallback order. SaveListToFile
 * and TextToLines agree on how lines end, so a change to one must suit the other.
 * DelimitedListText also writes the comma text that CommaTextToList reads, which ties its quoting
 * to that parser.
 */
#include "foundation/string_lists.h"

#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/hourglass.h"
#include "foundation/text.h"

#include <QCollator>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <random>

namespace {

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

/// The run of digits, or of other characters, that starts at the position.
QStringView RunAt(QStringView text, qsizetype start)
{
    // The position must lie inside the text, because the character there decides which kind of run
    // this is.
    const bool digits = IsDigit(text[start]);
    qsizetype end = start + 1;
    while (end < text.size() && IsDigit(text[end]) == digits)
        ++end;
    return text.mid(start, end - start);
}

// Compares by value without converting to a number, so long runs cannot overflow an integer type.
// Once the leading zeros are gone, the longer run is the larger value, and runs of equal length
// order as text: "10" beats "9" by length, "12" beats "10" by its second digit. A run of zeros
// alone becomes empty and so counts as the smallest value.
int CompareDigitRuns(QStringView a, QStringView b)
{
    qsizetype aStart = 0;
    qsizetype bStart = 0;
    while (aStart < a.size() && a[aStart] == u'0')
        ++aStart;
    while (bStart < b.size() && b[bStart] == u'0')
        ++bStart;
    const QStringView aDigits = a.mid(aStart);
    const QStringView bDigits = b.mid(bStart);
    if (aDigits.size() != bDigits.size())
        return static_cast<int>(aDigits.size() - bDigits.size());
    if (const int order = aDigits.compare(bDigits); order != 0)
        return order;
    // The same value: the one written with more leading zeros comes first.
    return static_cast<int>(b.size() - a.size());
}

QString FileNamePart(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole text remains.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

template <class T>
int Order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

ListCompare CompareFor(FileSortMode mode, const ListCompare& customCompare)
{
    // The returned lambdas share ownership of the collator, which has to outlive this call.
    auto collator = std::make_shared<QCollator>();
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    switch (mode) {
    case FileSortMode::Text: return [collator](const QString& a, const QString& b) { return collator->compare(a, b); };
    case FileSortMode::Modified:
        // Each comparison asks the file system anew, so a long list costs many file queries.
        return [](const QString& a, const QString& b) {
            return Order(QFileInfo(a).lastModified(), QFileInfo(b).lastModified());
        };
    case FileSortMode::Extension:
        return [collator](const QString& a, const QString& b) {
            return collator->compare(QFileInfo(a).suffix(), QFileInfo(b).suffix());
        };
    case FileSortMode::Size:
        return [](const QString& a, const QString& b) { return Order(QFileInfo(a).size(), QFileInfo(b).size()); };
    case FileSortMode::Custom:
        // Calling an empty std::function would throw, so a missing custom comparison falls back to
        // the natural order.
        if (customCompare)
            return customCompare;
        break;
    case FileSortMode::NaturalName:
    case FileSortMode::Random: break;
    }
    return [](const QString& a, const QString& b) { return NaturalCompare(FileNamePart(a), FileNamePart(b)); };
}

}  // namespace

// Walks both texts in step and stops at the first pair of runs that differs. For "a2" and "a10"
// the runs "a" are equal, then "2" is shorter than "10", so "a2" comes first. The rule for a text
// that ends first works only between runs: "a" and "ab" are one run each and compare as plain
// text, which puts "a" first.
int NaturalCompare(QStringView a, QStringView b)
{
    qsizetype aAt = 0;
    qsizetype bAt = 0;
    while (true) {
        if (aAt >= a.size())
            return bAt >= b.size() ? 0 : 1;
        if (bAt >= b.size())
            return -1;
        const QStringView aRun = RunAt(a, aAt);
        const QStringView bRun = RunAt(b, bAt);
        const bool aDigits = IsDigit(aRun[0]);
        const bool bDigits = IsDigit(bRun[0]);
        // Where one text has a number and the other does not, the number comes first: "1a" before
        // "a1".
        if (aDigits != bDigits)
            return aDigits ? -1 : 1;
        const int order = aDigits ? CompareDigitRuns(aRun, bRun) : UpperAZ(aRun).compare(UpperAZ(bRun));
        if (order != 0)
            return order;
        aAt += aRun.size();
        bAt += bRun.size();
    }
}

void SortFileList(QStringList& list, FileSortMode mode, bool descending, const ListCompare& customCompare)
{
    const HourglassHandler hourglass;
    if (mode == FileSortMode::Random) {
        // A comparison that answers at random breaks the sort's own assumptions, so the list is shuffled instead.
        std::shuffle(list.begin(), list.end(), *QRandomGenerator::global());
        return;
    }
    const ListCompare compare = CompareFor(mode, customCompare);
    std::stable_sort(list.begin(), list.end(), [&](const QString& a, const QString& b) {
        // Descending swaps the arguments instead of reversing the sorted list, so items that
        // compare equal keep their earlier order either way.
        return descending ? compare(b, a) < 0 : compare(a, b) < 0;
    });
}

void AddIntToList(QStringList& list, qint64 value)
{
    list.append(QString::number(value));
}

void AssignOrClear(QStringList& list, const QStringList* source)
{
    if (source)
        list = *source;
    else
        list.clear();
}

bool RemoveFromList(QStringList& list, QStringView text, Qt::CaseSensitivity cs)
{
    // An empty item therefore cannot be removed through this function.
    if (text.isEmpty())
        return false;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (QStringView(list[i]).compare(text, cs) == 0) {
            list.removeAt(i);
            return true;
        }
    return false;
}

QString DelimitedListText(const QStringList& list, QChar delimiter)
{
    // A lone empty item must still be seen when the text is read back.
    if (list.size() == 1 && list.first().isEmpty())
        return QStringLiteral("\"\"");
    QString result;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString& item = list[i];
        if (i > 0)
            result += delimiter;
        // The item say "x" becomes "say ""x""". An empty item among others is written as nothing
        // between its delimiters.
        const bool quoted = std::any_of(item.begin(), item.end(), [delimiter](QChar c) {
            return c.unicode() <= u' ' || c == u'"' || c == delimiter;
        });
        if (quoted)
            result += u'"' + QString(item).replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"';
        else
            result += item;
    }
    return result;
}

QString SafeListItem(const QStringList& list, qsizetype index)
{
    return index >= 0 && index < list.size() ? list[index] : QString();
}

int ListItemAsInteger(const QStringList& list, qsizetype index)
{
    // A stored -1 looks the same as a missing or unreadable item.
    return TextToIntDef(SafeListItem(list, index), -1);
}

QString ListToDelimited(const QStringList& list, QStringView separator)
{
    QString result;
    // The separator depends on the result so far, not on the position: "", "a", "", "b" joined
    // with ";" give "a;;b".
    for (const QString& item : list)
        result = result.isEmpty() ? item : result + separator.toString() + item;
    return result;
}

bool IsListEmpty(const QStringList* list)
{
    return !list || list->isEmpty();
}

QStringList TextToLines(QStringView text)
{
    QStringList lines;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype start = i;
        while (i < text.size() && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        lines.append(text.mid(start, i - start).toString());
        // CR is tested before LF so that CR LF counts as one break; LF CR counts as two.
        if (i < text.size() && text[i] == u'\r')
            ++i;
        if (i < text.size() && text[i] == u'\n')
            ++i;
    }
    return lines;
}

bool LoadListFromFile(QStringList& list, const QString& fileName)
{
    // The list is emptied before anything can fail and filled only after the file has been read.
    // Exceptions other than EError reach the caller.
    list.clear();
    if (!FileExistsSafe(fileName))
        return false;
    try {
        list = TextToLines(LoadFileText(fileName));
        return true;
    } catch (const EError&) {
        return false;
    }
}

bool SaveListToFile(const QStringList& list, const QString& fileName)
{
    QString text;
    // The last item gets a break too, so that TextToLines returns an empty last item as well. An
    // item that itself holds a break comes back as several.
    for (const QString& line : list)
        text += line + u'\n';
    return SaveFileText(fileName, text);
}

QStringList SplitByChar(QStringView delimiter, QStringView text)
{
    // Without a delimiter nothing splits the text.
    return SplitToList(text, delimiter.isEmpty() ? QChar(u'\0') : delimiter[0]);
}

void RemoveTrailingEmpty(QStringList& list)
{
    while (!list.isEmpty() && list.last().isEmpty())
        list.removeLast();
}

// Drops the old entry, makes room, then inserts. With MaxCount 3 and the list a, b, c, adding "b"
// gives b, a, c, and adding "d" instead pushes out c and gives d, a, b. The search ignores case,
// so the new spelling replaces the old one.
void AddToRecentList(QStringList& list, const RecentListEntry& entry)
{
    if (entry.Text.isEmpty())
        return;
    const auto at = std::find_if(list.cbegin(), list.cend(), [&](const QString& item) {
        return item.compare(entry.Text, Qt::CaseInsensitive) == 0;
    });
    const qsizetype found = at == list.cend() ? -1 : at - list.cbegin();
    const bool keepFound = entry.Limit >= 0 && found > entry.Limit;
    // An entry that stays, being beyond Limit or before InsertAt, does not stop the insertion
    // below, so the text is then in the list twice.
    if (found >= 0 && !keepFound && found >= entry.InsertAt)
        list.removeAt(found);
    // Trimming to one below MaxCount leaves room for the new entry.
    if (entry.MaxCount > 0 && entry.Limit == -1)
        while (!list.isEmpty() && list.size() >= entry.MaxCount)
            list.removeLast();
    // The removals above can leave the list shorter than InsertAt, so the position is clamped to a
    // valid one.
    list.insert(std::clamp<qsizetype>(entry.InsertAt, 0, list.size()), entry.Text);
}
