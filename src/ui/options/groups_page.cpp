#include "ui/options/groups_page.h"

#include "app/program_start.h"
#include "database/data_module.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "incoming/retrieval_accounts.h"
#include "members/group_information.h"
#include "members/group_tree.h"
#include "members/request_checks.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/member_sending_options.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/group_check_tree.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/group_tree_combo.h"
#include "ui/controls/icons.h"
#include "ui/main/group_action_handlers.h"
#include "ui/members/group_dialogs.h"
#include "ui/members/group_find_dialog.h"
#include "ui/options/page_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/// The text that a group-action combo draws for a code.
QString GroupActionText(int code, bool subscribe)
{
    switch (RequestGroupAction(code)) {
    case RequestGroupAction::DefaultGroup: return "Add contact to the default group";
    case RequestGroupAction::ErrorList:
        return subscribe ? "Add subscribe to the Error List" : "Add unsubscribe to the Error List";
    case RequestGroupAction::Prompt: return "Prompt for a group";
    case RequestGroupAction::CreateGroup: return "Automatically create group";
    case RequestGroupAction::RemoveFromAll: return "Remove member from all groups";
    }
    return "ERROR";
}

void FillGroupActionCombo(QComboBox& combo, std::initializer_list<int> codes, bool subscribe)
{
    for (int code : codes)
        combo.addItem(GroupActionText(code, subscribe), code);
}

/// The code of the chosen item; -1 when none is chosen.
int ChosenCode(const QComboBox& combo)
{
    return combo.currentIndex() >= 0 ? combo.currentData().toInt() : -1;
}

bool PopAccountEnabled()
{
    return Instance<TRetrievalAccounts>().HasEnabledPopAccount();
}

QLabel* Heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

int GetGroupActionCode(int chosenCode, bool popAccountEnabled)
{
    const int code = chosenCode < 0 ? int(RequestGroupAction::Prompt) : chosenCode;
    if (code == int(RequestGroupAction::Prompt) && popAccountEnabled)
        return int(RequestGroupAction::ErrorList);
    return code;
}

OptionsGroupsPage::OptionsGroupsPage(OptionsDialogContext& context)
    : OptionsPage(context, OptionsPageIndex::Groups), lblGroups(new QLabel("&Groups in this mailing list:", this)),
      trvGroups(new TVtjvCheckTreeView(this)), btnNewGroup(new QPushButton("&New Group...", this)),
      btnEditGroup(new QPushButton("&Edit Group...", this)), btnDeleteGroup(new QPushButton("&Delete Group...", this)),
      chkAllowGroupNesting(new QCheckBox("Allow &sub-grouping", this)),
      grpGroupOptions(new QGroupBox("Group Options", this)),
      cmbSubscribeDefaultGroup(new TVtjvCheckTreeViewComboBox(grpGroupOptions)),
      cmbSubscribeInvalidGroup(new QComboBox(grpGroupOptions)), cmbSubscribeNoGroup(new QComboBox(grpGroupOptions)),
      cmbUnsubscribeInvalidGroup(new QComboBox(grpGroupOptions)), cmbUnsubscribeNoGroup(new QComboBox(grpGroupOptions)),
      popGroups(new QMenu(this)), m_view(std::make_unique<CheckTreeGroupView>(*trvGroups)),
      m_mouse(new GroupTreeMouse(*trvGroups, [this] {
          QMetaObject::invokeMethod(
              this, [this] { LoadGroupTree(true); }, Qt::QueuedConnection);
      }))
{
    BuildControls();
    BindControls();
    Connect();
    PadPageButtons(*this);
}

OptionsGroupsPage::~OptionsGroupsPage() = default;

