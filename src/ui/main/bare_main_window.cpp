/*
 * Shows the open database's name and counts in a plain window and gives the life cycle a view
 * through which to reach it. The constructor registers that view, the first show and each close
 * request go to the life cycle's FormShow and FormCloseQuery, and the destructor takes the view
 * back. The texts are read from the global data module and database properties at each refresh, so
 * the window keeps no copy that could go stale.
 */
#include "ui/main/bare_main_window.h"

#include "app/program_start.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "foundation/format.h"
#include "platform/program_state.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr char kNoDatabaseText[] = "NO DATABASE OPEN";

class BareMainWindowView : public MainWindowView {
public:
    explicit BareMainWindowView(BareMainWindow* window) : m_window(window) {}

    void CloseWindow() override
    {
        if (m_window)
            m_window->close();
    }
    bool ActiveFormIsMainWindow() override
    {
        const QWidget* active = QApplication::activeWindow();
        // No active window, as when another program has the focus, counts as the main window too;
        // another window of this program, such as a dialog, gives false.
        return active == nullptr || active == m_window;
    }
    void BringToFront() override
    {
        if (!m_window)
            return;
        m_window->showNormal();
        m_window->raise();
        m_window->activateWindow();
    }
    void SendToSystemTray(bool toTray) override
    {
        // Without a tray icon of its own the window only goes out of the way, so that it can always be found.
        if (m_window)
            toTray ? m_window->showMinimized() : m_window->showNormal();
    }
    void RefreshCaption() override
    {
        if (!m_window)
            return;
        const QString name = dmQV().DatabaseOpen ? gDatabaseProperties().DatabaseName : QString();
        m_window->setWindowTitle(name.isEmpty() ? QString("Quorvane") : "Quorvane - " + name);
    }
    void RefreshInformation() override
    {
        if (m_window)
            m_window->RefreshInformation();
    }
    void RefreshDisplay(bool) override { RefreshInformation(); }

private:
    // Goes null by itself once the window is destroyed, which the null tests above rely on.
    QPointer<BareMainWindow> m_window;
};

}  // namespace

BareMainWindow::BareMainWindow() : m_databaseName(new QLabel(kNoDatabaseText)), m_counts(new QLabel)
{
    setObjectName("frmmain");
    setWindowTitle("Quorvane");
    m_databaseName->setObjectName("lblDatabaseName");
    m_counts->setObjectName("lblCounts");
    QFont heading = m_databaseName->font();
    heading.setPointSizeF(heading.pointSizeF() * 1.5);
    heading.setBold(true);
    m_databaseName->setFont(heading);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_databaseName);
    layout->addWidget(m_counts);
    layout->addStretch();
    setCentralWidget(page);
    resize(640, 400);
    // The view has to stand before FormCreate, so that a request made from there already reaches
    // this window.
    Provide<MainWindowView, BareMainWindowView>(this);
    LifeCycle().FormCreate();
}

BareMainWindow::~BareMainWindow()
{
    // The view still answers during FormDestroy; the base view then replaces it, so that later
    // requests do not come here.
    LifeCycle().FormDestroy();
    Provide<MainWindowView, MainWindowView>();
}

void BareMainWindow::RefreshInformation()
{
    TdmQV& dm = dmQV();
    if (!dm.DatabaseOpen) {
        m_databaseName->setText(kNoDatabaseText);
        m_counts->clear();
        return;
    }
    const TDatabaseProperties& properties = gDatabaseProperties();
    m_databaseName->setText(properties.DatabaseName.isEmpty() ? GetDatabasePath() : properties.DatabaseName);
    m_counts->setText(Format("%d members, %d memberships", properties.UniqueRecords, properties.DBRecords));
}

void BareMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Qt sends a show event at every later show as well. The flag is set before FormShow, so that
    // a show event arising inside it does not start it again.
    if (m_shown)
        return;
    m_shown = true;
    LifeCycle().FormShow();
    RefreshInformation();
}

void BareMainWindow::closeEvent(QCloseEvent* event)
{
    if (LifeCycle().FormCloseQuery())
        event->accept();
    else
        event->ignore();
}
