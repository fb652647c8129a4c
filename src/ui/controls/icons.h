#pragma once

#include <QIcon>
#include <QString>

#include <span>

class QPalette;

/// The picture sets that windows take pictures from by number. The numbers are what lists, files and settings store
/// (the mode tree even tells a node's display mode by its picture), so a number never changes its meaning.
enum class ImageList {
    Toolbar16,   ///< The main window's toolbar pictures: history codes, fields, groups, modes, statuses.
    Buttons,     ///< The dialog buttons' pictures, one for each button kind: the kind's number less one.
    Checkboxes,  ///< Check-box states of the check trees: 0 and 1 unchecked, 2 checked, 3 grayed.
    /// The desktop store's folders by kind, as folder references store it: 0 the store of the Inbox, 2 contacts,
    /// 3 deleted items, 4 drafts, 8 Inbox, 9 Outbox, 10 sent items, 11 any other folder, 12 a store, 14 junk mail.
    OutlookFolders,
};

/// Numbers that callers name in code rather than read from a table.
namespace Picture {
inline constexpr int None = -1;     ///< No picture; so is any number the table does not know.
inline constexpr int Unset = 9999;  ///< The field pickers' "no picture" mark.
inline constexpr int Group = 95;
inline constexpr int LockedGroup = 99;
inline constexpr int AllGroups = 195;
inline constexpr int Backup = 207;
}  // namespace Picture

/// One picture of the toolbar set: its stored number and the theme icon that shows it.
struct PictureEntry {
    int Number;
    const char* ThemeName;
};

/// The toolbar set, in ascending order of number.
std::span<const PictureEntry> PictureTable();

/// The theme icon name of a toolbar picture; empty for a number without picture.
QString PictureThemeName(int number);

/// The toolbar picture of that number; a null icon for -1, 9999 and every number the table does not know.
QIcon PictureIcon(int number);

/// A picture of one of the sets; a null icon for an index outside the set.
QIcon ListIcon(ImageList list, int index);

/// How many pictures a set has (the toolbar set counts its highest number plus one, as an index would).
int ListCount(ImageList list);

/// Makes theme icons available, offscreen too: the icon folders of the system and the Breeze theme, dark or light to
/// suit the palette. Runs once at start-up, and again when the palette changes between light and dark.
void SetUpIconTheme(const QPalette& palette);
