#include "ui/incoming/process_folders_dialog.h"

#include "app/program_mail_store.h"
#include "app/program_settings.h"
#include "app/retrieval_host.h"
#include "database/open_database.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/text.h"
#include "incoming/address_book_collection.h"
#include "mailstore/address_book_folders.h"
#include "mailstore/dbx_folder_tree.h"
#include "mailstore/dbx_store_file.h"
#include "platform/program_state.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/icons.h"
#include "ui/exchange/outlook_folder_tree.h"
#include "ui/incoming/emails_add_frame.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

/// A node of the older program's folder tree keeps the path of its folder file here.
constexpr int kStoreFileRole = Qt::UserRole + 10;

/// The pictures of the store's folder list that stand for the older program's folders.
int OutlookFolderKind(DbxFolderPicture picture)
{
    switch (picture) {
    case DbxFolderPicture::Inbox: return 8;
    case DbxFolderPicture::Outbox: return 9;
    case DbxFolderPicture::SentItems: return 10;
    case DbxFolderPicture::Drafts: return 4;
    case DbxFolderPicture::LocalFolders:
    case DbxFolderPicture::Store: return 12;
    case DbxFolderPicture::Folder: break;
    }
    return 11;
}

template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

/// The four field choices as stored; a shorter value than four characters counts as sender and recipients only.
QString StoredFields()
{
    const QString fields = Instance<TProgramSettings>().DefaultAddressRetrievalFields;
    return fields.size() < 4 ? QStringLiteral("1100") : fields;
}

bool IsWindowsMail()
{
    return Instance<TEmailSoftwareSetting>().Kind() == EmailSoftwareKind::WindowsMail;
}

/// The folder that the registry names, or the one that the user chooses; empty when that is cancelled.
QString FolderOrAsk(const QString& known, const FolderChoice& choice)
{
    if (!known.isEmpty())
        return known;
    return PromptForFolder(choice);
}

/// Where the address book of the source is: the folder that the registry names, or the one that the user chooses;
/// empty when that is cancelled.
QString AddressBookFolder(AddressSource source)
{
    FolderChoice choice{.InitialFolder = QDir::homePath(), .NewFolderButton = false};
    switch (source) {
    case AddressSource::OutlookExpressFolder:
        choice.Caption = "Outlook Express Store";
        choice.Heading = "Select the folder that holds your Outlook Express message store (Folders.dbx):";
        return FolderOrAsk(DbxStoreFolder(), choice);
    case AddressSource::EudoraAddressBook:
        choice.Caption = "Eudora Address Book";
        choice.Heading = "Select the Eudora data folder that holds NNdbase.txt:";
        return FolderOrAsk(EudoraDataFolder(), choice);
    case AddressSource::WindowsAddressBook:
        choice.Caption = "Windows Address Book";
        choice.Heading = "Select the folder of vCard files that holds your address book:";
        return PromptForFolder(choice);
    case AddressSource::WindowsContacts:
        choice.Caption = "Windows Contacts";
        choice.Heading = "Select the folder that holds your contacts (.contact files):";
        return PromptForFolder(choice);
    default: return {};
    }
}

}  // namespace

