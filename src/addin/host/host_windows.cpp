/*
 * Builds the host's main window and its item windows, and keeps the add-in's drawings in step with
 * the folder or item shown. In the main window a change of the folder tree's row runs through
 * FolderChosen, which refills the item list and then fits the bar and ribbon groups to the
 * folder's item type. EntryIDs, classes and item types travel as data on the tree rows; selection
 * and opening read them from there. An item window reads its item once, in its constructor. In
 * both windows DrawAddIn must follow construction, because it adds to the ribbon layout made
 * there. User actions leave through HostWindowEvents.
 */
#include "addin/host/host_windows.h"

#include "addin/host/host_bars.h"
#include "foundation/errors.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/contact_folder.h"
#include "mailstore/mail_store.h"
#include "mailstore/store_contacts_folder.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace AddInHostInterface;

namespace {

/// A message's date as the windows show it; nothing for a message without one, which has no date to show.
QString ShownDate(const DateTime& date)
{
    return date.IsZero() ? QString() : date.ToQDateTime().toString("yyyy-MM-dd hh:mm");
}

// Folder rows carry the EntryID and the default item type, and the contacts folder's row its disk
// path as well. Item rows carry the EntryID and the class. All of it sits in column 0, so reads
// must ask column 0 too.
enum Role { kEntryIDRole = Qt::UserRole, kClassRole, kDefaultItemTypeRole, kPathRole };

/// The ribbon strip: the host's one tab, on which the add-in's groups stand.
QWidget* RibbonStrip(QWidget* parent, const QString& caption, QVBoxLayout** groups)
{
    // The caller gets two things: the tab widget as the result, and through groups the column that
    // GroupHolder later fills. The stretch after the column keeps the groups to the left, and the
    // Maximum height policy leaves spare height to the widgets below.
    auto* tabs = new QTabWidget(parent);
    tabs->setObjectName("tabRibbon");
    auto* page = new QWidget(tabs);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 2, 4, 2);
    auto* column = new QVBoxLayout;
    row->addLayout(column);
    row->addStretch(1);
    tabs->addTab(page, caption);
    tabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    *groups = column;
    return tabs;
}

/// A holder of one context's groups in the ribbon strip, which the window shows or hides with its folder or item.
QWidget* GroupHolder(QVBoxLayout* row, HostRibbonGroup* group)
{
    // The holder starts without a parent; adding it to the row's layout gives it one. A null group
    // still yields a holder, an empty one, so callers can show or hide the result without asking
    // whether there was a group.
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    if (group)
        layout->addWidget(group->Draw(holder));
    layout->addStretch(1);
    row->addWidget(holder);
    return holder;
}

QString FolderRowName(const MailFolder& folder)
{
    // With 3 unread items a folder named Inbox reads "Inbox (3)"; with none it reads "Inbox".
    const int unread = folder.UnReadItemCount();
    return unread > 0 ? QStringLiteral("%1 (%2)").arg(folder.Name()).arg(unread) : folder.Name();
}

}  // namespace