void OptionsGroupsPage::BuildControls()
{
    lblGroups->setObjectName("lblGroups");
    lblGroups->setBuddy(trvGroups);
    trvGroups->setObjectName("trvGroups");
    trvGroups->setHeaderHidden(true);
    trvGroups->SetCheckboxes(false);
    trvGroups->setContextMenuPolicy(Qt::CustomContextMenu);
    trvGroups->setItemDelegate(new GroupCountDelegate(trvGroups));
    trvGroups->setMinimumHeight(120);
    trvGroups->installEventFilter(this);
    btnNewGroup->setObjectName("btnNewGroup");
    btnEditGroup->setObjectName("btnEditGroup");
    btnDeleteGroup->setObjectName("btnDeleteGroup");
    chkAllowGroupNesting->setObjectName("chkAllowGroupNesting");
    grpGroupOptions->setObjectName("grpGroupOptions");
    cmbSubscribeDefaultGroup->setObjectName("cmbSubscribeDefaultGroup");
    cmbSubscribeDefaultGroup->SetCheckboxes(false);
    cmbSubscribeInvalidGroup->setObjectName("cmbSubscribeInvalidGroup");
    cmbSubscribeNoGroup->setObjectName("cmbSubscribeNoGroup");
    cmbUnsubscribeInvalidGroup->setObjectName("cmbUnsubscribeInvalidGroup");
    cmbUnsubscribeNoGroup->setObjectName("cmbUnsubscribeNoGroup");
    popGroups->setObjectName("popGroups");
    FillGroupActionCombo(*cmbSubscribeInvalidGroup, {0, 1, 2, 3}, true);
    FillGroupActionCombo(*cmbSubscribeNoGroup, {0, 1, 2}, true);
    FillGroupActionCombo(*cmbUnsubscribeInvalidGroup, {4, 1, 2}, false);
    FillGroupActionCombo(*cmbUnsubscribeNoGroup, {4, 1, 2}, false);

    // The group commands work through the group dialogs; a command whose dialog is not there is not offered.

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnNewGroup);
    buttons->addWidget(btnEditGroup);
    buttons->addWidget(btnDeleteGroup);
    buttons->addStretch(1);
    auto* tree = new QHBoxLayout;
    tree->addWidget(trvGroups, 1);
    tree->addLayout(buttons);

    auto* defaultLabel = new QLabel("De&fault group:", grpGroupOptions);
    defaultLabel->setBuddy(cmbSubscribeDefaultGroup);
    auto* subscribeWrong = new QLabel("If an &unknown group is specified:", grpGroupOptions);
    subscribeWrong->setBuddy(cmbSubscribeInvalidGroup);
    auto* subscribeNone = new QLabel("If n&o group is specified:", grpGroupOptions);
    subscribeNone->setBuddy(cmbSubscribeNoGroup);
    auto* unsubscribeWrong = new QLabel("If an un&known group is specified:", grpGroupOptions);
    unsubscribeWrong->setBuddy(cmbUnsubscribeInvalidGroup);
    auto* unsubscribeNone = new QLabel("If no g&roup is specified:", grpGroupOptions);
    unsubscribeNone->setBuddy(cmbUnsubscribeNoGroup);

    auto* options = new QGridLayout(grpGroupOptions);
    options->setColumnStretch(1, 1);
    options->addWidget(defaultLabel, 0, 0);
    options->addWidget(cmbSubscribeDefaultGroup, 0, 1);
    options->addWidget(Heading("Subscribing", grpGroupOptions), 1, 0, 1, 2);
    options->addWidget(subscribeWrong, 2, 0);
    options->addWidget(cmbSubscribeInvalidGroup, 2, 1);
    options->addWidget(subscribeNone, 3, 0);
    options->addWidget(cmbSubscribeNoGroup, 3, 1);
    options->addWidget(Heading("Unsubscribing", grpGroupOptions), 4, 0, 1, 2);
    options->addWidget(unsubscribeWrong, 5, 0);
    options->addWidget(cmbUnsubscribeInvalidGroup, 5, 1);
    options->addWidget(unsubscribeNone, 6, 0);
    options->addWidget(cmbUnsubscribeNoGroup, 6, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblGroups);
    layout->addLayout(tree, 1);
    layout->addWidget(chkAllowGroupNesting);
    layout->addWidget(grpGroupOptions);

    setTabOrder(trvGroups, btnNewGroup);
    setTabOrder(btnNewGroup, btnEditGroup);
    setTabOrder(btnEditGroup, btnDeleteGroup);
    setTabOrder(btnDeleteGroup, chkAllowGroupNesting);
    setTabOrder(chkAllowGroupNesting, cmbSubscribeDefaultGroup);
    setTabOrder(cmbSubscribeDefaultGroup, cmbSubscribeInvalidGroup);
    setTabOrder(cmbSubscribeInvalidGroup, cmbSubscribeNoGroup);
    setTabOrder(cmbSubscribeNoGroup, cmbUnsubscribeInvalidGroup);
    setTabOrder(cmbUnsubscribeInvalidGroup, cmbUnsubscribeNoGroup);
}

