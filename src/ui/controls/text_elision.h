#pragma once

#include <QFontMetrics>
#include <QString>

// Shortening texts to a width in pixels, as labels, grids and lists show them.

/// The text as it is when it fits; otherwise its beginning, as long as still fits, followed by "...".
/// At least keepChars characters stay; trailing blanks go before the "...".
QString ElideEnd(const QString& text, const QFontMetrics& metrics, int width, int keepChars = 0);

/// A path keeps its drive (as in "C:") and its file name: the folders after the drive are replaced one at a time
/// by "...", and when even that does not fit, only "..." and the file name stay.
QString ElidePath(const QString& path, const QFontMetrics& metrics, int width);

/// Looks like a path: at least four characters, beginning with a drive and a separator, two backslashes or a slash.
bool LooksLikePath(const QString& text);
