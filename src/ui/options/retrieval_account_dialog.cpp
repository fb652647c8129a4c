#include "ui/options/retrieval_account_dialog.h"

#include "app/program_mail_store.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "incoming/retrieval_accounts.h"
#include "incoming/retrieval_run.h"
#include "mailstore/mail_program/outlook_folders.h"
#include "mailstore/recent_folder_list.h"
#include "members/address_check.h"
#include "platform/program_state.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/link_label.h"
#include "ui/exchange/outlook_folder_combo.h"
#include "ui/options/pop_settings_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kSteps = 3;

QString PurposeQuestion(RetrievalPurpose purpose)
{
    switch (purpose) {
    case RetrievalPurpose::MemberSending:
        return "Where should Quorvane retrieve members' messages for forwarding to your mailing list?";
    case RetrievalPurpose::AutoResponders:
        return "Where should Quorvane check for messages that match your auto-responding rules?";
    default:
        return "Where should Quorvane retrieve mailing list messages such as Subscribe or Unsubscribe requests and "
               "undeliverable messages?";
    }
}

bool EmailSoftwareConfigured()
{
    return Instance<TEmailSoftwareSetting>().Kind() != EmailSoftwareKind::None;
}

QLabel* SectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QString FolderListFile()
{
    return RecentFolderListFile(false);
}

/// A radio button with a folder combo and its "Select..." beside it.
QHBoxLayout* WithFolder(QRadioButton* radio, QComboBox* combo, QPushButton* select)
{
    auto* row = new QHBoxLayout;
    row->addWidget(radio);
    row->addWidget(combo, 1);
    row->addWidget(select);
    return row;
}

QComboBox* FolderCombo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(16);
    return combo;
}

/// A radio button with an edit beside it that holds its addresses.
QHBoxLayout* WithField(QRadioButton* radio, QLineEdit* edit)
{
    auto* row = new QHBoxLayout;
    row->addWidget(radio);
    row->addWidget(edit, 1);
    return row;
}

QFormLayout* NameRow(QWidget* parent, QLineEdit* edit)
{
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    auto* label = new QLabel("Account &Name:", parent);
    label->setBuddy(edit);
    form->addRow(label, edit);
    return form;
}

}  // namespace

