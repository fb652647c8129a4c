#include "ui/options/blocking_page.h"

#include "database/data_module.h"
#include "foundation/entry_list_rules.h"
#include "foundation/mail_processing_options.h"
#include "foundation/prompts.h"
#include "members/batch_operations.h"
#include "members/blocked_list.h"
#include "platform/program_state.h"
#include "ui/controls/edit_countries_dialog.h"
#include "ui/controls/edit_entries_dialog.h"
#include "ui/members/blocked_list_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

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

/// The stored index: its low seven bits, the last item for anything past the end.
int StoredIndex(int value, int count)
{
    return std::min(value & 0x7F, count - 1);
}

}  // namespace

BlockingPage::BlockingPage(OptionsDialogContext& context) : OptionsPage(context, OptionsPageIndex::Blocking)
{
    grpBlocked = Named(new QGroupBox("Blocked Addresses", this), "grpBlocked");
    edtBlockedAddresses = Named(new QLineEdit(grpBlocked), "edtBlockedAddresses");
    edtBlockedAddresses->setReadOnly(true);
    btnBlockedAddressesEdit = Named(new QPushButton("&Edit...", grpBlocked), "btnBlockedAddressesEdit");
    lbxCountryBlock_ = Named(new QListWidget(grpBlocked), "lbxCountryBlock_");
    lbxCountryBlock_->setSelectionMode(QAbstractItemView::NoSelection);
    btnEditCountries = Named(new QPushButton("E&dit...", grpBlocked), "btnEditCountries");
    cmbUnsubscriberBlocking_ = Named(new QComboBox(grpBlocked), "cmbUnsubscriberBlocking_");
    cmbUnsubscriberBlocking_->addItems({"Can rejoin the group or mailing list", "Cannot rejoin the unsubscribed group",
                                        "Cannot rejoin the mailing list (All groups)"});
    edtBlockedText = Named(new QLineEdit(grpBlocked), "edtBlockedText");
    edtBlockedText->setReadOnly(true);
    btninvalidentries = Named(new QPushButton("Ed&it...", grpBlocked), "btninvalidentries");

    auto* blocked = new QGridLayout(grpBlocked);
    blocked->addWidget(Buddy("Blocked &Addresses and Domains", edtBlockedAddresses, grpBlocked), 0, 0, 1, 2);
    blocked->addWidget(edtBlockedAddresses, 1, 0);
    blocked->addWidget(btnBlockedAddressesEdit, 1, 1);
    blocked->addWidget(Buddy("Blocked &Countries", lbxCountryBlock_, grpBlocked), 2, 0, 1, 2);
    blocked->addWidget(lbxCountryBlock_, 3, 0);
    blocked->addWidget(btnEditCountries, 3, 1, Qt::AlignTop);
    blocked->addWidget(Buddy("&Unsubscribed members:", cmbUnsubscriberBlocking_, grpBlocked), 4, 0, 1, 2);
    blocked->addWidget(cmbUnsubscriberBlocking_, 5, 0);
    blocked->addWidget(Buddy("Block any addresses containing the &following text:", edtBlockedText, grpBlocked), 6, 0,
                       1, 2);
    blocked->addWidget(edtBlockedText, 7, 0);
    blocked->addWidget(btninvalidentries, 7, 1);
    blocked->setColumnStretch(0, 1);
    blocked->setRowStretch(3, 1);
    lbxCountryBlock_->setMinimumHeight(fontMetrics().lineSpacing() * 4);

    grpBlockingOptions = Named(new QGroupBox("Blocking Options", this), "grpBlockingOptions");
    chkBlockInvalidTlds_ =
        Named(new QCheckBox("Block email addresses with invalid &Top-Level Domains", grpBlockingOptions),
              "chkBlockInvalidTlds_");
    chkBlockUndeliverables =
        Named(new QCheckBox("Block u&ndeliverable email addresses", grpBlockingOptions), "chkBlockUndeliverables");
    cmbBlockedAddressAcknowledgement = Named(new QComboBox(grpBlockingOptions), "cmbBlockedAddressAcknowledgement");
    cmbBlockedAddressAcknowledgement->addItems({"Never", "If due to unsubscribe", "Always"});
    auto* options = new QGridLayout(grpBlockingOptions);
    options->addWidget(chkBlockInvalidTlds_, 0, 0, 1, 3);
    options->addWidget(chkBlockUndeliverables, 1, 0, 1, 3);
    options->addWidget(
        Buddy("&Send Subscribe Acknowledgements when blocked:", cmbBlockedAddressAcknowledgement, grpBlockingOptions),
        2, 0);
    options->addWidget(cmbBlockedAddressAcknowledgement, 2, 1);
    options->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpBlocked, 1);
    layout->addWidget(grpBlockingOptions);

    TBlockingOptions& blocking = Instance<TBlockingOptions>();
    Bindings().Bind(
        [this, &blocking] {
            lbxCountryBlock_->clear();
            lbxCountryBlock_->addItems(blocking.BlockedCountries.Entries());
        },
        [this, &blocking] {
            QStringList countries;
            for (int row = 0; row < lbxCountryBlock_->count(); ++row)
                countries.append(lbxCountryBlock_->item(row)->text());
            blocking.BlockedCountries.SetEntries(countries);
        });
    Bindings().BindIndex(
        cmbUnsubscriberBlocking_,
        [this, &blocking] {
            return StoredIndex(int(blocking.UnsubscriberBlocking), cmbUnsubscriberBlocking_->count());
        },
        [&blocking](int index) { blocking.UnsubscriberBlocking = UnsubscriberBlockingMode(index); });
    Bindings().Bind(chkBlockInvalidTlds_, blocking.BlockInvalidTlds);
    Bindings().Bind(chkBlockUndeliverables, blocking.BlockUndeliverables);
    Bindings().BindIndex(
        cmbBlockedAddressAcknowledgement,
        [this, &blocking] {
            return StoredIndex(int(blocking.AcknowledgementsForBlockedAddresses),
                               cmbBlockedAddressAcknowledgement->count());
        },
        [&blocking](int index) { blocking.AcknowledgementsForBlockedAddresses = BlockedAcknowledgement(index); });

    connect(btnBlockedAddressesEdit, &QPushButton::clicked, this, [this] { EditBlockedAddresses(); });
    connect(btnEditCountries, &QPushButton::clicked, this, [this] { EditCountries(); });
    connect(btninvalidentries, &QPushButton::clicked, this, [this] { EditBlockedTexts(); });
}