TdlgProcessFolders::TdlgProcessFolders(QWidget* owner)
    : QDialog(owner), pgcPages(Named(new QStackedWidget, "pgcPages")), lblHeading(Named(new QLabel, "lblHeading")),
      lblPrompt(Named(new QLabel, "lblPrompt")), trvFolders(Named(new QTreeWidget, "trvFolders")),
      chkIncludeSubFolders(Named(new QCheckBox("&Include sub-folders"), "chkIncludeSubFolders")),
      pnlOptions(Named(new QStackedWidget, "pnlOptions")), pnlFields(Named(new QWidget, "pnlFields")),
      chkSender(Named(new QCheckBox("&Sender's address"), "chkSender")),
      chkToCc(Named(new QCheckBox("&To and Cc addresses"), "chkToCc")),
      chkBody(Named(new QCheckBox("Message &body "), "chkBody")),
      chkAttachments(Named(new QCheckBox("&Attachments"), "chkAttachments")),
      pnlContacts(Named(new QWidget, "pnlContacts")),
      chkOnlyPrimary(Named(new QCheckBox("&Only return the main email address for each contact"), "chkOnlyPrimary")),
      EmailsAddFrame(new TfraEmailsAdd), btnPrevious(Named(new QPushButton("< &Previous"), "btnPrevious")),
      btnNext(Named(new QPushButton("&Next >"), "btnNext")), btnCancel(Named(new QPushButton("Cancel"), "btnCancel"))
{
    setObjectName("dlgProcessFolders");
    setWindowTitle("Check Outlook for Messages");

    QFont headingFont = lblHeading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    lblHeading->setFont(headingFont);
    lblPrompt->setWordWrap(true);
    lblPrompt->setBuddy(trvFolders);
    SetUpOutlookTreeView(*trvFolders);

    auto* fields = new QGridLayout(pnlFields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(Named(new QLabel("Retrieve addresses from:"), "lblFields"), 0, 0, 1, 2);
    fields->addWidget(chkSender, 1, 0);
    fields->addWidget(chkToCc, 1, 1);
    fields->addWidget(chkBody, 2, 0);
    fields->addWidget(chkAttachments, 2, 1);
    auto* contacts = new QVBoxLayout(pnlContacts);
    contacts->setContentsMargins(0, 0, 0, 0);
    contacts->addWidget(chkOnlyPrimary);
    contacts->addStretch(1);
    // The two panels take turns in one place, so that the tree keeps its size when a contacts folder is chosen.
    pnlOptions->addWidget(pnlFields);
    pnlOptions->addWidget(pnlContacts);

    auto* first = Named(new QWidget, "tsFolders");
    auto* firstLayout = new QVBoxLayout(first);
    firstLayout->setContentsMargins(0, 0, 0, 0);
    firstLayout->addWidget(lblHeading);
    firstLayout->addWidget(lblPrompt);
    firstLayout->addWidget(trvFolders, 1);
    firstLayout->addWidget(chkIncludeSubFolders);
    firstLayout->addWidget(pnlOptions);
    pgcPages->addWidget(first);
    EmailsAddFrame->setObjectName("EmailsAddFrame");
    pgcPages->addWidget(EmailsAddFrame);

    btnNext->setDefault(true);
    btnPrevious->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnPrevious);
    buttons->addWidget(btnNext);
    buttons->addSpacing(fontMetrics().averageCharWidth() * 2);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcPages, 1);
    layout->addLayout(buttons);

    setTabOrder(trvFolders, chkIncludeSubFolders);
    setTabOrder(chkIncludeSubFolders, chkSender);
    setTabOrder(chkSender, chkToCc);
    setTabOrder(chkToCc, chkBody);
    setTabOrder(chkBody, chkAttachments);
    setTabOrder(chkAttachments, chkOnlyPrimary);
    setTabOrder(chkOnlyPrimary, btnPrevious);
    setTabOrder(btnPrevious, btnNext);
    setTabOrder(btnNext, btnCancel);
    resize(fontMetrics().averageCharWidth() * 76, fontMetrics().height() * 30);

    connect(trvFolders, &QTreeWidget::itemExpanded, this, &TdlgProcessFolders::FolderExpanding);
    connect(trvFolders, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { FolderChanged(node); });
    connect(btnNext, &QPushButton::clicked, this, &TdlgProcessFolders::NextClick);
    connect(btnPrevious, &QPushButton::clicked, this, &TdlgProcessFolders::PreviousClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TdlgProcessFolders::~TdlgProcessFolders() = default;

bool TdlgProcessFolders::OnSecondPage() const
{
    return pgcPages->currentIndex() == 1;
}

MessageAddressParts TdlgProcessFolders::CheckedParts() const
{
    return {.Sender = chkSender->isChecked(),
            .Recipients = chkToCc->isChecked(),
            .Body = chkBody->isChecked(),
            .Attachments = chkAttachments->isEnabled() && chkAttachments->isChecked()};
}

void TdlgProcessFolders::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    ShowFirstPage();
}

