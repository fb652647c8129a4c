#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Helpers for lists of texts: safe access by position, joining and splitting, files of lines, the most-recent-first
// lists, and the sorting of file names by a natural order that reads the numbers in them by value.

/// Negative, 0 or positive. Digit runs compare by value ("a2" before "a10", "a007" before "a7"), other runs ignore
/// the case of a to z, and a text that ends first sorts after the longer one ("a1" before "a").
int NaturalCompare(QStringView a, QStringView b);

/// The orders of SortFileList; the items are file names or paths. Stored values: a mode outside this list sorts as
/// NaturalName.
enum class FileSortMode {
    NaturalName = 0,  ///< the file-name part of each item by NaturalCompare
    Text = 2,         ///< the whole item by the locale, ignoring case
    Modified = 3,     ///< the files' last-write time, earliest first
    Extension = 4,    ///< the extensions by the locale, ignoring case
    Size = 5,         ///< the files' sizes, smallest first
    Random = 6,       ///< shuffled
    Custom = 7        ///< the caller's comparison
};

using ListCompare = std::function<int(const QString&, const QString&)>;

/// Sorts the list, with the wait cursor shown meanwhile. Descending reverses the order; a shuffle stays a shuffle.
void SortFileList(QStringList& list, FileSortMode mode, bool descending = false, const ListCompare& customCompare = {});

void AddIntToList(QStringList& list, qint64 value);
/// Copies source into the list, or clears the list when there is no source.
void AssignOrClear(QStringList& list, const QStringList* source);
/// Deletes the first item equal to the text. False for an empty text or when there is none.
bool RemoveFromList(QStringList& list, QStringView text, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
/// The list's items separated by the delimiter; an item with a character up to the blank, a double quote or the
/// delimiter is quoted, its quotes doubled.
QString DelimitedListText(const QStringList& list, QChar delimiter);
/// The item at the index, or an empty text when there is none.
QString SafeListItem(const QStringList& list, qsizetype index);
/// The item at the index as an integer, or -1.
int ListItemAsInteger(const QStringList& list, qsizetype index);
/// The items joined with the separator. Empty items before the first non-empty one add nothing.
QString ListToDelimited(const QStringList& list, QStringView separator);
/// A missing list or one without items.
bool IsListEmpty(const QStringList* list);

/// The lines of a text: a line ends at CR, LF or CR LF, and a break at the end opens no further line.
QStringList TextToLines(QStringView text);
/// False when the file does not exist or cannot be read; the list then holds nothing.
bool LoadListFromFile(QStringList& list, const QString& fileName);
/// Writes each item as a line. False when the file cannot be written.
bool SaveListToFile(const QStringList& list, const QString& fileName);

/// The text split at the first character of the delimiter, without empty items.
QStringList SplitByChar(QStringView delimiter, QStringView text);
void RemoveTrailingEmpty(QStringList& list);

struct RecentListEntry {
    QString Text;
    int MaxCount = 0;  ///< Above 0, with Limit -1: the list's length at most.
    int InsertAt = 0;
    int Limit = -1;  ///< 0 or more: an entry found beyond this position stays where it is.
};
/// Puts a text into a most-recent-first list. An empty text changes nothing.
void AddToRecentList(QStringList& list, const RecentListEntry& entry);
