#include "ui/options/email_processing_page.h"

#include "app/automation_task_lists.h"
#include "foundation/errors.h"
#include "foundation/mail_processing_options.h"
#include "foundation/prompts.h"
#include "foundation/settings/auto_checking_settings.h"
#include "foundation/web_form_mapping.h"
#include "incoming/retrieval_accounts.h"
#include "platform/program_state.h"
#include "requests/web_forms.h"
#include "ui/controls/control_setup.h"
#include "ui/controls/icons.h"
#include "ui/incoming/web_form_schema_editor.h"
#include "ui/incoming/web_form_wizard.h"
#include "ui/options/page_controls.h"
#include "ui/options/retrieval_account_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kAccountIdRole = Qt::UserRole;

TRetrievalAccounts& Accounts()
{
    return Instance<TRetrievalAccounts>();
}

}  // namespace

OptionsEmailProcessingPage::OptionsEmailProcessingPage(OptionsDialogContext& context)
    : OptionsPage(context, OptionsPageIndex::EmailProcessing), grpRetrieval(new QGroupBox("Retrieval", this)),
      lblRetrievalAccounts(new QLabel("&Retrieve mailing list messages from:", grpRetrieval)),
      cbxRetrievalAccounts(new QListWidget(grpRetrieval)), btnAddAccount(new QPushButton("&Add...", grpRetrieval)),
      btnEditAccount(new QPushButton("&Edit...", grpRetrieval)),
      btnRemoveAccount(new QPushButton("Re&move", grpRetrieval)), btnAccountUp(new QToolButton(grpRetrieval)),
      btnAccountDown(new QToolButton(grpRetrieval)),
      chkAutoCheck(new QCheckBox("&Check for new messages every", grpRetrieval)),
      spnAutoCheckDelay(new QSpinBox(grpRetrieval)), lblAutoCheckMinutes(new QLabel("minutes", grpRetrieval)),
      chkAutoCheckIgnoreHours(new QCheckBox("E&xcept between", grpRetrieval)),
      dtpAutoCheckIgnoreHoursStart(new QTimeEdit(grpRetrieval)), lblAutoCheckIgnoreAnd(new QLabel("and", grpRetrieval)),
      dtpAutoCheckIgnoreHoursEnd(new QTimeEdit(grpRetrieval)),
      lblDailyTasksTime(new QLabel("Perform automated &daily tasks at:", grpRetrieval)),
      dtpDailyTasksTime(new QTimeEdit(grpRetrieval)), grpWebForms(new QGroupBox("Web Forms", this)),
      chkProcessWebFormMessages(
          new QCheckBox("&Process web forms submitted from your web site (and received as emails)", grpWebForms)),
      lblWebFormFormat(new QLabel("Web Form &Format:", grpWebForms)), cmbWebFormFormat(new QComboBox(grpWebForms)),
      btnEditWebFormFormat(new QPushButton("Edit Format...", grpWebForms)),
      btnCreateWebForm(new QPushButton("Create Web Form...", grpWebForms)),
      btnFolderProcessingTasks(new QPushButton("Folder Processing &Tasks...", this))
{
    BuildControls();
    BindControls();
    Connect();
    PadPageButtons(*this);
}

