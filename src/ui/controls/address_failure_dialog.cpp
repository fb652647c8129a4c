#include "ui/controls/address_failure_dialog.h"

#include "foundation/address_list_entries.h"
#include "foundation/prompts.h"
#include "foundation/string_lists.h"
#include "ui/controls/editor_dialog_parts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

AddressFailureDialog::AddressFailureDialog(const QStringList& rejected, bool ask, QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel(AddressFailureHeading(rejected.size(), ask), this)),
      memFailures(new QPlainTextEdit(rejected.join('\n'), this)),
      btnSave(new QPushButton(QIcon::fromTheme("document-save"), "&Save to File...", this))
{
    setObjectName("dlgAddressFailureDisplay");
    setWindowTitle("Processing Summary");
    lblHeading->setObjectName("lblHeading");
    lblHeading->setWordWrap(true);
    memFailures->setObjectName("memFailures");
    memFailures->setReadOnly(true);
    memFailures->setLineWrapMode(QPlainTextEdit::NoWrap);
    btnSave->setObjectName("btnSave");
    btnSave->setAutoDefault(false);

    auto* icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(lblHeading, 1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName("buttonBox");
    if (ask) {
        buttons->addButton(QDialogButtonBox::Ok)->setObjectName("btnOK");
        buttons->addButton(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    } else {
        buttons->addButton(QDialogButtonBox::Close)->setObjectName("btnClose");
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnSave);
    bottom->addStretch(1);
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(memFailures, 1);
    layout->addLayout(bottom);
    connect(btnSave, &QPushButton::clicked, this, &AddressFailureDialog::SaveToFile);
    SetEditorSize(*this, 60, 16);
}

void AddressFailureDialog::SaveToFile()
{
    const QString file = PromptForSaveFile({.Title = "Save to File", .Filter = "Text Files (*.txt)|*.txt"});
    if (!file.isEmpty() && !SaveListToFile(TextToLines(memFailures->toPlainText()), file))
        ShowError("The file could not be written: " + file);
}

bool ShowAddressFailures(QWidget* owner, const QStringList& rejected, bool ask)
{
    AddressFailureDialog dialog(rejected, ask, owner ? owner : DialogOwner());
    return dialog.exec() == QDialog::Accepted || !ask;
}
