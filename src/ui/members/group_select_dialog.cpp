/*
 * Asks for a group, and on request an e-mail address, and closes with OK only when the input
 * passes its checks. PromptToSelectGroup carries the options and start values from a GroupChoice
 * into the dialog and writes the answer back into it; PromptForGroupName wraps it for callers that
 * need just the name. The options for all groups and for several groups shape both the drop-down
 * and the validation, so changing one of them sets up the picker again.
 */
#include "ui/members/group_select_dialog.h"

#include "foundation/debug_log.h"
#include "foundation/prompts.h"
#include "members/group_information.h"
#include "members/group_name_rules.h"
#include "members/group_names.h"
#include "members/request_checks.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/group_tree_combo.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TdlgGroupSelect::TdlgGroupSelect(QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel(this)), lblGroup(new QLabel("&Group Name:", this)),
      cmbGroup(new TVtjvCheckTreeViewComboBox(this)), lblAddress(new QLabel("&E-mail Address:", this)),
      edtAddress(new QLineEdit(this)),
      btnButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName("dlgGroupSelect");
    setWindowTitle("Choose Group");
    lblHeading->setObjectName("lblHeading");
    lblHeading->setWordWrap(true);
    lblGroup->setObjectName("lblGroup");
    lblGroup->setBuddy(cmbGroup);
    cmbGroup->setObjectName("cmbGroup");
    cmbGroup->setMinimumWidth(260);
    lblAddress->setObjectName("lblAddress");
    lblAddress->setBuddy(edtAddress);
    edtAddress->setObjectName("edtAddress");
    btnButtons->setObjectName("btnButtons");
    btnButtons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    btnButtons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");

    auto* grid = new QGridLayout;
    grid->addWidget(lblGroup, 0, 0);
    grid->addWidget(cmbGroup, 0, 1);
    grid->addWidget(lblAddress, 1, 0);
    grid->addWidget(edtAddress, 1, 1);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(btnButtons);
    // Keeps the window from being made smaller than its layout needs, also after the address row
    // appears.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    setTabOrder(cmbGroup, edtAddress);
    setTabOrder(edtAddress, btnButtons);

    lblAddress->hide();
    edtAddress->hide();
    SetUpPicker();
    // The hint of the group under the mouse in the drop-down.
    connect(cmbGroup, &TVtjvCheckTreeViewComboBox::TreeViewMouseMove, this, [this](const QPoint& position) {
        TVtjvCheckTreeView& tree = *cmbGroup->Tree();
        const QTreeWidgetItem* item = tree.itemAt(position);
        // Away from a row the tip is cleared, or the last group's hint would stay.
        tree.setToolTip(item ? GetGroupDisplayText(item->text(0)) : QString());
    });
    // accept() ends in the overridden done(), which is where the input is validated.
    connect(btnButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(btnButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(380, sizeHint().height());
}

// Setting up the combo box may replace its text, so the text is kept and put back. This lets the
// setters be called before or after the group is filled in.
void TdlgGroupSelect::SetUpPicker()
{
    const QString text = cmbGroup->Text();
    InitGroupTreeCombo(*cmbGroup, m_allowAllGroups, m_multipleGroups);
    cmbGroup->SetTextSilently(text);
}

void TdlgGroupSelect::SetAllowAllGroups(bool allow)
{
    if (allow == m_allowAllGroups)
        return;
    m_allowAllGroups = allow;
    SetUpPicker();
}

void TdlgGroupSelect::SetMultipleGroups(bool multiple)
{
    if (multiple == m_multipleGroups)
        return;
    m_multipleGroups = multiple;
    SetUpPicker();
}

void TdlgGroupSelect::SetHeading(const QString& heading)
{
    lblHeading->setText(heading);
}

// Grows or shrinks the window by the height of the address row and keeps what the user added. If
// the hint goes from 120 to 150, a window 200 high becomes 230, and hiding the row takes it back
// to 200. The old hint must be read before the visibility changes.
void TdlgGroupSelect::ShowAddress(bool shown)
{
    if (shown == m_addressShown)
        return;
    m_addressShown = shown;
    const int before = sizeHint().height();
    lblAddress->setVisible(shown);
    edtAddress->setVisible(shown);
    resize(width(), height() + (sizeHint().height() - before));
}

// The first failed check puts the focus on its field and ends the validation, so the order of the
// checks is the order in which the user meets them.
bool TdlgGroupSelect::Validate()
{
    // Tests the flag and not the widget, because isVisible() is also false while the dialog itself
    // is not shown.
    if (m_addressShown && edtAddress->text().trimmed().isEmpty()) {
        ShowInformation("You have not specified an e-mail address.");
        edtAddress->setFocus();
        return false;
    }
    QString text = cmbGroup->Text().trimmed();
    // Where all groups are allowed, an empty text is not stopped here but goes on to the tests
    // below.
    if (!m_allowAllGroups && text.isEmpty()) {
        ShowInformation("You have not specified a group.");
        cmbGroup->setFocus();
        return false;
    }
    const bool meansAll = m_allowAllGroups && IsAllGroupsName(text, true);
    // A text that stands for all groups skips the name rules. The last argument follows the
    // picker: several names pass only where several groups may be chosen.
    if (!meansAll && !IsValidGroupName(text, true, true, !m_multipleGroups)) {
        cmbGroup->setFocus();
        return false;
    }
    if (m_checkGroup) {
        if (!CheckGroupSupported_GroupsCombo(text, m_allowAllGroups, true, false)) {
            cmbGroup->setFocus();
            return false;
        }
        // The caller reads the combo box after the dialog closes, so the text as checked, at least
        // trimmed, is written back to it.
        cmbGroup->SetTextSilently(text);
    }
    return true;
}

// Failed validation returns without closing, so the user can correct the input; Cancel is not
// validated. The end is logged before that return, so each start in the log has its end.
void TdlgGroupSelect::done(int result)
{
    if (result == QDialog::Accepted) {
        AddToDebugLog("TdlgSelectGroup.OKClick", "Start");
        const bool valid = Validate();
        AddToDebugLog("TdlgSelectGroup.OKClick", "End");
        if (!valid)
            return;
    }
    QDialog::done(result);
}

// On Cancel the choice is left untouched. On OK an empty GroupName stands for all groups,
// whichever accepted wording was in the box.
bool PromptToSelectGroup(QWidget* owner, GroupChoice& choice)
{
    TdlgGroupSelect dialog(owner);
    dialog.SetAllowAllGroups(choice.AllowAllGroups);
    dialog.SetCheckGroup(choice.CheckGroup);
    dialog.SetMultipleGroups(choice.MultipleGroups);
    dialog.cmbGroup->SetTextSilently(choice.GroupName);
    if (!choice.Caption.isEmpty())
        dialog.setWindowTitle(choice.Caption);
    dialog.SetHeading(choice.Heading);
    if (choice.ShowAddress) {
        dialog.ShowAddress(true);
        dialog.edtAddress->setText(choice.Address.GetDisplayText());
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Trimmed again because Validate writes its trimmed text back only when the group is checked.
    choice.GroupName = dialog.cmbGroup->Text().trimmed();
    if (IsAllGroupsName(choice.GroupName, false))
        choice.GroupName.clear();
    // The address is replaced only if its row was shown; otherwise the caller's own value stays.
    if (choice.ShowAddress)
        choice.Address.SetText(dialog.edtAddress->text().trimmed());
    return true;
}

// An empty result means Cancel, but also all groups where these are allowed. A caller that has to
// tell the two apart needs PromptToSelectGroup and its return value.
QString PromptForGroupName(QWidget* owner, const QString& caption, const QString& heading, const QString& initialGroup,
                           bool multipleGroups, bool allowAllGroups, bool checkGroup)
{
    GroupChoice choice{.Caption = caption,
                       .Heading = heading,
                       .GroupName = initialGroup,
                       .CheckGroup = checkGroup,
                       .AllowAllGroups = allowAllGroups,
                       .MultipleGroups = multipleGroups};
    if (!PromptToSelectGroup(owner, choice))
        return {};
    return choice.GroupName;
}