void TdlgProcessFolders::ShowFirstPage()
{
    chkOnlyPrimary->setChecked(Instance<TProgramSettings>().ProcessOnlyPrimaryAddress);
    m_hourglass = ShowHourglass();
    switch (Mode) {
    case AddressSource::OutlookExpressFolder:
        lblHeading->setText("Retrieve Addresses from Outlook Express");
        lblPrompt->setText("Select an Outlook Express folder:");
        chkAttachments->setEnabled(false);
        FillOutlookExpressTree();
        break;
    case AddressSource::Inbox:
        if (IsWindowsMail()) {
            lblHeading->setText("Retrieve Addresses from Windows Mail");
            lblPrompt->setText("Retrieve addresses from messages in your Windows Mail Inbox:");
        } else {
            lblHeading->setText("Retrieve Addresses from your Inbox");
            lblPrompt->setText("Retrieve addresses from messages in your Inbox:");
        }
        ShowSingleNode(IsWindowsMail() ? "Windows Mail" : "Default E-mail Software", kInboxFolderName, 12, 8);
        break;
    case AddressSource::SelectedItems:
        lblHeading->setText("Retrieve Addresses from Outlook");
        lblPrompt->setText("Specify your options for processing your selection from Outlook:");
        ShowSingleNode("Outlook", "Selected Items", 12, 11);
        break;
    default:
        lblHeading->setText("Retrieve Addresses from Outlook");
        lblPrompt->setText("Select an Outlook folder containing messages or contacts:");
        chkAttachments->setEnabled(true);
        // The store is read once the window is on the screen.
        QTimer::singleShot(0, this, &TdlgProcessFolders::DeferredStart);
        break;
    }
    const QString fields = StoredFields();
    chkSender->setChecked(fields[0] == u'1');
    chkToCc->setChecked(fields[1] == u'1');
    chkBody->setChecked(fields[2] == u'1');
    chkAttachments->setChecked(fields[3] == u'1');
    UpdateCaption();
    if (Mode == AddressSource::OutlookExpressFolder || Mode == AddressSource::Inbox ||
        Mode == AddressSource::SelectedItems) {
        m_hourglass.reset();
        m_filled = true;
    }
}

void TdlgProcessFolders::ShowSingleNode(const QString& root, const QString& child, int rootKind, int childKind)
{
    trvFolders->clear();
    auto* top = new QTreeWidgetItem(trvFolders, {root});
    top->setIcon(0, ListIcon(ImageList::OutlookFolders, rootKind));
    auto* node = new QTreeWidgetItem(top, {child});
    node->setIcon(0, ListIcon(ImageList::OutlookFolders, childKind));
    top->setExpanded(true);
    trvFolders->setCurrentItem(node);
    trvFolders->setEnabled(false);
    chkIncludeSubFolders->hide();
    ShowContactPanel(false);
    chkAttachments->setEnabled(Mode == AddressSource::SelectedItems);
}

void TdlgProcessFolders::FillOutlookExpressTree()
{
    // No hourglass over the question where the store is.
    m_hourglass.reset();
    m_storeFolder = AddressBookFolder(Mode);
    m_hourglass = ShowHourglass();
    QList<Toe5_FolderInfo> folders;
    if (!m_storeFolder.isEmpty()) {
        DbxStoreFile list;
        // The folder list's name in any case, as it comes from a system that ignores it.
        const QStringList found = QDir(m_storeFolder).entryList({"folders.dbx"}, QDir::Files | QDir::Hidden);
        if (!found.isEmpty() && list.Open(m_storeFolder + '/' + found.first()))
            folders = list.Folders();
        else
            AddToDebugLog("FillOutlookExpressTree", "Error: %s", list.ErrorText());
    }
    if (folders.isEmpty()) {
        // Without a store to read, the Inbox of the e-mail program stands in for it.
        Mode = AddressSource::Inbox;
        ShowSingleNode("Outlook Express", kInboxFolderName, 12, 8);
        return;
    }
    trvFolders->clear();
    QList<QTreeWidgetItem*> nodeOf(folders.size(), nullptr);
    for (const DbxFolderNode& placed : PlaceDbxFolders(folders)) {
        const Toe5_FolderInfo& folder = folders[placed.Folder];
        QTreeWidgetItem* parent = placed.Parent >= 0 ? nodeOf[placed.Parent] : nullptr;
        auto* node =
            parent ? new QTreeWidgetItem(parent, {folder.Name}) : new QTreeWidgetItem(trvFolders, {folder.Name});
        node->setIcon(0, ListIcon(ImageList::OutlookFolders, OutlookFolderKind(placed.Picture)));
        node->setData(0, kStoreFileRole, DbxFolderFilePath(m_storeFolder, folder));
        nodeOf[placed.Folder] = node;
    }
    if (QTreeWidgetItem* root = trvFolders->topLevelItem(0)) {
        root->setExpanded(true);
        if (root->childCount() > 0) {
            root->child(0)->setExpanded(true);
            trvFolders->setCurrentItem(root->child(0));
        }
    }
}

