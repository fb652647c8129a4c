/*
 * Draws the add-in's command bars and ribbon groups as Qt widgets, from tables that the objects
 * hold by reference and that must therefore outlive them. Draw adds one drawing for a window and
 * hands its clicks to the Click function with the button's tag or id. Later changes of item types,
 * visibility or the ribbon flag are kept in the object and applied to the drawings still there.
 * Drawings are held through QPointer, because a window may delete its own at any time, and stale
 * entries are dropped before the lists are walked for a change.
 */
#include "addin/host/host_bars.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace AddInHostInterface;

namespace {

// Names of the properties in which Draw leaves each button's item types and its enable-or-hide
// choice for Update to read.
const char kButtonTypes[] = "itemTypes";
const char kButtonAction[] = "enableAction";

bool Allows(unsigned types, unsigned itemTypes)
{
    // One shared bit is enough. With itemTypes 0 nothing matches, so the bar is hidden in a folder
    // or item of an unknown kind.
    return (types & itemTypes) != 0;
}

}  // namespace

unsigned FolderItemTypeFlag(int defaultItemType)
{
    switch (defaultItemType) {
    case kMailFolder: return MailItemTypes;
    case kContactsFolder: return ContactItemTypes;
    case kDistributionListFolder: return DistributionListItemTypes;
    default: return 0;
    }
}

unsigned ItemClassFlag(int itemClass)
{
    switch (itemClass) {
    case kMailItemClass: return MailItemTypes;
    case kContactItemClass: return ContactItemTypes;
    case kDistributionListItemClass: return DistributionListItemTypes;
    default: return 0;
    }
}

HostCommandBar::HostCommandBar(Place place, const CommandBarTable& table, Click click)
    : m_place(place), m_table(table), m_click(std::move(click)), m_toggle(new QAction(table.CommandBarName))
{
    m_toggle->setCheckable(true);
    m_toggle->setChecked(true);
    m_toggle->setObjectName(place == Place::Explorer ? "actExplorerBar" : "actInspectorBar");
    // Connected after setChecked above, so that building the object does not already run
    // SetVisible.
    QObject::connect(m_toggle, &QAction::toggled, [this](bool checked) { SetVisible(checked); });
}

HostCommandBar::~HostCommandBar()
{
    // The click handlers capture this object, so the bars must go with it. A bar that its window
    // already deleted reads as null, and deleting null does nothing.
    for (const Drawing& drawing : m_drawings)
        delete drawing.Bar.data();
    delete m_toggle;
}

QToolBar* HostCommandBar::Draw(QWidget* parent, unsigned itemTypes)
{
    auto* bar = new QToolBar(m_table.CommandBarName, parent);
    bar->setObjectName(m_place == Place::Explorer ? "barExplorer" : "barInspector");
    // The bar's own menu would be a second switch beside the host's.
    bar->toggleViewAction()->setVisible(false);
    bar->setIconSize({16, 16});
    bar->setMovable(false);
    for (const CommandBarButton& button : m_table.Buttons) {
        // A group mark on the first button draws no separator, as there is nothing before it to
        // divide.
        if (button.BeginGroup && !bar->actions().isEmpty())
            bar->addSeparator();
        auto* action = new QAction(button.Caption, bar);
        action->setObjectName(button.OfficeTag);
        action->setToolTip(button.Tooltip.isEmpty() ? button.Caption : button.Tooltip);
        if (button.Style == ButtonStyle::IconAndCaption)
            action->setIcon(button.Picture);
        // The same button can have different types in the two places: the folder's count in the
        // main window, the open item's in an inspector.
        action->setProperty(kButtonTypes, m_place == Place::Explorer ? button.FolderItemTypes : button.WindowItemTypes);
        action->setProperty(kButtonAction, button.Action == ItemTypeAction::Enable);
        const int tag = button.Tag;
        // The bar is the connection's context, so the handler ends with the bar.
        QObject::connect(action, &QAction::triggered, bar, [this, tag] { m_click(tag); });
        bar->addAction(action);
    }
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_drawings.append({bar, itemTypes});
    // The first drawing counts for Visible until SetCurrent names another. Once that bar is
    // deleted the pointer is null, and the next drawing takes its place.
    if (!m_current)
        m_current = bar;
    Update(m_drawings.last());
    return bar;
}

// Drops the drawings whose bars are gone, then searches. After that no entry is null, so
// Find(nullptr) serves as a plain clean-up and returns null. The pointer returned goes into
// m_drawings and holds only until the list changes.
HostCommandBar::Drawing* HostCommandBar::Find(QToolBar* bar)
{
    m_drawings.removeIf([](const Drawing& drawing) { return drawing.Bar.isNull(); });
    for (Drawing& drawing : m_drawings)
        if (drawing.Bar == bar)
            return &drawing;
    return nullptr;
}

void HostCommandBar::SetItemTypes(QToolBar* bar, unsigned itemTypes)
{
    if (Drawing* drawing = Find(bar)) {
        drawing->ItemTypes = itemTypes;
        Update(*drawing);
    }
}

void HostCommandBar::SetCurrent(QToolBar* bar)
{
    m_current = bar;
}

QList<QToolBar*> HostCommandBar::Drawings() const
{
    QList<QToolBar*> bars;
    for (const Drawing& drawing : m_drawings)
        if (drawing.Bar)
            bars.append(drawing.Bar);
    return bars;
}