void OptionsEmailProcessingPage::BuildControls()
{
    grpRetrieval->setObjectName("grpRetrieval");
    lblRetrievalAccounts->setObjectName("lblRetrievalAccounts");
    lblRetrievalAccounts->setBuddy(cbxRetrievalAccounts);
    cbxRetrievalAccounts->setObjectName("cbxRetrievalAccounts");
    cbxRetrievalAccounts->setMinimumHeight(90);
    cbxRetrievalAccounts->installEventFilter(this);
    btnAddAccount->setObjectName("btnAddAccount");
    btnEditAccount->setObjectName("btnEditAccount");
    btnRemoveAccount->setObjectName("btnRemoveAccount");
    btnAccountUp->setObjectName("btnAccountUp");
    btnAccountUp->setArrowType(Qt::UpArrow);
    btnAccountUp->setToolTip("Move the account up");
    btnAccountDown->setObjectName("btnAccountDown");
    btnAccountDown->setArrowType(Qt::DownArrow);
    btnAccountDown->setToolTip("Move the account down");
    chkAutoCheck->setObjectName("chkAutoCheck");
    spnAutoCheckDelay->setObjectName("spnAutoCheckDelay");
    spnAutoCheckDelay->setRange(1, 9999);
    lblAutoCheckMinutes->setObjectName("lblAutoCheckMinutes");
    lblAutoCheckMinutes->setBuddy(spnAutoCheckDelay);
    chkAutoCheckIgnoreHours->setObjectName("chkAutoCheckIgnoreHours");
    dtpAutoCheckIgnoreHoursStart->setObjectName("dtpAutoCheckIgnoreHoursStart");
    dtpAutoCheckIgnoreHoursEnd->setObjectName("dtpAutoCheckIgnoreHoursEnd");
    lblDailyTasksTime->setObjectName("lblDailyTasksTime");
    lblDailyTasksTime->setBuddy(dtpDailyTasksTime);
    dtpDailyTasksTime->setObjectName("dtpDailyTasksTime");
    for (QTimeEdit* time : {dtpAutoCheckIgnoreHoursStart, dtpAutoCheckIgnoreHoursEnd, dtpDailyTasksTime})
        SetTimePickerFormat12h(*time);
    grpWebForms->setObjectName("grpWebForms");
    chkProcessWebFormMessages->setObjectName("chkProcessWebFormMessages");
    lblWebFormFormat->setObjectName("lblWebFormFormat");
    lblWebFormFormat->setBuddy(cmbWebFormFormat);
    cmbWebFormFormat->setObjectName("cmbWebFormFormat");
    cmbWebFormFormat->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    btnEditWebFormFormat->setObjectName("btnEditWebFormFormat");
    btnCreateWebForm->setObjectName("btnCreateWebForm");
    btnFolderProcessingTasks->setObjectName("btnFolderProcessingTasks");

    auto* accountButtons = new QVBoxLayout;
    accountButtons->addWidget(btnAddAccount);
    accountButtons->addWidget(btnEditAccount);
    accountButtons->addWidget(btnRemoveAccount);
    auto* moves = new QHBoxLayout;
    moves->addWidget(btnAccountUp);
    moves->addWidget(btnAccountDown);
    moves->addStretch(1);
    accountButtons->addLayout(moves);
    accountButtons->addStretch(1);
    auto* accounts = new QHBoxLayout;
    accounts->addWidget(cbxRetrievalAccounts, 1);
    accounts->addLayout(accountButtons);

    auto* schedule = new QGridLayout;
    schedule->addWidget(chkAutoCheck, 0, 0);
    schedule->addWidget(spnAutoCheckDelay, 0, 1);
    schedule->addWidget(lblAutoCheckMinutes, 0, 2, 1, 2);
    schedule->addWidget(chkAutoCheckIgnoreHours, 1, 0);
    schedule->addWidget(dtpAutoCheckIgnoreHoursStart, 1, 1);
    schedule->addWidget(lblAutoCheckIgnoreAnd, 1, 2);
    schedule->addWidget(dtpAutoCheckIgnoreHoursEnd, 1, 3);
    schedule->addWidget(lblDailyTasksTime, 2, 0);
    schedule->addWidget(dtpDailyTasksTime, 2, 1);
    schedule->setColumnStretch(4, 1);

    auto* retrieval = new QVBoxLayout(grpRetrieval);
    retrieval->addWidget(lblRetrievalAccounts);
    retrieval->addLayout(accounts, 1);
    retrieval->addLayout(schedule);

    auto* format = new QHBoxLayout;
    format->addWidget(lblWebFormFormat);
    format->addWidget(cmbWebFormFormat);
    format->addWidget(btnEditWebFormFormat);
    format->addWidget(btnCreateWebForm);
    format->addStretch(1);
    auto* webForms = new QVBoxLayout(grpWebForms);
    webForms->addWidget(chkProcessWebFormMessages);
    webForms->addLayout(format);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpRetrieval, 1);
    layout->addWidget(grpWebForms);
    layout->addWidget(btnFolderProcessingTasks, 0, Qt::AlignRight);

    SetTabChain({cbxRetrievalAccounts, btnAddAccount, btnEditAccount, btnRemoveAccount, btnAccountUp, btnAccountDown,
                 chkAutoCheck, spnAutoCheckDelay, chkAutoCheckIgnoreHours, dtpAutoCheckIgnoreHoursStart,
                 dtpAutoCheckIgnoreHoursEnd, dtpDailyTasksTime, chkProcessWebFormMessages, cmbWebFormFormat,
                 btnEditWebFormFormat, btnCreateWebForm, btnFolderProcessingTasks});
}

