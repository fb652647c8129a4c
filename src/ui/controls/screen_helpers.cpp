/*
 * Collects stateless helpers for widgets and windows. The text helpers measure with font metrics
 * and cut until the result fits, with CutToFit as their common last step. The window helpers take
 * a work area from the screen and count the window's frame in, since resize sets the size without
 * the frame while move places the frame's corner.
 */
#include "ui/controls/screen_helpers.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>

#include <algorithm>

void SafeFocus(QWidget* control)
{
    if (control && control->isEnabled() && control->isVisible())
        control->setFocus(Qt::OtherFocusReason);
}

void FocusAndSelectAll(QLineEdit* edit)
{
    if (!edit)
        return;
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

void SetFontProps(QWidget& control, const FontProps& props)
{
    // Starting from the control's present font is what lets an unset size or family stay as it is.
    // Strikeout is cleared in any case.
    QFont font = control.font();
    if (props.Size > 0)
        font.setPointSize(props.Size);
    if (!props.Name.isEmpty())
        font.setFamily(props.Name);
    font.setBold(props.Bold);
    font.setItalic(props.Italic);
    font.setUnderline(props.Underline);
    font.setStrikeOut(false);
    control.setFont(font);
    if (props.Color.isValid()) {
        QPalette palette = control.palette();
        // Both roles are set because labels draw with WindowText and entry fields with Text.
        palette.setColor(QPalette::WindowText, props.Color);
        palette.setColor(QPalette::Text, props.Color);
        control.setPalette(palette);
    }
}

int ScaleToScreen(int value)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // At 120 dots per inch, 10 becomes 12.5 and then 12. Without a screen, 96 stands in for the
    // resolution.
    return static_cast<int>(value / 96.0 * dpi);
}

namespace {

/// Drops characters from the end until the text with "..." fits.
QString CutToFit(const QFontMetrics& metrics, QString text, int width)
{
    // The result comes without the "...", which callers append. It is empty when not even one
    // character fits, and the "..." alone may then be wider than the width.
    while (!text.isEmpty() && metrics.horizontalAdvance(text + "...") > width)
        text.chop(1);
    return text;
}

}  // namespace

QString EllipsisToWidth(const QFontMetrics& metrics, const QString& text, int maxWidth)
{
    if (metrics.horizontalAdvance(text) <= maxWidth)
        return text;
    QString cut = CutToFit(metrics, text, maxWidth);
    // "Smith, John" cut after the blank becomes "Smith..." and not "Smith, ...".
    while (!cut.isEmpty() && (cut.back() == ' ' || cut.back() == ',' || cut.back() == '.'))
        cut.chop(1);
    return cut + "...";
}

QString EllipsisToWidthForWindow(const QWidget& control, const QString& text, int maxWidth)
{
    const QFontMetrics metrics = control.fontMetrics();
    if (metrics.horizontalAdvance(text) <= maxWidth)
        return text;
    return CutToFit(metrics, text, maxWidth) + "...";
}

QString ShortenPath(const QString& folder)
{
    if (folder == "/")
        return {};
    QString rest = folder;
    const bool leadingSlash = rest.startsWith('/');
    if (leadingSlash)
        rest.remove(0, 1);
    // Takes off the ".../" that an earlier step put in front, so that the next real folder goes:
    // "/.../b/c/" is reduced to "b/c/", loses "b/", and comes back as "/.../c/".
    if (rest.startsWith('.'))
        rest.remove(0, 4);
    const qsizetype slash = rest.indexOf('/');
    rest = slash < 0 ? QString() : ".../" + rest.mid(slash + 1);
    return leadingSlash ? '/' + rest : rest;
}

