/*
 * Lets the user choose which groups one or several members join, leave or keep, in a tree with
 * three check states. PromptForGroupMembership fills the tree, runs the dialog and turns its
 * result and ID lists into an answer. Menu entries, links, keys and the New Group button all go
 * through RunTreeCommand, which either changes the check marks or calls the shared group commands.
 * Refilling the tree keeps the marks by group ID. The lists are built from the marks only when the
 * dialog is accepted, in done().
 */
#include "ui/members/group_membership_dialog.h"

#include "database/data_module.h"
#include "foundation/prompts.h"
#include "foundation/settings/request_settings.h"
#include "members/group_tree.h"
#include "platform/program_state.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/group_check_tree.h"
#include "ui/controls/icons.h"
#include "ui/controls/link_label.h"
#include "ui/main/group_action_handlers.h"
#include "ui/main/member_action_handlers.h"
#include "ui/members/group_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// One list decides both which menu entries are available and what RunTreeCommand carries out. A
// new command must be added here first, or RunTreeCommand drops it without a message.
bool CommandAvailable(const QString& action)
{
    static const QStringList commands = {"actEditGroup",         "actDeleteGroup",     "actNewGroup",
                                         "actNewSubGroup",       "actGroupsFindGroup", "actGroupsSelectAll",
                                         "actGroupsDeselectAll", "actGroupsSkipAll"};
    return commands.contains(action);
}

}  // namespace

// Members are initialised in the order of their declaration, so the tree has to stay declared
// ahead of m_view and m_mouse, which are built from it.
TdlgGroupsOfUser::TdlgGroupsOfUser(QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel(this)), trvGroupMembership(new TVtjvCheckTreeView(this)),
      popEditGroup(new QMenu(this)), lnkSelectAll(new TLinkLabel("Select All", this)),
      lnkDeselectAll(new TLinkLabel("Deselect All", this)), lnkSkipAll(new TLinkLabel("Skip All", this)),
      chkSendWelcomeMessages(new QCheckBox("Send &Welcome Messages", this)),
      btnNewGroup(new QPushButton("&New Group...", this)),
      btnButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      m_view(std::make_unique<CheckTreeGroupView>(*trvGroupMembership)),
      m_mouse(new GroupTreeMouse(*trvGroupMembership, [this] {
          // Queued, so that the refill runs from the event loop after the mouse handler has
          // returned, and not while it may still be working with the tree's nodes.
          QMetaObject::invokeMethod(this, &TdlgGroupsOfUser::ReloadTree, Qt::QueuedConnection);
      }))
{
    setObjectName("dlgGroupsOfUser");
    setWindowTitle("Set Group Membership");
    lblHeading->setObjectName("lblHeading");
    lblHeading->setWordWrap(true);
    lblHeading->setBuddy(trvGroupMembership);
    trvGroupMembership->setObjectName("trvGroupMembership");
    trvGroupMembership->setHeaderHidden(true);
    trvGroupMembership->setRootIsDecorated(false);
    trvGroupMembership->SetCheckboxes(true);
    trvGroupMembership->AllowGrayed = true;
    trvGroupMembership->setContextMenuPolicy(Qt::CustomContextMenu);
    trvGroupMembership->setItemDelegate(new GroupCountDelegate(trvGroupMembership));
    trvGroupMembership->setMinimumSize(280, 220);
    trvGroupMembership->installEventFilter(this);
    trvGroupMembership->setToolTip(
        "Select the groups that you want the current member(s) to belong to.  There are three states for each "
        "group:\r\nCHECKED:  The selected member(s) will be added to the group\r\nUNCHECKED:  The selected "
        "member(s) will be removed from the group\r\nGRAYED: The status of the member(s) in the group will NOT be "
        "changed");
    popEditGroup->setObjectName("popEditGroup");
    lnkSelectAll->setObjectName("lnkSelectAll");
    lnkDeselectAll->setObjectName("lnkDeselectAll");
    lnkSkipAll->setObjectName("lnkSkipAll");
    lnkSkipAll->setToolTip("Sets all groups as grayed, meaning that the membership for the user for that group will "
                           "not be changed");
    chkSendWelcomeMessages->setObjectName("chkSendWelcomeMessages");
    btnNewGroup->setObjectName("btnNewGroup");
    btnButtons->setObjectName("btnButtons");
    btnButtons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    btnButtons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");

    auto* links = new QHBoxLayout;
    links->setSpacing(10);
    links->addWidget(chkSendWelcomeMessages);
    links->addStretch(1);
    links->addWidget(lnkSelectAll);
    links->addWidget(lnkDeselectAll);
    links->addWidget(lnkSkipAll);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnNewGroup);
    bottom->addStretch(1);
    bottom->addWidget(btnButtons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(trvGroupMembership, 1);
    layout->addLayout(links);
    layout->addLayout(bottom);

    setTabOrder(trvGroupMembership, chkSendWelcomeMessages);
    setTabOrder(chkSendWelcomeMessages, lnkSelectAll);
    setTabOrder(lnkSelectAll, lnkDeselectAll);
    setTabOrder(lnkDeselectAll, lnkSkipAll);
    setTabOrder(lnkSkipAll, btnNewGroup);
    setTabOrder(btnNewGroup, btnButtons);

    connect(btnButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(btnButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lnkSelectAll, &TLinkLabel::Clicked, this, [this] { RunTreeCommand("actGroupsSelectAll"); });
    connect(lnkDeselectAll, &TLinkLabel::Clicked, this, [this] { RunTreeCommand("actGroupsDeselectAll"); });
    connect(lnkSkipAll, &TLinkLabel::Clicked, this, [this] { RunTreeCommand("actGroupsSkipAll"); });
    connect(btnNewGroup, &QPushButton::clicked, this, &TdlgGroupsOfUser::NewGroup);
    connect(trvGroupMembership, &QWidget::customContextMenuRequested, this, &TdlgGroupsOfUser::ShowPopup);
    // Covers the mouse; changes made with the keyboard reach UpdateWelcomeBox through the key
    // release in eventFilter.
    connect(trvGroupMembership, &QTreeWidget::itemClicked, this, &TdlgGroupsOfUser::UpdateWelcomeBox);
    resize(400, 460);
}

// Defined here because the header only declares CheckTreeGroupView, and unique_ptr needs the
// complete type to delete it.
TdlgGroupsOfUser::~TdlgGroupsOfUser() = default;

// Grayed marks are allowed again after the fill, so that the third state is available whatever the
// fill did to that flag.
void TdlgGroupsOfUser::FillTree(const GroupTreeFill& fill)
{
    FillGroupCheckTreeStates(*trvGroupMembership, fill);
    trvGroupMembership->AllowGrayed = true;
}

// Tells the check mark alone, also while the box is disabled.
bool TdlgGroupsOfUser::GetSendWelcomeMessages() const
{
    return chkSendWelcomeMessages->isChecked();
}

// The box starts from the stored choice each time the dialog is shown, and done() stores it again
// on OK.
void TdlgGroupsOfUser::showEvent(QShowEvent* event)
{
    chkSendWelcomeMessages->setChecked(Instance<TAutomatedMessages>().AckManualEntries);
    UpdateWelcomeBox();
    QDialog::showEvent(event);
    trvGroupMembership->setFocus();
}

void TdlgGroupsOfUser::UpdateWelcomeBox()
{
    chkSendWelcomeMessages->setEnabled(Instance<TAutomatedMessages>().SendWelcomeMessageForUnassignedGroups);
}

// Repaints the whole viewport, since a resize by itself may redraw only the newly exposed part of
// the rows.
void TdlgGroupsOfUser::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    trvGroupMembership->viewport()->update();
}

