#pragma once

#include "mailstore/outlook_explorers.h"

#include <QDialog>

class QLabel;
class QTreeWidget;

// The search of the mail program: the messages of every folder of the desktop store that hold a query's terms, in a
// simple list of hits, newest first. Each search window is one of the application's windows (outlook_explorers.h):
// it shows no navigation pane, so a search "in the window opened for searching before" finds it, and its bars hold
// the store's commands. The window stays open beside the main window.

class MailSearchWindow : public QDialog, public OutlookExplorer {
public:
    explicit MailSearchWindow(QWidget* parent = nullptr);
    ~MailSearchWindow() override;

    /// Searches the store as the settings give it now and lists the hits; every folder is searched, whatever the
    /// scope.
    void Search(const QString& query, int scope) override;
    int HitCount() const;

    bool IsPaneVisible(OutlookPane pane) const override;
    void Display() override;
    void Activate() override;
    const OutlookCommandBars& CommandBars() const override { return m_bars; }

private:
    QLabel* m_query;
    QTreeWidget* m_hits;
    QLabel* m_count;
    OutlookCommandBars m_bars;
};

/// Makes the search windows the application's windows.
void ProvideMailSearchWindows();
