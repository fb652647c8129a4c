#include "ui/members/member_edit_dialog.h"

#include "app/program_settings.h"
#include "database/data_module.h"
#include "database/member_lookup.h"
#include "database/tables.h"
#include "foundation/errors.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/settings/request_settings.h"
#include "members/membership.h"
#include "members/request_checks.h"
#include "platform/program_state.h"
#include "sending/member_sending_options.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/form_placement.h"
#include "ui/controls/group_check_tree.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/icons.h"
#include "ui/controls/ribbon.h"
#include "ui/main/group_action_handlers.h"
#include "ui/main/member_action_handlers.h"
#include "ui/members/group_dialogs.h"
#include "ui/members/member_properties_frame.h"
#include "ui/members/phone_call_dialog.h"
#include "ui/options/options_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

/// A phone number: at least 6 characters, beginning with "+", "-" or a digit, holding a digit.
bool IsPhoneNumber(const QString& text)
{
    const QString number = text.trimmed();
    return number.size() >= 6 && (number.front() == '+' || number.front() == '-' || number.front().isDigit()) &&
           std::any_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); });
}

}  // namespace

TdlgMemberEdit::TdlgMemberEdit(QWidget* owner)
    : QDialog(owner), m_frame(nullptr), m_ribbon(new Ribbon(this)), m_placement(nullptr)
{
    setObjectName("dlgMemberEdit");
    setSizeGripEnabled(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_frame = new TfraMemberProperties(this, false, [this] {
        if (!windowTitle().contains('*'))
            SetCaption(windowTitle() + " *");
        UpdateActions();
    });
    m_frame->OnViewerResult = [this](int result) {
        if (m_frame->SaveMember()) {
            m_result = result;
            m_closing = true;
            done(result);
        }
    };
    m_frame->OnPageChanged = [this](int page) { PageChanged(page); };
    column->addWidget(m_ribbon);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    body->addWidget(m_frame);
    column->addLayout(body, 1);

    MakeAction("actSaveAndClose", "Save and Close", "Save changes to this member and close", [this] {
        SaveAndClose(kMemberEditSaved);
    })->setIcon(QIcon::fromTheme("document-save"));
    MakeAction("actCancel", "Cancel", "Cancel changes to this member", [this] {
        m_result = kMemberEditCancelled;
        m_closing = true;
        done(kMemberEditCancelled);
    })->setIcon(PictureIcon(14));
    MakeAction("actEmailMember", "Email Member", "Send an email to the member (using your default email software)",
               [this] { SaveAndClose(kMemberEditEmail); })
        ->setIcon(PictureIcon(109));
    MakeAction("actSendSMS", "Send SMS", "Send a SMS text to the member", [this] {
        SaveAndClose(kMemberEditSms);
    })->setIcon(PictureIcon(9));
    MakeAction("actTelephone", "Telephone Member...", "Dial the member's phone number", [this] {
        SaveAndClose(kMemberEditPhone);
    })->setIcon(PictureIcon(7));
    MakeAction("actExport", "Export", "Export or print this member record", [] {});
    MakeAction("actDelete", "Delete", "Remove the current member from your mailing list", [this] {
        DeleteMember();
    })->setIcon(PictureIcon(20));
    MakeAction("actPrior", "Prior", "Display the previous member", [this] {
        Step(false);
    })->setIcon(QIcon::fromTheme("go-previous"));
    MakeAction("actNext", "Next", "Display the next member", [this] {
        Step(true);
    })->setIcon(QIcon::fromTheme("go-next"));
    MakeAction("actHelp", "Help", "Display member editing help", [this] { ShowHelpTopic(this, "index67.htm"); });
    MakeAction("actClose", "Close", "Close dialog", [this] { close(); });
    MakeAction("actCreateGroup", "Create Group", "Create a new mailing list group", [this] {
        CreateGroup();
    })->setIcon(PictureIcon(96));
    MakeAction("actEditGroups", "Edit Groups", "Edit groups of this mailing list", [this] {
        EditGroups();
    })->setIcon(PictureIcon(95));
    BuildRibbon();
    SetCaption("Edit Member");
    resize(640, 600);
    m_placement = new FormPlacement(*this, "MemberEdit");
    // The commands follow the focus, the clipboard and the frame's edits; nothing polls.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this] { UpdateActions(); });
    m_frame->OnEditStateChanged = [this] { UpdateActions(); };
}

TdlgMemberEdit::~TdlgMemberEdit() = default;

QAction* TdlgMemberEdit::MakeAction(const QString& name, const QString& caption, const QString& hint,
                                    std::function<void()> run)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    QObject::connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    m_actions.insert(name, action);
    addAction(action);
    return action;
}