// Sorts the nodes by their marks and picks the result. With 5 groups, 2 checked, 1 cleared and 2
// grayed give two IDs to join, one to leave, and Accepted. All 5 grayed give Rejected, as nothing
// would change. All 5 cleared need a confirmation and give kRemoveFromAllGroups; 4 cleared and 1
// grayed do not, because the member may still be in the grayed group.
void TdlgGroupsOfUser::done(int result)
{
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    const QList<TVtjvTreeNode*> nodes = trvGroupMembership->Nodes();
    // A tree without groups ends like Cancel, before the lists or the stored welcome choice are
    // touched.
    if (nodes.isEmpty()) {
        QDialog::done(QDialog::Rejected);
        return;
    }
    // OK can be pressed again after the question below was declined, so the lists start empty each
    // time.
    JoinGroups.clear();
    LeaveGroups.clear();
    int grayed = 0;
    for (TVtjvTreeNode* node : nodes) {
        switch (trvGroupMembership->GetNodeCheckState(node)) {
        case kChecked: JoinGroups << QString::number(node->Id()); break;
        case kUnchecked: LeaveGroups << QString::number(node->Id()); break;
        default: ++grayed; break;
        }
    }
    // The choice is kept even where the box is disabled: it is the default of the next manual entry.
    Instance<TAutomatedMessages>().AckManualEntries = chkSendWelcomeMessages->isChecked();
    if (grayed == nodes.size()) {
        QDialog::done(QDialog::Rejected);
        return;
    }
    if (LeaveGroups.size() == nodes.size()) {
        // Declining returns without closing the dialog. The lists stay filled until the next OK,
        // even if the user then cancels.
        if (Confirm("You have removed the selected members(s) from all groups. This will remove the contact from "
                    "the database. Are you sure you want to continue?"))
            QDialog::done(kRemoveFromAllGroups);
        return;
    }
    QDialog::done(QDialog::Accepted);
}

