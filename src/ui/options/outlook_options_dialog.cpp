#include "ui/options/outlook_options_dialog.h"

#include "app/component_registration.h"
#include "app/outlook_toolbar.h"
#include "foundation/errors.h"
#include "foundation/foundation_host.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/default_folders.h"
#include "platform/program_state.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/help_viewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

enum ToolbarPlace { kNoToolbar = 0, kMainWindowOnly = 1, kEveryWindow = 2 };

template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

QLabel* Buddy(const QString& caption, QWidget* control, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setBuddy(control);
    return label;
}

/// A special folder's name as it is stored: an empty name would make the folder the Inbox, so it keeps the default.
QString FolderNameToStore(const QLineEdit& edit, const QString& fallback)
{
    const QString name = edit.text().trimmed();
    return name.isEmpty() ? fallback : name;
}

}  // namespace

TdlgOptionsOutlook::TdlgOptionsOutlook(QWidget* owner) : QDialog(owner)
{
    setObjectName("dlgOptionsOutlook");
    setWindowTitle("Outlook Integration Options");

    auto* sending = Named(new QGroupBox("Outlook Sending Options", this), "grpOutlookSending");
    chkTriggerSendReceive =
        Named(new QCheckBox("&Activate \"Send/Receive\" in Outlook to immediately send messages", sending),
              "chkTriggerSendReceive");
    chkCheckOutboxCount = Named(new QCheckBox("De&lay sending when there are messages in the Outlook Outbox", sending),
                                "chkCheckOutboxCount");
    chkAfterSendDelete =
        Named(new QCheckBox("Delete an&y messages from Outlook that Quorvane sends", sending), "chkAfterSendDelete");
    cmbOutlookDelete = Named(new QComboBox(sending), "cmbOutlookDelete");
    cmbOutlookDelete->addItems({"Move to \"Deleted Items\"", "Permanently delete"});
    auto* deletionLabel = Buddy("When Quorvane &deletes Outlook messages:", cmbOutlookDelete, sending);
    auto* deletion = new QHBoxLayout;
    deletion->addWidget(deletionLabel);
    deletion->addWidget(cmbOutlookDelete);
    deletion->addStretch(1);
    auto* sendingLayout = new QVBoxLayout(sending);
    sendingLayout->addWidget(chkTriggerSendReceive);
    sendingLayout->addWidget(chkCheckOutboxCount);
    sendingLayout->addWidget(chkAfterSendDelete);
    sendingLayout->addLayout(deletion);

    auto* integration = Named(new QGroupBox("Outlook Integration", this), "grpOutlookIntegration");
    cmbOutlookToolbar = Named(new QComboBox(integration), "cmbOutlookToolbar");
    cmbOutlookToolbar->addItems(
        {"No Toolbar", "Only add to Main Outlook Window", "Add to Main, Email and Contact Windows"});
    lblOutlookToolbar =
        Named(Buddy("Quorvane &Toolbar in Outlook:", cmbOutlookToolbar, integration), "lblOutlookToolbar");
    chkUseRedemption = Named(new QCheckBox("Read &headers and sender addresses from the stored messages", integration),
                             "chkUseRedemption");
    chkRetrieveExchangeAddresses = Named(new QCheckBox("Outlook is connected to Microsoft E&xchange", integration),
                                         "chkRetrieveExchangeAddresses");
    // The two combos of the upper boxes stand one above the other, of one width.
    lblOutlookToolbar->setMinimumWidth(deletionLabel->sizeHint().width());
    cmbOutlookDelete->setMinimumWidth(cmbOutlookToolbar->sizeHint().width());
    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(lblOutlookToolbar);
    toolbar->addWidget(cmbOutlookToolbar);
    toolbar->addStretch(1);
    auto* integrationLayout = new QVBoxLayout(integration);
    integrationLayout->addLayout(toolbar);
    integrationLayout->addWidget(chkUseRedemption);
    // Under the box that it follows.
    auto* exchange = new QHBoxLayout;
    exchange->addSpacing(
        chkUseRedemption->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, chkUseRedemption) +
        chkUseRedemption->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, chkUseRedemption));
    exchange->addWidget(chkRetrieveExchangeAddresses, 1);
    integrationLayout->addLayout(exchange);

    const TOutlookSettings defaults;
    auto* store = Named(new QGroupBox("Mail and Contacts Folders", this), "grpMailStore");
    edtMailStoreRoot = Named(new QLineEdit(store), "edtMailStoreRoot");
    edtMailStoreRoot->setPlaceholderText(MailStoreRootFolder(defaults));
    edtMailStoreRoot->setToolTip("The Maildir that a sync tool keeps in step with your mail server; it is the Inbox");
    btnMailStoreRoot = Named(new QPushButton("&Browse...", store), "btnMailStoreRoot");
    edtMailStoreContacts = Named(new QLineEdit(store), "edtMailStoreContacts");
    edtMailStoreContacts->setPlaceholderText(MailStoreContactsFolder(defaults));
    edtMailStoreContacts->setToolTip("A folder of vCard files, one contact a file, as a contacts sync tool keeps it");
    btnMailStoreContacts = Named(new QPushButton("Bro&wse...", store), "btnMailStoreContacts");
    // Wide enough for the default folders that the empty edits show.
    for (QLineEdit* edit : {edtMailStoreRoot, edtMailStoreContacts})
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(edit->placeholderText()) +
                              edit->fontMetrics().averageCharWidth() * 4);
    const auto nameEdit = [store](const char* name, const QString& fallback) {
        auto* edit = Named(new QLineEdit(store), name);
        edit->setPlaceholderText(fallback);
        edit->setToolTip("The folder's name below the mail folder, as the server names it, such as \"Trash\" or "
                         "\"[Gmail]/Trash\"");
        return edit;
    };
    edtMailStoreTrash = nameEdit("edtMailStoreTrash", defaults.MailStoreTrash);
    edtMailStoreSent = nameEdit("edtMailStoreSent", defaults.MailStoreSent);
    edtMailStoreDrafts = nameEdit("edtMailStoreDrafts", defaults.MailStoreDrafts);
    edtMailStoreOutbox = nameEdit("edtMailStoreOutbox", defaults.MailStoreOutbox);
    auto* storeLayout = new QGridLayout(store);
    storeLayout->addWidget(Buddy("Mail folde&r (Maildir):", edtMailStoreRoot, store), 0, 0);
    storeLayout->addWidget(edtMailStoreRoot, 0, 1, 1, 3);
    storeLayout->addWidget(btnMailStoreRoot, 0, 4);
    storeLayout->addWidget(Buddy("&Contacts folder (vCard):", edtMailStoreContacts, store), 1, 0);
    storeLayout->addWidget(edtMailStoreContacts, 1, 1, 1, 3);
    storeLayout->addWidget(btnMailStoreContacts, 1, 4);
    storeLayout->addWidget(Buddy("Deleted &Items:", edtMailStoreTrash, store), 2, 0);
    storeLayout->addWidget(edtMailStoreTrash, 2, 1);
    storeLayout->addWidget(Buddy("&Sent Items:", edtMailStoreSent, store), 2, 2);
    storeLayout->addWidget(edtMailStoreSent, 2, 3, 1, 2);
    storeLayout->addWidget(Buddy("Dra&fts:", edtMailStoreDrafts, store), 3, 0);
    storeLayout->addWidget(edtMailStoreDrafts, 3, 1);
    storeLayout->addWidget(Buddy("O&utbox:", edtMailStoreOutbox, store), 3, 2);
    storeLayout->addWidget(edtMailStoreOutbox, 3, 3, 1, 2);
    storeLayout->setColumnStretch(1, 1);
    storeLayout->setColumnStretch(3, 1);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    btnOK = Named(buttons->button(QDialogButtonBox::Ok), "btnOK");
    btnCancel = Named(buttons->button(QDialogButtonBox::Cancel), "btnCancel");
    btnHelp = Named(buttons->button(QDialogButtonBox::Help), "btnHelp");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sending);
    layout->addWidget(integration);
    layout->addWidget(store);
    layout->addStretch(1);
    layout->addWidget(buttons);

    const QList<QWidget*> tabOrder = {chkTriggerSendReceive,
                                      chkCheckOutboxCount,
                                      chkAfterSendDelete,
                                      cmbOutlookDelete,
                                      cmbOutlookToolbar,
                                      chkUseRedemption,
                                      chkRetrieveExchangeAddresses,
                                      edtMailStoreRoot,
                                      btnMailStoreRoot,
                                      edtMailStoreContacts,
                                      btnMailStoreContacts,
                                      edtMailStoreTrash,
                                      edtMailStoreSent,
                                      edtMailStoreDrafts,
                                      edtMailStoreOutbox,
                                      btnOK,
                                      btnCancel,
                                      btnHelp};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(chkUseRedemption, &QCheckBox::clicked, this, [this] { FollowExtendedMAPI(); });
    connect(btnMailStoreRoot, &QPushButton::clicked, this, [this, defaults] {
        ChooseFolder(edtMailStoreRoot, "Select your Maildir folder", MailStoreRootFolder(defaults));
    });
    connect(btnMailStoreContacts, &QPushButton::clicked, this, [this, defaults] {
        ChooseFolder(edtMailStoreContacts, "Select your vCard contacts folder", MailStoreContactsFolder(defaults));
    });
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, "Outlook_options.htm"); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    LoadSettings();
}