TdlgRetrievalAccountEdit::TdlgRetrievalAccountEdit(QWidget* owner, RetrievalPurpose purpose, bool editing)
    : QDialog(owner), pgcWiz(new QStackedWidget(this)), lblHeading(SectionLabel({}, this)), m_purpose(purpose),
      m_editing(editing), m_outlook(OutlookChosen())
{
    setObjectName("dlgRetrievalAccountEdit");
    lblHeading->setObjectName("lblHeading");
    QFont headingFont = lblHeading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.25);
    lblHeading->setFont(headingFont);
    pgcWiz->setObjectName("pgcWiz");
    pgcWiz->addWidget(MakeRetrievalPage());
    pgcWiz->addWidget(MakeFolderPage());
    pgcWiz->addWidget(MakeFolderDisposalPage());
    pgcWiz->addWidget(MakePopPage());
    pgcWiz->addWidget(MakePopDisposalPage());

    btnHelp = new QPushButton("&Help", this);
    btnHelp->setObjectName("btnHelp");
    btnPrevious = new QPushButton("< &Previous", this);
    btnPrevious->setObjectName("btnPrevious");
    btnNext = new QPushButton("&Next >", this);
    btnNext->setObjectName("btnNext");
    btnFinish = new QPushButton("&Finish", this);
    btnFinish->setObjectName("btnFinish");
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    for (QPushButton* button : {btnHelp, btnPrevious, btnCancel})
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnPrevious);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnFinish);
    buttons->addSpacing(12);
    buttons->addWidget(btnCancel);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(pgcWiz, 1);
    layout->addWidget(line);
    layout->addLayout(buttons);
    // One size for every page, so that the window does not jump from step to step.
    const QSize hint = sizeHint();
    resize(qMax(hint.width(), fontMetrics().averageCharWidth() * 76), hint.height());

    connect(btnHelp, &QPushButton::clicked, this,
            [this] { ShowHelpTopic(this, "index18.htm#Creating_Retrieval_Account"); });
    connect(btnPrevious, &QPushButton::clicked, this, [this] { PreviousClicked(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { NextClicked(); });
    connect(btnFinish, &QPushButton::clicked, this, [this] { FinishClicked(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* TdlgRetrievalAccountEdit::MakeRetrievalPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("tabRetrieval");
    lblPurpose = new QLabel(PurposeQuestion(m_purpose), page);
    lblPurpose->setObjectName("lblPurpose");
    lblPurpose->setWordWrap(true);
    rdbremPOP = new QRadioButton("Directly from a POP Server", page);
    rdbremPOP->setObjectName("rdbremPOP");
    rdbremOLEorMAPI = new QRadioButton(m_outlook ? "From Microsoft Outlook" : "From my E-mail Software", page);
    rdbremOLEorMAPI->setObjectName("rdbremOLEorMAPI");
    lblOLEorMAPIExplanation =
        new QLabel(m_outlook ? "Quorvane will automatically process relevant messages in an Outlook message folder"
                             : "Quorvane will automatically process relevant messages in your Inbox",
                   page);
    lblOLEorMAPIExplanation->setObjectName("lblOLEorMAPIExplanation");
    lblOLEorMAPIExplanation->setWordWrap(true);
    lblOLEorMAPIExplanation->setIndent(24);
    auto* popExplanation =
        new QLabel("Quorvane will connect to your POP mail server and process relevant messages there", page);
    popExplanation->setWordWrap(true);
    popExplanation->setIndent(24);
    rdbremPOP->setChecked(true);
    const bool offered = EmailSoftwareOffered();
    rdbremOLEorMAPI->setVisible(offered);
    lblOLEorMAPIExplanation->setVisible(offered);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lblPurpose);
    layout->addSpacing(8);
    layout->addWidget(rdbremPOP);
    layout->addWidget(popExplanation);
    layout->addSpacing(4);
    layout->addWidget(rdbremOLEorMAPI);
    layout->addWidget(lblOLEorMAPIExplanation);
    layout->addStretch(1);
    return page;
}

QWidget* TdlgRetrievalAccountEdit::MakeFolderPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("tabOLFolder");
    lblOLFolder = new QLabel(m_outlook ? "Which Outlook folder should be checked for mailing list messages:"
                                       : "Which Email folder should be checked for mailing list messages:",
                             page);
    lblOLFolder->setObjectName("lblOLFolder");
    lblOLFolder->setWordWrap(true);
    cmbOutlookFolder = FolderCombo(page, "cmbOutlookFolder");
    ResetOutlookFolderCombo(cmbOutlookFolder);
    lblOLFolder->setBuddy(cmbOutlookFolder);
    btnSelectFolder = new QPushButton("&Select...", page);
    btnSelectFolder->setObjectName("btnSelectFolder");
    btnSelectFolder->setAutoDefault(false);
    btnTestFolder = new QPushButton("&Test Folder...", page);
    btnTestFolder->setObjectName("btnTestFolder");
    btnTestFolder->setAutoDefault(false);
    chkOutlookShowErrors = new QCheckBox("Show Outlook connection &errors", page);
    chkOutlookShowErrors->setObjectName("chkOutlookShowErrors");
    lblRules = new QLabel("Rules of your mail program or of your mail server can move the mailing list's messages "
                          "into a folder of their own as they arrive, away from the rest of your mail.",
                          page);
    lblRules->setObjectName("lblRules");
    lblRules->setWordWrap(true);
    lnkRules = new TLinkLabel("Setting rules in Outlook", page);
    lnkRules->setObjectName("lnkRules");
    connect(lnkRules, &TLinkLabel::Clicked, this, [this] { ShowHelpTopic(this, "index73.htm"); });
    if (m_outlook) {
        connect(btnSelectFolder, &QPushButton::clicked, this, [this] {
            if (PromptForOutlookFolderInCombo(this, "Select the Outlook folder to check for mailing list messages:",
                                              cmbOutlookFolder, FolderListFile()))
                edtOLAccountName->clear();
        });
        connect(cmbOutlookFolder, &QComboBox::activated, this,
                [this] { OutlookFolderComboChange(cmbOutlookFolder, FolderListFile()); });
        connect(btnTestFolder, &QPushButton::clicked, this, [this] {
            TestOutlookFolderConnection(ProgramMailStore(), GetOutlookFolderFromCombo(cmbOutlookFolder), true);
        });
    } else {
        connect(btnSelectFolder, &QPushButton::clicked, this,
                [] { ShowInformation("Your email software only permits access to the Inbox."); });
    }
    for (QWidget* widget : std::initializer_list<QWidget*>{btnTestFolder, chkOutlookShowErrors, lblRules, lnkRules})
        widget->setVisible(m_outlook);

    auto* row = new QHBoxLayout;
    row->addWidget(cmbOutlookFolder, 1);
    row->addWidget(btnSelectFolder);
    row->addWidget(btnTestFolder);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lblOLFolder);
    layout->addLayout(row);
    layout->addWidget(chkOutlookShowErrors);
    layout->addSpacing(8);
    layout->addWidget(lblRules);
    layout->addWidget(lnkRules, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return page;
}

QWidget* TdlgRetrievalAccountEdit::MakeFolderDisposalPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("tabOutlookDisposal");
    auto* after = new QGroupBox("After a message is processed:", page);
    rdbOLMarkRead = new QRadioButton("Mark it as read", after);
    rdbOLMarkRead->setObjectName("rdbOLMarkRead");
    rdbOLDelete = new QRadioButton("Delete it", after);
    rdbOLDelete->setObjectName("rdbOLDelete");
    rdbOLDelete->setChecked(true);
    rdbOLMove = new QRadioButton("Move it to folder:", after);
    rdbOLMove->setObjectName("rdbOLMove");
    cmbOLMoveFolder = FolderCombo(after, "cmbOLMoveFolder");
    btnOLMoveSelect = new QPushButton("S&elect...", after);
    btnOLMoveSelect->setObjectName("btnOLMoveSelect");
    btnOLMoveSelect->setAutoDefault(false);
    auto* afterLayout = new QVBoxLayout(after);
    afterLayout->addWidget(rdbOLMarkRead);
    afterLayout->addWidget(rdbOLDelete);
    afterLayout->addLayout(WithFolder(rdbOLMove, cmbOLMoveFolder, btnOLMoveSelect));

    auto* unknown = new QGroupBox("If a non-mailing list message is found:", page);
    rdbOLIgnore = new QRadioButton("Ignore it", unknown);
    rdbOLIgnore->setObjectName("rdbOLIgnore");
    rdbOLIgnore->setChecked(true);
    rdbOLErrors = new QRadioButton("Move it to the Errors list", unknown);
    rdbOLErrors->setObjectName("rdbOLErrors");
    rdbOLUnknownMove = new QRadioButton("Move it to folder:", unknown);
    rdbOLUnknownMove->setObjectName("rdbOLUnknownMove");
    cmbOLUnknownMoveFolder = FolderCombo(unknown, "cmbOLUnknownMoveFolder");
    btnOLUnknownMoveSelect = new QPushButton("Se&lect...", unknown);
    btnOLUnknownMoveSelect->setObjectName("btnOLUnknownMoveSelect");
    btnOLUnknownMoveSelect->setAutoDefault(false);
    auto* unknownLayout = new QVBoxLayout(unknown);
    unknownLayout->addWidget(rdbOLIgnore);
    unknownLayout->addWidget(rdbOLErrors);
    unknownLayout->addLayout(WithFolder(rdbOLUnknownMove, cmbOLUnknownMoveFolder, btnOLUnknownMoveSelect));

    // Moving needs the store's folders, which only Outlook as the e-mail software offers.
    rdbOLMove->setEnabled(m_outlook);
    rdbOLUnknownMove->setEnabled(m_outlook);
    connect(btnOLMoveSelect, &QPushButton::clicked, this, [this] {
        SelectFolder(cmbOLMoveFolder, "Select the Outlook folder where messages are moved after processing:");
    });
    connect(btnOLUnknownMoveSelect, &QPushButton::clicked, this, [this] {
        SelectFolder(cmbOLUnknownMoveFolder, "Select the Outlook folder where non-mailing list messages are moved:");
    });
    for (QComboBox* combo : {cmbOLMoveFolder, cmbOLUnknownMoveFolder})
        connect(combo, &QComboBox::activated, this, [combo] { OutlookFolderComboChange(combo, FolderListFile()); });
    for (QRadioButton* radio : {rdbOLMarkRead, rdbOLDelete, rdbOLMove, rdbOLIgnore, rdbOLErrors, rdbOLUnknownMove})
        connect(radio, &QRadioButton::toggled, this, [this] { UpdateMoveFields(); });

    edtOLAccountName = new QLineEdit(page);
    edtOLAccountName->setObjectName("edtOLAccountName");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(after);
    layout->addWidget(unknown);
    layout->addLayout(NameRow(page, edtOLAccountName));
    layout->addStretch(1);
    return page;
}

QWidget* TdlgRetrievalAccountEdit::MakePopPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("tabPOP");
    fraPOPSettings = new TfraPOPSettings(page);
    fraPOPSettings->SetHeading("Specify the settings of your POP mail server (for retrieving mailing list messages):");
    fraPOPSettings->chkPOPShowErrors->hide();
    btnTestAccount = new QPushButton("&Test Account...", page);
    btnTestAccount->setObjectName("btnTestAccount");
    btnTestAccount->setAutoDefault(false);
    connect(btnTestAccount, &QPushButton::clicked, this, [this] { TestAccountClicked(); });
    // A new server gets a new description as the account's name.
    connect(fraPOPSettings->edtPOPServer, &QLineEdit::textEdited, this, [this] { edtPOPAccountName->clear(); });

    auto* testRow = new QHBoxLayout;
    testRow->addStretch(1);
    testRow->addWidget(btnTestAccount);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(fraPOPSettings);
    layout->addLayout(testRow);
    layout->addStretch(1);
    return page;
}

