/*
 * Asks for a group name and selects the matching node in a group tree. FindGroupInTree runs the
 * prompt, hands the node texts to the shared search and moves the tree to the hit. The last search
 * text and the partial choice live in the program settings: they are read when the dialog is shown
 * and written when it closes, by Cancel too.
 */
#include "ui/members/group_find_dialog.h"

#include "app/program_settings.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "members/group_names.h"
#include "members/group_tree.h"
#include "platform/program_state.h"
#include "ui/controls/check_tree_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TdlgGroupFind::TdlgGroupFind(QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel("Search for Group", this)), lblName(new QLabel("&Name:", this)),
      cmbSearchText(new QComboBox(this)), chkAllowPartialMatches(new QCheckBox("Allow &partial matches", this)),
      btnButtons(new QDialogButtonBox(QDialogButtonBox::Cancel, this))
{
    setObjectName("dlgGroupFind");
    setWindowTitle("Find Group");
    lblHeading->setObjectName("lblHeading");
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);
    lblName->setObjectName("lblName");
    lblName->setBuddy(cmbSearchText);
    cmbSearchText->setObjectName("cmbSearchText");
    cmbSearchText->setEditable(true);
    cmbSearchText->setInsertPolicy(QComboBox::NoInsert);
    cmbSearchText->setMinimumWidth(240);
    chkAllowPartialMatches->setObjectName("chkAllowPartialMatches");
    btnButtons->setObjectName("btnButtons");
    QPushButton* find = btnButtons->addButton("&Find", QDialogButtonBox::AcceptRole);
    // UpdateFindButton looks the button up by this name and uses the result unchecked, so the two
    // names must stay the same.
    find->setObjectName("btnFind");
    find->setDefault(true);
    btnButtons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");

    auto* form = new QFormLayout;
    form->addRow(lblName, cmbSearchText);
    form->addRow(QString(), chkAllowPartialMatches);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addWidget(btnButtons);
    setTabOrder(cmbSearchText, chkAllowPartialMatches);
    setTabOrder(chkAllowPartialMatches, btnButtons);

    connect(btnButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(btnButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cmbSearchText, &QComboBox::editTextChanged, this, &TdlgGroupFind::UpdateFindButton);
}

QString TdlgGroupFind::SearchText() const
{
    return cmbSearchText->currentText().trimmed();
}

bool TdlgGroupFind::AllowPartialMatches() const
{
    return chkAllowPartialMatches->isChecked();
}

void TdlgGroupFind::showEvent(QShowEvent* event)
{
    const TProgramSettings& settings = Instance<TProgramSettings>();
    cmbSearchText->clear();
    cmbSearchText->addItems(GetGroupNames(false));
    // Must follow addItems: filling an empty combo box selects its first entry and would replace
    // the text of the last search.
    cmbSearchText->setEditText(settings.FindDlgGroupSearchText);
    chkAllowPartialMatches->setChecked(settings.FindDlgAllowPartialMatches);
    // The signal comes only when the text changes, so the button's first state is set here
    // directly.
    UpdateFindButton();
    QDialog::showEvent(event);
    cmbSearchText->setFocus();
    cmbSearchText->lineEdit()->selectAll();
}

// Accepting with a blank text, such as two spaces, leaves the dialog open and the settings as they
// were. The button is disabled then as well, but accept() can be reached without it.
void TdlgGroupFind::done(int result)
{
    if (result == QDialog::Accepted && SearchText().isEmpty())
        return;
    TProgramSettings& settings = Instance<TProgramSettings>();
    settings.FindDlgAllowPartialMatches = AllowPartialMatches();
    settings.FindDlgGroupSearchText = SearchText();
    QDialog::done(result);
}

void TdlgGroupFind::UpdateFindButton()
{
    btnButtons->findChild<QPushButton*>("btnFind")->setEnabled(!SearchText().isEmpty());
}

// Both outputs are overwritten whatever the answer, so values that the caller puts in them
// beforehand have no effect.
bool PromptFindGroup(QString& text, bool& partial)
{
    TdlgGroupFind dialog(QApplication::activeWindow());
    const bool found = dialog.exec() == QDialog::Accepted;
    text = dialog.SearchText();
    partial = dialog.AllowPartialMatches();
    return found;
}

void FindGroupInTree(TVtjvCheckTreeView& tree)
{
    QString text;
    bool partial = true;
    if (!PromptFindGroup(text, partial))
        return;
    const QList<TVtjvTreeNode*> nodes = tree.Nodes();
    QList<GroupTreeLine> lines;
    lines.reserve(nodes.size());
    // One line for each node in the same order, so that an index into the lines is also an index
    // into the nodes.
    for (const TVtjvTreeNode* node : nodes)
        lines.append({.Name = node->Text()});
    try {
        // An EError raised here skips the steps below: the tree keeps its selection and the user
        // sees the error's text.
        const int found = FindGroupTreeLineOrFail(lines, text, partial);
        TVtjvCheckTreeView::ExpandParents(nodes[found]);
        tree.SetItemIndex(found);
        tree.scrollToItem(nodes[found]);
        tree.setFocus();
    } catch (const EError& error) {
        ShowInformation(ErrorText(error));
    }
}