void TdlgProcessFolders::DeferredStart()
{
    RunStep();
    m_hourglass.reset();
    m_filled = true;
}

void TdlgProcessFolders::RunStep()
{
    CollectedAddresses& result = Collected;
    if (Mode == AddressSource::ContactsFolder) {
        ShowContactPanel(true);
        const auto hourglass = ShowHourglass();
        ProcessOutlookFolderMessages(RetrievalLayerHost(), result,
                                     OutlookFolderToString(InitOutlookFolder(kContactsFolderName)),
                                     {.Parts = CheckedParts(),
                                      .Action = kCollectOnlyAction,
                                      .OnlyPrimaryAddress = Instance<TProgramSettings>().ProcessOnlyPrimaryAddress});
        return;
    }
    if (Mode == AddressSource::WindowsAddressBook || Mode == AddressSource::EudoraAddressBook ||
        Mode == AddressSource::WindowsContacts) {
        const QString folder = AddressBookFolder(Mode);
        if (folder.isEmpty())
            return;
        const auto hourglass = ShowHourglass();
        if (Mode == AddressSource::WindowsAddressBook)
            CollectFromVCardAddressBook(ProgramMailStore(), result, folder);
        else if (Mode == AddressSource::EudoraAddressBook)
            CollectFromEudoraNicknames(result, folder);
        else
            CollectFromContactFiles(result, folder);
        return;
    }
    try {
        AddFoldersToOutlookTreeView(*trvFolders, m_entryIDList, InitOutlookFolder(kInboxFolderName));
        if (QTreeWidgetItem* first = trvFolders->topLevelItem(0))
            first->setExpanded(true);
    } catch (const EError& error) {
        m_hourglass.reset();
        ShowError(error.Message());
    }
}

void TdlgProcessFolders::ShowContactPanel(bool shown)
{
    pnlOptions->setCurrentWidget(shown ? pnlContacts : pnlFields);
}

void TdlgProcessFolders::FolderExpanding(QTreeWidgetItem* node)
{
    if (Mode != AddressSource::MailFolder)
        return;
    try {
        ExpandFolderNode(*trvFolders, m_entryIDList, node, false);
    } catch (const EError& error) {
        ShowError(error.Message());
    }
}

void TdlgProcessFolders::FolderChanged(QTreeWidgetItem* node)
{
    if (Mode == AddressSource::MailFolder)
        ShowContactPanel(node && FolderNodeKind(node) == 2);
}

void TdlgProcessFolders::NextClick()
{
    if (OnSecondPage()) {
        if (EmailsAddFrame->Process())
            accept();
        return;
    }
    Instance<TProgramSettings>().ProcessOnlyPrimaryAddress = chkOnlyPrimary->isChecked();
    QTreeWidgetItem* node = trvFolders->currentItem();
    if (Mode == AddressSource::MailFolder) {
        if (!ValidateFolderNode(node, true, true, true))
            return;
        if (chkIncludeSubFolders->isChecked()) {
            try {
                const auto hourglass = ShowHourglass();
                ExpandFolderNode(*trvFolders, m_entryIDList, node, true);
            } catch (const EError& error) {
                ShowError(error.Message());
                return;
            }
        }
    }
    const MessageAddressParts parts = CheckedParts();
    if (pnlContacts->isHidden() && !parts.Sender && !parts.Recipients && !parts.Body && !parts.Attachments) {
        ShowInformation("Specify which fields Quorvane will retrieve addresses from.");
        return;
    }
    if (Mode == AddressSource::Inbox) {
        Collected.Clear();
        CollectFromInbox();
    } else if (Mode == AddressSource::SelectedItems) {
        const auto hourglass = ShowHourglass();
        ProcessOutlookItemsByEntryID(RetrievalLayerHost(), Collected, EntryIDs, parts, true);
    } else if (!CollectFromFolders()) {
        return;
    }
    Review = ReviewCollectedAddresses(Collected);
    if (TwoStep)
        ShowSecondPage();
    else
        accept();
}

bool TdlgProcessFolders::CollectFromFolders()
{
    QTreeWidgetItem* selected = trvFolders->currentItem();
    if (!selected) {
        ShowInformation("You did not select a folder to process.");
        return false;
    }
    Collected.Clear();
    // Depth first, the selected folder before those below it, until a run is stopped.
    QList<QTreeWidgetItem*> pending{selected};
    while (!pending.isEmpty()) {
        QTreeWidgetItem* node = pending.takeLast();
        if (!ProcessNode(node))
            break;
        if (chkIncludeSubFolders->isHidden() || !chkIncludeSubFolders->isChecked())
            break;
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.append(node->child(i));
    }
    return true;
}

