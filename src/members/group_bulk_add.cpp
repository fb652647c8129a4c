/*
 * Turns indented lines of names into groups with parents, then creates and nests them. The parser
 * returns the groups in line order and the adder walks them in that order, so a parent's line is
 * handled before those of its sub-groups.
 */
#include "members/group_bulk_add.h"

#include "foundation/text.h"
#include "members/group_editing.h"

namespace {

constexpr QStringView kBlanks = u"\t\r\n ";
constexpr QStringView kBlanksAndPlus = u"\t\r\n +";

/// Where the line's "+" stands, counted from 1; 0 for a line that does not begin with one.
int PlusPosition(const QString& rawLine)
{
    if (!TrimCharsBoth(rawLine, kBlanks).startsWith('+'))
        return 0;
    // The position is taken in the untrimmed line, so indentation sets the depth: "+B" gives 1 and
    // "  +C" gives 3, which puts C below B.
    return static_cast<int>(rawLine.indexOf('+')) + 1;
}

}  // namespace

QList<BulkGroupLine> ParseBulkGroupLines(const QStringList& lines)
{
    QList<BulkGroupLine> groups;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name = TrimCharsBoth(lines[i], kBlanks);
        if (name.isEmpty())
            continue;
        BulkGroupLine group;
        if (name.startsWith('+')) {
            group.SubGroup = true;
            name = TrimCharsBoth(QStringView(name).mid(1), kBlanks);
            const int level = PlusPosition(lines[i]);
            for (qsizetype j = i - 1; j >= 0; --j) {
                if (TrimCharsBoth(lines[j], kBlanks).isEmpty())
                    continue;
                // A line without "+" counts as 0 and so always ends the search; lines at the same
                // or a deeper level are passed over.
                if (PlusPosition(lines[j]) < level) {
                    group.Parent = TrimCharsBoth(lines[j], kBlanksAndPlus);
                    break;
                }
            }
        }
        if (name.isEmpty())
            continue;
        group.Name = name;
        groups.append(group);
    }
    return groups;
}

bool AddBulkGroups(const QList<BulkGroupLine>& groups)
{
    bool parentSet = false;
    for (const BulkGroupLine& group : groups) {
        CreateGroup({.Name = group.Name, .UsersCanSendTo = true, .Interactive = true});
        if (group.SubGroup && !group.Parent.isEmpty() && SetGroupParentByName(group.Name, group.Parent))
            parentSet = true;
    }
    return parentSet;
}
