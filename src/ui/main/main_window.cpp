#include "ui/main/main_window.h"

#include "app/program_settings.h"
#include "app/program_start.h"
#include "platform/program_state.h"
#include "ui/controls/ribbon.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/alphabet_bar.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/feature_guide.h"
#include "ui/main/file_menu.h"
#include "ui/main/filter_panel.h"
#include "ui/main/graph_action_handlers.h"
#include "ui/main/group_action_handlers.h"
#include "ui/main/group_panel.h"
#include "ui/main/help_and_support.h"
#include "ui/main/home_page.h"
#include "ui/main/keyboard_shortcuts.h"
#include "ui/main/main_menus.h"
#include "ui/main/main_window_views.h"
#include "ui/main/member_action_handlers.h"
#include "ui/main/member_grid.h"
#include "ui/main/mode_tree.h"
#include "ui/main/properties_panel.h"
#include "ui/main/quick_access_toolbar.h"
#include "ui/main/ribbon_pages.h"
#include "ui/main/search_panel.h"
#include "ui/main/window_chrome.h"
#include "ui/main/window_state.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

/// The least size at which every page still works, in the window's font: the member grid beside the mode tree keeps
/// its designed columns at what they keep when short of room, and the alphabet bar its letters in one column.
QSize LeastWindowSize(const QFontMetrics& metrics)
{
    return {148 * metrics.averageCharWidth(), 46 * metrics.lineSpacing()};
}

/// The size of the first opening: the designed size, or most of a larger screen, so that the member grid shows its
/// addresses and names whole; never smaller than the least size.
QSize FirstWindowSize(const QSize& least, const QScreen* screen)
{
    QSize size(1000, 700);
    if (screen)
        size = size.expandedTo(screen->availableSize() * 0.85);
    return size.expandedTo(least);
}

}  // namespace

MainWindow::MainWindow()
{
    setObjectName("frmmain");
    MakeRegions();
    m_display = std::make_unique<DisplayModes>(*this);
    m_tree = std::make_unique<ModeTree>(*this);
    m_properties = std::make_unique<PropertiesPanel>(*this);
    m_embedded = std::make_unique<EmbeddedPages>(*this);
    m_chrome = std::make_unique<WindowChrome>(*this);
    m_state = std::make_unique<WindowState>(*this);
    m_keys = std::make_unique<KeyboardShortcuts>(*this);
    m_actions = std::make_unique<ActionCatalogue>(*this);
    m_pages = std::make_unique<RibbonPages>(*this);
    m_fileMenu = std::make_unique<FileMenu>(*this);
    m_quickAccess = std::make_unique<QuickAccessToolbar>(*this);
    m_menus = std::make_unique<MainMenus>(*this);
    m_members = std::make_unique<MemberGrid>(*this);
    m_groups = std::make_unique<GroupPanel>(*this);
    m_filters = std::make_unique<FilterPanel>(*this);
    m_search = std::make_unique<SearchPanel>(*this);
    m_alphabet = std::make_unique<AlphabetBar>(*this);
    m_home = std::make_unique<HomePage>(*this);
    m_guide = std::make_unique<FeatureGuide>(*this);
    m_help = std::make_unique<HelpAndSupport>(*this);
    m_memberCommands = std::make_unique<MemberActions>(*this);
    m_groupCommands = std::make_unique<GroupActions>(*this);
    m_graphCommands = std::make_unique<GraphActions>(*this);

    // The commands first, so that the ribbon, the menus and the panels find them.
    m_actions->Build();
    m_memberCommands->Build();
    m_groupCommands->Build();
    m_graphCommands->Build();
    m_help->Build();
    m_pages->Build();
    m_fileMenu->Build();
    m_quickAccess->Build();
    m_menus->Build();
    m_tree->Build();
    m_search->Build();
    m_groups->Build();
    m_filters->Build();
    m_members->Build();
    m_alphabet->Build();
    m_home->Build();
    m_guide->Build();
    m_embedded->Build();
    m_properties->Build();
    m_chrome->Build();
    m_state->Build();
    m_keys->Build();
    m_display->Build();

    ProvideMainWindowViews(*this);
    LifeCycle().FormCreate();
}

MainWindow::~MainWindow()
{
    LifeCycle().FormDestroy();
    WithdrawMainWindowViews();
}