void TdlgMemberEdit::BuildRibbon()
{
    m_ribbon->setObjectName("rbnMember");
    RibbonPage* home = m_ribbon->AddPage("&Home", "tabHome");
    const auto group = [&](const char* title, const char* name) {
        RibbonGroup* g = home->AddGroup(title, {}, name);
        g->setObjectName(name);
        m_groups.insert(name, g);
        return g;
    };
    const auto frameAction = [this](const char* name) { return m_frame->Action(name); };
    RibbonGroup* actions = group("Actions", "tpnActions");
    actions->AddAction(Action("actSaveAndClose"), RibbonButtonSize::Large);
    actions->AddAction(Action("actCancel"), RibbonButtonSize::Small);
    actions->AddAction(Action("actDelete"), RibbonButtonSize::Small);
    RibbonGroup* navigate = group("Navigate", "tpnNavigate");
    navigate->AddAction(Action("actNext"), RibbonButtonSize::Small);
    navigate->AddAction(Action("actPrior"), RibbonButtonSize::Small);
    RibbonGroup* tools = group("Tools", "tpnTools");
    tools->AddAction(Action("actTelephone"), RibbonButtonSize::Small);
    tools->AddAction(Action("actEmailMember"), RibbonButtonSize::Small);
    tools->AddAction(Action("actSendSMS"), RibbonButtonSize::Small);
    RibbonGroup* clipboard = group("Clipboard", "tpnClipboard");
    clipboard->AddAction(frameAction("actPaste"), RibbonButtonSize::Large);
    for (const char* name : {"actCut", "actCopy", "actClear"})
        clipboard->AddAction(frameAction(name), RibbonButtonSize::Small);
    RibbonGroup* history = group("History", "tpnHistory");
    for (const char* name : {"actHistoryView", "actHistoryEdit", "actHistoryViewMessage", "actHistoryViewSubscribe",
                             "actAddHistory", "actRemoveHistory", "actShowSubscribeReport"})
        history->AddAction(frameAction(name), RibbonButtonSize::Small);
    RibbonGroup* custom = group("Custom Fields", "tpnCustomFields");
    for (const char* name : {"actEditCustomField", "actClearCustomField", "actImportCustomFields"})
        custom->AddAction(frameAction(name), RibbonButtonSize::Small);
    RibbonGroup* groups = group("Groups", "tpnGroups");
    groups->AddAction(Action("actCreateGroup"), RibbonButtonSize::Large);
    groups->AddAction(Action("actEditGroups"), RibbonButtonSize::Small);
    QToolBar* quick = m_ribbon->QuickAccessBar();
    quick->addAction(frameAction("actUndo"));
    quick->addAction(frameAction("actPrint"));
    if (QAction* help = m_ribbon->HelpAction())
        QObject::connect(help, &QAction::triggered, this, [this] { ShowHelpTopic(this, "index67.htm"); });
    for (QAction* action : m_frame->Actions())
        addAction(action);
    SetupToolbarPager(*m_ribbon, false);
}

void TdlgMemberEdit::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
    m_ribbon->setWindowTitle(caption);
}

void TdlgMemberEdit::SetEditMode(MemberEditor::Mode mode)
{
    m_frame->SetMode(mode);
    const bool isNew = mode != MemberEditor::EditCurrent;
    for (const char* name : {"actPrior", "actNext", "actDelete", "actEmailMember"})
        Action(name)->setVisible(!isNew);
    m_groups.value("tpnNavigate")->setVisible(!isNew);
    Action("actCancel")->setVisible(isNew);
    if (isNew)
        SetCaption("Create New Member");
}

bool TdlgMemberEdit::WasSaved() const
{
    return m_frame->Saved();
}

void TdlgMemberEdit::LoadCurrentMember(bool closeWhenEmpty)
{
    Table& members = dmQV().tblMain;
    if (members.IsEmpty()) {
        if (closeWhenEmpty) {
            m_closing = true;
            m_result = kMemberEditCancelled;
            done(kMemberEditCancelled);
        } else {
            ShowInformation("No members were found.");
        }
        return;
    }
    if (m_frame->Mode() != MemberEditor::NewCopy)
        SetCaption(QString("Edit Member Record - %1").arg(members.Get(Member::Email)));
    m_frame->LoadMember();
    UpdateActions();
}

void TdlgMemberEdit::Prepare()
{
    if (m_prepared)
        return;
    m_prepared = true;
    if (m_frame->Mode() == MemberEditor::NewBlank)
        m_frame->PrepareNewMember();
    else
        LoadCurrentMember(false);
    if (m_print)
        Instance<MemberFramePages>().Tabbed = mpGeneral;
    m_frame->RestoreActivePage();
    PageChanged(m_frame->ActivePage());
    UpdateActions();
    if (m_print)
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_frame->Action("actPrint")->trigger();
                m_closing = true;
                m_result = kMemberEditCancelled;
                done(kMemberEditCancelled);
            },
            Qt::QueuedConnection);
}

int TdlgMemberEdit::exec()
{
    Prepare();
    return QDialog::exec();
}