void OptionsGroupsPage::BindControls()
{
    TDatabaseSettings& database = Instance<TDatabaseSettings>();
    const auto bindAction = [this](QComboBox* combo, int& field) {
        Bindings().Bind(
            [combo, &field] {
                // -1 is the older form of asking.
                const int code = field == -1 ? int(RequestGroupAction::Prompt) : field;
                combo->setCurrentIndex(combo->findData(code));
            },
            [combo, &field] { field = GetGroupActionCode(ChosenCode(*combo), PopAccountEnabled()); });
    };
    bindAction(cmbSubscribeInvalidGroup, database.WrongGroupWhenSubscribe);
    bindAction(cmbSubscribeNoGroup, database.NoGroupWhenSubscribe);
    bindAction(cmbUnsubscribeInvalidGroup, database.WrongGroupWhenUnsubscribe);
    bindAction(cmbUnsubscribeNoGroup, database.NoGroupWhenUnsubscribe);
    // An empty setting shows the first group of the list, as requests would use it.
    Bindings().Bind(
        [this, &database] {
            cmbSubscribeDefaultGroup->SetTextSilently(database.DefaultGroup.trimmed());
            cmbSubscribeDefaultGroup->SetTextSilently(GetDefaultGroupText());
        },
        [this, &database] { database.DefaultGroup = GetDefaultGroupText(); });
}

void OptionsGroupsPage::Connect()
{
    connect(btnNewGroup, &QPushButton::clicked, this, [this] { NewGroup(); });
    connect(btnEditGroup, &QPushButton::clicked, this, [this] { EditGroup(); });
    connect(btnDeleteGroup, &QPushButton::clicked, this, [this] { DeleteGroups(); });
    connect(chkAllowGroupNesting, &QCheckBox::clicked, this, [this] { AllowSubGroupingClicked(); });
    connect(trvGroups, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) { ShowPopup(point); });
    connect(trvGroups, &QTreeWidget::itemDoubleClicked, this, [this] { TreeDoubleClick(); });
    // The hint of the group under the mouse, in the tree and in the default group's drop-down.
    trvGroups->setMouseTracking(true);
    connect(trvGroups, &QTreeWidget::itemEntered, this,
            [this](QTreeWidgetItem* item) { trvGroups->setToolTip(GetGroupDisplayText(item->text(0))); });
    connect(cmbSubscribeDefaultGroup, &TVtjvCheckTreeViewComboBox::TreeViewMouseMove, this,
            [this](const QPoint& position) {
                TVtjvCheckTreeView& tree = *cmbSubscribeDefaultGroup->Tree();
                const QTreeWidgetItem* item = tree.itemAt(position);
                tree.setToolTip(item ? GetGroupDisplayText(item->text(0)) : QString());
            });
    for (QComboBox* combo :
         {cmbSubscribeInvalidGroup, cmbSubscribeNoGroup, cmbUnsubscribeInvalidGroup, cmbUnsubscribeNoGroup})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            if (Context().Loaded())
                CheckInvalidGroupActions(true);
        });
}

void OptionsGroupsPage::Load()
{
    chkAllowGroupNesting->setChecked(Instance<TDatabaseSettings>().AllowSubGroups);
    LoadGroupTree(false);
    ReloadGroupCombos();
    OptionsPage::Load();
}

void OptionsGroupsPage::AfterLoad()
{
    CheckInvalidGroupActions(false);
}

void OptionsGroupsPage::showEvent(QShowEvent* event)
{
    OptionsPage::showEvent(event);
    LoadGroupTree(false);
}

void OptionsGroupsPage::LoadGroupTree(bool force)
{
    const bool subGroups = Instance<TDatabaseSettings>().AllowSubGroups;
    if (!force && trvGroups->topLevelItemCount() > 0 && m_treeShowsSubGroups == subGroups)
        return;
    if (!dmQV().DatabaseOpen) {
        trvGroups->clear();
        return;
    }
    FillGroupCheckTree(*trvGroups, {});
    m_treeShowsSubGroups = subGroups;
}

QList<QWidget*> OptionsGroupsPage::WidthFollowers() const
{
    return {grpGroupOptions};
}

void OptionsGroupsPage::HideGroupOptions(bool hide)
{
    grpGroupOptions->setVisible(!hide);
}

