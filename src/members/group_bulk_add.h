#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Adding many groups at once from lines of names, as the group tree's export writes them: a line that begins with
// "+" is a sub-group of the nearest earlier line whose "+" stands further left.

struct BulkGroupLine {
    QString Name;
    /// The group that it goes below; empty for a group at the top.
    QString Parent;
    /// The line began with "+".
    bool SubGroup = false;
};

/// The groups of the lines in order, without the empty ones.
QList<BulkGroupLine> ParseBulkGroupLines(const QStringList& lines);

/// Creates each group, telling the user of a name that is refused, and nests each sub-group below its parent, also
/// when the group existed already. True when some group was given a parent.
bool AddBulkGroups(const QList<BulkGroupLine>& groups);