void OptionsEmailProcessingPage::BindControls()
{
    TWebFormProcessing& webForms = Instance<TWebFormProcessing>();
    TAutoCheckingSettings& checking = Instance<TAutoCheckingSettings>();
    Bindings().Bind(chkProcessWebFormMessages, webForms.ProcessWebForms);
    Bindings().Bind([this, &webForms] { FillWebFormCombo(webForms.WebFormProcessingSchema); },
                    [this, &webForms] {
                        if (cmbWebFormFormat->currentIndex() >= 0)
                            webForms.WebFormProcessingSchema = ChosenSchema();
                    });
    Bindings().Bind(chkAutoCheck, checking.AutoChecking);
    Bindings().Bind(spnAutoCheckDelay, checking.AutoCheckingFrequency);
    Bindings().Bind(chkAutoCheckIgnoreHours, checking.IgnoreHours);
    Bindings().Bind(dtpAutoCheckIgnoreHoursStart, checking.IgnoreHoursFrom);
    Bindings().Bind(dtpAutoCheckIgnoreHoursEnd, checking.IgnoreHoursTo);
    Bindings().Bind(dtpDailyTasksTime, checking.AutomatedDailyProcessingTime);
}

void OptionsEmailProcessingPage::Connect()
{
    connect(cbxRetrievalAccounts, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(cbxRetrievalAccounts, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_filling)
            AccountChecked(cbxRetrievalAccounts->row(item), item->checkState() == Qt::Checked);
    });
    connect(cbxRetrievalAccounts, &QListWidget::itemDoubleClicked, this, [this] { EditAccount(); });
    connect(btnAddAccount, &QPushButton::clicked, this, [this] { AddAccount(); });
    connect(btnEditAccount, &QPushButton::clicked, this, [this] { EditAccount(); });
    connect(btnRemoveAccount, &QPushButton::clicked, this, [this] { RemoveAccount(); });
    connect(btnAccountUp, &QToolButton::clicked, this, [this] { MoveAccount(true); });
    connect(btnAccountDown, &QToolButton::clicked, this, [this] { MoveAccount(false); });
    connect(chkAutoCheck, &QCheckBox::toggled, this, [this] { UpdateScheduleEnabling(); });
    connect(chkAutoCheckIgnoreHours, &QCheckBox::toggled, this, [this] { UpdateScheduleEnabling(); });
    connect(chkProcessWebFormMessages, &QCheckBox::toggled, this, [this] { UpdateWebFormEnabling(); });
    connect(cmbWebFormFormat, &QComboBox::activated, this, [this](int index) { WebFormSchemaChosen(index); });
    connect(btnEditWebFormFormat, &QPushButton::clicked, this, [this] { EditWebFormFormat(); });
    connect(btnCreateWebForm, &QPushButton::clicked, this, [this] { CreateWebForm(); });
    connect(btnFolderProcessingTasks, &QPushButton::clicked, this, [] { EditFolderProcessingTasks(); });
}

void OptionsEmailProcessingPage::FillWebFormCombo(const QString& schemaName)
{
    // The default schema, the schemas of the schema folder and the item that creates one; a stored schema whose
    // file is gone stays chosen, so that showing it changes nothing.
    m_schemaItems = SchemaComboItems();
    int index = SelectSchemaInCombo(m_schemaItems, schemaName);
    const bool missing = index == 0 && !schemaName.isEmpty();
    if (missing) {
        index = int(m_schemaItems.size()) - 1;
        m_schemaItems.insert(index, schemaName);
    }
    const QSignalBlocker block(cmbWebFormFormat);
    cmbWebFormFormat->clear();
    for (int item = 0; item < m_schemaItems.size(); ++item) {
        const QString& text = m_schemaItems[item];
        const SchemaComboItemLook look = DrawSchemaComboItem(text);
        cmbWebFormFormat->addItem(ListIcon(ImageList::Toolbar16, look.ImageIndex),
                                  missing && item == index ? text : look.Text, GetSchemaComboName(text));
    }
    cmbWebFormFormat->setCurrentIndex(index);
    m_schemaIndex = index;
}