// The signals are connected before the first ReloadFolders, so that choosing the first folder
// already runs FolderChosen and fills the list. That call needs both trees and the count label, so
// it has to stay last. As no row was current before, the session hears of no folder switch while
// the window is still being constructed.
ExplorerWindow::ExplorerWindow(const MailStore& store, const TOutlookSettings& settings, HostWindowEvents& events)
    : m_store(store), m_settings(settings), m_events(events)
{
    setObjectName("ExplorerWindow");
    setWindowTitle(QStringLiteral("Inbox - Quorvane Add-in Host"));
    resize(1000, 640);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    m_ribbon = RibbonStrip(central, QStringLiteral("Home"), &m_ribbonRow);
    layout->addWidget(m_ribbon);

    auto* splitter = new QSplitter(central);
    m_folders = new QTreeWidget(splitter);
    m_folders->setObjectName("tvFolders");
    m_folders->setHeaderHidden(true);
    m_items = new QTreeWidget(splitter);
    m_items->setObjectName("lvItems");
    m_items->setRootIsDecorated(false);
    m_items->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_items->setAllColumnsShowFocus(true);
    m_items->setUniformRowHeights(true);
    splitter->addWidget(m_folders);
    splitter->addWidget(m_items);
    // Only the item list, pane 1, has a stretch factor, so it takes the extra width when the
    // window grows. The sizes 220 and 780 add up to the window's initial width of 1000.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 780});
    layout->addWidget(splitter, 1);
    setCentralWidget(central);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* open = file->addAction(QStringLiteral("&Open Item"), this, &ExplorerWindow::OpenCurrent);
    open->setShortcut(Qt::CTRL | Qt::Key_O);
    QAction* refresh = file->addAction(QStringLiteral("&Refresh"), this, &ExplorerWindow::ReloadFolders);
    refresh->setShortcut(Qt::Key_F5);
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    exit->setShortcut(Qt::CTRL | Qt::Key_Q);
    m_count = new QLabel(this);
    statusBar()->addWidget(m_count);

    connect(m_folders, &QTreeWidget::currentItemChanged, this, &ExplorerWindow::FolderChosen);
    connect(m_items, &QTreeWidget::itemSelectionChanged, this, [this] { m_events.ExplorerSelectionChanged(); });
    connect(m_items, &QTreeWidget::itemActivated, this, [this] { OpenCurrent(); });
    ReloadFolders();
}

void ExplorerWindow::DrawAddIn(const HostAddInParts& parts)
{
    // Kept before anything is drawn, because UpdateAddIn and changeEvent work from m_parts and not
    // from the argument.
    m_parts = parts;
    if (parts.Bar) {
        m_bar = parts.Bar->Draw(this, FolderItemTypeFlag(CurrentFolderDefaultItemType()));
        addToolBar(Qt::TopToolBarArea, m_bar);
        parts.Bar->SetCurrent(m_bar);
        QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
        QMenu* bars = view->addMenu(QStringLiteral("&Toolbars"));
        bars->addAction(parts.Bar->ToggleAction());
    }
    m_mailGroups = GroupHolder(m_ribbonRow, parts.MailGroup);
    m_contactGroups = GroupHolder(m_ribbonRow, parts.ContactsGroup);
    // The host has no groups of its own: without the add-in's the strip would stand empty.
    m_ribbon->setVisible(parts.MailGroup || parts.ContactsGroup);
    // Both holders are in the strip by now, and the folder was chosen back in the constructor.
    // This call hides the holder that does not suit that folder.
    UpdateAddIn();
}

// Walks the folders depth first, adding a row for each before the folders inside it. The Inbox is
// the exception: its row is added, but the walk does not go below it.
void ExplorerWindow::AddMailFolders(QTreeWidgetItem* parent, const QList<MailFolder>& folders)
{
    for (const MailFolder& folder : folders) {
        auto* row = new QTreeWidgetItem(parent, {FolderRowName(folder)});
        row->setData(0, kEntryIDRole, folder.EntryID());
        row->setData(0, kDefaultItemTypeRole, folder.DefaultItemType());
        if (folder.FolderKind() != MailFolder::Kind::Inbox)
            AddMailFolders(row, folder.Folders());
    }
}

