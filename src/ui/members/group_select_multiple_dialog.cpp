#include "ui/members/group_select_multiple_dialog.h"

#include "database/data_module.h"
#include "foundation/prompts.h"
#include "members/group_tree.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/group_check_tree.h"
#include "ui/controls/icons.h"
#include "ui/controls/link_label.h"
#include "ui/main/group_action_handlers.h"
#include "ui/members/group_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kSendItem = 0;
constexpr int kExcludeItem = 1;

}  // namespace

TdlgGroupSelectMultiple::TdlgGroupSelectMultiple(QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel(this)), trvGroups(new TVtjvCheckTreeView(this)),
      popEditGroup(new QMenu(this)), cmbGroupSelection(new QComboBox(this)),
      lnkSelectAll(new TLinkLabel("Select All", this)), lnkDeselectAll(new TLinkLabel("Deselect All", this)),
      btnButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      m_view(std::make_unique<CheckTreeGroupView>(*trvGroups)), m_mouse(new GroupTreeMouse(*trvGroups, [this] {
          QMetaObject::invokeMethod(this, &TdlgGroupSelectMultiple::ReloadTree, Qt::QueuedConnection);
      }))
{
    setObjectName("dlgGroupSelectMultiple");
    setWindowTitle("Select Groups");
    lblHeading->setObjectName("lblHeading");
    lblHeading->setWordWrap(true);
    lblHeading->setBuddy(trvGroups);
    trvGroups->setObjectName("trvGroups");
    trvGroups->setHeaderHidden(true);
    trvGroups->setRootIsDecorated(false);
    trvGroups->SetCheckboxes(true);
    trvGroups->setContextMenuPolicy(Qt::CustomContextMenu);
    trvGroups->setItemDelegate(new GroupCountDelegate(trvGroups));
    trvGroups->setMinimumSize(260, 200);
    trvGroups->installEventFilter(this);
    popEditGroup->setObjectName("popEditGroup");
    cmbGroupSelection->setObjectName("cmbGroupSelection");
    cmbGroupSelection->addItem(ListIcon(ImageList::Toolbar16, 95), "Send to selected Groups");
    cmbGroupSelection->addItem(ListIcon(ImageList::Toolbar16, 162), "Exclude selected Groups");
    cmbGroupSelection->setCurrentIndex(kSendItem);
    lnkSelectAll->setObjectName("lnkSelectAll");
    lnkDeselectAll->setObjectName("lnkDeselectAll");
    btnButtons->setObjectName("btnButtons");
    btnButtons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    btnButtons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");

    auto* choice = new QHBoxLayout;
    choice->setSpacing(8);
    choice->addWidget(cmbGroupSelection);
    choice->addStretch(1);
    choice->addWidget(lnkSelectAll);
    choice->addWidget(lnkDeselectAll);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(trvGroups, 1);
    layout->addLayout(choice);
    layout->addWidget(btnButtons);

    setTabOrder(trvGroups, cmbGroupSelection);
    setTabOrder(cmbGroupSelection, lnkSelectAll);
    setTabOrder(lnkSelectAll, lnkDeselectAll);
    setTabOrder(lnkDeselectAll, btnButtons);

    connect(btnButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(btnButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lnkSelectAll, &TLinkLabel::Clicked, this, [this] { trvGroups->CheckAll(false); });
    connect(lnkDeselectAll, &TLinkLabel::Clicked, this, [this] { trvGroups->UncheckAll(); });
    connect(trvGroups, &QWidget::customContextMenuRequested, this, &TdlgGroupSelectMultiple::ShowPopup);
    connect(trvGroups, &QTreeWidget::itemDoubleClicked, this, &TdlgGroupSelectMultiple::TreeDoubleClick);
    resize(340, 420);
}

TdlgGroupSelectMultiple::~TdlgGroupSelectMultiple() = default;

void TdlgGroupSelectMultiple::SetHeading(const QString& heading)
{
    lblHeading->setText(heading);
}

void TdlgGroupSelectMultiple::SetGroups(const QString& groups)
{
    FillGroupCheckTree(*trvGroups, groups);
    m_filled = true;
}

void TdlgGroupSelectMultiple::SetExclude(bool exclude)
{
    cmbGroupSelection->setCurrentIndex(exclude ? kExcludeItem : kSendItem);
}

QString TdlgGroupSelectMultiple::Groups() const
{
    // Only the checked nodes count; a selected node that is not checked is no choice.
    const QList<GroupTreeNode> nodes = m_view->Nodes();
    if (cmbGroupSelection->currentIndex() == kExcludeItem) {
        const QString groups = GetTreeGroupsText(nodes, -1, false, false);
        return groups.isEmpty() ? QStringLiteral("ALL GROUPS") : groups;
    }
    return GetTreeGroupsText(nodes, -1, true, false);
}

bool TdlgGroupSelectMultiple::Exclude() const
{
    return cmbGroupSelection->currentIndex() == kExcludeItem &&
           !GetTreeGroupsText(m_view->Nodes(), -1, false, false).isEmpty();
}

void TdlgGroupSelectMultiple::showEvent(QShowEvent* event)
{
    if (!m_filled && trvGroups->topLevelItemCount() == 0 && dmQV().DatabaseOpen)
        SetGroups({});
    QDialog::showEvent(event);
    trvGroups->setFocus();
}

void TdlgGroupSelectMultiple::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The counts stand at the right edge, which moved.
    trvGroups->viewport()->update();
}