bool OptionsGroupsPage::CheckInvalidGroupActions(bool showMessage)
{
    const auto asks = [](const QComboBox& combo) { return ChosenCode(combo) == int(RequestGroupAction::Prompt); };
    if (!(asks(*cmbSubscribeInvalidGroup) || asks(*cmbUnsubscribeInvalidGroup)) || !PopAccountEnabled())
        return false;
    if (showMessage)
        ShowError(QString("Confirmation when an invalid group is specified is not possible when retrieving messages "
                          "from a POP account.  This option will be changed to add invalid items to your errors "
                          "list.  You can edit and reprocess such invalid items in %1 mode in the main menu.")
                      .arg("Processing Errors"));
    for (QComboBox* combo : {cmbSubscribeInvalidGroup, cmbUnsubscribeInvalidGroup})
        if (asks(*combo)) {
            const QSignalBlocker blocker(combo);
            combo->setCurrentIndex(combo->findData(int(RequestGroupAction::ErrorList)));
        }
    return true;
}

QString OptionsGroupsPage::GetDefaultGroupText() const
{
    const QString text = cmbSubscribeDefaultGroup->Text().trimmed();
    if (!text.isEmpty())
        return text;
    if (cmbSubscribeDefaultGroup->Tree()->topLevelItemCount() > 0)
        return cmbSubscribeDefaultGroup->Tree()->topLevelItem(0)->text(0);
    return "General";
}

void OptionsGroupsPage::ReloadGroupCombos()
{
    const QString text = cmbSubscribeDefaultGroup->Text();
    if (dmQV().DatabaseOpen)
        InitGroupTreeCombo(*cmbSubscribeDefaultGroup, false, false);
    cmbSubscribeDefaultGroup->SetTextSilently(text);
}

CheckResult OptionsGroupsPage::Check(OptionsCheck check)
{
    switch (check) {
    case OptionsCheck::InvalidGroupActions:
        // The rule mends what it finds; the dialog goes on with the mended choice.
        CheckInvalidGroupActions(true);
        return CheckResult::Pass;
    case OptionsCheck::DefaultGroup: {
        QString text = GetDefaultGroupText();
        const bool supported = CheckGroupSupported_GroupsCombo(text, false, false, false);
        cmbSubscribeDefaultGroup->SetTextSilently(text);
        if (!supported)
            return CheckResult::StopAtPage;
        // A group that the check created belongs in the tree and the combos.
        if (trvGroups->FindNodeByText(text) == nullptr) {
            LoadGroupTree(true);
            ReloadGroupCombos();
        }
        return CheckResult::Pass;
    }
    default: return CheckResult::Pass;
    }
}

namespace {

GroupDialogOptions DialogOptions(OptionsDialogContext& context)
{
    GroupDialogOptions options;
    const auto boxChecked = [&context](OptionsPageIndex page, const char* name, bool fallback) {
        const auto* box = context.Page(page).findChild<QCheckBox*>(name);
        return box ? box->isChecked() : fallback;
    };
    options.SubscribeDoubleOptIn = boxChecked(OptionsPageIndex::OptIn, "chkSubscribeDoubleOptIn",
                                              Instance<TDoubleOptInSettings>().SubscribeDoubleOptIn);
    options.UnsubscribeDoubleOptIn = boxChecked(OptionsPageIndex::OptIn, "chkUnsubscribeDoubleOptOut",
                                                Instance<TDoubleOptInSettings>().UnsubscribeDoubleOptIn);
    options.AllowMemberSending = boxChecked(OptionsPageIndex::MemberSending, "chkMemberSendingEnabled",
                                            Instance<TMemberSendingOptions>().AllowMemberSending);
    return options;
}

}  // namespace

GroupDialogOptions OptionsGroupDialogOptions(OptionsDialogContext& context)
{
    return DialogOptions(context);
}

void OptionsGroupsPage::GroupsChangedHere(const QString& renamedFrom, const QString& renamedTo)
{
    Context().Page(OptionsPageIndex::MemberSending).GroupsChanged(renamedFrom, renamedTo);
    Context().Page(OptionsPageIndex::AutoEmails).GroupsChanged(renamedFrom, renamedTo);
}

void OptionsGroupsPage::NewGroup()
{
    try {
        CreateGroupInTree(m_view.get(), false, DialogOptions(Context()));
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
    }
    ReloadGroupCombos();
    GroupsChangedHere();
}

