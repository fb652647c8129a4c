/*
 * Builds two modal windows that ask for an Outlook contacts folder and then hand the answers to
 * the export functions. Both take their folder row from MakeFolderRow and their buttons from
 * MakeButtons, so they share one settings value and one file of recent folders. The Show functions
 * drive the order: run the dialog, stop unless it was accepted, store the folder, then export. The
 * dialogs themselves export nothing; they hold the widgets and turn their state into a folder,
 * flags or group names.
 */
#include "ui/exchange/contacts_export_dialogs.h"

#include "app/program_mail_store.h"
#include "exchange/contacts_export.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/recent_folder_list.h"
#include "platform/program_state.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/group_check_tree.h"
#include "ui/controls/link_label.h"
#include "ui/exchange/outlook_folder_combo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Both windows read and write the same recent list, so a folder used in one is offered in the
// other.
QString ContactsListFile()
{
    return RecentFolderListFile(true);
}

/// The folder combo with its "Select..." button, filled with the export folder on top.
QHBoxLayout* MakeFolderRow(QDialog* dialog, QComboBox* combo, QPushButton* select, const QString& pickerHeading)
{
    combo->setObjectName("cmbOutlookContactsFolder");
    // With this policy the combo's width follows the minimum of 24 characters instead of its
    // longest entry, so a long folder name does not stretch the window.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(24);
    select->setObjectName("btnSelectFolder");
    // The stored setting is text; StringToOutlookFolder turns back what RememberComboFolder wrote
    // after an earlier OK.
    FillContactFolderCombo(combo, StringToOutlookFolder(Instance<TOutlookSettings>().OutlookExportFolder),
                           ContactsListFile(), true);
    // Qt emits activated for a choice by the user, not for an index set in code, so filling the
    // combo does not run this handler.
    QObject::connect(combo, &QComboBox::activated, dialog,
                     [combo] { ContactFolderComboChange(combo, ContactsListFile()); });
    // The heading is captured by value because the parameter is gone by the time of a click; the
    // captured widgets live as long as the dialog.
    QObject::connect(select, &QPushButton::clicked, dialog, [dialog, combo, pickerHeading] {
        PromptForContactFolderInCombo(dialog, pickerHeading, combo, ContactsListFile());
    });
    auto* label = new QLabel("Contacts &folder:", dialog);
    label->setObjectName("lblContactsFolder");
    label->setBuddy(combo);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(combo, 1);
    row->addWidget(select);
    return row;
}

// Called from the constructors' initializer lists, which works because the QDialog base is
// complete by then and can already serve as parent and receiver.
QDialogButtonBox* MakeButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setObjectName("btnButtons");
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void RememberComboFolder(const QComboBox* combo)
{
    Instance<TOutlookSettings>().OutlookExportFolder = OutlookFolderToString(GetOutlookFolderFromCombo(combo));
    WriteRecentFolderFile(ContactsListFile(), OutlookFolderComboEntries(combo));  // a lost list is no loss
}

}  // namespace

// The widgets get the dialog as parent, which deletes them, so the raw pointers need no
// destructor.
TdlgOutlookContactsExport::TdlgOutlookContactsExport(QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel("Add selected members to Outlook Contacts", this)),
      cmbOutlookContactsFolder(new QComboBox(this)), btnSelectFolder(new QPushButton("&Select...", this)),
      chkWatchForDupes(new QCheckBox("&Don't add duplicate contacts", this)),
      chkAddGroupsAsCats(new QCheckBox("&Use groups as Outlook categories", this)), btnButtons(MakeButtons(this))
{
    setObjectName("dlgOutlookContactsExport");
    setWindowTitle("Add Member to Outlook Contacts");
    lblHeading->setObjectName("lblHeading");
    lblHeading->setWordWrap(true);
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);
    chkWatchForDupes->setObjectName("chkWatchForDupes");
    chkWatchForDupes->setChecked(true);
    chkAddGroupsAsCats->setObjectName("chkAddGroupsAsCats");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addLayout(MakeFolderRow(this, cmbOutlookContactsFolder, btnSelectFolder,
                                    "Specify an Outlook Contacts folder for the selected member(s):"));
    layout->addWidget(chkWatchForDupes);
    layout->addWidget(chkAddGroupsAsCats);
    layout->addStretch(1);
    layout->addWidget(btnButtons);
    // Each pair starts where the one before ended; a new control has to be linked into this chain
    // to get its place.
    setTabOrder(cmbOutlookContactsFolder, btnSelectFolder);
    setTabOrder(btnSelectFolder, chkWatchForDupes);
    setTabOrder(chkWatchForDupes, chkAddGroupsAsCats);
    setTabOrder(chkAddGroupsAsCats, btnButtons);
}

TOutlookFolder TdlgOutlookContactsExport::Folder() const
{
    return GetOutlookFolderFromCombo(cmbOutlookContactsFolder);
}

