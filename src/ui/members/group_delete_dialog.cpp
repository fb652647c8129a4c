/*
 * Asks what happens to members who would be left without a group, then deletes the named groups
 * one by one. ConfirmAndDeleteGroups gives the dialog its heading and the list of names, runs it
 * and passes the chosen target to each DeleteGroup call, with an empty target when the members are
 * to be removed. The choice is checked in done, so an unusable target keeps the dialog open and no
 * deletion has begun by then.
 */
#include "ui/members/group_delete_dialog.h"

#include "database/record_accessors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/text.h"
#include "members/group_deletion.h"
#include "members/group_information.h"
#include "members/group_names.h"
#include "members/request_checks.h"
#include "platform/program_state.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/group_tree_combo.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Neither radio button is checked at the start, so OK stays disabled until the user makes a
// choice.
TdlgGroupDelete::TdlgGroupDelete(QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel(this)),
      lblMembers(new QLabel("Members that only belong to this group should be:", this)),
      rdbDeleteMembers(new QRadioButton("&Removed from the mailing list", this)),
      rdbMoveMembers(new QRadioButton("&Moved to group:", this)), cmbGroup(new TVtjvCheckTreeViewComboBox(this)),
      btnButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName("dlgGroupDelete");
    setWindowTitle("Delete Group");
    lblHeading->setObjectName("lblHeading");
    lblHeading->setWordWrap(true);
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);
    lblMembers->setObjectName("lblMembers");
    rdbDeleteMembers->setObjectName("rdbDeleteMembers");
    rdbMoveMembers->setObjectName("rdbMoveMembers");
    cmbGroup->setObjectName("cmbGroup");
    cmbGroup->setMinimumWidth(200);
    btnButtons->setObjectName("btnButtons");
    btnButtons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    btnButtons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");

    auto* move = new QHBoxLayout;
    move->addWidget(rdbMoveMembers);
    move->addWidget(cmbGroup, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addSpacing(6);
    layout->addWidget(lblMembers);
    layout->addWidget(rdbDeleteMembers);
    layout->addLayout(move);
    layout->addStretch(1);
    layout->addWidget(btnButtons);
    setTabOrder(rdbDeleteMembers, rdbMoveMembers);
    setTabOrder(rdbMoveMembers, cmbGroup);
    setTabOrder(cmbGroup, btnButtons);

    InitGroupTreeCombo(*cmbGroup, false, false);
    // Set before Changed is connected, so offering the default group does not select the move
    // option by itself.
    cmbGroup->SetTextSilently(Instance<TDatabaseSettings>().GetDefaultGroup());
    // Entering a group implies moving the members to it. Clearing the text leaves the radio
    // buttons as they are.
    connect(cmbGroup, &TVtjvCheckTreeViewComboBox::Changed, this, [this] {
        if (!cmbGroup->Text().trimmed().isEmpty())
            rdbMoveMembers->setChecked(true);
    });
    connect(rdbDeleteMembers, &QRadioButton::toggled, this, &TdlgGroupDelete::UpdateOkButton);
    // Checking a button from code also emits toggled, so the combo's handler above enables OK
    // through this connection.
    connect(rdbMoveMembers, &QRadioButton::toggled, this, &TdlgGroupDelete::UpdateOkButton);
    // The hint of the group under the mouse in the drop-down.
    connect(cmbGroup, &TVtjvCheckTreeViewComboBox::TreeViewMouseMove, this, [this](const QPoint& position) {
        TVtjvCheckTreeView& tree = *cmbGroup->Tree();
        const QTreeWidgetItem* item = tree.itemAt(position);
        // The empty text clears the hint when the mouse is over no group, so the last one does not
        // linger.
        tree.setToolTip(item ? GetGroupDisplayText(item->text(0)) : QString());
    });
    connect(btnButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(btnButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    UpdateOkButton();
    resize(420, sizeHint().height());
}

void TdlgGroupDelete::SetHeading(const QString& heading)
{
    lblHeading->setText(heading);
}

QString TdlgGroupDelete::TargetGroup() const
{
    return rdbMoveMembers->isChecked() ? cmbGroup->Text().trimmed() : QString();
}

void TdlgGroupDelete::UpdateOkButton()
{
    btnButtons->button(QDialogButtonBox::Ok)->setEnabled(rdbDeleteMembers->isChecked() || rdbMoveMembers->isChecked());
}

// Both accept and reject end up here. Returning without calling the base method keeps the dialog
// open; a cancel skips the checks.
void TdlgGroupDelete::done(int result)
{
    if (result == QDialog::Accepted) {
        // Covers an accept that reaches the dialog by a way other than the OK button.
        if (!rdbDeleteMembers->isChecked() && !rdbMoveMembers->isChecked()) {
            ShowInformation("Specify what happens to existing members of this group.");
            return;
        }
        if (rdbMoveMembers->isChecked()) {
            QString text = cmbGroup->Text().trimmed();
            if (!CheckGroupSupported_GroupsCombo(text, false, true, false)) {
                cmbGroup->setFocus();
                return;
            }
            // Stores the text that passed the check, because TargetGroup reads the combo again
            // after the dialog has closed.
            cmbGroup->SetTextSilently(text);
            // Compares the target with every group in the run, not just the first. When Sales and
            // News are being deleted, moving to News is refused, since it would go in the same
            // run.
            if (std::any_of(m_deleting.begin(), m_deleting.end(),
                            [&](const QString& name) { return SameText(name, text); })) {
                ShowInformation("The group you are deleting and the group you are moving to are identical.");
                return;
            }
        }
    }
    QDialog::done(result);
}

// An empty list gives false without showing the dialog.
bool ConfirmAndDeleteGroups(QWidget* owner, const QStringList& names)
{
    if (names.isEmpty())
        return false;
    TdlgGroupDelete dialog(owner);
    dialog.SetHeading(names.size() == 1 ? Format("Are you sure you want to delete the group, %s?", names.first())
                                        : Format("Are you sure you want to delete the %s selected groups?",
                                                 FormatThousands(names.size())));
    dialog.SetGroupsToDelete(names);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString target = dialog.TargetGroup();
    const auto hourglass = ShowHourglass();
    // The destructor runs on every way out of the function, including a break from the loop or an
    // exception. Being declared after the hourglass, it is destroyed first, so the refresh still
    // runs under the wait cursor.
    struct RefreshAfter {
        ~RefreshAfter() { RefreshGroupLists(true); }
    } refresh;
    // Groups deleted before a failure stay deleted. If the second of three fails, the first is
    // gone, the third is untouched and the result is still true.
    for (const QString& name : names)
        if (!DeleteGroup(name, target, false))
            break;
    return true;
}

bool PromptToDeleteGroup(const QString& name)
{
    if (name.isEmpty())
        return false;
    return ConfirmAndDeleteGroups(QApplication::activeWindow(), {name});
}
