#include "ui/members/address_update_dialog.h"

#include "app/address_update_batch.h"
#include "foundation/email_address.h"
#include "foundation/files.h"
#include "foundation/prompts.h"
#include "foundation/settings/request_settings.h"
#include "platform/program_state.h"
#include "ui/controls/editor_dialog_parts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

QLineEdit* AddressEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setClearButtonEnabled(true);
    return edit;
}

QCheckBox* AcknowledgeBox(QWidget* parent, const QString& name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QString CapitalisedDomain(const QString& address)
{
    QString domain = ExtractDomain(address, true, false);
    if (!domain.isEmpty())
        domain[0] = domain[0].toUpper();
    return domain;
}

}  // namespace

TdlgAddressUpdate::TdlgAddressUpdate(QWidget* owner)
    : QDialog(owner), pgcPages(new QTabWidget(this)), edtOldAddress(AddressEdit(this, QStringLiteral("edtOldAddress"))),
      edtNewAddress(AddressEdit(this, QStringLiteral("edtNewAddress"))),
      chkAcknowledge(
          AcknowledgeBox(this, QStringLiteral("chkAcknowledge"), QStringLiteral("Send &acknowledgement message"))),
      edtOldDomain(AddressEdit(this, QStringLiteral("edtOldDomain"))),
      edtNewDomain(AddressEdit(this, QStringLiteral("edtNewDomain"))),
      chkAcknowledgeDomain(AcknowledgeBox(this, QStringLiteral("chkAcknowledgeDomain"),
                                          QStringLiteral("Send &acknowledgement message"))),
      lblBatch(new QLabel(QStringLiteral("&Specify a list of email addresses to update:"), this)),
      lblFormat(new QLabel(QStringLiteral("old.address@example.com,new.address@example.com  (one per line)"), this)),
      memBatch(new QPlainTextEdit(this)), btnLoad(new QPushButton(QStringLiteral("&Load..."), this)),
      chkAcknowledgeBatch(AcknowledgeBox(this, QStringLiteral("chkAcknowledgeBatch"),
                                         QStringLiteral("Send &acknowledgement messages"))),
      btnButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("dlgAddressUpdate"));
    setWindowTitle(QStringLiteral("Update E-mail Address"));
    pgcPages->setObjectName(QStringLiteral("pgcPages"));
    lblBatch->setObjectName(QStringLiteral("lblBatch"));
    lblFormat->setObjectName(QStringLiteral("lblFormat"));
    memBatch->setObjectName(QStringLiteral("memBatch"));
    memBatch->setLineWrapMode(QPlainTextEdit::NoWrap);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnLoad->setToolTip(QStringLiteral("Load a comma-separated list of addresses from a file"));
    btnLoad->setAutoDefault(false);
    btnButtons->setObjectName(QStringLiteral("btnButtons"));
    btnButtons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    btnButtons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    lblBatch->setBuddy(memBatch);
    QPalette dim = lblFormat->palette();
    dim.setColor(QPalette::WindowText, dim.color(QPalette::Disabled, QPalette::WindowText));
    lblFormat->setPalette(dim);

    auto* single = new QWidget;
    single->setObjectName(QStringLiteral("tabSingle"));
    auto* singleForm = new QFormLayout(single);
    singleForm->addRow(QStringLiteral("&Old Address:"), edtOldAddress);
    singleForm->addRow(QStringLiteral("&New Address:"), edtNewAddress);
    singleForm->addRow(chkAcknowledge);
    pgcPages->addTab(single, QStringLiteral("Update Email Address"));

    auto* domain = new QWidget;
    domain->setObjectName(QStringLiteral("tabDomain"));
    auto* domainForm = new QFormLayout(domain);
    domainForm->addRow(QStringLiteral("&Old Domain:"), edtOldDomain);
    domainForm->addRow(QStringLiteral("&New Domain:"), edtNewDomain);
    domainForm->addRow(chkAcknowledgeDomain);
    pgcPages->addTab(domain, QStringLiteral("Update Domain"));

    auto* batch = new QWidget;
    batch->setObjectName(QStringLiteral("tabBatch"));
    auto* batchLayout = new QVBoxLayout(batch);
    batchLayout->addWidget(lblBatch);
    batchLayout->addWidget(lblFormat);
    batchLayout->addWidget(memBatch, 1);
    auto* batchRow = new QHBoxLayout;
    batchRow->addWidget(chkAcknowledgeBatch);
    batchRow->addStretch();
    batchRow->addWidget(btnLoad);
    batchLayout->addLayout(batchRow);
    pgcPages->addTab(batch, QStringLiteral("Batch Update"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcPages, 1);
    layout->addWidget(btnButtons);

    for (QLineEdit* edit : {edtOldAddress, edtNewAddress, edtOldDomain, edtNewDomain})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
    connect(memBatch, &QPlainTextEdit::textChanged, this, [this] { UpdateOkButton(); });
    connect(pgcPages, &QTabWidget::currentChanged, this, [this] { UpdateOkButton(); });
    connect(btnLoad, &QPushButton::clicked, this, [this] { LoadList(); });
    connect(btnButtons, &QDialogButtonBox::accepted, this, &TdlgAddressUpdate::accept);
    connect(btnButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(fontMetrics().averageCharWidth() * 70, fontMetrics().lineSpacing() * 20);
    UpdateOkButton();
}

void TdlgAddressUpdate::SetAddresses(const TSmtpAddress& oldAddress, const TSmtpAddress& newAddress)
{
    edtOldAddress->setText(oldAddress.GetDisplayText());
    edtNewAddress->setText(newAddress.GetDisplayText());
    edtOldDomain->setText(ExtractDomain(oldAddress.GetAddress(), true, false));
    edtNewDomain->setText(CapitalisedDomain(newAddress.GetAddress()));
    pgcPages->setCurrentIndex(SinglePage);
}

TdlgAddressUpdate::Page TdlgAddressUpdate::ActivePage() const
{
    return static_cast<Page>(pgcPages->currentIndex());
}

void TdlgAddressUpdate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    const TAutomatedMessages& messages = Instance<TAutomatedMessages>();
    for (QCheckBox* box : {chkAcknowledge, chkAcknowledgeDomain, chkAcknowledgeBatch}) {
        box->setEnabled(messages.ModifyAcknowledgement);
        box->setChecked(messages.AckManualEntries);
    }
    (edtOldAddress->text().trimmed().isEmpty() ? edtOldAddress : edtNewAddress)->setFocus();
}