bool TdlgProcessFolders::ProcessNode(QTreeWidgetItem* node)
{
    const MessageAddressParts parts = CheckedParts();
    if (Mode == AddressSource::OutlookExpressFolder) {
        if (node->text(0).toUpper() == u"INBOX")
            return CollectFromInbox();
        const QString file = node->data(0, kStoreFileRole).toString();
        if (file.isEmpty())
            return true;
        return ProcessOutlookExpressDBXFolder(Collected, file, node->text(0), parts);
    }
    // The store's top node is no folder: only what lies below it is read.
    if (!node->parent())
        return true;
    return ProcessOutlookFolderMessages(RetrievalLayerHost(), Collected,
                                        OutlookFolderToString(NodeToOutlookFolder(node, m_entryIDList)),
                                        {.Parts = parts,
                                         .Clear = false,
                                         .Action = kCollectOnlyAction,
                                         .OnlyPrimaryAddress = chkOnlyPrimary->isChecked()});
}

bool TdlgProcessFolders::CollectFromInbox()
{
    const TProgramSettings& settings = Instance<TProgramSettings>();
    return CollectFromEmailSoftwareInbox(
        ProgramMailStore(), Collected,
        {.Profile = settings.ProfileName, .Password = settings.ProfilePassword, .Parts = CheckedParts()});
}

void TdlgProcessFolders::ShowSecondPage()
{
    const QString review = CollectionReviewText(Review);
    EmailsAddFrame->SetHeading(
        Format("%s addresses were retrieved from the specified folder:", FormatThousands(Collected.Lines().size())) +
        (review.isEmpty() ? QString() : "\n\n" + review));
    EmailsAddFrame->AppendAddresses(Collected.Lines());
    EmailsAddFrame->Keys = Collected.Keys();
    EmailsAddFrame->Details = Collected.Details();
    if (Collected.CategoriesGiven()) {
        EmailsAddFrame->Categories = Collected.Categories();
        EmailsAddFrame->EnableCategories(true);
    }
    pgcPages->setCurrentIndex(1);
    btnPrevious->setEnabled(true);
    btnNext->setText("&Finish");
    EmailsAddFrame->Refresh();
    UpdateCaption();
    EmailsAddFrame->memAddresses->setFocus();
}

void TdlgProcessFolders::PreviousClick()
{
    pgcPages->setCurrentIndex(0);
    btnPrevious->setEnabled(false);
    btnNext->setText("&Next >");
    UpdateCaption();
}

void TdlgProcessFolders::UpdateCaption()
{
    QString caption;
    switch (Mode) {
    case AddressSource::OutlookExpressFolder: caption = "Retrieve Addresses from Outlook Express"; break;
    case AddressSource::Inbox: caption = "Retrieve Addresses from Windows Mail"; break;
    case AddressSource::SelectedItems: caption = "Retrieve addresses from Outlook Folders"; break;
    default: caption = "Retrieve Addresses from Outlook"; break;
    }
    if (TwoStep)
        caption += Format(" (Step %d of %d)", pgcPages->currentIndex() + 1, 2);
    setWindowTitle(caption);
}

void TdlgProcessFolders::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // The group picker answers the keys that no control of the page took; Return still presses Finish. A key that
    // the picker itself did not take (or that it hands on to its parents, and so back to this dialog) is the
    // dialog's: sending it to the picker again would never end.
    QWidget* picker = EmailsAddFrame->cmbGroup;
    const QWidget* focused = focusWidget();
    const bool fromPicker = focused && (focused == picker || picker->isAncestorOf(focused));
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter && !fromPicker && !m_forwardingKey && OnSecondPage() && picker->isVisible()) {
        m_forwardingKey = true;
        const auto forwarded = qScopeGuard([this] { m_forwardingKey = false; });
        QCoreApplication::sendEvent(picker, event);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TdlgProcessFolders::done(int result)
{
    SaveDatabase(true);
    if (pnlContacts->isHidden() && m_started)
        Instance<TProgramSettings>().DefaultAddressRetrievalFields =
            Format("%d%d%d%d", int(chkSender->isChecked()), int(chkToCc->isChecked()), int(chkBody->isChecked()),
                   int(chkAttachments->isChecked()));
    QDialog::done(result);
}