QString EllipsisPathForCanvas(const QFontMetrics& metrics, const QString& path, int margin, const QString& reservedText,
                              int maxWidth)
{
    const int available = maxWidth - margin - metrics.horizontalAdvance(reservedText);
    QString drive = path.size() > 1 && path[1] == ':' ? path.left(2) : QString();
    // For "C:name" there is no slash and this is 0; the max calls below then keep the folder empty
    // and start the name after the drive.
    const qsizetype nameStart = path.lastIndexOf('/') + 1;
    QString folder = path.mid(drive.size(), std::max<qsizetype>(0, nameStart - drive.size()));
    const QString name = path.mid(std::max<qsizetype>(nameStart, drive.size()));

    QString result = drive + folder + name;
    // "C:/a/b/n.txt" goes through "C:/.../b/n.txt", "C:/.../n.txt" and ".../n.txt" to "n.txt",
    // stopping at the first that fits.
    while ((!drive.isEmpty() || !folder.isEmpty()) && metrics.horizontalAdvance(result) > available) {
        if (folder == "/.../") {
            drive.clear();
            folder = ".../";
        } else if (!folder.isEmpty()) {
            folder = ShortenPath(folder);
        } else {
            drive.clear();
        }
        result = drive + folder + name;
    }
    if (metrics.horizontalAdvance(result) > available)
        result = CutToFit(metrics, result, available - 2) + "...";
    return result;
}

QString EllipsisPathForWindow(const QWidget& control, const QString& path, int margin, const QString& reservedText,
                              int maxWidth)
{
    return EllipsisPathForCanvas(control.fontMetrics(), path, margin, reservedText,
                                 maxWidth == -1 ? control.width() : maxWidth);
}

QRect DesktopWorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect area = screen->availableGeometry();
    // bottom() is the last row inside the area, so this catches areas that end within the top ten
    // rows of the coordinate system.
    return area.bottom() < 10 ? screen->geometry() : area;
}

void FitFormToWorkArea(QWidget& window)
{
    const QRect area = DesktopWorkArea();
    QSize size = window.frameGeometry().size();
    // The frame's share is taken off again before resizing: with a frame 39 pixels taller than the
    // window and a work area 600 high, the window gets at most 561.
    const QSize frame = size - window.size();
    size = size.boundedTo(area.size());
    window.resize(size - frame);
    window.move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}

namespace {

QRect WorkAreaOf(const QWidget& window)
{
    const QScreen* screen = window.screen();
    return screen && screen->availableGeometry().bottom() >= 10 ? screen->availableGeometry() : DesktopWorkArea();
}

}  // namespace

void PlaceForGrowth(QWidget& window, int height)
{
    const QRect area = WorkAreaOf(window);
    const QRect frame = window.frameGeometry();
    // Before its first showing the window has no frame yet: a title bar's height stands for it.
    const int border = std::max(frame.height() - window.height(),
                                window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
    const int tall = std::min(height, area.height() - border) + border;
    // In a work area from 0 to 1000, a frame at 500 that is to become 730 tall moves up to 270.
    // The outer max also brings down a window that starts above the area.
    const int top = std::max(std::min(frame.top(), area.top() + area.height() - tall), area.top());
    if (top != frame.top())
        window.move(frame.left(), top);
}

void GrowWithinWorkArea(QWidget& window, int height)
{
    const QRect area = WorkAreaOf(window);
    const QRect frame = window.frameGeometry();
    const int border = frame.height() - window.height();
    const int grown = std::min(height, area.height() - border);
    // The window is only made taller; a smaller height leaves both its size and its place alone.
    if (grown <= window.height())
        return;
    window.resize(window.width(), grown);
    // Where the taller window would pass the foot of the work area, it stands in the middle of it.
    const int tall = grown + border;
    // A frame at 500 that becomes 730 tall in an area of 1000 would end at 1230, so it goes to
    // (1000 - 730) / 2 = 135.
    const int top =
        frame.top() + tall <= area.top() + area.height() ? frame.top() : area.top() + (area.height() - tall) / 2;
    if (top != frame.top())
        window.move(frame.left(), top);
}

void RestoreFormSize(QWidget& window, const QSize& size, int minWidth, int minHeight)
{
    // Each dimension is judged alone, so a stored width can be taken while the height is refused.
    // The second resize reads the width already set by the first.
    if (size.width() >= minWidth)
        window.resize(size.width(), window.height());
    if (size.height() >= minHeight)
        window.resize(window.width(), size.height());
    FitFormToWorkArea(window);
}

int VScrollBarWidth()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

bool ForceForegroundWindow(QWidget& window)
{
    if (window.isMinimized())
        window.showNormal();
    if (window.isActiveWindow())
        return true;
    window.show();
    window.raise();
    window.activateWindow();
    // Activation is a request to the window system, which may refuse it or grant it only later;
    // the answer is the state at this moment.
    return window.isActiveWindow();
}

bool IsShiftDown()
{
    // Asks for the state of the keyboard now, not as of the last event handled.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool IsCtrlDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}
