#pragma once

#include "ui/controls/ribbon_style.h"

#include <QFrame>
#include <QVariant>

class QAction;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

/// One item of the right-hand list of the application menu, such as a recently opened file.
struct RecentMenuItem {
    QString Title;
    QString Notes;      ///< The second line under the title.
    QVariant Tag;       ///< Kept as the action's data.
    int Picture = -1;   ///< Toolbar picture number; -1 for none.
    QString HintNotes;  ///< The tool tip.
};

/// The File button's menu: a column of commands, each with its key (the key alone runs it while the menu is open),
/// and a pane at the right that lists the sub-commands of the command under the pointer, each with a note line, or
/// else the recent items under their title. Every entry is a QAction and follows its text, icon, enabling and
/// visibility.
class RibbonApplicationMenu : public QFrame {
    Q_OBJECT

public:
    explicit RibbonApplicationMenu(QWidget* owner);

    /// A command of the left column; a line above it when lineBefore.
    void AddAction(QAction* action, QChar key = {}, bool lineBefore = false);
    /// A sub-command of a command of the left column; its note is the action's status tip.
    void AddSubAction(QAction* command, QAction* subAction, QChar key = {});

    void SetRecentTitle(const QString& title);
    /// Adds an item to the recent list; connect to the returned action's triggered.
    QAction* AddRecentItem(const RecentMenuItem& item);
    void ClearRecentItems();
    QList<QAction*> RecentItems() const { return recentActions_; }
    /// The width that a recent item's notes have, for shortening long paths to it.
    int RecentPaneWidth() const;

    /// Emits aboutToShow, then drops the menu under the anchor.
    void PopUpBelow(const QWidget& anchor);
    void ApplyColours(const RibbonColours& colours);

Q_SIGNALS:
    void aboutToShow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QAction* Action;
        QToolButton* Button;
        QChar Key;
        QWidget* SubPane = nullptr;  ///< Null for a command without sub-commands.
        QList<QToolButton*> SubButtons;
        QList<QChar> SubKeys;
    };

    QToolButton* MakeButton(QAction* action, QChar key, bool withNote, QWidget* parent);
    Entry* EntryOf(QObject* button);
    void ShowPaneOf(Entry* entry);
    void Run(QAction* action);

    QVBoxLayout* commands_ = nullptr;
    QStackedWidget* panes_ = nullptr;
    QWidget* recentPane_ = nullptr;
    QLabel* recentTitle_ = nullptr;
    QVBoxLayout* recentList_ = nullptr;
    QList<QAction*> recentActions_;
    QList<Entry> entries_;
    Entry* shown_ = nullptr;
};
