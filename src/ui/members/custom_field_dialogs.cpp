#include "ui/members/custom_field_dialogs.h"

#include "database/data_module.h"
#include "database/member_field_catalogue.h"
#include "database/record_accessors.h"
#include "database/tables/custom_field_table.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "members/custom_fields.h"
#include "members/member_host.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/icons.h"
#include "ui/controls/list_drawing.h"
#include "ui/controls/string_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kFieldTypes[] = {0, 5, 10, 20};

/// Runs an action of a button: what goes wrong is told, and never leaves the event.
template <class Action>
void Reporting(Action action)
{
    try {
        action();
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
    }
}

ListItemDrawing TypeItem(const QString& name, int type)
{
    ListItemDrawing item;
    item.Text = name;
    item.Images = ImageList::Toolbar16;
    item.ImageIndex = GetCustomFieldTypeImageIndex(type);
    return item;
}

}  // namespace

TdlgCustomFieldEdit::TdlgCustomFieldEdit(QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel("Edit Custom Field:", this)),
      lblEmailName(new QLabel("Field &Name:", this)), lblType(new QLabel("Field &Type:", this)),
      lblEmailAddress(new QLabel("&Description (Optional):", this)), edtFieldName(new QLineEdit(this)),
      cmbFieldType(new QComboBox(this)), memDescription(new QPlainTextEdit(this)),
      btnButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName("dlgCustomFieldEdit");
    setWindowTitle("Custom Field");
    lblHeading->setObjectName("lblHeading");
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);
    lblEmailName->setObjectName("lblEmailName");
    lblEmailName->setBuddy(edtFieldName);
    lblType->setObjectName("lblType");
    lblType->setBuddy(cmbFieldType);
    lblEmailAddress->setObjectName("lblEmailAddress");
    lblEmailAddress->setBuddy(memDescription);
    edtFieldName->setObjectName("edtFieldName");
    cmbFieldType->setObjectName("cmbFieldType");
    // Each item shows the type's name and picture and holds its code.
    for (const int type : kFieldTypes)
        cmbFieldType->addItem(ListIcon(ImageList::Toolbar16, GetCustomFieldTypeImageIndex(type)),
                              GetCustomFieldTypeName(type), type);
    cmbFieldType->setCurrentIndex(0);
    memDescription->setObjectName("memDescription");
    memDescription->setTabChangesFocus(true);
    btnButtons->setObjectName("btnButtons");
    btnButtons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    btnButtons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");

    auto* form = new QFormLayout;
    form->addRow(lblEmailName, edtFieldName);
    form->addRow(lblType, cmbFieldType);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addLayout(form);
    layout->addWidget(lblEmailAddress);
    layout->addWidget(memDescription, 1);
    layout->addWidget(btnButtons);
    setTabOrder(edtFieldName, cmbFieldType);
    setTabOrder(cmbFieldType, memDescription);
    setTabOrder(memDescription, btnButtons);
    connect(btnButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(btnButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(360, 280);
}

void TdlgCustomFieldEdit::SetCreateMode(bool create)
{
    m_createMode = create;
    setWindowTitle(create ? "Create Custom Field" : "Edit Custom Field");
    lblHeading->setText(create ? "Create Custom Field:" : "Edit Custom Field:");
}

void TdlgCustomFieldEdit::showEvent(QShowEvent* event)
{
    if (!m_createMode) {
        const Table& fields = dmQV().tblCustomFieldList;
        edtFieldName->setText(fields.Get(CustomField::Name));
        const int index = cmbFieldType->findData(fields.Get(CustomField::Type));
        cmbFieldType->setCurrentIndex(index >= 0 ? index : 0);
        memDescription->setPlainText(fields.Get(CustomField::Description));
    }
    m_shownName = edtFieldName->text();
    QDialog::showEvent(event);
    edtFieldName->setFocus();
}

bool TdlgCustomFieldEdit::CheckUniqueName(const QString& name) const
{
    const bool taken = (name != m_shownName && CustomFieldExists(name)) || IsKnownMemberField(name);
    if (taken)
        ShowInformation(Format(
            "The field \"%s\" is the same as an existing member field.\r\n\r\nSpecify a unique field name", name));
    return !taken;
}

bool TdlgCustomFieldEdit::SaveField()
{
    const QString name = edtFieldName->text().trimmed();
    bool isNumber = false;
    int type = cmbFieldType->currentData().toInt(&isNumber);
    if (!isNumber)
        type = 0;
    if (m_createMode)
        return CreateCustomField(name, static_cast<CustomFieldType>(type), memDescription->toPlainText()) > 0;
    Table& fields = dmQV().tblCustomFieldList;
    try {
        fields.Edit();
        fields.Set(CustomField::Name, name);
        fields.Set(CustomField::Type, type);
        fields.Set(CustomField::Description, memDescription->toPlainText());
        fields.Post();
        ClearCustomFieldCache();
        LoadCustomFieldNames();
        return true;
    } catch (const std::exception& error) {
        if (fields.State() == CursorState::Edit)
            fields.Cancel();
        ShowError(Format("An error was encountered modifying your custom field: %s", ErrorText(error)));
        return false;
    }
}

void TdlgCustomFieldEdit::done(int result)
{
    if (result == QDialog::Accepted) {
        const QString name = edtFieldName->text().trimmed();
        if (name.isEmpty()) {
            ShowInformation("You have not specified a field name");
            edtFieldName->setFocus();
            return;
        }
        if (!IsValidCustomFieldName(name) || !CheckUniqueName(name) || !SaveField()) {
            edtFieldName->setFocus();
            return;
        }
    }
    QDialog::done(result);
}

TdlgCustomFieldList::TdlgCustomFieldList(QWidget* owner)
    : QDialog(owner), lblRACAddresses(new QLabel("Add extra fields to your member records:", this)),
      lbxCustomFieldList(new QListWidget(this)), btnAdd(new QPushButton("&Add...", this)),
      btnEdit(new QPushButton("&Edit...", this)), btnRemove(new QPushButton("&Remove", this)),
      btnHelp(new QPushButton("Help", this)), btnOK(new QPushButton("Close", this))
{
    setObjectName("dlgCustomFieldList");
    setWindowTitle("Edit Custom Field List");
    lblRACAddresses->setObjectName("lblRACAddresses");
    lblRACAddresses->setBuddy(lbxCustomFieldList);
    lbxCustomFieldList->setObjectName("lbxCustomFieldList");
    lbxCustomFieldList->installEventFilter(this);
    lbxCustomFieldList->setItemDelegate(new ListItemDelegate(lbxCustomFieldList, [](const QModelIndex& index) {
        const TCustomFieldListEntry entry = ParseEntry(index.data(Qt::UserRole).toString());
        return TypeItem(entry.Name, entry.Type);
    }));
    btnAdd->setObjectName("btnAdd");
    btnEdit->setObjectName("btnEdit");
    btnRemove->setObjectName("btnRemove");
    btnHelp->setObjectName("btnHelp");
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);

    auto* side = new QVBoxLayout;
    side->addWidget(btnAdd);
    side->addWidget(btnEdit);
    side->addWidget(btnRemove);
    side->addStretch(1);
    auto* main = new QGridLayout;
    main->addWidget(lblRACAddresses, 0, 0, 1, 2);
    main->addWidget(lbxCustomFieldList, 1, 0);
    main->addLayout(side, 1, 1);
    auto* pnlMain = new QWidget(this);
    pnlMain->setObjectName("pnlMain");
    pnlMain->setLayout(main);
    main->setContentsMargins(0, 0, 0, 0);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnHelp);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlMain, 1);
    layout->addLayout(bottom);
    setTabOrder(lbxCustomFieldList, btnAdd);
    setTabOrder(btnAdd, btnEdit);
    setTabOrder(btnEdit, btnRemove);
    setTabOrder(btnRemove, btnHelp);
    setTabOrder(btnHelp, btnOK);

    connect(btnAdd, &QPushButton::clicked, this, [this] { Reporting([this] { EditField(-1); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] {
        if (const TCustomFieldListEntry entry = SelectedEntry(); entry.ID > 0)
            Reporting([&] { EditField(entry.ID); });
    });
    connect(btnRemove, &QPushButton::clicked, this, [this] { Reporting([this] { RemoveSelected(); }); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, "index67.htm#CustomFields"); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(lbxCustomFieldList, &QListWidget::itemDoubleClicked, this, &TdlgCustomFieldList::ListDoubleClick);
    connect(lbxCustomFieldList, &QListWidget::currentRowChanged, this, &TdlgCustomFieldList::UpdateButtons);
    resize(380, 320);
}

TCustomFieldListEntry TdlgCustomFieldList::ParseEntry(const QString& item)
{
    TCustomFieldListEntry entry;
    const QStringList parts = item.split('~');
    bool ok = false;
    if (parts.size() > 0)
        if (const int id = parts[0].toInt(&ok); ok)
            entry.ID = id;
    if (parts.size() > 1)
        if (const int type = parts[1].toInt(&ok); ok)
            entry.Type = type;
    if (parts.size() > 2)
        entry.Name = parts.mid(2).join('~');
    return entry;
}

void TdlgCustomFieldList::showEvent(QShowEvent* event)
{
    m_changed = false;
    RefreshList();
    QDialog::showEvent(event);
    lbxCustomFieldList->setFocus();
}

void TdlgCustomFieldList::RefreshList()
{
    const auto hourglass = ShowHourglass();
    const int selected = lbxCustomFieldList->currentRow();
    lbxCustomFieldList->clear();
    const QString sql = Format("SELECT \"Index\", \"Type\", \"Name\" FROM %s WHERE COALESCE(\"Deleted\", 0) = 0 AND "
                               "COALESCE(\"Name\", '') <> '' ORDER BY \"Name\" COLLATE NOCASE",
                               dmQV().tblCustomFieldList.TableName());
    dmQV().DBQV.QueryRows(sql, {}, [this](const QList<Value>& row) {
        const QString name = row[2].AsString();
        auto* item = new QListWidgetItem(name, lbxCustomFieldList);
        item->setData(Qt::UserRole, Format("%d%s%d%s%s", static_cast<int>(row[0].AsInteger()), "~",
                                           static_cast<int>(row[1].AsInteger()), "~", name));
    });
    const int count = lbxCustomFieldList->count();
    if (count > 0)
        lbxCustomFieldList->setCurrentRow(selected < 0 ? 0 : std::min(selected, count - 1));
    UpdateButtons();
}

TCustomFieldListEntry TdlgCustomFieldList::SelectedEntry() const
{
    const QListWidgetItem* item = lbxCustomFieldList->currentItem();
    return item ? ParseEntry(item->data(Qt::UserRole).toString()) : TCustomFieldListEntry{};
}

void TdlgCustomFieldList::UpdateButtons()
{
    const bool selected = lbxCustomFieldList->currentItem() != nullptr;
    btnEdit->setEnabled(selected);
    btnRemove->setEnabled(selected);
}

void TdlgCustomFieldList::ListDoubleClick()
{
    const TCustomFieldListEntry entry = SelectedEntry();
    Reporting([&] { EditField(entry.ID > 0 ? entry.ID : -1); });
}

bool TdlgCustomFieldList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbxCustomFieldList && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            Reporting([this] { RemoveSelected(); });
            return true;
        }
        if (key == Qt::Key_Space) {
            ListDoubleClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int TdlgCustomFieldList::GridRowOf(const QString& name) const
{
    for (int row = m_grid->FixedRows(); row < m_grid->rowCount(); ++row)
        if (m_grid->Cell(0, row) == name)
            return row;
    return -1;
}

void TdlgCustomFieldList::AddGridRow(const QString& name)
{
    const int first = m_grid->FixedRows();
    // A grid of no fields holds one empty row, which the first field takes.
    if (m_grid->rowCount() == first + 1 && m_grid->Cell(0, first).isEmpty()) {
        m_grid->SetCell(0, first, name);
        return;
    }
    const int row = m_grid->rowCount();
    m_grid->setRowCount(row + 1);
    m_grid->SetCell(0, row, name);
}

void TdlgCustomFieldList::EditField(int id)
{
    QString oldName;
    if (id > 0) {
        if (!LocateCustomFieldByID(id))
            throw EError("Cannot locate custom field");
        oldName = dmQV().tblCustomFieldList.Get(CustomField::Name);
    }
    TdlgCustomFieldEdit dialog(this);
    dialog.SetCreateMode(id < 1);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_changed = true;
    const QString newName = dialog.edtFieldName->text().trimmed();
    if (m_grid) {
        if (id < 1) {
            AddGridRow(newName);
        } else if (oldName != newName) {
            if (const int row = GridRowOf(oldName); row >= 0)
                m_grid->SetCell(0, row, newName);
            else
                AddGridRow(newName);
        }
    }
    RefreshList();
}

void TdlgCustomFieldList::RemoveSelected()
{
    const TCustomFieldListEntry entry = SelectedEntry();
    if (entry.ID < 1)
        return;
    if (!Confirm(Format("Are you sure you want to delete the field, %s, from all of your members?", entry.Name)))
        return;
    DeleteCustomField(entry.ID);
    m_changed = true;
    if (m_grid) {
        if (const int row = GridRowOf(entry.Name); row >= 0) {
            if (m_grid->rowCount() - m_grid->FixedRows() > 1) {
                m_grid->removeRow(row);
            } else {
                m_grid->SetCell(0, row, {});
                m_grid->SetCell(1, row, {});
            }
        }
    }
    RefreshList();
}

bool ShowCustomFieldListDialog(TVtStringGrid* grid)
{
    TdlgCustomFieldList dialog(QApplication::activeWindow());
    dialog.AttachGrid(grid);
    dialog.exec();
    if (dialog.Changed())
        MemberLayerHost().CustomFieldsChanged();
    return dialog.Changed();
}
