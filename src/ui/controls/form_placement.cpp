/*
 * Keeps a window's position, show state and focused control in the registry, under a key for its
 * section. The event filter drives it: showing the window restores the placement, and hiding it
 * saves when the window is a dialog or a close event was noted before. The flags m_restored and
 * m_saved tie the two together, so that nothing is saved before a first restore and the destructor
 * saves only what is still unsaved. Size limits and the resize lock are applied here too, and the
 * lock is applied again after each restore.
 */
#include "ui/controls/form_placement.h"

#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/product_registry.h"
#include "foundation/registry.h"

#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace {

// The window's show states as the stored placements number them.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;

QSize ScreenSize(const QWidget& form)
{
    const QScreen* screen = form.screen();
    return screen ? screen->geometry().size() : QSize();
}

int PixelsPerInch(const QWidget& form)
{
    const QScreen* screen = form.screen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

// Gives "(1920x1080)" for a screen of that size, so that each screen size has a position of its
// own.
QString ScreenSuffix(const QWidget& form)
{
    const QSize size = ScreenSize(form);
    return QString("(%1x%2)").arg(size.width()).arg(size.height());
}

// Reads "left,top,right,bottom", with right and bottom just past the edge, while QRect counts its
// corners as inside: "10,20,110,70" gives a rectangle 100 wide and 50 high. Anything but four
// whole numbers gives no rectangle.
std::optional<QRect> ParseRect(const QString& text)
{
    const QStringList parts = text.split(',');
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return QRect(QPoint(values[0], values[1]), QPoint(values[2] - 1, values[3] - 1));
}

// Equal limits mean a fixed size, as setFixedSize leaves them; such a window is moved on restore
// but not resized.
bool IsSizeable(const QWidget& form)
{
    return form.minimumSize() != form.maximumSize();
}

}  // namespace

FormPlacement::FormPlacement(QWidget& form, const QString& section) : QObject(&form), m_form(form), m_section(section)
{
    form.installEventFilter(this);
}

FormPlacement::~FormPlacement()
{
    // The window is being destroyed (it hides itself first, without closing) after being shown and not closed.
    if (Active && m_restored && !m_saved)
        SavePlacement(true);
}

QString FormPlacement::KeyPath() const
{
    return VendorKeyPath(ProductRegistry::kProduct, QString(ProductRegistry::kFormPos) + '\\' + m_section);
}

// The fallback stands in for a missing value only; a stored empty text is returned as it is.
QString FormPlacement::ReadString(const QString& name, const QString& fallback) const
{
    const RegistryKey key(KeyPath());
    return key.ValueExists(name) ? key.ReadString(name) : fallback;
}

void FormPlacement::WriteString(const QString& name, const QString& value)
{
    RegistryKey(KeyPath()).WriteString(name, value);
}

void FormPlacement::SetMinMaxInfo(const TWinMinMaxInfo& limits)
{
    m_limits = limits;
    ApplyLimits();
}

