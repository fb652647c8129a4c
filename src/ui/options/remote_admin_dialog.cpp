#include "ui/options/remote_admin_dialog.h"

#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "incoming/remote_admin.h"
#include "members/group_names.h"
#include "members/request_checks.h"
#include "platform/program_state.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/group_tree_combo.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/list_drawing.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr QChar kGroupPart = u'~';
const QString kAllGroupsChoice = QStringLiteral("ALL GROUPS");

QString EntryAddress(const QString& entry)
{
    return entry.section(kGroupPart, 0, 0);
}

/// The group ID after "~"; empty for an entry of all groups.
QString EntryGroupId(const QString& entry)
{
    return entry.contains(kGroupPart) ? entry.section(kGroupPart, 1) : QString();
}

/// The name of the entry's group; empty when the ID names no group.
QString EntryGroupName(const QString& entry)
{
    bool isNumber = false;
    const int id = EntryGroupId(entry).trimmed().toInt(&isNumber);
    return isNumber ? GetGroupNameByID(id) : QString();
}

/// Asks for an address or domain and the groups it may manage: one group, several (a comma list), or all of them.
class TdlgAdminAddress : public QDialog {
public:
    explicit TdlgAdminAddress(QWidget* owner)
        : QDialog(owner), lblHeading(new QLabel(this)), edtAddress(new QLineEdit(this)),
          cmbGroup(new TVtjvCheckTreeViewComboBox(this))
    {
        setObjectName("dlgGroupSelect");
        setWindowTitle("Specify Remote Admin Command Address");
        lblHeading->setObjectName("lblHeading");
        lblHeading->setWordWrap(true);
        lblHeading->setText("Specify an e-mail address or domain (e.g. *@example.com) from which Remote Admin "
                            "Commands will be accepted");
        edtAddress->setObjectName("edtAddress");
        cmbGroup->setObjectName("cmbGroup");
        InitGroupTreeCombo(*cmbGroup, true, true);
        const QFontMetrics metrics(font());
        edtAddress->setMinimumWidth(metrics.averageCharWidth() * 40);

        auto* form = new QFormLayout;
        form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
        auto* addressLabel = new QLabel("&E-mail Address:", this);
        addressLabel->setBuddy(edtAddress);
        auto* groupLabel = new QLabel("&Group Name:", this);
        groupLabel->setBuddy(cmbGroup);
        form->addRow(addressLabel, edtAddress);
        form->addRow(groupLabel, cmbGroup);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(lblHeading);
        layout->addLayout(form);
        layout->addStretch(1);
        layout->addLayout(ButtonRow(*this, {}));
        layout->setSizeConstraint(QLayout::SetMinimumSize);
        edtAddress->setFocus();
    }

    void accept() override
    {
        if (edtAddress->text().trimmed().isEmpty()) {
            ShowInformation("You have not specified an e-mail address.");
            edtAddress->setFocus();
            return;
        }
        QString groups = cmbGroup->Text();
        if (!CheckGroupSupported_GroupsCombo(groups, true, true, false)) {
            cmbGroup->setFocus();
            return;
        }
        cmbGroup->SetTextSilently(groups);
        QDialog::accept();
    }

    QLabel* lblHeading;
    QLineEdit* edtAddress;
    TVtjvCheckTreeViewComboBox* cmbGroup;
};

}  // namespace

QString RemoteAdminEntryGroupText(const QString& entry)
{
    if (EntryGroupId(entry).isEmpty())
        return "All Groups";
    const QString name = EntryGroupName(entry);
    return name.isEmpty() ? QStringLiteral("Unknown Group") : name;
}

