#pragma once

class QIcon;
class QPalette;
class QString;

/// Prepares the look that every window shares: the program icon and theme icons, also without a desktop. The program
/// and the window tests call it once, right after the application object exists.
void SetUpApplicationLook();

/// The program's icon, drawn to scale at every size; every window shows it.
QIcon ProgramIcon();
QString ProgramIconFile();

/// The light and the dark palette of the program, built on the style's own colours.
QPalette LightPalette();
QPalette DarkPalette();

/// Switches the whole program to a palette, and the icons to the theme that suits it.
void ApplyPalette(const QPalette& palette);