void MainWindow::MakeRegions()
{
    setWindowTitle("Quorvane");
    QSize least = LeastWindowSize(fontMetrics());
    if (const QScreen* shown = screen())
        least = least.boundedTo(shown->availableSize());
    setMinimumSize(least);
    resize(FirstWindowSize(least, screen()));
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_ribbon = new Ribbon(central);
    m_ribbon->setObjectName("tmsToolbar");
    column->addWidget(m_ribbon);

    m_modeSplitter = new QSplitter(Qt::Horizontal, central);
    m_modeSplitter->setObjectName("splMode");
    m_modeSplitter->setChildrenCollapsible(false);
    m_modeArea = new QWidget(m_modeSplitter);
    m_modeArea->setObjectName("pnlMode");
    m_modeSplitter->addWidget(m_modeArea);

    m_propertiesSplitter = new QSplitter(Qt::Horizontal, m_modeSplitter);
    m_propertiesSplitter->setObjectName("splProperties");
    m_propertiesSplitter->setChildrenCollapsible(false);
    auto* main = new QWidget(m_propertiesSplitter);
    main->setObjectName("pnlMain");
    auto* row = new QHBoxLayout(main);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_modePages = new QStackedWidget(main);
    m_modePages->setObjectName("pgcMode");
    for (const char* name : {"tabModeInfo", "tabModeMailingList", "tabModeSendingTasks", "tabModeHistoryGrids",
                             "tabModeStatistics", "tabModeHelp"}) {
        auto* page = new QWidget(m_modePages);
        page->setObjectName(name);
        m_modePages->addWidget(page);
    }
    row->addWidget(m_modePages, 1);
    m_rightEdge = new QWidget(main);
    m_rightEdge->setObjectName("dckTmsRight");
    row->addWidget(m_rightEdge);
    m_propertiesSplitter->addWidget(main);
    m_propertiesArea = new QWidget(m_propertiesSplitter);
    m_propertiesArea->setObjectName("pnlProperties");
    m_propertiesArea->hide();
    m_propertiesSplitter->addWidget(m_propertiesArea);
    m_propertiesSplitter->setStretchFactor(0, 1);
    m_propertiesSplitter->setStretchFactor(1, 0);

    m_modeSplitter->addWidget(m_propertiesSplitter);
    m_modeSplitter->setStretchFactor(0, 0);
    m_modeSplitter->setStretchFactor(1, 1);
    m_modeSplitter->setSizes({kDesignedModePanelWidth, width() - kDesignedModePanelWidth});
    column->addWidget(m_modeSplitter, 1);
    setCentralWidget(central);
    statusBar()->setObjectName("tmsStatusBar");
}

QWidget* MainWindow::Page(ModePage page) const
{
    return m_modePages->widget(static_cast<int>(page));
}

void MainWindow::ShowModePage(ModePage page)
{
    m_modePages->setCurrentIndex(static_cast<int>(page));
}

ModePage MainWindow::CurrentModePage() const
{
    return static_cast<ModePage>(m_modePages->currentIndex());
}

void MainWindow::SetPropertiesAreaShown(bool shown)
{
    if (shown == m_propertiesArea->isVisibleTo(this))
        return;
    if (!shown) {
        m_propertiesWidth = m_propertiesArea->width();
        m_propertiesArea->hide();
        return;
    }
    // A splitter gives a pane that comes back no room of its own.
    m_propertiesArea->show();
    const int width = m_propertiesWidth > 0 ? m_propertiesWidth : kDesignedPropertiesPanelWidth;
    m_propertiesSplitter->setSizes({qMax(1, m_propertiesSplitter->width() - width), width});
}

void MainWindow::Post(std::function<void()> call)
{
    QTimer::singleShot(0, this, std::move(call));
}

void MainWindow::CollectWindowState()
{
    TProgramSettings& settings = Instance<TProgramSettings>();
    settings.CurrentMode = m_display->GetDisplayModeText();
    settings.ModePanelWidth = m_modeArea->width();
    if (const int width = m_propertiesArea->isVisible() ? m_propertiesArea->width() : m_propertiesWidth; width > 0)
        settings.PropertiesPanelWidth = width;
    settings.MemberPropertiesPanelVisible = m_properties->MemberPropertiesVisible();
    settings.SendTaskPropertiesPanelVisible = m_properties->SendTaskPropertiesVisible();
    settings.EnabledQuickButtons = m_quickAccess->GetQuickButtonFlags();
    m_members->CollectWindowState();
    m_search->CollectWindowState();
}

void MainWindow::BringToFront()
{
    if (!isVisible())
        m_chrome->SendToSystemTray(false);
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce)
        FirstShow();
}

void MainWindow::FirstShow()
{
    m_shownOnce = true;
    LifeCycle().FormShow();
    // The settings are loaded now.
    const TProgramSettings& settings = Instance<TProgramSettings>();
    const int modeWidth = settings.ModePanelWidth > 0 ? settings.ModePanelWidth : kDesignedModePanelWidth;
    m_modeSplitter->setSizes({modeWidth, qMax(1, m_modeSplitter->width() - modeWidth)});
    m_propertiesWidth = settings.PropertiesPanelWidth;
    m_properties->SetMemberPropertiesVisible(settings.MemberPropertiesPanelVisible);
    m_properties->SetSendTaskPropertiesVisible(settings.SendTaskPropertiesPanelVisible);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (LifeCycle().FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
}
