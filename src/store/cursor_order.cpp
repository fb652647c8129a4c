#include "store/cursor_order.h"

#include <QStringList>

namespace cursor {

namespace {

/// The alternatives for "beyond this value" in one part, travelling in the given direction.
QStringList BeyondOne(const KeyPart& part, bool isNull, bool descending)
{
    if (!descending)
        return {isNull ? part.Expression + " IS NOT NULL" : part.Expression + " > ?"};
    if (isNull)
        return {};
    if (!part.CanBeNull)
        return {part.Expression + " < ?"};
    return {part.Expression + " < ?", part.Expression + " IS NULL"};
}

}  // namespace

QString OrderByList(const std::vector<KeyPart>& parts, bool reversed)
{
    QStringList terms;
    for (const KeyPart& part : parts)
        terms << part.Expression + (part.Descending != reversed ? " DESC" : "");
    return terms.join(", ");
}

std::vector<KeyRange> RangesBeyond(const std::vector<KeyPart>& parts, const std::vector<bool>& nullParts, Side side)
{
    const bool reversed = side == Side::Before;
    bool anyNull = false, allAscending = true, allDescending = true, anyNullable = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        anyNull = anyNull || nullParts[i];
        const bool descending = parts[i].Descending != reversed;
        allAscending = allAscending && !descending;
        allDescending = allDescending && descending;
        anyNullable = anyNullable || parts[i].CanBeNull;
    }

    // One row-value comparison where it is exact: no NULL in the key, and either ascending (a NULL in a row puts it
    // before the key, where the comparison leaves it) or descending over columns that are never NULL.
    if (!anyNull && (allAscending || (allDescending && !anyNullable))) {
        KeyRange range;
        QStringList expressions, places;
        for (size_t i = 0; i < parts.size(); ++i) {
            expressions << parts[i].Expression;
            places << "?";
            range.Parts.push_back(static_cast<int>(i));
        }
        const QString op = allAscending ? " > " : " < ";
        range.Condition = parts.size() == 1 ? expressions[0] + op + "?"
                                            : '(' + expressions.join(", ") + ')' + op + '(' + places.join(", ") + ')';
        return {range};
    }

    // Otherwise the rows beyond the key are: those equal in all parts but the last and beyond it in the last, then
    // those equal in all but the last two and beyond in the one before, and so on.
    std::vector<KeyRange> ranges;
    for (int j = static_cast<int>(parts.size()) - 1; j >= 0; --j) {
        QStringList prefix;
        std::vector<int> prefixParts;
        for (int i = 0; i < j; ++i) {
            if (nullParts[static_cast<size_t>(i)]) {
                prefix << parts[static_cast<size_t>(i)].Expression + " IS NULL";
            } else {
                prefix << parts[static_cast<size_t>(i)].Expression + " = ?";
                prefixParts.push_back(i);
            }
        }
        const KeyPart& part = parts[static_cast<size_t>(j)];
        const bool isNull = nullParts[static_cast<size_t>(j)];
        for (const QString& beyond : BeyondOne(part, isNull, part.Descending != reversed)) {
            KeyRange range;
            range.Condition = (prefix + QStringList{beyond}).join(" AND ");
            range.Parts = prefixParts;
            if (beyond.endsWith('?'))
                range.Parts.push_back(j);
            ranges.push_back(range);
        }
    }
    return ranges;
}

}  // namespace cursor