void ExplorerWindow::ReloadFolders()
{
    // The EntryID is copied out before the tree is cleared, since clearing deletes the rows. It is
    // the key for finding the same folder among the new rows.
    const QString shown = m_folders->currentItem() ? m_folders->currentItem()->data(0, kEntryIDRole).toString()
                                                   : m_store.Inbox().EntryID();
    {
        // While the tree is rebuilt its signals are blocked, so FolderChosen does not run on a
        // half-filled tree. The block ends with this scope, before ShowFolder, whose choice of a
        // row must be heard. Clearing left no current row, so FolderChosen then gets a null
        // previous row and a refresh is not reported as a folder switch.
        const QSignalBlocker blocker(m_folders);
        m_folders->clear();
        const MailFolder top = m_store.TopFolder();
        auto* root = new QTreeWidgetItem(m_folders, {top.Name()});
        root->setData(0, kEntryIDRole, top.EntryID());
        root->setData(0, kDefaultItemTypeRole, kMailFolder);
        AddMailFolders(root, top.Folders());
        if (const auto contacts = FindStoreContactsFolder(m_settings)) {
            auto* row = new QTreeWidgetItem(root, {StoreContactsFolder::kName});
            row->setData(0, kEntryIDRole, StoreContactsFolder::kEntryID);
            row->setData(0, kDefaultItemTypeRole, kContactsFolder);
            row->setData(0, kPathRole, contacts->DiskPath);
        }
        m_folders->expandAll();
    }
    // A folder that has gone since the last reading is replaced by the Inbox.
    if (!ShowFolder(shown))
        ShowFolder(m_store.Inbox().EntryID());
}