void TdlgOutlookContactsExport::RememberFolder() const
{
    RememberComboFolder(cmbOutlookContactsFolder);
}

TdlgOutlookDistExport::TdlgOutlookDistExport(QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel("Create Outlook Distribution Lists from your Quorvane groups", this)),
      cmbOutlookContactsFolder(new QComboBox(this)), btnSelectFolder(new QPushButton("&Select...", this)),
      lblGroups(new QLabel("&Export the groups:", this)), trvGroups(new TVtjvCheckTreeView(this)),
      lnkSelectAll(new TLinkLabel("Select All", this)), lnkDeselectAll(new TLinkLabel("Deselect All", this)),
      btnButtons(MakeButtons(this))
{
    setObjectName("dlgOutlookDistExport");
    setWindowTitle("Export Groups to Outlook");
    lblHeading->setObjectName("lblHeading");
    lblHeading->setWordWrap(true);
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);
    lblGroups->setObjectName("lblGroups");
    lblGroups->setBuddy(trvGroups);
    trvGroups->setObjectName("trvGroups");
    trvGroups->setHeaderHidden(true);
    trvGroups->setRootIsDecorated(false);
    trvGroups->SetCheckboxes(true);
    // The delegate is made a child of the tree, because a view does not take ownership of the
    // delegate set on it.
    trvGroups->setItemDelegate(new GroupCountDelegate(trvGroups));
    trvGroups->setMinimumSize(260, 180);
    FillGroupCheckTree(*trvGroups, {});
    lnkSelectAll->setObjectName("lnkSelectAll");
    lnkDeselectAll->setObjectName("lnkDeselectAll");

    auto* links = new QHBoxLayout;
    links->addStretch(1);
    links->addWidget(lnkSelectAll);
    links->addSpacing(8);
    links->addWidget(lnkDeselectAll);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addLayout(MakeFolderRow(this, cmbOutlookContactsFolder, btnSelectFolder,
                                    "Select the Outlook Contacts folder where for your distribution lists"));
    layout->addWidget(lblGroups);
    layout->addWidget(trvGroups, 1);
    layout->addLayout(links);
    layout->addWidget(btnButtons);
    setTabOrder(cmbOutlookContactsFolder, btnSelectFolder);
    setTabOrder(btnSelectFolder, trvGroups);
    setTabOrder(trvGroups, lnkSelectAll);
    setTabOrder(lnkSelectAll, lnkDeselectAll);
    setTabOrder(lnkDeselectAll, btnButtons);

    connect(lnkSelectAll, &TLinkLabel::Clicked, this, [this] { trvGroups->CheckAll(false); });
    connect(lnkDeselectAll, &TLinkLabel::Clicked, this, [this] { trvGroups->UncheckAll(); });
    resize(420, 440);
}

TOutlookFolder TdlgOutlookDistExport::Folder() const
{
    return GetOutlookFolderFromCombo(cmbOutlookContactsFolder);
}

void TdlgOutlookDistExport::RememberFolder() const
{
    RememberComboFolder(cmbOutlookContactsFolder);
}

// With A and C checked and B merely selected, the result is A and C; with no check marks it is B.
QStringList TdlgOutlookDistExport::ChosenGroups() const
{
    QStringList checked;
    for (TVtjvTreeNode* node : trvGroups->Nodes())
        if (trvGroups->IsNodeChecked(node))
            checked.append(node->Text());
    if (!checked.isEmpty())
        return checked;
    // The selection counts only as a fallback and gives one group; it never joins a set of checked
    // ones.
    if (TVtjvTreeNode* selected = trvGroups->Selected())
        return {selected->Text()};
    // Neither checked nor selected, for example in an empty tree: the caller gets an empty list
    // and passes it on to the export.
    return {};
}

void ShowOutlookContactsExport(bool currentOnly)
{
    // The dialog lives on the stack until the function ends, so its check boxes can still be read
    // after exec() has returned.
    TdlgOutlookContactsExport dialog(QApplication::activeWindow());
    dialog.CurrentOnly = currentOnly;
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The folder is stored before the export starts, so the choice is kept even when the export
    // fails.
    dialog.RememberFolder();
    const ContactsExport run{.Folder = dialog.Folder(),
                             .NoDuplicates = dialog.chkWatchForDupes->isChecked(),
                             .GroupsAsCategories = dialog.chkAddGroupsAsCats->isChecked()};
    if (currentOnly)
        AddCurrentMemberToOutlookContacts(ProgramMailStore(), run);
    else
        CreateOutlookContactsForSelectedMembers(ProgramMailStore(), run);
}

void ShowOutlookDistExport()
{
    TdlgOutlookDistExport dialog(QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.RememberFolder();
    // The groups are read after the window has closed; the tree still holds its check marks, since
    // closing hides this dialog and does not destroy it.
    CreateDistributionLists(ProgramMailStore(), dialog.Folder(), dialog.ChosenGroups(), true);
}
