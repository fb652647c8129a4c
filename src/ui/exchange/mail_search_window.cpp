/*
 * Runs a search over the desktop store, lists the hits in a tree and opens a chosen hit through a
 * temporary .eml copy. Row n of the tree and entry n of m_items describe the same message: Search
 * fills both together, and OpenHit relies on it. NewSearchWindow registers each window in one
 * shared SearchWindows instance, which holds guarded pointers because a window deletes itself when
 * it is closed. A new window is empty and hidden until Search and Display are called.
 */
#include "ui/exchange/mail_search_window.h"

#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/text.h"
#include "mailstore/mail_program/mail_program.h"
#include "mailstore/mail_program/outlook_items.h"
#include "mailstore/mail_store.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/program_state.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

/// The search windows that are open, in the order in which they were opened.
struct SearchWindows {
    // A QPointer turns null when its window is destroyed, so a closed window leaves a null entry
    // here and not a dangling pointer.
    QList<QPointer<MailSearchWindow>> Open;

    QList<OutlookExplorer*> All()
    {
        // Drops the entries of windows destroyed since the last call; callers would otherwise
        // receive null explorers.
        Open.removeAll(nullptr);
        QList<OutlookExplorer*> windows;
        for (MailSearchWindow* window : std::as_const(Open))
            windows.append(window);
        return windows;
    }
};

// The values are column indices of the tree, so their order must match the header labels and the
// texts of each row built in Search.
enum Column { ColumnFrom, ColumnSubject, ColumnSent, ColumnFolder };

}  // namespace