QWidget* TdlgRetrievalAccountEdit::MakePopDisposalPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("tabSendingOptions");
    const QString hint = "Several addresses may be given, separated by commas";

    auto* after = new QGroupBox("After a message is processed:", page);
    rdbPOPDelete = new QRadioButton("Delete it", after);
    rdbPOPDelete->setObjectName("rdbPOPDelete");
    rdbPOPDelete->setChecked(true);
    rdbPOPForward = new QRadioButton("Forward it to Email:", after);
    rdbPOPForward->setObjectName("rdbPOPForward");
    edtPOPForwardEmail = new QLineEdit(after);
    edtPOPForwardEmail->setObjectName("edtPOPForwardEmail");
    edtPOPForwardEmail->setToolTip(hint);
    auto* afterLayout = new QVBoxLayout(after);
    afterLayout->addWidget(rdbPOPDelete);
    afterLayout->addLayout(WithField(rdbPOPForward, edtPOPForwardEmail));

    auto* unknown = new QGroupBox("If a non-mailing list message is found:", page);
    rdbPOPLeave = new QRadioButton("Leave it on the mail server", unknown);
    rdbPOPLeave->setObjectName("rdbPOPLeave");
    rdbPOPErrors = new QRadioButton("Move it to the Errors list", unknown);
    rdbPOPErrors->setObjectName("rdbPOPErrors");
    rdbPOPErrors->setChecked(true);
    rdbPOPUnknownForward = new QRadioButton("Forward it to Email:", unknown);
    rdbPOPUnknownForward->setObjectName("rdbPOPUnknownForward");
    edtPOPUnknownForwardEmail = new QLineEdit(unknown);
    edtPOPUnknownForwardEmail->setObjectName("edtPOPUnknownForwardEmail");
    edtPOPUnknownForwardEmail->setToolTip(hint);
    auto* unknownLayout = new QVBoxLayout(unknown);
    unknownLayout->addWidget(rdbPOPLeave);
    unknownLayout->addWidget(rdbPOPErrors);
    unknownLayout->addLayout(WithField(rdbPOPUnknownForward, edtPOPUnknownForwardEmail));

    edtPOPAccountName = new QLineEdit(page);
    edtPOPAccountName->setObjectName("edtPOPAccountName");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(after);
    layout->addWidget(unknown);
    layout->addLayout(NameRow(page, edtPOPAccountName));
    layout->addStretch(1);

    for (QRadioButton* radio : {rdbPOPDelete, rdbPOPForward, rdbPOPLeave, rdbPOPErrors, rdbPOPUnknownForward})
        connect(radio, &QRadioButton::toggled, this, [this] { UpdateForwardFields(); });
    UpdateForwardFields();
    return page;
}