TdlgRemoteAdmin::TdlgRemoteAdmin(QWidget* owner)
    : QDialog(owner),
      chkRemoteAdminCommands(new QCheckBox("Allow mailing list to be managed using Remote Admin Commands", this)),
      lblRACAddresses(new QLabel("Accept RAC from the following addresses and domains:", this)),
      lbxRACAddresses(new QListWidget(this)), btnAdd(new QPushButton("&Add...", this)),
      btnEdit(new QPushButton("&Edit...", this)), btnRemove(new QPushButton("&Remove", this)),
      chkRACPassword(new QCheckBox("Require the following password:", this)), edtRACPassword(new QLineEdit(this)),
      chkRACCcAddress(new QCheckBox("Send a copy of responses to:", this)), edtRACCcAddress(new QLineEdit(this)),
      chkRACGroup(new QCheckBox("Or any member of the group:", this)),
      cmbRACGroup(new TVtjvCheckTreeViewComboBox(this)), btnOK(new QPushButton("OK", this)),
      btnCancel(new QPushButton("Cancel", this)), btnHelp(new QPushButton("&Help", this))
{
    setObjectName("dlgRemoteAdmin");
    setWindowTitle("Remote Administration Commands");
    chkRemoteAdminCommands->setObjectName("chkRemoteAdminCommands");
    chkRemoteAdminCommands->setToolTip(
        "QVN supports a variety of mailing list commands that can be enacted via e-mail such as ExportMailing List, "
        "CreateGroup or LockGroup.  This option allows you to enable or disable such commands");
    lblRACAddresses->setObjectName("lblRACAddresses");
    lblRACAddresses->setBuddy(lbxRACAddresses);
    lblRACAddresses->setToolTip(
        "QVN supports a variety of mailing list commands that can be enacted via e-mail such as ExportMailing List, "
        "CreateGroup or LockGroup.  Specify the e-mail addresses and/or domains that are allowed to send such command "
        "messages");
    lbxRACAddresses->setObjectName("lbxRACAddresses");
    lbxRACAddresses->setItemDelegate(new ListItemDelegate(lbxRACAddresses, [](const QModelIndex& index) {
        const QString entry = index.data(Qt::UserRole).toString();
        return ListItemDrawing{.Text = EntryAddress(entry), .RightText = RemoteAdminEntryGroupText(entry)};
    }));
    btnAdd->setObjectName("btnAdd");
    btnAdd->setToolTip("Add an address or domain ");
    btnEdit->setObjectName("btnEdit");
    btnEdit->setToolTip("Edit the selected address");
    btnRemove->setObjectName("btnRemove");
    btnRemove->setToolTip("Remove the selected address");
    chkRACPassword->setObjectName("chkRACPassword");
    edtRACPassword->setObjectName("edtRACPassword");
    // A secret: shown as dots, like every password of the program.
    edtRACPassword->setEchoMode(QLineEdit::Password);
    const QString passwordHint = "Specify the password that needs to be added to Remote Admin Commands to be "
                                 "accepted (in the form Password:My_Password";
    chkRACPassword->setToolTip(passwordHint);
    edtRACPassword->setToolTip(passwordHint);
    chkRACCcAddress->setObjectName("chkRACCcAddress");
    edtRACCcAddress->setObjectName("edtRACCcAddress");
    const QString ccHint = "Specify an address to which a copy of all Remote Admin Commands will be sent";
    chkRACCcAddress->setToolTip(ccHint);
    edtRACCcAddress->setToolTip(ccHint);
    chkRACGroup->setObjectName("chkRACGroup");
    chkRACGroup->setToolTip("Allows you to specify that any members of a certain group automatically have Remote "
                            "Admin rights");
    cmbRACGroup->setObjectName("cmbRACGroup");
    cmbRACGroup->setToolTip("All members of the selected group will be allowed to send Remote Admin Commands");
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel->setObjectName("btnCancel");
    btnHelp->setObjectName("btnHelp");
    for (QPushButton* button : {btnAdd, btnEdit, btnRemove, btnCancel, btnHelp})
        button->setAutoDefault(false);

    const QFontMetrics metrics(font());
    lbxRACAddresses->setMinimumSize(metrics.averageCharWidth() * 50, metrics.height() * 8);
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(btnAdd);
    listButtons->addWidget(btnEdit);
    listButtons->addWidget(btnRemove);
    listButtons->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(lbxRACAddresses, 1);
    listRow->addLayout(listButtons);

    auto* options = new QGridLayout;
    options->setColumnStretch(1, 1);
    options->addWidget(chkRACGroup, 0, 0);
    options->addWidget(cmbRACGroup, 0, 1);
    options->addWidget(chkRACPassword, 1, 0);
    options->addWidget(edtRACPassword, 1, 1);
    options->addWidget(chkRACCcAddress, 2, 0);
    options->addWidget(edtRACCcAddress, 2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chkRemoteAdminCommands);
    layout->addSpacing(6);
    layout->addWidget(lblRACAddresses);
    layout->addLayout(listRow, 1);
    layout->addLayout(options);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    setTabOrder(chkRemoteAdminCommands, lbxRACAddresses);
    setTabOrder(lbxRACAddresses, btnAdd);
    setTabOrder(btnAdd, btnEdit);
    setTabOrder(btnEdit, btnRemove);
    setTabOrder(btnRemove, chkRACGroup);
    setTabOrder(chkRACGroup, cmbRACGroup);
    setTabOrder(cmbRACGroup, chkRACPassword);
    setTabOrder(chkRACPassword, edtRACPassword);
    setTabOrder(edtRACPassword, chkRACCcAddress);
    setTabOrder(chkRACCcAddress, edtRACCcAddress);
    setTabOrder(edtRACCcAddress, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, btnHelp);

    InitGroupTreeCombo(*cmbRACGroup, false, false);

    // What the dialog shows of the settings, and what OK writes back.
    TRemoteAdminCommands& settings = Instance<TRemoteAdminCommands>();
    m_bindings.Bind(
        [this, &settings] {
            chkRemoteAdminCommands->setChecked(settings.AllowRemoteAdminCommands);
            SetAddresses(settings.AuthorizedAddresses);
        },
        [this, &settings] {
            // Nobody could send a command to a list that accepts none: an empty list switches the feature off.
            settings.AuthorizedAddresses = Addresses();
            settings.AllowRemoteAdminCommands =
                chkRemoteAdminCommands->isChecked() && !settings.AuthorizedAddresses.isEmpty();
        });
    const auto bindOptional = [this](QCheckBox* box, QLineEdit* edit, QString& field) {
        m_bindings.Bind(
            [box, edit, &field] {
                edit->setText(field);
                box->setChecked(!field.isEmpty());
            },
            [box, edit, &field] { field = box->isChecked() ? edit->text().trimmed() : QString(); });
    };
    bindOptional(chkRACCcAddress, edtRACCcAddress, settings.RemoteAdminCommandsCcAddress);
    bindOptional(chkRACPassword, edtRACPassword, settings.RemoteAdminCommandsPassword);
    m_bindings.Bind(
        [this, &settings] {
            const QString group = settings.RemoteAdminCommandsAdminGroup;
            cmbRACGroup->SetTextSilently(group.isEmpty() ? Instance<TDatabaseSettings>().GetDefaultGroup() : group);
            chkRACGroup->setChecked(!group.isEmpty());
        },
        [this, &settings] {
            settings.RemoteAdminCommandsAdminGroup = chkRACGroup->isChecked() ? cmbRACGroup->Text() : QString();
        });
    m_bindings.Load();

    connect(chkRemoteAdminCommands, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    connect(chkRACGroup, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    connect(edtRACPassword, &QLineEdit::textChanged, this,
            [this](const QString& text) { chkRACPassword->setChecked(!text.isEmpty()); });
    connect(edtRACCcAddress, &QLineEdit::textChanged, this,
            [this](const QString& text) { chkRACCcAddress->setChecked(!text.isEmpty()); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { EditAddress(false); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { EditAddress(true); });
    connect(lbxRACAddresses, &QListWidget::itemDoubleClicked, this, [this] { EditAddress(true); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { delete lbxRACAddresses->currentItem(); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this,
            [this] { ShowHelpTopic(this, "Remote_Administration_Commands.htm"); });
    UpdateControls();
}

QStringList TdlgRemoteAdmin::Addresses() const
{
    QStringList entries;
    for (int row = 0; row < lbxRACAddresses->count(); ++row)
        entries.append(lbxRACAddresses->item(row)->data(Qt::UserRole).toString());
    return entries;
}

void TdlgRemoteAdmin::SetAddresses(const QStringList& entries)
{
    const int current = lbxRACAddresses->currentRow();
    lbxRACAddresses->clear();
    for (const QString& entry : entries) {
        auto* item = new QListWidgetItem(EntryAddress(entry), lbxRACAddresses);
        item->setData(Qt::UserRole, entry);
    }
    if (current >= 0 && current < lbxRACAddresses->count())
        lbxRACAddresses->setCurrentRow(current);
}

void TdlgRemoteAdmin::UpdateControls()
{
    const bool allowed = chkRemoteAdminCommands->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblRACAddresses, lbxRACAddresses, chkRACPassword, chkRACCcAddress,
                                         edtRACPassword, edtRACCcAddress, btnAdd, btnEdit, btnRemove, chkRACGroup})
        control->setEnabled(allowed);
    cmbRACGroup->setEnabled(chkRACGroup->isEnabled() && chkRACGroup->isChecked());
}

void TdlgRemoteAdmin::EditAddress(bool editing)
{
    QString address;
    QString group = kAllGroupsChoice;
    int position = -1;
    if (editing) {
        QListWidgetItem* item = lbxRACAddresses->currentItem();
        if (!item) {
            ShowInformation("You have not selected an address to edit");
            return;
        }
        const QString entry = item->data(Qt::UserRole).toString();
        address = EntryAddress(entry);
        // An entry whose group has gone is offered for all groups.
        if (const QString name = EntryGroupName(entry); !EntryGroupId(entry).isEmpty() && !name.isEmpty())
            group = name;
        position = lbxRACAddresses->row(item);
    }
    TdlgAdminAddress prompt(this);
    prompt.edtAddress->setText(address);
    prompt.cmbGroup->SetTextSilently(group);
    if (prompt.exec() != QDialog::Accepted)
        return;
    QStringList entries = Addresses();
    if (AddRemoteAdminAddress(entries, prompt.edtAddress->text().trimmed(), prompt.cmbGroup->Text(), position))
        SetAddresses(entries);
}

void TdlgRemoteAdmin::accept()
{
    if (edtRACPassword->text().contains(u' ')) {
        ShowInformation("Spaces cannot be used in Remote Admin Command passwords");
        edtRACPassword->setFocus();
        return;
    }
    if (cmbRACGroup->isEnabled()) {
        QString group = cmbRACGroup->Text();
        if (!CheckGroupSupported_GroupsCombo(group, false, false, false)) {
            cmbRACGroup->setFocus();
            return;
        }
        cmbRACGroup->SetTextSilently(group);
    }
    m_bindings.Save();
    QDialog::accept();
}

bool ShowRemoteAdminSettings(QWidget* owner)
{
    TdlgRemoteAdmin dialog(owner ? owner : DialogOwner());
    return dialog.exec() == QDialog::Accepted;
}
