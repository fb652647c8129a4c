#pragma once

#include "addin/addin_host.h"

#include <QList>
#include <QPointer>
#include <QToolBar>
#include <QWidget>

#include <functional>

// The add-in's command bars and ribbon groups as the host draws them.
//
// One bar object stands for the bar of every window of its kind: the explorer bar is drawn once in the main window,
// the inspector bar once in each inspector, and showing or hiding the object shows or hides every drawing of it. Each
// drawing knows the item type of its place (the folder shown, the item of the inspector), and shows the bar and its
// buttons only where the table's item types allow: a button with the Enable action stays in its place and is disabled
// where its types do not match, any other button is left out there. The user hides and shows a bar by hand through an
// action of the host's own menu, which is the same switch as SetVisible.

/// The item type flag of a folder's default item type, and of an item's class; 0 for none that the add-in knows.
unsigned FolderItemTypeFlag(int defaultItemType);
unsigned ItemClassFlag(int itemClass);

class HostCommandBar : public AddInHostInterface::CommandBar {
public:
    enum class Place { Explorer, Inspector };
    using Click = std::function<void(int tag)>;

    HostCommandBar(Place place, const AddInHostInterface::CommandBarTable& table, Click click);
    /// Removes every drawing and the menu's switch.
    ~HostCommandBar() override;

    /// A new drawing of the bar, for a window whose folder or item has these item types.
    QToolBar* Draw(QWidget* parent, unsigned itemTypes);
    /// The folder shown or the item of a drawing changed.
    void SetItemTypes(QToolBar* drawing, unsigned itemTypes);
    /// The drawing that counts for Visible: the main window's, or the inspector in front.
    void SetCurrent(QToolBar* drawing);
    /// The user's own switch in the host's menu.
    QAction* ToggleAction() const { return m_toggle; }
    bool UseForRibbon() const { return m_useForRibbon; }
    bool Shown() const { return m_visible; }
    /// Every drawing and its window's item types, as drawn now.
    QList<QToolBar*> Drawings() const;

    bool Visible() override;
    void SetVisible(bool visible) override;
    void SetUseForRibbon(bool useForRibbon) override;

private:
    struct Drawing {
        QPointer<QToolBar> Bar;
        unsigned ItemTypes = 0;
    };
    void Update(const Drawing& drawing) const;
    Drawing* Find(QToolBar* bar);

    Place m_place;
    const AddInHostInterface::CommandBarTable& m_table;
    Click m_click;
    bool m_visible = true;
    bool m_useForRibbon = true;
    QList<Drawing> m_drawings;
    QPointer<QToolBar> m_current;
    QAction* m_toggle;
};

/// The add-in's group on one ribbon tab: large buttons under the group's caption, drawn in every window that has
/// that tab.
class HostRibbonGroup : public AddInHostInterface::RibbonGroup {
public:
    using Click = std::function<void(const QString& controlId)>;

    HostRibbonGroup(const AddInHostInterface::RibbonTabTable& table, Click click);
    /// Removes every drawing.
    ~HostRibbonGroup() override;

    const AddInHostInterface::RibbonTabTable& Table() const { return m_table; }
    /// A new drawing of the group.
    QWidget* Draw(QWidget* parent);

    bool Visible() override { return m_visible; }
    void SetVisible(bool visible) override;

private:
    const AddInHostInterface::RibbonTabTable& m_table;
    Click m_click;
    bool m_visible = true;
    QList<QPointer<QWidget>> m_drawings;
};