bool ExplorerWindow::ShowFolder(const QString& entryID)
{
    for (QTreeWidgetItemIterator it(m_folders); *it; ++it) {
        if ((*it)->data(0, kEntryIDRole).toString() == entryID) {
            // Setting the row that is current already raises no signal, so the list is filled
            // directly in that case. Otherwise the change of row does it by way of FolderChosen.
            if (m_folders->currentItem() == *it)
                FillItems();
            else
                m_folders->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

// The order matters to the add-in. The first event goes out while m_shownType and the item list
// still belong to the old folder; the second follows once list, title, bar and groups all match
// the new one. Without a previous row neither event is sent.
void ExplorerWindow::FolderChosen(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (previous)
        m_events.ExplorerBeforeFolderSwitch();
    // Must precede FillItems and UpdateAddIn, which both take the folder's type from this field.
    m_shownType = current ? current->data(0, kDefaultItemTypeRole).toInt() : kNoFolder;
    FillItems();
    if (current)
        setWindowTitle(current->text(0) + QStringLiteral(" - Quorvane Add-in Host"));
    UpdateAddIn();
    if (previous)
        m_events.ExplorerFolderSwitched();
}

void ExplorerWindow::FillItems()
{
    // Clearing and refilling would otherwise send selection changes to the session while the list
    // is incomplete.
    const QSignalBlocker blocker(m_items);
    m_items->clear();
    const QTreeWidgetItem* folder = m_folders->currentItem();
    const int type = CurrentFolderDefaultItemType();
    // The type decides before the position in the tree does: the contacts row has a parent too,
    // but its items come from the path on the row and not from the mail store. The top row has no
    // parent and lists no items, only a heading.
    if (type == kContactsFolder) {
        m_items->setHeaderLabels({QStringLiteral("Full Name"), QStringLiteral("E-mail"), QStringLiteral("Categories")});
        for (const ContactFolderItem& entry : ContactFolder(folder->data(0, kPathRole).toString()).Items()) {
            QStringList columns;
            int itemClass = 0;
            if (const auto* contact = std::get_if<ContactItem>(&entry)) {
                columns = {contact->Get(ContactProperty::FullName), contact->Get(ContactProperty::Email1Address),
                           contact->Categories()};
                itemClass = contact->Class();
            } else {
                const auto& list = std::get<DistributionListItem>(entry);
                columns = {list.DLName(), QStringLiteral("%1 members").arg(list.Members().size()), list.Categories()};
                itemClass = list.Class();
            }
            auto* row = new QTreeWidgetItem(m_items, columns);
            row->setData(0, kEntryIDRole, EntryIDOf(entry));
            row->setData(0, kClassRole, itemClass);
        }
    } else if (folder && folder->parent()) {
        m_items->setHeaderLabels({QStringLiteral("From"), QStringLiteral("Subject"), QStringLiteral("Received")});
        try {
            const MailItems items = m_store.GetFolderFromID(folder->data(0, kEntryIDRole).toString()).Items();
            // The store's items count from 1: with 3 items the loop asks for 1, 2 and 3.
            for (int i = 1; i <= items.Count(); ++i) {
                // Each message has its own try block, so one that cannot be read does not end the
                // listing of those after it.
                try {
                    const MailItem item = items.Item(i);
                    const QString sender = item.SenderName().isEmpty() ? item.SenderEmailAddress() : item.SenderName();
                    auto* row = new QTreeWidgetItem(m_items, {sender, item.Subject(), ShownDate(item.SentOn())});
                    row->setData(0, kEntryIDRole, item.EntryID());
                    row->setData(0, kClassRole, int(item.Class()));
                    if (item.UnRead()) {
                        QFont bold = row->font(0);
                        bold.setBold(true);
                        for (int column = 0; column < 3; ++column)
                            row->setFont(column, bold);
                    }
                } catch (const EError&) {
                    // Gone since the folder was listed.
                }
            }
        } catch (const EError& error) {
            // The folder itself could not be read. The reason takes the place of the item count,
            // and the return keeps the count below from overwriting it.
            m_count->setText(error.Message());
            return;
        }
    } else {
        m_items->setHeaderLabels({QStringLiteral("Name")});
    }
    m_items->header()->resizeSection(0, 220);
    m_items->header()->resizeSection(1, 360);
    m_count->setText(QStringLiteral("Items: %1").arg(m_items->topLevelItemCount()));
}

void ExplorerWindow::UpdateAddIn()
{
    const int type = CurrentFolderDefaultItemType();
    // The constructor reaches this before DrawAddIn has run, when the bar and both holders are
    // still null. Later m_bar turns null once its toolbar is destroyed, and from then on the plain
    // pointer in m_parts is not used here.
    if (m_bar && m_parts.Bar)
        m_parts.Bar->SetItemTypes(m_bar, FolderItemTypeFlag(type));
    if (m_mailGroups)
        m_mailGroups->setVisible(type == kMailFolder);
    if (m_contactGroups)
        m_contactGroups->setVisible(type == kContactsFolder || type == kDistributionListFolder);
}

// Goes through the list from top to bottom, so the rows come in the order shown and not in the
// order clicked. Selecting the fifth row and then the second gives the second row first.
// SelectionItem's index and OpenCurrent's fallback rest on this order.
QList<QTreeWidgetItem*> ExplorerWindow::SelectedRows() const
{
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < m_items->topLevelItemCount(); ++i)
        if (m_items->topLevelItem(i)->isSelected())
            rows.append(m_items->topLevelItem(i));
    return rows;
}

void ExplorerWindow::OpenCurrent()
{
    QTreeWidgetItem* row = m_items->currentItem();
    // The current row need not be selected, for instance after a Ctrl+click that deselects it. The
    // topmost selected row is opened then, and with no selection nothing is.
    if (!row || !row->isSelected()) {
        const QList<QTreeWidgetItem*> rows = SelectedRows();
        if (rows.isEmpty())
            return;
        row = rows.first();
    }
    m_events.OpenItem({row->data(0, kEntryIDRole).toString(), row->data(0, kClassRole).toInt()});
}

int ExplorerWindow::SelectionCount()
{
    return int(SelectedRows().size());
}

std::optional<Item> ExplorerWindow::SelectionItem(int index)
{
    const QList<QTreeWidgetItem*> rows = SelectedRows();
    // The index counts from 1. With 3 rows selected, 1 to 3 are valid and 3 reads rows[2]; 0 and 4
    // give nothing. The selection is read anew on each call, so an index holds only until the
    // selection changes.
    if (index < 1 || index > rows.size())
        return std::nullopt;
    const QTreeWidgetItem* row = rows[index - 1];
    return Item{row->data(0, kEntryIDRole).toString(), row->data(0, kClassRole).toInt()};
}

int ExplorerWindow::CurrentFolderDefaultItemType()
{
    return m_shownType;
}

void ExplorerWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // This event comes both when the window gains activation and when it loses it; isActiveWindow
    // lets only the gain through. The bar is pointed at this window's toolbar before the session
    // is told.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (m_bar && m_parts.Bar)
            m_parts.Bar->SetCurrent(m_bar);
        m_events.ExplorerActivated();
    }
}