MailSearchWindow::MailSearchWindow(MailProgram& store, QWidget* parent) : QDialog(parent), m_store(store)
{
    setObjectName("dlgMailSearch");
    setWindowTitle("Search Results");
    // Closing destroys the window, so it must live on the heap, and a plain pointer to it is
    // invalid after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    m_query = new QLabel;
    m_query->setObjectName("lblQuery");
    m_query->setWordWrap(true);
    // The query is shown literally: with automatic detection, a query such as "<b>" could be taken
    // for markup.
    m_query->setTextFormat(Qt::PlainText);
    layout->addWidget(m_query);

    m_hits = new QTreeWidget;
    m_hits->setObjectName("lvwHits");
    m_hits->setRootIsDecorated(false);
    m_hits->setUniformRowHeights(true);
    m_hits->setHeaderLabels({"From", "Subject", "Sent", "Folder"});
    m_hits->header()->setSectionResizeMode(ColumnSubject, QHeaderView::Stretch);
    m_hits->header()->setStretchLastSection(false);
    layout->addWidget(m_hits, 1);

    m_count = new QLabel;
    m_count->setObjectName("lblCount");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName("btnClose");
    // Buttons in a QDialog are auto-default unless told otherwise; with the focus on Close, Enter
    // would close the window.
    close->setAutoDefault(false);
    // Enter opens the current hit; only Escape and Close close the window.
    m_open = buttons->addButton("&Open", QDialogButtonBox::ActionRole);
    m_open->setObjectName("btnOpen");
    m_open->setDefault(true);
    m_open->setEnabled(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem* current = m_hits->currentItem())
            OpenHit(m_hits->indexOfTopLevelItem(current));
    });
    // Enter reaches the default button by itself; activation would open the hit a second time.
    connect(m_hits, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OpenHit(m_hits->indexOfTopLevelItem(item)); });
    connect(m_hits, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { m_open->setEnabled(current != nullptr); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_count, 1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    resize(640, 360);
    m_bars = StoreCommandBars(m_store.Settings(), m_store.Deliveries());
}

MailSearchWindow::~MailSearchWindow() = default;

// Each call replaces the earlier results. Rows and m_items are cleared together before the search,
// so when it throws, the list is empty and the exception goes on to the caller.
void MailSearchWindow::Search(const QString& query, int /*scope*/)
{
    m_query->setText("Search: " + query);
    m_hits->clear();
    m_items.clear();
    const MailStore& store = m_store.Store();
    // Override cursors form a stack for the whole application: this one needs exactly one restore
    // on either way out, or the wait cursor would stay.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QList<MailItem> hits;
    try {
        hits = SearchMailStore(store, query);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    for (const MailItem& item : hits) {
        const QString sender = item.SenderName().isEmpty() ? item.SenderEmailAddress() : item.SenderName();
        const DateTime sent = item.SentOn();
        // The first name of the path is left out: "Store", "Inbox", "Work" becomes "Inbox / Work".
        // A message without a parent folder gets an empty cell.
        const QString folder = item.Parent() ? item.Parent()->PathNames().mid(1).join(" / ") : QString();
        auto* row = new QTreeWidgetItem(
            {sender, item.Subject(),
             sent.IsZero() ? QString() : DateTimeText(DateTextKind::ShortDateTime, 0, u" ", sent, false), folder});
        row->setToolTip(ColumnFrom, item.SenderEmailAddress());
        m_hits->addTopLevelItem(row);
        m_items.append(item);
    }
    // Making the first row current also enables Open through currentItemChanged, so Enter works at
    // once.
    if (m_hits->topLevelItemCount() > 0)
        m_hits->setCurrentItem(m_hits->topLevelItem(0));
    // Fitted to the names, dates and folders found, with room between the columns.
    const int padding = m_hits->fontMetrics().averageCharWidth() * 2;
    // Subject is missing here because it stretches over whatever width these three leave. The rows
    // must exist by now, as the widths are measured from them.
    for (int column : {ColumnFrom, ColumnSent, ColumnFolder}) {
        m_hits->resizeColumnToContents(column);
        m_hits->setColumnWidth(column, m_hits->columnWidth(column) + padding);
    }
    m_count->setText(hits.size() == 1 ? QString("1 message found") : QString("%1 messages found").arg(hits.size()));
}

int MailSearchWindow::HitCount() const
{
    return m_hits->topLevelItemCount();
}

// Saves the message as a file and hands that file to the desktop. A standard exception on the way
// is logged, shown and turned into false; a row out of range, such as the -1 for an item that is
// not in the tree, gives false without a message.
bool MailSearchWindow::OpenHit(int row)
{
    if (row < 0 || row >= m_items.size())
        return false;
    const MailItem& item = m_items.at(row);
    const QString folder = UserTempFolder();
    try {
        // Thrown inside the try so that it is reported the same way as a failed save.
        if (folder.isEmpty())
            throw EError("The temporary folder cannot be made.");
        QString name = CleanFileName(item.Subject().trimmed(), false, 60);
        // A subject that is empty or only blanks leaves no name to build on.
        if (name.isEmpty())
            name = "Message";
        // No separator is added between folder and name, so the code counts on the folder's path
        // ending with one.
        const QString fileName = UniqueFileName(folder + name + ".eml");
        item.SaveAs(fileName);
        if (!OpenWithDesktop(fileName))
            throw EError("No program of the desktop opens " + fileName + ".");
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("MailSearchOpen", "Error: %s", ErrorText(error));
        ShowError("The message cannot be opened: " + ErrorText(error));
        return false;
    }
}

bool MailSearchWindow::IsPaneVisible(OutlookPane /*pane*/) const
{
    return false;
}

void MailSearchWindow::Display()
{
    show();
}

// Also works before Display: a hidden window is shown first, since it could not be raised or
// activated.
void MailSearchWindow::Activate()
{
    show();
    raise();
    activateWindow();
}

// The cast gives null both when no window of the application is active and when the active one is
// of another type, such as a message box over a search window.
OutlookExplorer* FrontSearchWindow()
{
    return dynamic_cast<MailSearchWindow*>(QApplication::activeWindow());
}

QList<OutlookExplorer*> OpenSearchWindows()
{
    return Instance<SearchWindows>().All();
}

// The window in front becomes the parent and destroys this window with itself if it is not closed
// earlier, so the caller must not delete the result. It counts as open from here on, even before
// it is displayed. The store is kept by reference and must outlive the window.
OutlookExplorer* NewSearchWindow(MailProgram& store)
{
    auto* window = new MailSearchWindow(store, QApplication::activeWindow());
    Instance<SearchWindows>().Open.append(window);
    return window;
}
