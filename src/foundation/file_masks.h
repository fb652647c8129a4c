#pragma once

#include <QString>
#include <QStringList>

// The file masks and folder look-ups of the folder tree, which hold no window.

/// The masks of a text such as "*.txt; *.csv": split at ";", trimmed, empty ones left out; "*.*" when none is left.
QStringList SplitFileMasks(const QString& text);
/// Whether a name matches a wildcard pattern, ignoring case: "?" takes one character and "*" any run of them.
bool MatchesWildcards(QStringView name, QStringView mask);
/// Whether a name matches a mask of the folder tree, ignoring case. "*" matches every name and "*.*" every name with
/// a full stop.
bool MatchesFileMask(const QString& name, const QString& mask);
/// Whether a name matches one of the masks; every name matches an empty list.
bool MatchesFileMasks(const QString& name, const QStringList& masks);

/// The folder itself when it exists, else the nearest folder above it that exists, with "/"; empty for a path that
/// does not start at the root.
QString NearestExistingFolder(const QString& path);