void TdlgMemberEdit::UpdateActions()
{
    m_frame->UpdateActions();
    TSmtpAddress address{{}, m_frame->EmailText().trimmed()};
    Action("actEmailMember")->setEnabled(ValidEmailAddress(address, false));
    const bool sms = Instance<TProgramSettings>().EnableSMSSending;
    Action("actSendSMS")->setVisible(sms);
    Action("actSendSMS")->setEnabled(IsPhoneNumber(m_frame->MobileText()));
    Action("actTelephone")->setEnabled(IsPhoneNumber(m_frame->PhoneText()) || IsPhoneNumber(m_frame->MobileText()));
    if (m_frame->Mode() == MemberEditor::EditCurrent) {
        const Table& members = dmQV().tblMain;
        const bool any = members.Active() && !members.IsEmpty();
        Action("actPrior")->setEnabled(any && members.RecNo() > 1);
        Action("actNext")->setEnabled(any && members.RecNo() < members.RecordCount());
    }
}

void TdlgMemberEdit::PageChanged(int page)
{
    UpdateActions();
    const bool groups = page == mpGroups;
    const bool custom = page == mpCustomFields;
    const bool history = page == mpHistory || page == mpSubscribeReport;
    // A group shows only with a command to offer.
    const auto show = [this](const char* name, bool shown) {
        RibbonGroup* group = m_groups.value(name);
        const QList<QAction*> actions = group->GroupActions();
        group->setVisible(shown && std::any_of(actions.begin(), actions.end(),
                                               [](const QAction* action) { return action->isVisible(); }));
    };
    show("tpnGroups", groups);
    show("tpnCustomFields", custom);
    show("tpnHistory", history);
    show("tpnTools", !groups && !custom && !history);
    if (RibbonPage* home = m_ribbon->CurrentPage(); home && home->layout())
        home->layout()->activate();
}

void TdlgMemberEdit::Step(bool next)
{
    if (!m_frame->SaveMember())
        return;
    Table& members = dmQV().tblMain;
    if (next)
        members.Next();
    else
        members.Prior();
    LoadCurrentMember(true);
}

void TdlgMemberEdit::SaveAndClose(int result)
{
    if (!m_frame->SaveMember())
        return;
    m_result = result;
    m_closing = true;
    done(result);
}

void TdlgMemberEdit::DeleteMember()
{
    Table& members = dmQV().tblMain;
    const QString email = members.Get(Member::Email);
    const QString name = email.isEmpty() ? QString(members.Get(Member::FullName)) : email;
    int action = RemovedByAdministrator;
    if (MemberCommandWindows& windows = Instance<MemberCommandWindows>(); windows.Provided()) {
        action = windows.ConfirmRemoval(1, name);
        if (action == kRemovalCancelled)
            return;
    } else if (!Confirm(QString("Remove %1?").arg(name))) {
        return;
    }
    {
        const auto hourglass = ShowHourglass();
        TdmQV& dm = dmQV();
        dm.BulkOperation = true;
        struct Clear {
            TdmQV& dm;
            ~Clear() { dm.BulkOperation = false; }
        } clear{dm};
        if (m_frame->Editor().EditedMemberId() > 0)
            LocateMemberByID(m_frame->Editor().EditedMemberId(), true);
        RemoveCurrentMemberByAction(action);
    }
    m_result = kMemberEditDeleted;
    m_closing = true;
    done(kMemberEditDeleted);
}

void TdlgMemberEdit::CreateGroup()
{
    const TDoubleOptInSettings& doubleOptIn = Instance<TDoubleOptInSettings>();
    CheckTreeGroupView view(*m_frame->GroupTree());
    CreateGroupInTree(&view, false,
                      {.SubscribeDoubleOptIn = doubleOptIn.SubscribeDoubleOptIn,
                       .UnsubscribeDoubleOptIn = doubleOptIn.UnsubscribeDoubleOptIn,
                       .AllowMemberSending = Instance<TMemberSendingOptions>().AllowMemberSending});
    // A group that the dialog checked in the tree is one the member joins.
    for (const TVtjvTreeNode* node : m_frame->GroupTree()->Nodes())
        if (m_frame->GroupTree()->IsNodeChecked(node))
            m_frame->Editor().SetGroupChecked(node->Id(), true);
}

void TdlgMemberEdit::EditGroups()
{
    ShowOptionsDialog(0, false);
    m_frame->ReloadGroupTree();
}

bool TdlgMemberEdit::CanClose()
{
    if (m_result == kMemberEditDeleted || !m_frame->Modified())
        return true;
    const Answer answer =
        MessageDialog({.Text = "Save changes to this member?", .Buttons = {Answer::Yes, Answer::No, Answer::Cancel}});
    if (answer == Answer::Yes)
        return m_frame->SaveMember();
    return answer == Answer::No;
}

void TdlgMemberEdit::done(int result)
{
    // Escape and the title bar's close come here as a rejection; the commands have set their result already.
    if (!m_closing) {
        if (!CanClose())
            return;
        m_closing = true;
        m_result = kMemberEditCancelled;
    }
    Q_UNUSED(result);
    m_frame->SaveActivePage();
    QDialog::done(m_result);
}
