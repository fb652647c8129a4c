#include "ui/main/main_window.h"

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
#include "ui/main/member_action_handlers.h"
#include "ui/main/member_grid.h"
#include "ui/main/mode_tree.h"
#include "ui/main/properties_panel.h"
#include "ui/main/quick_access_toolbar.h"
#include "ui/main/ribbon_pages.h"
#include "ui/main/search_panel.h"
#include "ui/main/window_chrome.h"
#include "ui/main/window_state.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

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
}

MainWindow::~MainWindow() = default;

void MainWindow::MakeRegions()
{
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_ribbon = new Ribbon(central);
    m_ribbon->setObjectName("tmsToolbar");
    column->addWidget(m_ribbon);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_modePages = new QStackedWidget(central);
    m_modePages->setObjectName("pgcMode");
    for (const char* name : {"tabModeInfo", "tabModeMailingList", "tabModeSendingTasks", "tabModeHistoryGrids",
                             "tabModeStatistics", "tabModeHelp"}) {
        auto* page = new QWidget(m_modePages);
        page->setObjectName(name);
        m_modePages->addWidget(page);
    }
    row->addWidget(m_modePages, 1);
    m_rightEdge = new QWidget(central);
    m_rightEdge->setObjectName("dckTmsRight");
    row->addWidget(m_rightEdge);
    m_propertiesArea = new QWidget(central);
    m_propertiesArea->setObjectName("pnlProperties");
    m_propertiesArea->hide();
    row->addWidget(m_propertiesArea);
    column->addLayout(row, 1);
    setCentralWidget(central);
}

QWidget* MainWindow::Page(ModePage page) const
{
    return m_modePages->widget(static_cast<int>(page));
}

void MainWindow::Post(std::function<void()> call)
{
    QTimer::singleShot(0, this, std::move(call));
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    m_shownOnce = true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
}