void HostCommandBar::Update(const Drawing& drawing) const
{
    if (!drawing.Bar)
        return;
    // Without the ribbon flag the main window shows the add-in's ribbon groups alone.
    const bool drawn = m_place == Place::Inspector || m_useForRibbon;
    // Three conditions must all hold: the place draws bars, the switch is on, and the types meet.
    // A table for mail and contacts, for instance, stays hidden over a distribution list even with
    // the switch on.
    drawing.Bar->setVisible(drawn && m_visible && Allows(m_table.ItemTypes, drawing.ItemTypes));
    for (QAction* action : drawing.Bar->actions()) {
        // Separators carry no properties; read as 0 types they would be hidden.
        if (action->isSeparator())
            continue;
        const bool allowed = Allows(action->property(kButtonTypes).toUInt(), drawing.ItemTypes);
        if (action->property(kButtonAction).toBool()) {
            // An Enable button keeps its place and is greyed, while the others below disappear
            // where their types do not match.
            action->setVisible(true);
            action->setEnabled(allowed);
        } else {
            action->setVisible(allowed);
        }
    }
}

bool HostCommandBar::Visible()
{
    if (!m_visible)
        return false;
    // A main-window bar that gives way to the ribbon groups is not drawn, but it is still on: the add-in reads a
    // hidden bar as the user's choice and would turn its groups off with it.
    if (m_place == Place::Explorer && !m_useForRibbon)
        return true;
    // Asks whether the bar would show if its parent did, so a window not yet on screen does not
    // count as a hidden bar. A bar hidden for its item types does give false here, though
    // m_visible is true.
    if (m_current)
        return m_current->isVisibleTo(m_current->parentWidget());
    return true;
}

void HostCommandBar::SetVisible(bool visible)
{
    m_visible = visible;
    if (m_toggle->isChecked() != visible) {
        // A program call must move the menu's check mark too, but the toggled signal would run
        // SetVisible a second time. When the user clicked the action, the mark already agrees and
        // this block is skipped.
        const QSignalBlocker blocker(m_toggle);
        m_toggle->setChecked(visible);
    }
    Find(nullptr);
    for (const Drawing& drawing : m_drawings)
        Update(drawing);
}

void HostCommandBar::SetUseForRibbon(bool useForRibbon)
{
    m_useForRibbon = useForRibbon;
    // The main window's switch leaves the menu while its bar gives way to the ribbon groups; the
    // inspector's stays, as Update ignores the flag there.
    m_toggle->setVisible(m_place == Place::Inspector || useForRibbon);
    Find(nullptr);
    for (const Drawing& drawing : m_drawings)
        Update(drawing);
}

HostRibbonGroup::HostRibbonGroup(const RibbonTabTable& table, Click click) : m_table(table), m_click(std::move(click))
{
}

HostRibbonGroup::~HostRibbonGroup()
{
    // Deletes the drawings that their windows have not deleted yet, since their click handlers
    // point to this object.
    for (const QPointer<QWidget>& drawing : m_drawings)
        delete drawing.data();
}

QWidget* HostRibbonGroup::Draw(QWidget* parent)
{
    auto* group = new QFrame(parent);
    group->setObjectName("grp" + m_table.GroupId);
    group->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    layout->addLayout(row);
    auto* footer = new QHBoxLayout;
    auto* caption = new QLabel(m_table.GroupCaption, group);
    caption->setAlignment(Qt::AlignCenter);
    caption->setEnabled(false);
    // The stretch gives the caption the free width, which pushes a launcher to the right edge of
    // the footer.
    footer->addWidget(caption, 1);
    layout->addLayout(footer);

    for (const RibbonControl& control : m_table.Controls) {
        // The click handlers copy this id, so they do not depend on the loop's variable.
        const QString id = control.Id;
        switch (control.Kind) {
        case RibbonControlKind::Separator: {
            auto* line = new QFrame(group);
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Sunken);
            row->addWidget(line);
            break;
        }
        case RibbonControlKind::Button: {
            auto* button = new QToolButton(group);
            button->setObjectName(id);
            button->setText(control.Caption);
            button->setToolTip(control.ScreenTip.isEmpty() ? control.Caption : control.ScreenTip);
            button->setIcon(control.Picture);
            button->setIconSize({32, 32});
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setAutoRaise(true);
            button->setEnabled(control.Enabled);
            button->setMinimumWidth(64);
            QObject::connect(button, &QToolButton::clicked, group, [this, id] { m_click(id); });
            row->addWidget(button, 0, Qt::AlignTop);
            break;
        }
        case RibbonControlKind::DialogBoxLauncher: {
            // The small corner button beside the group's caption.
            auto* launcher = new QToolButton(group);
            launcher->setObjectName(id);
            launcher->setArrowType(Qt::DownArrow);
            launcher->setAutoRaise(true);
            launcher->setToolTip(control.ScreenTip.isEmpty() ? m_table.GroupCaption : control.ScreenTip);
            launcher->setEnabled(control.Enabled);
            launcher->setFixedSize(16, 16);
            QObject::connect(launcher, &QToolButton::clicked, group, [this, id] { m_click(id); });
            // The launcher goes in the footer, not in the row of large buttons.
            footer->addWidget(launcher, 0, Qt::AlignRight);
            break;
        }
        }
    }
    // A group drawn after SetVisible(false), as in an inspector opened later, starts hidden like
    // the others.
    group->setVisible(m_visible);
    m_drawings.append(group);
    return group;
}

void HostRibbonGroup::SetVisible(bool visible)
{
    m_visible = visible;
    // The loop below uses each pointer unchecked, so the deleted drawings must be dropped first.
    m_drawings.removeIf([](const QPointer<QWidget>& drawing) { return drawing.isNull(); });
    for (const QPointer<QWidget>& drawing : m_drawings)
        drawing->setVisible(visible);
}