int TdlgOptionsOutlook::ToolbarChoice()
{
    if (!GetOutlookToolbarRegistered())
        return kNoToolbar;
    return GetOutlookToolbarInspectors() ? kEveryWindow : kMainWindowOnly;
}

void TdlgOptionsOutlook::LoadSettings()
{
    TOutlookSettings& outlook = Instance<TOutlookSettings>();
    const bool outlookInUse = Instance<TEmailSoftwareSetting>().Kind() == EmailSoftwareKind::Outlook;
    chkUseRedemption->setEnabled(outlookInUse && !Foundation().OutlookIs64Bit());
    chkUseRedemption->setChecked(outlook.GetUseExtendedMAPI());
    chkRetrieveExchangeAddresses->setChecked(outlook.RetrieveExchangeAddresses == 1);
    FollowExtendedMAPI();

    cmbOutlookDelete->setCurrentIndex(outlook.OutlookPermanentlyDeleteItems ? 1 : 0);
    m_shownToolbar = ToolbarChoice();
    cmbOutlookToolbar->setCurrentIndex(m_shownToolbar);
    // Without the add-in nothing can be registered: the choice is shown as it stands.
    const bool canRegister = ToolbarHostInstalled();
    cmbOutlookToolbar->setEnabled(canRegister);
    lblOutlookToolbar->setEnabled(canRegister);
    if (!canRegister)
        cmbOutlookToolbar->setToolTip("The Quorvane toolbar add-in is not installed");

    chkAfterSendDelete->setChecked(outlook.OutlookDeleteMessageAfterSend);
    chkTriggerSendReceive->setChecked(outlook.TriggerSendReceiveAfterOLE);
    chkCheckOutboxCount->setChecked(outlook.DelaySendingWhenOutboxFull);

    edtMailStoreRoot->setText(outlook.MailStoreRoot);
    edtMailStoreContacts->setText(outlook.MailStoreContacts);
    edtMailStoreTrash->setText(outlook.MailStoreTrash);
    edtMailStoreSent->setText(outlook.MailStoreSent);
    edtMailStoreDrafts->setText(outlook.MailStoreDrafts);
    edtMailStoreOutbox->setText(outlook.MailStoreOutbox);
}

