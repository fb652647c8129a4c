#pragma once

#include <QRegularExpression>
#include <QString>

#include <functional>

// The picture sources of an HTML message, rewritten between the local files of editing and the content ids
// ("cid:") under which the pictures travel inside the message. The rewriting works on the text with patterns, not
// on a parsed document.

/// Every match of the pattern becomes the callback's text, except a match that has no sub-match number
/// subExpression, or whose sub-match matches the exclusion pattern (or does not, when excludeWhenMatching is
/// false); such a match and the text between matches stay as they are. An invalid exclusion pattern excludes
/// nothing.
QString ReplaceSubMatches(const QString& text, const QRegularExpression& pattern, int subExpression,
                          const QRegularExpression& exclusionPattern, bool excludeWhenMatching,
                          const std::function<QString(const QRegularExpressionMatch&)>& callback);

/// Points the pictures and backgrounds of the HTML at their bare file names, or with toContentId at "cid:" and the
/// file name (blanks as "_" with blanksAsUnderscore). Sources on the web or FTP, "data:" pictures and tokens
/// ("%Field:Photo%") stay as they are. Unquoted backgrounds get quotes, and base tags are removed.
QString SetImageSources(const QString& html, bool toContentId, bool blanksAsUnderscore);
