#include "ui/main/key_folders_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

KeyFoldersDialog::KeyFoldersDialog(const QStringList& items, QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel("Select a Quorvane folder to open:", this)),
      lstFolders(new QListWidget(this))
{
    setObjectName("dlgKeyFolders");
    setWindowTitle("Key Folders");
    lblHeading->setObjectName("lblHeading");
    lblHeading->setBuddy(lstFolders);
    lstFolders->setObjectName("lstFolders");
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, lstFolders);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(lstFolders, 1);
    layout->addWidget(buttons);
    resize(640, 260);
}

QStringList KeyFoldersDialog::Checked() const
{
    QStringList checked;
    for (int row = 0; row < lstFolders->count(); ++row)
        if (lstFolders->item(row)->checkState() == Qt::Checked)
            checked.append(lstFolders->item(row)->text());
    return checked;
}