void FormPlacement::SetPreventResize(bool prevent)
{
    if (prevent == m_preventResize)
        return;
    m_preventResize = prevent;
    m_form.setWindowFlag(Qt::WindowMaximizeButtonHint, !prevent);
    // The lock has made both limits equal to the size. They are opened first, because ApplyLimits
    // does not touch a limit whose two numbers are zero.
    if (!prevent) {
        m_form.setMinimumSize(0, 0);
        m_form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    ApplyLimits();
}

void FormPlacement::ApplyLimits()
{
    // The size is frozen only once the window is visible, since a restore on showing may still
    // change it. Until then the ordinary limits apply.
    if (m_preventResize && m_form.isVisible()) {
        m_form.setFixedSize(m_form.size());
        return;
    }
    if (m_limits.MinTrackWidth || m_limits.MinTrackHeight)
        m_form.setMinimumSize(m_limits.MinTrackWidth, m_limits.MinTrackHeight);
    // Zero in one direction means no limit there: a width of 800 with a height of 0 caps the width
    // alone.
    if (m_limits.MaxTrackWidth || m_limits.MaxTrackHeight)
        m_form.setMaximumSize(m_limits.MaxTrackWidth ? m_limits.MaxTrackWidth : QWIDGETSIZE_MAX,
                              m_limits.MaxTrackHeight ? m_limits.MaxTrackHeight : QWIDGETSIZE_MAX);
}

void FormPlacement::RestorePlacement()
{
    const RegistryKey key(KeyPath());
    const auto read = [&](const QString& name) { return key.ReadString(name); };
    // Set before the version check, so that a window whose stored placement is missing or too old
    // can still save a new one.
    m_restored = true;
    if (read("FormVersion").toInt() < Version)
        return;

    // Pixels saved at another density would give a wrong size: a position saved at 96 is skipped
    // on a screen at 120, while state and focus are still restored. The position for this screen
    // size comes first, then the one saved last on any screen.
    if (WhatToKeep & Position && read("PixelsPerInch").toInt() == PixelsPerInch(m_form)) {
        const QString suffixed = "NormPos" + ScreenSuffix(m_form);
        const auto rect = ParseRect(key.ValueExists(suffixed) ? read(suffixed) : read("NormPos"));
        if (rect && rect->isValid()) {
            if (IsSizeable(m_form))
                m_form.setGeometry(*rect);
            else
                m_form.move(rect->topLeft());
        }
    }
    // Follows the geometry, so that a maximized window has the restored rectangle to return to.
    if (WhatToKeep & State) {
        switch (read("ShowCmd").toInt()) {
        case 2:
        // Saving writes 1, 2 or 3; 6 and 7 are also read as minimized, and other numbers as
        // normal.
        case 6:
        case 7: m_form.setWindowState(Qt::WindowMinimized); break;
        case 3: m_form.setWindowState(Qt::WindowMaximized); break;
        default: m_form.setWindowState(Qt::WindowNoState); break;
        }
    }
    if (WhatToKeep & ActiveControl) {
        const QString name = read("ActiveControl");
        // The control may have been renamed, removed or disabled since the save; the focus then
        // stays where it is.
        if (auto* control = name.isEmpty() ? nullptr : m_form.findChild<QWidget*>(name);
            control && control->isEnabled() && control->focusPolicy() != Qt::NoFocus)
            control->setFocus(Qt::OtherFocusReason);
    }
}

void FormPlacement::SavePlacement(bool stillVisible)
{
    // Before the first restore the window stands where it was made, and that is no placement to keep.
    if (Active && !m_restored)
        return;
    try {
        RegistryKey key(KeyPath());
        key.WriteString("FormVersion", QString::number(Version));
        if (WhatToKeep & (State | Position)) {
            const Qt::WindowStates state = m_form.windowState();
            const int showCmd = state & Qt::WindowMinimized   ? kShowMinimized
                                : state & Qt::WindowMaximized ? kShowMaximized
                                                              : kShowNormal;
            // For a maximized or minimized window this is the rectangle it returns to, not the one
            // it fills now. The plain geometry serves when Qt knows no normal one.
            const QRect normal = m_form.normalGeometry().isValid() ? m_form.normalGeometry() : m_form.geometry();
            const QString normPos = QString("%1,%2,%3,%4")
                                        .arg(normal.left())
                                        .arg(normal.top())
                                        .arg(normal.left() + normal.width())
                                        .arg(normal.top() + normal.height());
            const QString minMaxPos = "-1,-1,-1,-1";
            // Written with fixed values; RestorePlacement reads neither Flags nor MinMaxPos.
            key.WriteString("Flags", "0");
            key.WriteString("ShowCmd", QString::number(showCmd));
            key.WriteString("PixelsPerInch", QString::number(PixelsPerInch(m_form)));
            key.WriteString("MinMaxPos" + ScreenSuffix(m_form), minMaxPos);
            key.WriteString("MinMaxPos", minMaxPos);
            key.WriteString("NormPos" + ScreenSuffix(m_form), normPos);
            key.WriteString("NormPos", normPos);
        }
        key.WriteString("Visible", stillVisible ? "True" : "False");
        if (WhatToKeep & ActiveControl)
            if (const QWidget* focused = m_form.focusWidget(); focused && !focused->objectName().isEmpty())
                key.WriteString("ActiveControl", focused->objectName());
        // Reached only when every write succeeded; after a failure the destructor may try once
        // more.
        m_saved = true;
    } catch (const EError& error) {
        // A placement that cannot be kept costs the user nothing but the window's position.
        AddToDebugLog("FormPlacement", "%s", error.Message());
    }
}

bool FormPlacement::eventFilter(QObject* watched, QEvent* event)
{
    // Spontaneous events come from the window system, for instance when the user minimizes the
    // window, and showing or hiding of that kind must not move it or save it.
    if (watched != &m_form || event->spontaneous())
        return false;
    if (event->type() == QEvent::Show) {
        m_saved = false;
        m_closing = false;
        // BeforeRestore can refuse. If no restore has happened by then, m_restored stays false and
        // SavePlacement keeps nothing while Active is set.
        if (Active && (!BeforeRestore || BeforeRestore()))
            RestorePlacement();
        // After the restore, so that the restored size is the one that gets locked.
        if (m_preventResize)
            ApplyLimits();
    } else if (event->type() == QEvent::Close) {
        m_closing = true;
    } else if (event->type() == QEvent::Hide) {
        // A dialog that is accepted or cancelled hides without closing; other windows hidden so, as in the tray,
        // stay open for the user.
        const bool closed = m_closing || qobject_cast<QDialog*>(&m_form);
        if (closed && Active && (!BeforeSave || BeforeSave()))
            SavePlacement();
    }
    // The event is only watched; the window still handles it itself.
    return false;
}
