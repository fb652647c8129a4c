#pragma once

#include <QColor>
#include <QString>

// The group cloud: an HTML page with every group of the open list as a word whose size follows its membership and
// whose colour follows its recent movement, its locked state and the age of its last subscription, with a legend
// below. Its font and colours are the settings of [Style] in Settings.ini. Every name and hint is escaped, so that no
// group name can add markup to the page.

/// The look of the cloud, as [Style] keeps it.
struct GroupCloudStyle {
    QString Font = "Tahoma";
    QColor TextColor{0x5D, 0x5D, 0x5D};
    QColor NoChangeColor{0xF2, 0x8E, 0x08};
    QColor LockedColor{0x4D, 0x4D, 0x4D};
    QColor IncreaseColor{0x17, 0xA2, 0x00};
    QColor DecreaseColor{0xFF, 0x1C, 0x1C};
};

/// The state that the legend's "Last Subscription" row draws in the text colour.
inline constexpr int kGroupCloudTextState = 12345;

/// A colour lightened towards white by a percentage.
QColor LightenColor(const QColor& color, int percent);
/// The colour of a group of that state (its movement picture, or 99 locked) whose last join was days ago.
QColor GetGroupCloudColor(const GroupCloudStyle& style, int state, qint64 days);
/// The size in pixels of the word of a group of that membership, the largest group having largest members.
int GetGroupCloudFontSize(qint64 members, qint64 largest);
/// The stamp of a page: today, the list's name and its number of members. A page is up to date while it is the same.
QString GroupCloudStamp();

/// The page's text for the open list, with the largest membership and the style given.
QString BuildGroupCloudHtml(const GroupCloudStyle& style, qint64 largest);

/// Writes the page to the file. With skipWhenUnchanged, a page written today for the same list and number of
/// members is left as it is. False, after the error was shown, when the page could not be made.
bool CreateGroupCloudPage(const QString& fileName, bool skipWhenUnchanged);