bool TdlgRetrievalAccountEdit::EmailSoftwareOffered()
{
    return Instance<TEmailSoftwareSetting>().Kind() != EmailSoftwareKind::None;
}

bool TdlgRetrievalAccountEdit::OutlookChosen()
{
    return Instance<TEmailSoftwareSetting>().Kind() == EmailSoftwareKind::Outlook;
}

void TdlgRetrievalAccountEdit::UpdateMoveFields()
{
    const bool move = rdbOLMove->isEnabled() && rdbOLMove->isChecked();
    cmbOLMoveFolder->setEnabled(move);
    btnOLMoveSelect->setEnabled(move);
    const bool unknownMove = rdbOLUnknownMove->isEnabled() && rdbOLUnknownMove->isChecked();
    cmbOLUnknownMoveFolder->setEnabled(unknownMove);
    btnOLUnknownMoveSelect->setEnabled(unknownMove);
}

void TdlgRetrievalAccountEdit::SelectFolder(QComboBox* combo, const QString& heading)
{
    PromptForOutlookFolderInCombo(this, heading, combo, FolderListFile());
}

void TdlgRetrievalAccountEdit::UpdateForwardFields()
{
    edtPOPForwardEmail->setEnabled(rdbPOPForward->isChecked());
    edtPOPUnknownForwardEmail->setEnabled(rdbPOPUnknownForward->isChecked());
}

