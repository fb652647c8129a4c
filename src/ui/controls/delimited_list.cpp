/*
 * Treats a delimited text as a list of names, with the two editing functions built on the lookup
 * and the removal and reporting whether they changed the caller's text.
 */
#include "ui/controls/delimited_list.h"

#include "foundation/text.h"

bool ListContainsItem(const QString& item, const QString& list, QChar delimiter)
{
    // This exact match also holds for an item containing delimiters, so adding "A,B" to the list
    // "A,B" changes nothing.
    if (item == list)
        return true;
    const QStringList entries = list.split(delimiter);
    return std::any_of(entries.begin(), entries.end(), [&](const QString& entry) { return SameText(entry, item); });
}

QString RemoveListItem(const QString& item, const QString& list, QChar delimiter)
{
    // Delimiters on both sides make only whole entries match: "Sport" is not found in
    // "Sports,Jobs".
    const QString wrapped = UpperAZ(delimiter + list + delimiter);
    const qsizetype at = wrapped.indexOf(UpperAZ(delimiter + item + delimiter));
    if (at < 0)
        return list;
    // Positions in the wrapped text are one ahead of those in the list.
    const qsizetype afterEntry = at + item.size() + 1;
    if (at == 0)
        return list.mid(afterEntry);
    // Removing "Sport" from "News,Sport,Jobs" finds it at 5, keeps "News," and continues from 11
    // with "Jobs". If it were last, the trailing delimiter would be dropped, leaving "News".
    const QString before = list.left(at);  // ends with its delimiter
    const QString after = list.mid(afterEntry);
    return after.isEmpty() ? before.left(before.size() - 1) : before + after;
}

bool AddListItem(const QString& item, QString& list, QChar delimiter)
{
    if (list.isEmpty()) {
        list = item;
        return true;
    }
    if (ListContainsItem(item, list, delimiter))
        return false;
    list += delimiter + item;
    return true;
}

bool DeleteListItem(const QString& item, QString& list, QChar delimiter)
{
    if (list.isEmpty())
        return false;
    const QString reduced = RemoveListItem(item, list, delimiter);
    if (reduced == list)
        return false;
    list = reduced;
    return true;
}