void ExplorerWindow::closeEvent(QCloseEvent* event)
{
    // The session is told while the window and its contents still exist. The call returns nothing
    // and the event is then accepted, so a listener cannot keep the window open.
    m_events.ExplorerClosing();
    event->accept();
}

InspectorWindow::InspectorWindow(const MailStore& store, const QString& entryID, HostWindowEvents& events)
    : m_events(events)
{
    const MailItem message = store.GetItemFromID(entryID);
    m_item = {message.EntryID(), int(message.Class())};
    // Must be set before Build, which takes the tab's caption from it and decides by it whether an
    // empty body is hidden.
    m_isMessage = true;
    m_html = message.HTMLBody();
    QString to;
    // Only recipients of the To type are listed, by name or, without one, by address. Two of them
    // named A and B and a copy to C give "A; B".
    for (const MailRecipient& recipient : message.Recipients())
        if (recipient.Type == MailRecipientType::To)
            to += (to.isEmpty() ? QString() : QStringLiteral("; ")) +
                  (recipient.Name.isEmpty() ? recipient.Address : recipient.Name);
    const QString from = message.SenderName().isEmpty()
                             ? message.SenderEmailAddress()
                             : QStringLiteral("%1 <%2>").arg(message.SenderName(), message.SenderEmailAddress());
    setWindowTitle(message.Subject() + QStringLiteral(" - Message"));
    Build({{QStringLiteral("From:"), from},
           {QStringLiteral("To:"), to},
           {QStringLiteral("Subject:"), message.Subject()},
           {QStringLiteral("Sent:"), ShownDate(message.SentOn())}},
          m_html, message.Body());
    // Only after Build, which must see the empty HTML to show the body as plain text. From here on
    // m_html holds the HTML that SaveAs writes, also for a message that had none.
    if (m_html.isEmpty())
        m_html = Qt::convertFromPlainText(message.Body(), Qt::WhiteSpaceNormal);
}

InspectorWindow::InspectorWindow(const QString& contactsFolder, const QString& entryID, HostWindowEvents& events)
    : m_events(events)
{
    // The folder is read from disk again, so a contact deleted since it was listed is not found.
    // The exception then leaves the constructor and no window comes into being.
    const auto entry = ContactFolder(contactsFolder).ItemByEntryID(entryID);
    if (!entry)
        throw EError(QStringLiteral("The contact is no longer there."));
    if (const auto* contact = std::get_if<ContactItem>(&*entry)) {
        m_item = {contact->EntryID(), contact->Class()};
        setWindowTitle(contact->Get(ContactProperty::FullName) + QStringLiteral(" - Contact"));
        Build({{QStringLiteral("Full name:"), contact->Get(ContactProperty::FullName)},
               {QStringLiteral("E-mail:"), contact->Get(ContactProperty::Email1Address)},
               {QStringLiteral("Company:"), contact->Get(ContactProperty::CompanyName)},
               {QStringLiteral("Categories:"), contact->Categories()}},
              {}, {});
    } else {
        const auto& list = std::get<DistributionListItem>(*entry);
        m_item = {list.EntryID(), list.Class()};
        setWindowTitle(list.DLName() + QStringLiteral(" - Distribution List"));
        QStringList members;
        for (const TSmtpAddress& member : list.Members())
            members.append(member.GetDisplayText());
        // The members go in as plain body text, one to a line. A list without members passes an
        // empty text, and Build hides the body as it does for a contact.
        Build({{QStringLiteral("Name:"), list.DLName()}, {QStringLiteral("Categories:"), list.Categories()}}, {},
              members.join('\n'));
    }
}