void TdlgOptionsOutlook::FollowExtendedMAPI()
{
    chkRetrieveExchangeAddresses->setEnabled(chkUseRedemption->isEnabled() && chkUseRedemption->isChecked());
}

void TdlgOptionsOutlook::ChooseFolder(QLineEdit* edit, const QString& caption, const QString& defaultFolder)
{
    const QString current = edit->text().trimmed();
    const QString chosen =
        PromptForFolder({.Caption = caption, .InitialFolder = current.isEmpty() ? defaultFolder : current});
    if (!chosen.isEmpty())
        edit->setText(QDir::fromNativeSeparators(chosen));
}

void TdlgOptionsOutlook::accept()
{
    TOutlookSettings& outlook = Instance<TOutlookSettings>();
    if (chkRetrieveExchangeAddresses->isEnabled() && chkRetrieveExchangeAddresses->isChecked())
        outlook.RetrieveExchangeAddresses = 1;
    else if (outlook.RetrieveExchangeAddresses == 1)
        outlook.RetrieveExchangeAddresses = 0;
    outlook.SetUseExtendedMAPI(chkUseRedemption->isChecked());
    outlook.OutlookPermanentlyDeleteItems = cmbOutlookDelete->currentIndex() == 1;
    SaveToolbarChoice();
    outlook.OutlookDeleteMessageAfterSend = chkAfterSendDelete->isChecked();
    outlook.TriggerSendReceiveAfterOLE = chkTriggerSendReceive->isChecked();
    outlook.DelaySendingWhenOutboxFull = chkCheckOutboxCount->isChecked();
    SaveMailStore();
    QDialog::accept();
}

void TdlgOptionsOutlook::SaveToolbarChoice()
{
    const int choice = cmbOutlookToolbar->currentIndex();
    if (choice == m_shownToolbar)
        return;
    // The registry values are the add-in's as much as ours: a failure to write them is told and leaves the rest.
    try {
        SetOutlookToolbarExplorer(choice == kMainWindowOnly || choice == kEveryWindow);
        SetOutlookToolbarInspectors(choice == kEveryWindow);
    } catch (const EError& error) {
        ShowError(error.Message());
    }
}

void TdlgOptionsOutlook::SaveMailStore()
{
    TOutlookSettings& outlook = Instance<TOutlookSettings>();
    const TOutlookSettings defaults;
    outlook.MailStoreRoot = QDir::fromNativeSeparators(edtMailStoreRoot->text().trimmed());
    outlook.MailStoreContacts = QDir::fromNativeSeparators(edtMailStoreContacts->text().trimmed());
    outlook.MailStoreTrash = FolderNameToStore(*edtMailStoreTrash, defaults.MailStoreTrash);
    outlook.MailStoreSent = FolderNameToStore(*edtMailStoreSent, defaults.MailStoreSent);
    outlook.MailStoreDrafts = FolderNameToStore(*edtMailStoreDrafts, defaults.MailStoreDrafts);
    outlook.MailStoreOutbox = FolderNameToStore(*edtMailStoreOutbox, defaults.MailStoreOutbox);
}

bool ShowOutlookOptions(QWidget* owner)
{
    TdlgOptionsOutlook dialog(owner ? owner : DialogOwner());
    return dialog.exec() == QDialog::Accepted;
}
