#pragma once

#include <QString>

#include <memory>

class QWidget;
class MainWindow;

/// The feature guide of the parent modes: five pages without tabs. The first explains the main tasks with links
/// that run their commands, open their settings or their help; the other four, one for each family of modes, hold
/// an entry for each mode that switches the window to it. A link or entry that cannot work now is greyed.
class FeatureGuide {
public:
    enum Page { Features = 0, MailingListModes = 1, MessageCenterModes = 2, HistoryModes = 3, StatisticsModes = 4 };
    static constexpr int kPageCount = 5;

    explicit FeatureGuide(MainWindow& window);
    ~FeatureGuide();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    QWidget* Widget() const;
    /// Shows a page, made ready as each showing makes it: its texts follow the e-mail software, and each link and
    /// entry is enabled only while its command, its settings, its help page or its mode is there.
    void SetPage(int page);
    /// The same, under the name the display modes use.
    void ShowSection(int section) { SetPage(section); }
    int CurrentPage() const;
    /// The title of the page shown, for the window's header.
    QString GetPageTitle() const;
    static QString PageTitle(int page);
    /// Makes the links and entries of the page shown ready again.
    void Refresh();
    /// Gives the focus to the scroll box of the page shown.
    void FocusGuide();
    /// Scrolls the page shown by pixels, as the mouse wheel does.
    void ScrollBy(int delta);

private:
    struct Controls;

    void MakeWidgets();
    void MakeFeaturesPage();
    void MakeModePage(int page);
    void FollowEmailSoftware();

    MainWindow& m_window;
    std::unique_ptr<Controls> m_ui;
};