void TdlgRetrievalAccountEdit::LoadAccount(const TRetrievalAccount& account)
{
    m_account = account;
    GetRetrievalAccountID(m_account);
    const int method = GetRetrievalMethod(m_account);
    const bool pop = method == int(RetrievalMethod::Pop);
    m_notConfigured = pop ? m_account.Pop.Host.isEmpty() : IsDefaultOutlookFolder(m_account.OutlookFolder);

    rdbremOLEorMAPI->setEnabled(EmailSoftwareConfigured());
    const bool popChosen = pop || (method == 0 && !EmailSoftwareConfigured()) || !EmailSoftwareOffered();
    (popChosen ? rdbremPOP : rdbremOLEorMAPI)->setChecked(true);

    fraPOPSettings->SetPopSettings(m_account.Pop);
    fraPOPSettings->FillCopySettingsMenu(m_account.ID);

    const AfterProcessingAction after = m_account.AfterProcessing;
    const UnknownMessageAction unknown = m_account.UnknownMessage;
    if (pop) {
        (after == AfterProcessingAction::ForwardAndRemove ? rdbPOPForward : rdbPOPDelete)->setChecked(true);
        rdbOLDelete->setChecked(true);
        switch (unknown) {
        case UnknownMessageAction::ToProcessingErrors: rdbPOPErrors->setChecked(true); break;
        case UnknownMessageAction::Forward: rdbPOPUnknownForward->setChecked(true); break;
        default: rdbPOPLeave->setChecked(true); break;
        }
        rdbOLIgnore->setChecked(true);
    } else {
        // Moving to another folder needs the store's folders: without Outlook such an account deletes here. An
        // account of older settings that leaves its messages is retrieved as one that marks them read, and shows so:
        // shown as "Delete it", OK would turn it into an account that deletes.
        (after == AfterProcessingAction::MoveToFolder && m_outlook                           ? rdbOLMove
         : after == AfterProcessingAction::MarkRead || after == AfterProcessingAction::Leave ? rdbOLMarkRead
                                                                                             : rdbOLDelete)
            ->setChecked(true);
        rdbPOPDelete->setChecked(true);
        (unknown == UnknownMessageAction::ToProcessingErrors          ? rdbOLErrors
         : unknown == UnknownMessageAction::MoveToFolder && m_outlook ? rdbOLUnknownMove
                                                                      : rdbOLIgnore)
            ->setChecked(true);
        rdbPOPLeave->setChecked(true);
    }
    if (m_outlook) {
        FillOutlookFolderCombo(cmbOutlookFolder, m_account.OutlookFolder, FolderListFile(), true);
        FillOutlookFolderCombo(cmbOLMoveFolder, m_account.AfterProcessingFolder, FolderListFile(), true);
        FillOutlookFolderCombo(cmbOLUnknownMoveFolder, m_account.UnknownMessageMoveFolder, FolderListFile(), true);
    }
    edtPOPForwardEmail->setText(m_account.AfterProcessingForwardEmail);
    edtPOPUnknownForwardEmail->setText(m_account.UnknownMessageForwardEmail);

    const QString name = GetRetrievalAccountName(m_account);
    edtPOPAccountName->setText(pop ? name : QString());
    edtOLAccountName->setText(pop ? QString() : name);
    UpdateForwardFields();
    UpdateMoveFields();
}