void TdlgAddressUpdate::UpdateOkButton()
{
    bool ready = false;
    switch (ActivePage()) {
    case SinglePage: ready = edtOldAddress->text().contains('@') && edtNewAddress->text().contains('@'); break;
    case DomainPage: ready = edtOldDomain->text().contains('.') && edtNewDomain->text().contains('.'); break;
    case BatchPage: {
        const QString text = memBatch->toPlainText();
        ready = text.contains(',') && text.contains('@');
        break;
    }
    }
    btnButtons->button(QDialogButtonBox::Ok)->setEnabled(ready);
}

void TdlgAddressUpdate::accept()
{
    if (ActivePage() == SinglePage && edtOldAddress->text().trimmed() == edtNewAddress->text().trimmed()) {
        ShowError("You have specified the same old and new addresses.");
        return;
    }
    if (ActivePage() == DomainPage && edtOldDomain->text().trimmed() == edtNewDomain->text().trimmed()) {
        ShowError("You have specified the same old and new domains.");
        return;
    }
    QCheckBox* box = ActivePage() == SinglePage   ? chkAcknowledge
                     : ActivePage() == DomainPage ? chkAcknowledgeDomain
                                                  : chkAcknowledgeBatch;
    Instance<TAutomatedMessages>().AckManualEntries = box->isChecked();
    QDialog::accept();
}

void TdlgAddressUpdate::LoadList()
{
    const QString file = PromptForOpenFile(
        {.Title = QStringLiteral("Load Addresses"),
         .Filter = QStringLiteral("Comma-delimited Files (*.csv)|*.csv|Text Files (*.txt)|*.txt|All Files|*.*")});
    if (file.isEmpty())
        return;
    try {
        memBatch->setPlainText(LoadFileText(file).remove(u'"'));
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
    }
}

namespace {

/// What the user typed, for the dialog that comes back to correct a list.
struct TypedAddresses {
    QString OldAddress, NewAddress, OldDomain, NewDomain, List;
    int Page = 0;

    void Take(const TdlgAddressUpdate& dialog)
    {
        OldAddress = dialog.edtOldAddress->text();
        NewAddress = dialog.edtNewAddress->text();
        OldDomain = dialog.edtOldDomain->text();
        NewDomain = dialog.edtNewDomain->text();
        List = dialog.memBatch->toPlainText();
        Page = dialog.pgcPages->currentIndex();
    }
    void Give(TdlgAddressUpdate& dialog) const
    {
        dialog.edtOldAddress->setText(OldAddress);
        dialog.edtNewAddress->setText(NewAddress);
        dialog.edtOldDomain->setText(OldDomain);
        dialog.edtNewDomain->setText(NewDomain);
        dialog.memBatch->setPlainText(List);
        dialog.pgcPages->setCurrentIndex(Page);
    }
};

AddressUpdateRequest RequestOf(const TdlgAddressUpdate& dialog)
{
    const auto ticked = [](const QCheckBox* box) { return box->isEnabled() && box->isChecked(); };
    switch (dialog.ActivePage()) {
    case TdlgAddressUpdate::SinglePage:
        return {.Kind = AddressUpdateKind::Single,
                .OldText = dialog.edtOldAddress->text(),
                .NewText = dialog.edtNewAddress->text(),
                .Acknowledge = ticked(dialog.chkAcknowledge)};
    case TdlgAddressUpdate::DomainPage:
        return {.Kind = AddressUpdateKind::Domain,
                .OldText = dialog.edtOldDomain->text(),
                .NewText = dialog.edtNewDomain->text(),
                .Acknowledge = ticked(dialog.chkAcknowledgeDomain)};
    case TdlgAddressUpdate::BatchPage: break;
    }
    return {.Kind = AddressUpdateKind::Batch,
            .Lines = dialog.memBatch->toPlainText().split(u'\n'),
            .Acknowledge = ticked(dialog.chkAcknowledgeBatch)};
}

}  // namespace

bool PromptToUpdateEmailAddresses(const TSmtpAddress& oldAddress, const TSmtpAddress& newAddress)
{
    std::optional<TypedAddresses> typed;
    for (;;) {
        AddressUpdateRequest request;
        {
            TdlgAddressUpdate dialog(DialogOwner());
            dialog.SetAddresses(oldAddress, newAddress);
            if (typed)
                typed->Give(dialog);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            request = RequestOf(dialog);
            typed.emplace().Take(dialog);
        }
        // The dialog is out of the way while the changes run, and comes back with the list to correct a line.
        if (!CarryOutAddressUpdate(request).Reopen)
            return true;
    }
}