// Returning true consumes the key press, so the tree does not act on it a second time. Other keys
// go on to the tree, which changes its marks by itself.
bool TdlgGroupsOfUser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == trvGroupMembership && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<QKeyEvent&>(*event);
        switch (GroupTreeKey(key.key(), static_cast<int>(key.modifiers()))) {
        case GroupTreeKeyCommand::CheckAll: RunTreeCommand("actGroupsSelectAll"); return true;
        case GroupTreeKeyCommand::EditGroup: RunTreeCommand("actEditGroup"); return true;
        case GroupTreeKeyCommand::DeleteGroup: RunTreeCommand("actDeleteGroup"); return true;
        case GroupTreeKeyCommand::None: break;
        }
    }
    if (watched == trvGroupMembership && event->type() == QEvent::KeyRelease)
        UpdateWelcomeBox();
    return QDialog::eventFilter(watched, event);
}

// The point arrives in the coordinates of the tree's viewport, not of the tree widget, and has to
// be mapped from there.
void TdlgGroupsOfUser::ShowPopup(const QPoint& point)
{
    FillGroupTreeMenu(
        *popEditGroup, GroupTreeMenuItems(trvGroupMembership->Selected() != nullptr, true, false),
        [](const QString& action) { return CommandAvailable(action); },
        [this](const QString& action) { RunTreeCommand(action); });
    popEditGroup->exec(trvGroupMembership->viewport()->mapToGlobal(point));
}

// Runs a command in one of two ways: select, deselect and skip all are done on the tree directly,
// the rest goes to the shared handler of the group trees.
void TdlgGroupsOfUser::RunTreeCommand(const QString& action)
{
    if (!CommandAvailable(action))
        return;
    if (action == u"actGroupsSelectAll")
        trvGroupMembership->CheckAll(false);
    else if (action == u"actGroupsDeselectAll")
        trvGroupMembership->UncheckAll();
    else if (action == u"actGroupsSkipAll")
        trvGroupMembership->GrayAll();
    // The find command shares the prefix of the three mark commands but is not one of them, so it
    // is let through to the shared handler.
    if (action.startsWith(u"actGroups") && action != u"actGroupsFindGroup") {
        UpdateWelcomeBox();
        return;
    }
    RunGroupTreeDialogCommand(action, *m_view, *trvGroupMembership);
    // Nothing here tells whether the command was carried out or cancelled, so the tree is read
    // again in both cases; the marks survive it.
    if (action == u"actDeleteGroup" || action == u"actNewSubGroup" || action == u"actEditGroup")
        ReloadTree();
}

void TdlgGroupsOfUser::NewGroup()
{
    RunTreeCommand("actNewGroup");
}

// Marks are carried over by group ID and not by position, since rows can move, vanish or appear.
// With 3 checked and 7 grayed, after 7 is deleted and 9 added, 3 is checked again and 9 comes up
// unchecked, which OK would put in LeaveGroups.
void TdlgGroupsOfUser::ReloadTree()
{
    // The queued call from the mouse handler can arrive after the database was closed; the tree
    // then stays as it is.
    if (!dmQV().DatabaseOpen)
        return;
    QHash<int, int> states;
    for (TVtjvTreeNode* node : trvGroupMembership->Nodes())
        states.insert(node->Id(), trvGroupMembership->GetNodeCheckState(node));
    FillGroupCheckTree(*trvGroupMembership, QString());
    trvGroupMembership->AllowGrayed = true;
    for (TVtjvTreeNode* node : trvGroupMembership->Nodes())
        trvGroupMembership->SetNodeCheckState(node, states.value(node->Id(), kUnchecked));
}

// Callers must look at Result before the lists: after a declined removal and then Cancel,
// ClearedGroupIds still holds the IDs.
GroupMembershipAnswer PromptForGroupMembership(const GroupMembershipRequest& request)
{
    TdlgGroupsOfUser dialog(QApplication::activeWindow());
    dialog.lblHeading->setText(request.Heading);
    GroupTreeFill fill;
    if (request.Count <= 1) {
        fill.Mode = 1;
    } else {
        // For several members the mode is their count, capped at the largest int. A count of 12
        // gives 12; 3,000,000,000 gives 2,147,483,647, where a plain cast would turn negative.
        fill.Mode = static_cast<int>(std::min<qint64>(request.Count, std::numeric_limits<int>::max()));
        fill.MemberIDs = request.MemberIDs;
    }
    dialog.FillTree(fill);
    // A selection whose memberships were not read changes nothing until the user says so.
    if (request.Count > 1 && request.MemberIDs.isEmpty())
        dialog.trvGroupMembership->GrayAll();
    GroupMembershipAnswer answer;
    const int result = dialog.exec();
    // kRemoveFromAllGroups must differ from Qt's Accepted (1) and Rejected (0) for this mapping to
    // work.
    answer.Result = result == QDialog::Accepted      ? Answer::Ok
                    : result == kRemoveFromAllGroups ? Answer::No
                                                     : Answer::Cancel;
    answer.CheckedGroupIds = dialog.JoinGroups;
    answer.ClearedGroupIds = dialog.LeaveGroups;
    answer.SendWelcomeMessages = dialog.GetSendWelcomeMessages();
    return answer;
}
