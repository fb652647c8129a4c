#include "ui/incoming/process_addresses_dialog.h"

#include "platform/program_state.h"
#include "ui/controls/help_viewer.h"
#include "ui/incoming/emails_add_frame.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TdlgProcessAddresses::TdlgProcessAddresses(const ProcessAddressesRequest& request, QWidget* parent)
    : QDialog(parent), Frame(new TfraEmailsAdd(this)),
      Buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this)),
      m_pasteNow(request.PasteFromClipboard)
{
    setObjectName("dlgProcessAddresses");
    setWindowTitle(request.Caption.isEmpty() ? QStringLiteral("Add/Remove Addresses") : request.Caption);
    QPushButton* ok = Buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName("btnOK");
    ok->setToolTip("Start processing of the entries listed above");
    Buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    Buttons->button(QDialogButtonBox::Help)->setObjectName("btnHelp");

    if (!request.Message.isEmpty())
        Frame->SetHeading(request.Message);
    Frame->Keys = request.LookupAddresses;
    Frame->Details = request.Records;
    Frame->Categories = request.Groups;
    Frame->AppendAddresses(request.Addresses);
    if (!request.Groups.isEmpty())
        Frame->EnableCategories(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame, 1);
    layout->addWidget(Buttons);
    resize(fontMetrics().averageCharWidth() * 80, fontMetrics().height() * 32);

    connect(Buttons, &QDialogButtonBox::accepted, this, &TdlgProcessAddresses::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &TdlgProcessAddresses::reject);
    connect(Buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, "index6.htm"); });
}

void TdlgProcessAddresses::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Frame->Refresh();
    Frame->memAddresses->setFocus();
    if (m_pasteNow) {
        m_pasteNow = false;
        QTimer::singleShot(0, Frame, &TfraEmailsAdd::PasteAddresses);
    }
}

void TdlgProcessAddresses::accept()
{
    if (Frame->Process())
        QDialog::accept();
}

bool RunProcessAddressesDialog(const ProcessAddressesRequest& request)
{
    TdlgProcessAddresses dialog(request, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}