void OptionsEmailProcessingPage::WebFormSchemaChosen(int index)
{
    const SchemaComboChoice choice = SchemaComboChange(m_schemaItems, index, m_schemaIndex);
    if (choice.Refilled) {
        FillWebFormCombo(GetSchemaComboName(choice.Items.value(choice.Index)));
        return;
    }
    cmbWebFormFormat->setCurrentIndex(choice.Index);
    m_schemaIndex = choice.Index;
}

QString OptionsEmailProcessingPage::ChosenSchema() const
{
    return cmbWebFormFormat->currentData().toString();
}

void OptionsEmailProcessingPage::UpdateWebFormEnabling()
{
    const bool on = chkProcessWebFormMessages->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblWebFormFormat, cmbWebFormFormat, btnEditWebFormFormat, btnCreateWebForm})
        control->setEnabled(on);
}

void OptionsEmailProcessingPage::EditWebFormFormat()
{
    const QString schema = ChosenSchema();
    EditWebFormSchema(WebFormSchemaEditMode::WithSubjects, schema);
    // The display name may have changed.
    FillWebFormCombo(schema);
}

void OptionsEmailProcessingPage::CreateWebForm()
{
    Instance<TWebFormMapping>().SetSchemaName(ChosenSchema());
    ShowWebFormWizard();
}

void OptionsEmailProcessingPage::Load()
{
    FillAccountList();
    OptionsPage::Load();
}

void OptionsEmailProcessingPage::AfterLoad()
{
    UpdateScheduleEnabling();
    UpdateWebFormEnabling();
    UpdateButtons();
}

QList<QWidget*> OptionsEmailProcessingPage::WidthFollowers() const
{
    return {grpRetrieval, grpWebForms, btnFolderProcessingTasks};
}

void OptionsEmailProcessingPage::FillAccountList()
{
    const int row = cbxRetrievalAccounts->currentRow();
    m_filling = true;
    cbxRetrievalAccounts->clear();
    for (int index = 0; index < Accounts().Count(); ++index) {
        auto* item = new QListWidgetItem(cbxRetrievalAccounts);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(kAccountIdRole, Accounts().GetAccount(index).ID);
        RefreshItem(index);
    }
    m_filling = false;
    if (row >= 0 && row < cbxRetrievalAccounts->count())
        cbxRetrievalAccounts->setCurrentRow(row);
    UpdateButtons();
}

void OptionsEmailProcessingPage::RefreshItem(int row)
{
    QListWidgetItem* item = cbxRetrievalAccounts->item(row);
    if (!item)
        return;
    const bool filling = m_filling;
    m_filling = true;
    const TRetrievalAccount account = Accounts().GetAccount(row);
    item->setData(kAccountIdRole, account.ID);
    const RetrievalAccountItem look =
        Accounts().DescribeAccountItem(QString::number(account.ID), cbxRetrievalAccounts->isEnabled());
    item->setText(look.Text.isEmpty() ? GetRetrievalAccountName(account) : look.Text);
    item->setIcon(look.ImageIndex >= 0 ? ListIcon(ImageList::Toolbar16, look.ImageIndex) : QIcon());
    item->setForeground(look.Grey ? palette().color(QPalette::Disabled, QPalette::Text)
                                  : palette().color(QPalette::Text));
    item->setCheckState(Accounts().AccountEnabled(row) ? Qt::Checked : Qt::Unchecked);
    m_filling = filling;
}

void OptionsEmailProcessingPage::UpdateButtons()
{
    const int row = cbxRetrievalAccounts->currentRow();
    const int count = cbxRetrievalAccounts->count();
    btnEditAccount->setEnabled(row >= 0);
    btnRemoveAccount->setEnabled(row >= 0);
    btnAccountUp->setEnabled(row > 0);
    btnAccountDown->setEnabled(row >= 0 && row < count - 1);
}

void OptionsEmailProcessingPage::UpdateScheduleEnabling()
{
    const bool checking = chkAutoCheck->isChecked();
    spnAutoCheckDelay->setEnabled(checking);
    lblAutoCheckMinutes->setEnabled(checking);
    chkAutoCheckIgnoreHours->setEnabled(checking);
    const bool ignoring = checking && chkAutoCheckIgnoreHours->isChecked();
    dtpAutoCheckIgnoreHoursStart->setEnabled(ignoring);
    lblAutoCheckIgnoreAnd->setEnabled(ignoring);
    dtpAutoCheckIgnoreHoursEnd->setEnabled(ignoring);
}

