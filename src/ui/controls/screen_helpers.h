#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QFont;
class QFontMetrics;
class QLineEdit;
class QSize;
class QWidget;

// Small helpers of every window: focus, fonts, texts and paths cut to a width, and fitting windows to the screen.

/// Focuses the control when there is one and it is enabled and shown.
void SafeFocus(QWidget* control);
void FocusAndSelectAll(QLineEdit* edit);

struct FontProps {
    int Size = 0;  ///< Points; 0 keeps the size.
    QString Name;  ///< Empty keeps the family.
    QColor Color;  ///< Invalid keeps the colour.
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};
/// Sets the font of a control: size, family and colour, and exactly the styles asked for.
void SetFontProps(QWidget& control, const FontProps& props);

/// A length designed at 96 pixels per inch, for the screen's resolution; truncated.
int ScaleToScreen(int value);

/// The text, or as much of it as fits with "..." in the width; blanks, commas and full stops before the "..." go.
QString EllipsisToWidth(const QFontMetrics& metrics, const QString& text, int maxWidth);
/// The same in the control's font, keeping what stands before the "...".
QString EllipsisToWidthForWindow(const QWidget& control, const QString& text, int maxWidth);
/// A path shortened to fit in the width less the margin and the reserved text: its folders give way one at a time
/// from the front, to "/.../", before the name itself is cut.
QString EllipsisPathForCanvas(const QFontMetrics& metrics, const QString& path, int margin, const QString& reservedText,
                              int maxWidth);
/// The same in the control's font; a width of -1 is the control's own.
QString EllipsisPathForWindow(const QWidget& control, const QString& path, int margin, const QString& reservedText,
                              int maxWidth = -1);
/// One step of that: "/a/b/c/" gives "/.../b/c/", then "/.../c/", then "/.../".
QString ShortenPath(const QString& folder);

/// The primary screen without the panels; the whole screen when the system gives a nonsensical area.
QRect DesktopWorkArea();
/// Makes the window no larger than the work area and centres it there.
void FitFormToWorkArea(QWidget& window);
/// For a window about to show that will grow to the height later: moves it up as far as it must so that it can
/// grow without passing the foot of its screen's work area, and no higher than the work area's top.
void PlaceForGrowth(QWidget& window, int height);
/// Makes the window taller, to the height or as tall as its screen's work area allows; a window that would then
/// pass the foot of the work area moves up to its middle.
void GrowWithinWorkArea(QWidget& window, int height);
/// Takes a stored width and height when they reach the minimums, then fits the window to the work area.
void RestoreFormSize(QWidget& window, const QSize& size, int minWidth, int minHeight);
int VScrollBarWidth();
/// Restores a minimised window and brings it to the front; true when it is the active window afterwards.
bool ForceForegroundWindow(QWidget& window);

bool IsShiftDown();
bool IsCtrlDown();
