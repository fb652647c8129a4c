#pragma once

#include "mailstore/mail_item.h"
#include "mailstore/mail_program/outlook_explorers.h"

#include <QDialog>

class MailProgram;
class QLabel;
class QPushButton;
class QTreeWidget;

// The search of the mail program: the messages of every folder of the desktop store that hold a query's terms, in a
// simple list of hits, newest first. Each search window is one of the application's windows (outlook_explorers.h):
// it shows no navigation pane, so a search "in the window opened for searching before" finds it, and its bars hold
// the store's commands. The window stays open beside the main window. A hit opens (double-click, Enter or Open) as
// a message file in the desktop's mail program: a copy, so that the program cannot change the store's file.

class MailSearchWindow : public QDialog, public OutlookExplorer {
public:
    /// Searches the program's desktop store.
    explicit MailSearchWindow(MailProgram& store, QWidget* parent = nullptr);
    ~MailSearchWindow() override;

    /// Searches the store as the settings give it now and lists the hits; every folder is searched, whatever the
    /// scope.
    void Search(const QString& query, int scope) override;
    int HitCount() const;
    /// Opens the hit of that row; false, after telling the user, when its copy cannot be written or opened.
    bool OpenHit(int row);

    bool IsPaneVisible(OutlookPane pane) const override;
    void Display() override;
    void Activate() override;
    const OutlookCommandBars& CommandBars() const override { return m_bars; }

private:
    MailProgram& m_store;
    QLabel* m_query;
    QTreeWidget* m_hits;
    QLabel* m_count;
    QPushButton* m_open;
    QList<MailItem> m_items;  ///< In the order of the rows.
    OutlookCommandBars m_bars;
};

// The search windows as the application's windows (ProgramMailHost).

/// The search window in front; null when another window is.
OutlookExplorer* FrontSearchWindow();
/// The open search windows, in the order in which they were opened.
QList<OutlookExplorer*> OpenSearchWindows();
/// A new search window on the store over the window in front; it shows once it is displayed.
OutlookExplorer* NewSearchWindow(MailProgram& store);
