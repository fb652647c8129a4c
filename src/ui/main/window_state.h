#pragma once

#include "ui/controls/list_drawing.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <limits>

class DataGrid;
class MainWindow;
class Table;

/// The filter list's entries: a line for a separator, a heading in bold, and a filter with its picture.
class CustomFilterItemDelegate : public ListItemDelegate {
public:
    explicit CustomFilterItemDelegate(QWidget* combo);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

/// The group panel's size when the user has not moved its splitter: a quarter of the page's width (at most 280) on
/// the left, 30 % of its height (at most 200) on top.
QSize DefaultGroupPanelSize(QSize mailingListPage);

/// The main window's small state: the user's activity, the member panel's pending edits, the optional nodes of the
/// mode tree, the recent lists, and the small handlers of its controls.
class WindowState : public QObject {
public:
    explicit WindowState(MainWindow& window);
    ~WindowState() override;

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    // The user's activity, which holds automatic work back. Every key, click and wheel of the user counts by itself;
    // a handler's note counts only when it follows one.
    void NoteUserActivity();
    void ForgetUserActivity();
    bool UserRecentlyActive() const;

    /// Minimised, or hidden in the tray.
    bool IsMainWindowMinimized() const;

    // The member panel.
    bool IsEditingMemberProperties() const;
    /// Before the window shows something else: saves pending edits (asking first, with ask) and ends the editing.
    void EndMemberPropertiesEdit(bool ask);
    /// The close buttons of the alphabet bar and of the properties panel.
    void AlphabetBarClosed();
    void PropertiesPanelClosed();

    // The dialog bracket and the loading of a list.
    void NewFormPreparation();
    void AfterDialogDisplay(bool forceRefresh);
    void BeforeLoading();
    void AfterLoading();

    void OpenWebPage(const QString& url);
    /// The File menu's recent list: opens the list in the folder, or offers to refresh the list when it is gone.
    void OpenRecentDatabase(const QString& folder);
    /// "Perform SQL Query...".
    void PerformSqlQuery();
    void CheckForUpdates(bool manual);
    /// 0 the wizard, 1 with the saved choices (the wizard when there are none), 2 the automatic run.
    bool SynchronizeWithOutlook(int kind);

    // The custom filter list of the Other Filters mode.
    void CustomFilterChanged();
    /// A filter that finds nobody on this list, chosen from the list, tells why that may be.
    void ShowCustomFilterHint(int kind);
    /// Its list was dropped down or closed: a change right after it came from the list.
    void NoteCustomFilterDropped();

    // The optional nodes of the mode tree.
    void SetArchivedTasksFolderVisible(bool visible);
    /// Shown while double opt-in is on for subscribing or unsubscribing.
    void SetPendingDoubleOptInFolderVisible(bool visible);

    /// The grids that the actions of the statistics and history modes work on.
    DataGrid* GetGroupGrid() const;
    void RefreshGroupGrid();
    DataGrid* GetHistoryGridForTable(const Table& table) const;

    /// Keeps the group panel's size for the settings, or 0 while it has its default size.
    void RememberGroupPanelSize();

    /// The mouse went down on the mode tree; its selection tells a click from a move with the keys.
    bool ModeTreeMouseDown = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConnectLabels();
    bool LabelClicked(const QString& name);

    MainWindow& m_window;
    QPointer<QWidget> m_modeTreeViewport;
    QPointer<QWidget> m_filterDropDown;
    qint64 m_customFilterDropTick = 0;
    /// The user's last key or click; long ago at the start.
    qint64 m_lastInputTick = std::numeric_limits<qint64>::min() / 2;
};