void InspectorWindow::Build(const QList<std::pair<QString, QString>>& header, const QString& html, const QString& text)
{
    setObjectName("InspectorWindow");
    // The window deletes itself once closed, so whoever keeps a pointer to it needs one that
    // notices, such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 560);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 6);
    m_ribbon = RibbonStrip(central, m_isMessage ? QStringLiteral("Message") : QStringLiteral("Contact"), &m_ribbonRow);
    layout->addWidget(m_ribbon);
    auto* form = new QFormLayout;
    form->setContentsMargins(10, 6, 10, 6);
    for (const auto& [label, value] : header) {
        auto* field = new QLabel(value, central);
        field->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A label guesses its format by default. With plain text fixed, a subject such as
        // "<b>Hello</b>" is shown letter for letter instead of in bold.
        field->setTextFormat(Qt::PlainText);
        form->addRow(label, field);
    }
    layout->addLayout(form);
    m_body = new QTextBrowser(central);
    m_body->setObjectName("txtBody");
    // A message's pictures and links stay unfetched: the window shows its text alone.
    m_body->setOpenLinks(false);
    if (!html.isEmpty())
        m_body->setHtml(html);
    else
        m_body->setPlainText(text);
    layout->addWidget(m_body, 1);
    if (!m_isMessage && html.isEmpty() && text.isEmpty()) {
        m_body->hide();
        layout->addStretch(1);
    }
    setCentralWidget(central);
}

// Needs m_item and m_isMessage from the constructor. The item of a window never changes, so bar
// and group are fitted once here, with no counterpart to the main window's UpdateAddIn.
void InspectorWindow::DrawAddIn(const HostAddInParts& parts)
{
    m_parts = parts;
    if (parts.Bar) {
        // A message gets the flags of all mail item types whatever its own class is; a contact or
        // a list gets the flag of its class.
        m_bar = parts.Bar->Draw(this, m_isMessage ? unsigned(AddInHostInterface::MailItemTypes)
                                                  : ItemClassFlag(m_item.Class));
        addToolBar(Qt::TopToolBarArea, m_bar);
        QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
        view->addMenu(QStringLiteral("&Toolbars"))->addAction(parts.Bar->ToggleAction());
    }
    HostRibbonGroup* group = m_isMessage ? parts.MailGroup : parts.ContactsGroup;
    GroupHolder(m_ribbonRow, group);
    m_ribbon->setVisible(group != nullptr);
}

// SaveAs relies on this value too: 0, for a contact or a list, makes it refuse.
int InspectorWindow::EditorType()
{
    return m_isMessage ? kDocumentEditor : 0;
}

bool InspectorWindow::SaveAs(const QString& fileName, int fileFormat, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (EditorType() != kDocumentEditor)
        return fail(QStringLiteral("This window shows no message."));
    if (fileFormat != kFilteredHtmlFormat)
        return fail(QStringLiteral("The file format %1 cannot be written.").arg(fileFormat));
    // The file is the caller's, made for the user alone: its content is replaced in place, so that its permissions
    // stay as they were.
    QFile file(fileName);
    // ExistingOnly makes a missing file an error instead of creating it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::ExistingOnly))
        return fail(file.errorString());
    // Converted first, because write counts bytes and not characters: a single "é" is one
    // character but two bytes in UTF-8.
    const QByteArray content = m_html.toUtf8();
    // QFile buffers its writes, so write can report the full size before the data has gone out.
    // The flush brings a late failure, such as a full disk, into the result.
    if (file.write(content) != content.size() || !file.flush())
        return fail(file.errorString());
    file.close();
    return true;
}

void InspectorWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Activation can still change while the window closes. Without m_closing the session could be
    // told that an inspector is active after it was told that it is closing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_closing) {
        if (m_bar && m_parts.Bar)
            m_parts.Bar->SetCurrent(m_bar);
        m_events.InspectorActivated(this);
    }
}

void InspectorWindow::closeEvent(QCloseEvent* event)
{
    // Set before the session is told, so that activation changes set off by its handling are
    // already ignored.
    m_closing = true;
    m_events.InspectorClosing(this);
    event->accept();
}