void TdlgGroupSelectMultiple::done(int result)
{
    if (result == QDialog::Accepted && Groups().isEmpty()) {
        ShowInformation("You have not selected any groups.");
        return;
    }
    QDialog::done(result);
}

bool TdlgGroupSelectMultiple::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == trvGroups && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<QKeyEvent&>(*event);
        switch (GroupTreeKey(key.key(), static_cast<int>(key.modifiers()))) {
        case GroupTreeKeyCommand::CheckAll: trvGroups->CheckAll(true); return true;
        case GroupTreeKeyCommand::EditGroup: RunTreeCommand("actEditGroup"); return true;
        case GroupTreeKeyCommand::DeleteGroup: RunTreeCommand("actDeleteGroup"); return true;
        case GroupTreeKeyCommand::None: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

/// Whether the group command of a menu entry can run here.
bool CommandAvailable(const QString& action)
{
    static const QStringList commands = {"actEditGroup",        "actDeleteGroup",     "actNewGroup",
                                         "actNewSubGroup",      "actGroupsFindGroup", "actGroupsSelectAll",
                                         "actGroupsDeselectAll"};
    return commands.contains(action);
}

}  // namespace

void TdlgGroupSelectMultiple::ShowPopup(const QPoint& point)
{
    FillGroupTreeMenu(
        *popEditGroup, GroupTreeMenuItems(trvGroups->Selected() != nullptr, false, false),
        [](const QString& action) { return CommandAvailable(action); },
        [this](const QString& action) { RunTreeCommand(action); });
    popEditGroup->exec(trvGroups->viewport()->mapToGlobal(point));
}

void TdlgGroupSelectMultiple::RunTreeCommand(const QString& action)
{
    if (!CommandAvailable(action))
        return;
    if (action == u"actGroupsSelectAll") {
        trvGroups->CheckAll(false);
        return;
    }
    if (action == u"actGroupsDeselectAll") {
        trvGroups->UncheckAll();
        return;
    }
    RunGroupTreeDialogCommand(action, *m_view, *trvGroups);
    if (action != u"actGroupsFindGroup")
        ReloadTree();
}

void TdlgGroupSelectMultiple::TreeDoubleClick()
{
    // A group without sub-groups is checked by a double-click.
    TVtjvTreeNode* node = trvGroups->Selected();
    m_mouse->Drag().DoubleClick(Now().MSecs());
    if (node && node->childCount() == 0)
        trvGroups->CheckNode(node, true);
    m_mouse->Drag().Reset(true, Now().MSecs());
}

void TdlgGroupSelectMultiple::ReloadTree()
{
    if (dmQV().DatabaseOpen)
        SetGroups(trvGroups->CheckedText(','));
}

bool PromptToSelectGroups(QWidget* owner, QString& groups, bool& exclude, const QString& heading)
{
    TdlgGroupSelectMultiple dialog(owner);
    dialog.SetHeading(heading);
    dialog.SetGroups(groups);
    dialog.SetExclude(exclude);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    groups = dialog.Groups();
    exclude = dialog.Exclude();
    return true;
}