TRetrievalAccount TdlgRetrievalAccountEdit::BuildAccount() const
{
    TRetrievalAccount account = m_account;
    const bool pop = rdbremPOP->isChecked();
    account.AccountType = int(pop         ? RetrievalMethod::Pop
                              : m_outlook ? RetrievalMethod::OutlookFolder
                                          : RetrievalMethod::EmailSoftware);
    if (!pop)
        account.OutlookFolder = m_outlook ? GetOutlookFolderFromCombo(cmbOutlookFolder)
                                          : InitOutlookFolder(cmbOutlookFolder->currentText());
    if (m_outlook) {
        account.AfterProcessingFolder = GetOutlookFolderFromCombo(cmbOLMoveFolder);
        account.UnknownMessageMoveFolder = GetOutlookFolderFromCombo(cmbOLUnknownMoveFolder);
    }
    account.Pop = fraPOPSettings->GetPopSettings();
    if (pop) {
        account.AfterProcessing =
            rdbPOPForward->isChecked() ? AfterProcessingAction::ForwardAndRemove : AfterProcessingAction::Delete;
        account.UnknownMessage = rdbPOPUnknownForward->isChecked() ? UnknownMessageAction::Forward
                                 : rdbPOPErrors->isChecked()       ? UnknownMessageAction::ToProcessingErrors
                                                                   : UnknownMessageAction::Leave;
    } else {
        account.AfterProcessing = rdbOLMove->isEnabled() && rdbOLMove->isChecked() ? AfterProcessingAction::MoveToFolder
                                  : rdbOLMarkRead->isChecked()                     ? AfterProcessingAction::MarkRead
                                                                                   : AfterProcessingAction::Delete;
        account.UnknownMessage = rdbOLUnknownMove->isEnabled() && rdbOLUnknownMove->isChecked()
                                     ? UnknownMessageAction::MoveToFolder
                                 : rdbOLErrors->isChecked() ? UnknownMessageAction::ToProcessingErrors
                                                            : UnknownMessageAction::Leave;
    }
    account.AfterProcessingForwardEmail = edtPOPForwardEmail->text();
    account.UnknownMessageForwardEmail = edtPOPUnknownForwardEmail->text();
    SetRetrievalAccountName(account, (pop ? edtPOPAccountName : edtOLAccountName)->text().trimmed());
    return account;
}

int TdlgRetrievalAccountEdit::StartPage() const
{
    if (!m_editing || m_notConfigured)
        return kRetrievalPage;
    if (rdbremPOP->isChecked())
        return GetRetrievalMethod(m_account) == int(RetrievalMethod::Pop) ? kPopPage : kRetrievalPage;
    return kFolderPage;
}

int TdlgRetrievalAccountEdit::CurrentPage() const
{
    return pgcWiz->currentIndex();
}

QString TdlgRetrievalAccountEdit::StepCaption() const
{
    const int page = CurrentPage();
    const int step = page == kRetrievalPage ? 1 : page == kFolderPage || page == kPopPage ? 2 : 3;
    return Format(m_editing ? "Edit Retrieval Account (Step %d of %d)" : "Create Retrieval Account (Step %d of %d)",
                  step, kSteps);
}

