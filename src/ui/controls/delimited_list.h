#pragma once

#include <QString>

// Lists of names in one text, such as "News,Sport,Jobs". Entries compare ignoring the case of a to z.

/// Item is the whole list (exactly), or one of its entries.
bool ListContainsItem(const QString& item, const QString& list, QChar delimiter);
/// The list without the first entry that equals item; the list as it was when there is none.
QString RemoveListItem(const QString& item, const QString& list, QChar delimiter);
/// Appends item unless it is listed already; true when the list changed.
bool AddListItem(const QString& item, QString& list, QChar delimiter);
/// Removes the first entry that equals item; true when the list changed.
bool DeleteListItem(const QString& item, QString& list, QChar delimiter);
