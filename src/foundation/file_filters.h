#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The filters of the file choices, written as pairs of a label and its masks:
// "Text files|*.txt;*.csv|All files|*.*".

struct FileFilter {
    QString Label;
    QStringList Masks;
};

/// The pairs of a filter text; a label without masks is left out.
QList<FileFilter> ParseFileFilter(const QString& filter);

/// The name that saving under a chosen filter gives: its extension becomes that of the filter's first mask, when
/// that mask is of the form "*.ext". A mask whose extension is itself a wildcard, as in "*.*", leaves the name alone.
QString ForceFilterExtension(const QString& fileName, const FileFilter& chosen);