void TdlgRetrievalAccountEdit::ShowPage(int page)
{
    if (page == kFolderDisposalPage)
        EnteringFolderDisposal();
    pgcWiz->setCurrentIndex(page);
    static const char* const headings[] = {nullptr, "Email Software Retrieval Folder", "Message Processing Options",
                                           "POP Server Settings", "Message Processing Options"};
    lblHeading->setText(page == kRetrievalPage ? (m_editing ? "Edit Retrieval Account" : "Create Retrieval Account")
                        : page == kFolderPage && m_outlook ? "Outlook Retrieval Folder"
                                                           : headings[page]);
    setWindowTitle(StepCaption());
    btnPrevious->setEnabled(page != kRetrievalPage);
    const bool last = page == kFolderDisposalPage || page == kPopDisposalPage;
    btnFinish->setVisible(last);
    btnNext->setVisible(!last);
    (last ? btnFinish : btnNext)->setDefault(true);
    switch (page) {
    case kRetrievalPage: (rdbremPOP->isChecked() ? rdbremPOP : rdbremOLEorMAPI)->setFocus(); break;
    case kFolderPage: cmbOutlookFolder->setFocus(); break;
    case kPopPage: fraPOPSettings->edtPOPServer->setFocus(); break;
    default: break;
    }
}

void TdlgRetrievalAccountEdit::EnteringFolderDisposal()
{
    // The Inbox is where every other message of the user lies: it is left alone.
    const TOutlookFolder folder =
        m_outlook ? GetOutlookFolderFromCombo(cmbOutlookFolder) : InitOutlookFolder(cmbOutlookFolder->currentText());
    const bool inbox = folder.Path == kInboxFolderName || IsDefaultOutlookFolder(folder);
    if (inbox)
        rdbOLIgnore->setChecked(true);
    rdbOLIgnore->setEnabled(!inbox);
    rdbOLErrors->setEnabled(!inbox);
    rdbOLUnknownMove->setEnabled(!inbox && m_outlook);
    UpdateMoveFields();
    if (edtOLAccountName->text().isEmpty())
        edtOLAccountName->setText(GetRetrievalAccountDescription(BuildAccount()));
}

bool TdlgRetrievalAccountEdit::CheckDuplicateSource() const
{
    if (!Instance<TRetrievalAccounts>().DuplicateSourceExists(BuildAccount()))
        return true;
    return Confirm("The specified details match those of an existing mailing list message retrieval account!  Are "
                   "you sure you want to continue?");
}

bool TdlgRetrievalAccountEdit::ValidatePopPage()
{
    return fraPOPSettings->ValidateSettings(false) && CheckDuplicateSource();
}

void TdlgRetrievalAccountEdit::NextClicked()
{
    switch (CurrentPage()) {
    case kRetrievalPage: ShowPage(rdbremPOP->isChecked() ? kPopPage : kFolderPage); break;
    case kFolderPage:
        if (ValidateFolderPage() && CheckDuplicateSource())
            ShowPage(kFolderDisposalPage);
        break;
    case kPopPage:
        if (!ValidatePopPage())
            break;
        ShowPage(kPopDisposalPage);
        if (edtPOPAccountName->text().isEmpty())
            edtPOPAccountName->setText(GetRetrievalAccountDescription(BuildAccount()));
        break;
    default: break;
    }
}

void TdlgRetrievalAccountEdit::PreviousClicked()
{
    switch (CurrentPage()) {
    case kFolderPage:
    case kPopPage: ShowPage(kRetrievalPage); break;
    case kFolderDisposalPage: ShowPage(kFolderPage); break;
    case kPopDisposalPage: ShowPage(kPopPage); break;
    default: break;
    }
}

bool TdlgRetrievalAccountEdit::ValidatePopDisposal() const
{
    const bool forward = rdbPOPForward->isChecked();
    const bool unknownForward = rdbPOPUnknownForward->isChecked();
    const QString address = edtPOPForwardEmail->text();
    const QString unknownAddress = edtPOPUnknownForwardEmail->text();
    if (forward && address.trimmed().isEmpty()) {
        ShowInformation("You have not specified an address for forwarding of your messages after processing");
        edtPOPForwardEmail->setFocus();
        return false;
    }
    if (unknownForward && unknownAddress.trimmed().isEmpty()) {
        ShowInformation("You have not specified an address for forwarding of non-mailing list messages");
        edtPOPUnknownForwardEmail->setFocus();
        return false;
    }
    // The whole field is read as one address: a list of several is accepted only once the user confirms it.
    if (forward && !IsValidEmailAddress(address.trimmed()))
        return Confirm(Format("The forwarding address that you specified, %s, does not appear to be valid. Are you "
                              "sure you want to continue?",
                              address),
                       MessageType::Warning);
    if (unknownForward && !IsValidEmailAddress(unknownAddress.trimmed()))
        return Confirm(Format("The non-mailing list message forwarding address that you specified, %s, does not "
                              "appear to be valid. Are you sure you want to continue?",
                              unknownAddress),
                       MessageType::Warning);
    return true;
}

