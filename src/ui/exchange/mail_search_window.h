#pragma once

#include <QDialog>

#include <memory>

class MailStore;
struct TSmtpAddress;
class QLabel;
class QTreeWidget;

// The search of the mail program: the messages of every folder of the desktop store that hold a query's terms, in a
// simple list of hits, newest first. The window stays open beside the main window; a search "in the window opened
// for searching before" shows its hits there.

/// Where a search shows its hits, as the callers number it.
enum class SearchWindowPlace { Active = 0, New = 1, Previous = 2 };

class MailSearchWindow : public QDialog {
public:
    explicit MailSearchWindow(QWidget* parent = nullptr);
    ~MailSearchWindow() override;

    /// Searches the store as the settings give it now and lists the hits.
    void Search(const QString& query);
    int HitCount() const;

private:
    QLabel* m_query;
    QTreeWidget* m_hits;
    QLabel* m_count;
};

/// Searches and shows the hits: in the window opened for searching before, or in the active search window, or else
/// in a new one. Errors are shown as "Error encountered launching your search: ".
void SearchInOutlook(const QString& query, SearchWindowPlace where);
/// The search for a member's address and name of two words; a member with neither is told so and not searched.
void SearchMemberInOutlook(const TSmtpAddress& member, SearchWindowPlace where);