void BlockingPage::Load()
{
    ShowBlockedAddresses();
    OptionsPage::Load();
    ShowBlockedTexts();
}

void BlockingPage::WriteBack(OptionsWriteBack piece)
{
    if (piece == OptionsWriteBack::Blocking)
        OptionsPage::WriteBack(piece);
}

QList<QWidget*> BlockingPage::WidthFollowers() const
{
    return {grpBlocked, grpBlockingOptions};
}

void BlockingPage::ShowBlockedAddresses()
{
    const bool open = dmQV().DatabaseOpen;
    edtBlockedAddresses->setText(open ? GetBlockedAddressesSummary() : QString());
    btnBlockedAddressesEdit->setEnabled(open);
}

void BlockingPage::ShowBlockedTexts()
{
    edtBlockedText->setText(Context().WorkingList(OptionsList::BlockedTexts).join(','));
}

void BlockingPage::EditBlockedAddresses()
{
    // The editor writes the table at once; Cancel of the options does not undo it.
    ShowBlockedListEditor(Context().Window());
    ShowBlockedAddresses();
}

void BlockingPage::EditCountries()
{
    QStringList countries;
    for (int row = 0; row < lbxCountryBlock_->count(); ++row)
        countries.append(lbxCountryBlock_->item(row)->text());
    if (!PromptToEditBlockedCountries(Context().Window(), countries))
        return;
    lbxCountryBlock_->clear();
    lbxCountryBlock_->addItems(countries);
}

void BlockingPage::EditBlockedTexts()
{
    QStringList& texts = Context().WorkingList(OptionsList::BlockedTexts);
    if (!PromptToEditEntries(Context().Window(), "Edit Invalid Address Text", EntryOption::LowerCase, texts,
                             "Note: Add each word on a new line",
                             "Block any addresses that contain the following text:"))
        return;
    ShowBlockedTexts();
    if (texts.isEmpty() || !dmQV().DatabaseOpen)
        return;
    if (!Confirm("You have changed your exceptions list. Do you want QVN to check your mailing list now to ensure "
                 "these exceptions do not exist?"))
        return;
    // The check reads the blocking options, so they take the new list before OK.
    Instance<TBlockingOptions>().ExceptionList.SetEntries(texts);
    BatchProcessAllMembers(BatchAction::RemoveBlockedByException, true);
}

std::unique_ptr<OptionsPage> MakeBlockingPage(OptionsDialogContext& context)
{
    return std::make_unique<BlockingPage>(context);
}