bool TdlgRetrievalAccountEdit::ValidateFolderPage()
{
    if (!m_outlook)
        return true;
    const TOutlookFolder folder = GetOutlookFolderFromCombo(cmbOutlookFolder);
    if (!IsOutlookFolderSpecified(folder) && cmbOutlookFolder->currentIndex() < 0) {
        ShowInformation("You have not specified a folder to check for mailing list messages");
        cmbOutlookFolder->setFocus();
        return false;
    }
    if (!TestOutlookFolderConnection(ProgramMailStore(), folder, false))
        return Confirm("The folder that you have specified does not appear to be valid. Are you sure you want to "
                       "continue?");
    return true;
}

bool TdlgRetrievalAccountEdit::ValidateFolderDisposal()
{
    // Without the store's folders the folder method has nothing to check on its last page.
    if (!m_outlook)
        return true;
    const TOutlookFolder source = GetOutlookFolderFromCombo(cmbOutlookFolder);
    const auto check = [&source](QRadioButton* radio, QComboBox* combo) {
        if (!radio->isEnabled() || !radio->isChecked())
            return true;
        const TOutlookFolder target = GetOutlookFolderFromCombo(combo);
        if (combo->currentIndex() < 0 || !IsOutlookFolderSpecified(target)) {
            ShowInformation("You have not specified a destination folder for your mailing list messages");
            combo->setFocus();
            return false;
        }
        if (SameOutlookFolder(source, target)) {
            ShowInformation("You have specified the same source and destination folder for mailing list message "
                            "checking!");
            combo->setFocus();
            return false;
        }
        return true;
    };
    return check(rdbOLMove, cmbOLMoveFolder) && check(rdbOLUnknownMove, cmbOLUnknownMoveFolder);
}

void TdlgRetrievalAccountEdit::FinishClicked()
{
    if (CurrentPage() == kPopDisposalPage && !ValidatePopDisposal())
        return;
    if (CurrentPage() == kFolderDisposalPage && !ValidateFolderDisposal())
        return;
    accept();
}

void TdlgRetrievalAccountEdit::TestAccountClicked()
{
    if (!ValidatePopPage())
        return;
    TestPopConnection(this, fraPOPSettings->GetPopSettings(), fraPOPSettings->GetPopTimeOut());
}

namespace {

bool RunAccountEditor(RetrievalPurpose purpose, TRetrievalAccount& account, bool editing)
{
    TdlgRetrievalAccountEdit dialog(DialogOwner(), purpose, editing);
    dialog.LoadAccount(account);
    dialog.chkOutlookShowErrors->setChecked(Instance<TRetrievalAccounts>().OutlookShowConnectionErrors);
    dialog.fraPOPSettings->LoadGlobalPopOptions();
    dialog.ShowPage(dialog.StartPage());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const int id = GetRetrievalAccountID(account);
    TRetrievalAccount built = dialog.BuildAccount();
    Instance<TRetrievalAccounts>().OutlookShowConnectionErrors = dialog.chkOutlookShowErrors->isChecked();
    dialog.fraPOPSettings->SaveGlobalPopOptions();
    if (built.ID != id) {
        ShowWarning("Account ID mismatch.  Fixing...");
        built.ID = id;
    }
    account = built;
    return true;
}

}  // namespace

bool AddRetrievalAccount(RetrievalPurpose purpose, TRetrievalAccount& account)
{
    TRetrievalAccount created;
    InitRetrievalAccount(created);
    if (!RunAccountEditor(purpose, created, false))
        return false;
    account = created;
    return true;
}

bool EditRetrievalAccount(RetrievalPurpose purpose, TRetrievalAccount& account)
{
    return RunAccountEditor(purpose, account, true);
}