void OptionsGroupsPage::EditGroup()
{
    TVtjvTreeNode* node = trvGroups->Selected();
    if (!node) {
        ShowInformation("Select a group to edit.");
        return;
    }
    const int groupId = node->Id();
    const QString oldName = node->Text();
    const bool defaultShowed = cmbSubscribeDefaultGroup->Text().compare(oldName, Qt::CaseInsensitive) == 0;
    try {
        EditGroupInTree(oldName, m_view.get(), DialogOptions(Context()));
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
    }
    // The tree carries the group's possibly new name.
    QString newName = oldName;
    for (const GroupTreeNode& each : m_view->Nodes())
        if (each.GroupID == groupId)
            newName = each.Text;
    trvGroups->viewport()->update();
    ReloadGroupCombos();
    if (defaultShowed)
        cmbSubscribeDefaultGroup->SetTextSilently(newName);
    GroupsChangedHere(oldName, newName);
}

void OptionsGroupsPage::DeleteGroups()
{
    try {
        DeleteTreeGroups(*m_view);
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
    }
    trvGroups->clear();
    if (isVisible())
        LoadGroupTree(true);
    ReloadGroupCombos();
    if (!SupportedGroup(cmbSubscribeDefaultGroup->Text().trimmed())) {
        cmbSubscribeDefaultGroup->SetTextSilently({});
        cmbSubscribeDefaultGroup->SetTextSilently(GetDefaultGroupText());
    }
    GroupsChangedHere();
}

void OptionsGroupsPage::AllowSubGroupingClicked()
{
    // Stored at once: the groups' nesting is shown by it everywhere, and Cancel does not undo it.
    Instance<TDatabaseSettings>().AllowSubGroups = chkAllowGroupNesting->isChecked();
    trvGroups->clear();
    if (isVisible())
        LoadGroupTree(true);
    Instance<MainWindowView>().FillGroupTree();
    Context().Page(OptionsPageIndex::MemberSending).DependenciesChanged();
    ReloadGroupCombos();
    GroupsChangedHere();
}

void OptionsGroupsPage::ShowPopup(const QPoint& point)
{
    // The tree has no check boxes, so selecting all means nothing here.
    const auto available = [](const QString& action) {
        static const QStringList commands = {"actEditGroup", "actDeleteGroup", "actNewGroup", "actNewSubGroup",
                                             "actGroupsFindGroup"};
        return commands.contains(action);
    };
    FillGroupTreeMenu(*popGroups, GroupTreeMenuItems(trvGroups->Selected() != nullptr, false, false), available,
                      [this](const QString& action) { RunTreeCommand(action); });
    if (!popGroups->isEmpty())
        popGroups->popup(trvGroups->viewport()->mapToGlobal(point));
}

void OptionsGroupsPage::RunTreeCommand(const QString& action)
{
    if (action == u"actEditGroup")
        EditGroup();
    else if (action == u"actDeleteGroup")
        DeleteGroups();
    else if (action == u"actNewGroup")
        NewGroup();
    else if (action == u"actNewSubGroup" && trvGroups->Selected()) {
        try {
            CreateGroupInTree(m_view.get(), true, DialogOptions(Context()));
        } catch (const std::exception& error) {
            ShowError(QString::fromUtf8(error.what()));
        }
        ReloadGroupCombos();
        GroupsChangedHere();
    } else if (action == u"actGroupsFindGroup")
        FindGroupInTree(*trvGroups);
}

void OptionsGroupsPage::TreeDoubleClick()
{
    TVtjvTreeNode* node = trvGroups->Selected();
    m_mouse->Drag().DoubleClick(Now().MSecs());
    if (node && node->childCount() == 0)
        EditGroup();
    m_mouse->Drag().Reset(true, Now().MSecs());
}

bool OptionsGroupsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == trvGroups && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<QKeyEvent&>(*event);
        switch (GroupTreeKey(key.key(), int(key.modifiers()))) {
        case GroupTreeKeyCommand::EditGroup: EditGroup(); return true;
        case GroupTreeKeyCommand::DeleteGroup: DeleteGroups(); return true;
        case GroupTreeKeyCommand::CheckAll:
        case GroupTreeKeyCommand::None: break;
        }
    }
    return OptionsPage::eventFilter(watched, event);
}

std::unique_ptr<OptionsPage> MakeGroupsPage(OptionsDialogContext& context)
{
    return std::make_unique<OptionsGroupsPage>(context);
}
