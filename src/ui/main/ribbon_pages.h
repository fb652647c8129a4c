#pragma once

#include <QHash>
#include <QString>

class QAction;
class QToolButton;
class RibbonGroup;
class RibbonPage;
class MainWindow;

/// The pages and groups of the ribbon, with the commands' buttons.
class RibbonPages {
public:
    explicit RibbonPages(MainWindow& window);
    ~RibbonPages();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    /// A page by its name ("tabHome", "tabSendingTask", "tabHistory", "tabGroup", "tabTools", "tabView").
    RibbonPage* Tab(const QString& objectName) const;
    RibbonGroup* Group(const QString& objectName) const;
    QToolButton* Button(const QString& objectName) const;

    /// Whether the mode wants the group; RefreshGroups shows it then, unless none of its commands is visible.
    void SetGroupVisible(const QString& objectName, bool visible);
    void SetSeparatorVisible(const QString& objectName, bool visible);
    /// Hides the groups that have nothing to offer, and shows the others that the mode does not hide.
    void RefreshGroups();

private:
    MainWindow& m_window;
    QHash<QString, RibbonPage*> m_pages;
    QHash<QString, RibbonGroup*> m_groups;
    QHash<QString, QToolButton*> m_buttons;
    QHash<QString, QAction*> m_separators;
    /// The groups that the mode hides, whatever they hold.
    QHash<QString, bool> m_wanted;
};