void OptionsEmailProcessingPage::AccountChecked(int row, bool checked)
{
    if (row < 0)
        return;
    // Stored at once, like every change to the accounts.
    Accounts().SetAccountEnabled(row, checked);
    RefreshItem(row);
    Context().Page(OptionsPageIndex::MemberSending).DependenciesChanged();
}

void OptionsEmailProcessingPage::AddAccount()
{
    TRetrievalAccount account;
    InitRetrievalAccount(account);
    if (AddRetrievalAccount(RetrievalPurpose::MailingList, account)) {
        Accounts().Add(account);
        FillAccountList();
        Context().Page(OptionsPageIndex::MemberSending).DependenciesChanged();
    }
    cbxRetrievalAccounts->setCurrentRow(cbxRetrievalAccounts->count() - 1);
}

void OptionsEmailProcessingPage::EditAccount()
{
    // Without a selection the default account is edited (made first when there is none).
    const int row = cbxRetrievalAccounts->currentRow();
    TRetrievalAccount account = row >= 0 ? Accounts().GetAccount(row) : Accounts().GetDefaultAccount();
    if (!EditRetrievalAccount(RetrievalPurpose::MailingList, account))
        return;
    if (row >= 0)
        Accounts().SetAccount(row, account);
    else
        Accounts().SetDefaultAccount(account);
    FillAccountList();
    Context().Page(OptionsPageIndex::MemberSending).DependenciesChanged();
}

void OptionsEmailProcessingPage::MoveAccount(bool up)
{
    const int row = cbxRetrievalAccounts->currentRow();
    if (row < 0) {
        Beep();
        return;
    }
    if (!(up ? Accounts().MoveUp(row) : Accounts().MoveDown(row)))
        return;
    FillAccountList();
    cbxRetrievalAccounts->setCurrentRow(up ? row - 1 : row + 1);
}

void OptionsEmailProcessingPage::RemoveAccount()
{
    const int row = cbxRetrievalAccounts->currentRow();
    if (row < 0) {
        Beep();
        return;
    }
    try {
        const TRetrievalAccount account = Accounts().GetAccount(row);
        if (!Confirm(
                QString("Are you sure you want to delete the account, \"%1\"?").arg(GetRetrievalAccountName(account))))
            return;
        Accounts().Delete(row);
        delete cbxRetrievalAccounts->takeItem(row);
        UpdateButtons();
        Context().Page(OptionsPageIndex::MemberSending).DependenciesChanged();
    } catch (const std::exception& error) {
        ShowError("An error was encountered removing your account: " + QString::fromUtf8(error.what()));
    }
}

bool OptionsEmailProcessingPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cbxRetrievalAccounts && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditAccount();
            return true;
        }
    }
    return OptionsPage::eventFilter(watched, event);
}

CheckResult OptionsEmailProcessingPage::Check(OptionsCheck check)
{
    switch (check) {
    case OptionsCheck::ActiveRetrievalAccounts: {
        bool anyChecked = false;
        for (int row = 0; row < cbxRetrievalAccounts->count(); ++row)
            anyChecked = anyChecked || cbxRetrievalAccounts->item(row)->checkState() == Qt::Checked;
        if (anyChecked || !chkAutoCheck->isChecked())
            return CheckResult::Pass;
        if (!Confirm("You do not have any active retrieval accounts.  Quorvane will not process any mailing list "
                     "messages. Are you sure you want to continue?"))
            return CheckResult::StopAtPage;
        chkAutoCheck->setChecked(false);
        return CheckResult::Pass;
    }
    case OptionsCheck::DefaultAccountComplete: {
        const TRetrievalAccount account = Accounts().GetDefaultAccount();
        if (account.Enabled && !RetrievalAccountComplete(account)) {
            ShowInformation("You have not specified the POP mail server for your default mailing list message "
                            "retrieval account.");
            return CheckResult::StopAtPage;
        }
        return CheckResult::Pass;
    }
    default: return CheckResult::Pass;
    }
}

std::unique_ptr<OptionsPage> MakeEmailProcessingPage(OptionsDialogContext& context)
{
    return std::make_unique<OptionsEmailProcessingPage>(context);
}
