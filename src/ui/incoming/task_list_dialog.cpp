#include "ui/incoming/task_list_dialog.h"

#include "app/main_window_services.h"
#include "app/program_settings.h"
#include "app/retrieval_tasks.h"
#include "app/retrieval_timer.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings_folder.h"
#include "members/custom_fields.h"
#include "platform/program_state.h"
#include "requests/delayed_messages.h"
#include "ui/controls/ask_email_list_dialog.h"
#include "ui/controls/control_setup.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/group_tree_combo.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/icons.h"
#include "ui/controls/link_label.h"
#include "ui/controls/spin_edit.h"
#include "ui/exchange/outlook_folder_picker.h"
#include "ui/incoming/auto_responder_editor.h"
#include "ui/incoming/delayed_message_dialogs.h"
#include "ui/incoming/edit_ack_message_dialog.h"
#include "ui/incoming/folder_processing_task_dialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kSectionRole = Qt::UserRole;
constexpr int kLargestDays = 10000;

QPushButton* SideButton(const QString& caption, const QString& hint, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoDefault(false);
    return button;
}

TLinkLabel* Link(const QString& caption, const char* name, QWidget* parent)
{
    auto* link = new TLinkLabel(caption, parent);
    link->setObjectName(name);
    return link;
}

QLabel* WrappedLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

TdlgTaskListEdit::TdlgTaskListEdit(const TaskListEdit& edit, QWidget* parent)
    : QDialog(parent), m_edit(edit), m_mode(static_cast<TaskListMode>(edit.Mode)), m_texts(TaskListTextsOf(m_mode))
{
    setObjectName("dlgTaskListEdit");
    setWindowTitle(m_texts.Caption.isEmpty() ? QStringLiteral("Tasks") : m_texts.Caption);

    lblHeading = WrappedLabel(m_texts.Heading, "lblHeading", this);
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);
    lblNote = WrappedLabel(m_texts.Note, "lblNote", this);

    lstTasks = new QListWidget(this);
    lstTasks->setObjectName("lstTasks");
    lstTasks->setSelectionMode(QAbstractItemView::SingleSelection);
    lstTasks->setUniformItemSizes(true);
    // Wide enough for a task's display name with the folder that it names.
    lstTasks->setMinimumWidth(lstTasks->fontMetrics().averageCharWidth() * 80);

    btnAdd = SideButton(m_texts.Add, m_texts.AddHint, "btnAdd", this);
    btnClone = SideButton(m_texts.Clone, m_texts.CloneHint, "btnClone", this);
    btnEdit = SideButton(m_texts.Edit, m_texts.EditHint, "btnEdit", this);
    btnDelete = SideButton(m_texts.Delete, m_texts.DeleteHint, "btnDelete", this);
    lnkSelectAll = Link("Select All", "lnkSelectAll", this);
    lnkDeselectAll = Link("Deselect All", "lnkDeselectAll", this);
    lnkAction = Link(m_texts.Link, "lnkAction", this);
    lnkAction->setToolTip(m_texts.LinkHint);

    grpOptions = new QGroupBox("Options", this);
    grpOptions->setObjectName("grpOptions");
    if (m_mode == TaskListMode::FolderTasks)
        BuildFolderOptions();
    else if (IsDelayedMessageMode(m_mode))
        BuildStopConditions();
    grpOptions->setVisible(m_mode != TaskListMode::ResponderRules);

    auto* side = new QVBoxLayout;
    for (QPushButton* button : {btnAdd, btnClone, btnEdit, btnDelete})
        side->addWidget(button);
    side->addStretch();
    auto* links = new QHBoxLayout;
    links->addWidget(lnkSelectAll);
    links->addWidget(lnkDeselectAll);
    links->addStretch();
    links->addWidget(lnkAction);
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(lstTasks, 1);
    listColumn->addLayout(links);
    auto* middle = new QHBoxLayout;
    middle->addLayout(listColumn, 1);
    middle->addLayout(side);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->setObjectName("buttonBox");
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    buttons->button(QDialogButtonBox::Help)->setObjectName("btnHelp");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, m_texts.HelpTopic); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(lblNote);
    layout->addLayout(middle, 1);
    layout->addWidget(grpOptions);
    layout->addWidget(buttons);

    connect(btnAdd, &QPushButton::clicked, this, [this] { AddTask(); });
    connect(btnClone, &QPushButton::clicked, this, [this] { CloneTask(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { EditSelectedTask(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteSelectedTask(); });
    connect(lstTasks, &QListWidget::itemDoubleClicked, this, [this] { EditSelectedTask(); });
    connect(lnkSelectAll, &TLinkLabel::Clicked, this, [this] { CheckAll(true); });
    connect(lnkDeselectAll, &TLinkLabel::Clicked, this, [this] { CheckAll(false); });
    connect(lnkAction, &TLinkLabel::Clicked, this, [this] { RunAction(); });

    SetTabChain({lstTasks, btnAdd, btnClone, btnEdit, btnDelete, lnkSelectAll, lnkDeselectAll, lnkAction});
    if (m_edit.ScheduleFile.isEmpty())
        ShowError("Tasks file not specified!");
    LoadOptions();
    FillList();
    SetEditorSize(*this, 80, 26);
}

TdlgTaskListEdit::~TdlgTaskListEdit() = default;

void TdlgTaskListEdit::BuildFolderOptions()
{
    chkSendAcknowledgement = new QCheckBox("Send &acknowledgement messages", grpOptions);
    chkSendAcknowledgement->setObjectName("chkSendAcknowledgement");
    chkSendOptIn = new QCheckBox("Require contacts to &confirm via email", grpOptions);
    chkSendOptIn->setObjectName("chkSendOptIn");
    auto* layout = new QVBoxLayout(grpOptions);
    layout->addWidget(chkSendAcknowledgement);
    layout->addWidget(chkSendOptIn);
}

void TdlgTaskListEdit::BuildStopConditions()
{
    chkStopGroup = new QCheckBox("Recipient &joins group:", grpOptions);
    chkStopGroup->setObjectName("chkStopGroup");
    cmbStopGroup = new TVtjvCheckTreeViewComboBox(grpOptions);
    cmbStopGroup->setObjectName("cmbStopGroup");
    InitGroupTreeCombo(*cmbStopGroup, false, false);
    chkStopField = new QCheckBox("Recipient's &field:", grpOptions);
    chkStopField->setObjectName("chkStopField");
    cmbStopField = new QComboBox(grpOptions);
    cmbStopField->setObjectName("cmbStopField");
    cmbStopField->addItems(CustomFieldNameList());
    auto* isLabel = new QLabel("is set to", grpOptions);
    edtStopValue = new QLineEdit(grpOptions);
    edtStopValue->setObjectName("edtStopValue");
    isLabel->setBuddy(edtStopValue);
    chkStopActivity = new QCheckBox("Activity by recipient in &last:", grpOptions);
    chkStopActivity->setObjectName("chkStopActivity");
    spnStopDays = new TVtSpinEdit(grpOptions);
    spnStopDays->setObjectName("spnStopDays");
    spnStopDays->SetMinValue(1);
    spnStopDays->SetMaxValue(kLargestDays);
    spnStopDays->SetValue(7);
    auto* daysLabel = new QLabel("days", grpOptions);

    auto* grid = new QGridLayout(grpOptions);
    grid->addWidget(new QLabel("Stop sending if:", grpOptions), 0, 0, 1, 4);
    grid->addWidget(chkStopGroup, 1, 0);
    grid->addWidget(cmbStopGroup, 1, 1, 1, 3);
    grid->addWidget(chkStopField, 2, 0);
    grid->addWidget(cmbStopField, 2, 1);
    grid->addWidget(isLabel, 2, 2);
    grid->addWidget(edtStopValue, 2, 3);
    grid->addWidget(chkStopActivity, 3, 0);
    auto* days = new QHBoxLayout;
    days->addWidget(spnStopDays);
    days->addWidget(daysLabel);
    days->addStretch();
    grid->addLayout(days, 3, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    SetTabChain({chkStopGroup, cmbStopGroup, chkStopField, cmbStopField, edtStopValue, chkStopActivity, spnStopDays});
}

void TdlgTaskListEdit::LoadOptions()
{
    if (m_mode == TaskListMode::FolderTasks) {
        const TProgramSettings& program = Instance<TProgramSettings>();
        const FolderTaskOptions options =
            OfferedFolderTaskOptions(program.RetrievalTasksSendAcknowledgement, program.RetrievalTasksSendOptIn);
        chkSendAcknowledgement->setChecked(options.SendAcknowledgement);
        chkSendAcknowledgement->setEnabled(options.AcknowledgementOffered);
        chkSendOptIn->setChecked(options.SendOptIn);
        chkSendOptIn->setEnabled(options.OptInOffered);
        return;
    }
    if (!IsDelayedMessageMode(m_mode) || m_edit.ScheduleFile.isEmpty())
        return;
    const StopConditionChoice stop = StopConditionsOfSchedule(m_edit.ScheduleFile, CustomFieldNameList(), true);
    chkStopGroup->setChecked(stop.GroupTicked);
    cmbStopGroup->SetTextSilently(stop.Group);
    cmbStopField->setCurrentIndex(cmbStopField->findText(stop.Field));
    edtStopValue->setText(stop.Value);
    chkStopField->setChecked(stop.FieldTicked);
    chkStopActivity->setChecked(stop.ActivityTicked);
    spnStopDays->SetValue(stop.ActivityDays);
}

void TdlgTaskListEdit::FillList()
{
    lstTasks->clear();
    for (const TaskListItem& task : ReadTaskList(m_edit.ScheduleFile, m_mode))
        AddItem(task);
    if (lstTasks->count() > 0)
        lstTasks->setCurrentRow(0);
}

QListWidgetItem* TdlgTaskListEdit::AddItem(const TaskListItem& task)
{
    auto* item = new QListWidgetItem(lstTasks);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setData(kSectionRole, task.Section);
    item->setCheckState(task.Active ? Qt::Checked : Qt::Unchecked);
    ShowItem(*item, task);
    return item;
}

void TdlgTaskListEdit::ShowItem(QListWidgetItem& item, const TaskListItem& task)
{
    item.setText(task.DisplayName);
    // A task named after a deep folder is longer than the list is wide.
    item.setToolTip(task.DisplayName);
    item.setIcon(PictureIcon(task.DisplayImage));
}

QList<TaskListItem> TdlgTaskListEdit::Items() const
{
    QList<TaskListItem> items;
    for (int row = 0; row < lstTasks->count(); ++row) {
        const QListWidgetItem* item = lstTasks->item(row);
        items.append({.Section = item->data(kSectionRole).toString(),
                      .DisplayName = item->text(),
                      .Active = item->checkState() == Qt::Checked});
    }
    return items;
}

QString TdlgTaskListEdit::SelectedSection() const
{
    const QListWidgetItem* item = lstTasks->currentItem();
    return item && item->isSelected() ? item->data(kSectionRole).toString() : QString();
}

bool TdlgTaskListEdit::NeedSelection(QString& section) const
{
    section = SelectedSection();
    if (section.isEmpty())
        ShowError("You have not selected a task.");
    return !section.isEmpty();
}

QString TdlgTaskListEdit::NewSectionName() const
{
    QStringList sections;
    for (const TaskListItem& item : Items())
        sections.append(item.Section);
    return NewTaskName(m_edit.SectionPrefix, sections);
}

bool TdlgTaskListEdit::EditTask(const QString& section, bool isNew, const QString& sourceSection)
{
    switch (m_mode) {
    case TaskListMode::FolderTasks: {
        return EditFolderProcessingTask(this, section, isNew, sourceSection);
    }
    case TaskListMode::ResponderRules: return EditAutoResponderRule(this, section, isNew, sourceSection);
    case TaskListMode::DelayedWelcome:
    case TaskListMode::DelayedResponder:
    case TaskListMode::DelayedReminder: break;
    }
    return EditDelayedMessageTask(this, {.ScheduleFile = m_edit.ScheduleFile,
                                         .SubFolder = DelayedMessageSubFolder(m_mode),
                                         .Section = section,
                                         .IsNew = isNew,
                                         .SourceSection = sourceSection,
                                         .GroupMessage = m_mode != TaskListMode::DelayedResponder});
}

void TdlgTaskListEdit::AddTask()
{
    const QString section = NewSectionName();
    if (section.isEmpty() || !EditTask(section, true, {}))
        return;
    QListWidgetItem* item = AddItem(ReadTaskListItem(m_edit.ScheduleFile, section));
    item->setCheckState(Qt::Checked);
    lstTasks->setCurrentItem(item);
}

void TdlgTaskListEdit::CloneTask()
{
    QString source;
    if (!NeedSelection(source))
        return;
    const QString section = NewSectionName();
    if (section.isEmpty() || !EditTask(section, true, source))
        return;
    QListWidgetItem* item = AddItem(ReadTaskListItem(m_edit.ScheduleFile, section));
    item->setCheckState(Qt::Checked);
    lstTasks->setCurrentItem(item);
}

void TdlgTaskListEdit::EditSelectedTask()
{
    QString section;
    if (!NeedSelection(section) || !EditTask(section, false, {}))
        return;
    ShowItem(*lstTasks->currentItem(), ReadTaskListItem(m_edit.ScheduleFile, section));
}

void TdlgTaskListEdit::DeleteSelectedTask()
{
    QString section;
    if (!NeedSelection(section) || !Confirm("Are you sure you want to delete the selected task?"))
        return;
    if (!DeleteTask(m_edit.ScheduleFile, section)) {
        ShowError("An error was encountered saving your task settings.");
        return;
    }
    const int row = lstTasks->currentRow();
    delete lstTasks->takeItem(row);
    if (lstTasks->count() > 0)
        lstTasks->setCurrentRow(std::min(row, lstTasks->count() - 1));
}

void TdlgTaskListEdit::RenameSelectedTask()
{
    const QString section = SelectedSection();
    if (section.isEmpty())
        return;
    const std::optional<QString> name =
        PromptForText({.Caption = "Rename Task",
                       .Label = "Specify a new name for your task",
                       .Text = ReadTaskListItem(m_edit.ScheduleFile, section).DisplayName});
    if (!name || name->trimmed().isEmpty())
        return;
    if (!RenameTask(m_edit.ScheduleFile, section, *name)) {
        ShowError("An error was encountered saving your task settings.");
        return;
    }
    ShowItem(*lstTasks->currentItem(), ReadTaskListItem(m_edit.ScheduleFile, section));
}

void TdlgTaskListEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier && lstTasks->hasFocus()) {
        RenameSelectedTask();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TdlgTaskListEdit::CheckAll(bool checked)
{
    for (int row = 0; row < lstTasks->count(); ++row)
        lstTasks->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

StopConditionChoice TdlgTaskListEdit::StopConditions() const
{
    return {.GroupTicked = chkStopGroup->isChecked(),
            .Group = cmbStopGroup->Text(),
            .FieldTicked = chkStopField->isChecked(),
            .Field = cmbStopField->currentText(),
            .Value = edtStopValue->text(),
            .ActivityTicked = chkStopActivity->isChecked(),
            .ActivityDays = spnStopDays->Value()};
}

bool TdlgTaskListEdit::WriteSettings()
{
    const QList<TaskListItem> items = Items();
    if (!m_edit.ScheduleFile.isEmpty() && !WriteActiveFlags(m_edit.ScheduleFile, items)) {
        ShowError("An error was encountered saving your task settings.");
        return false;
    }
    switch (m_mode) {
    case TaskListMode::FolderTasks: {
        Instance<RetrievalTimer>().NoActiveRetrievalTasks = !AnyActive(items);
        TProgramSettings& program = Instance<TProgramSettings>();
        program.RetrievalTasksSendOptIn = chkSendOptIn->isChecked();
        program.RetrievalTasksSendAcknowledgement = chkSendAcknowledgement->isChecked();
        return true;
    }
    case TaskListMode::ResponderRules:
        Instance<RetrievalTimer>().NoActiveRespondingRules = !AnyActive(items);
        return true;
    case TaskListMode::DelayedWelcome:
    case TaskListMode::DelayedResponder:
    case TaskListMode::DelayedReminder: break;
    }
    StopConditionChoice stop = StopConditions();
    const bool saved = SaveStopConditions(m_edit.ScheduleFile, m_edit.Caption, stop);
    cmbStopGroup->SetTextSilently(stop.Group);
    return saved;
}

void TdlgTaskListEdit::accept()
{
    if (WriteSettings())
        QDialog::accept();
}

void TdlgTaskListEdit::RunAction()
{
    if (m_mode == TaskListMode::FolderTasks)
        RunFolderTask();
    else if (m_mode == TaskListMode::ResponderRules)
        SendRule();
    else
        SendDelayedMessage();
}

void TdlgTaskListEdit::RunFolderTask()
{
    QString section;
    if (!NeedSelection(section))
        return;
    const FolderTaskTarget target = ReadFolderTaskTarget(m_edit.ScheduleFile, section);
    const QString folder = PromptForOutlookFolderText(
        QString("Select an Outlook folder for the task, \"%1\":").arg(target.DisplayName), target.Folder);
    // A task run from the task list is one retrieval task on the folder that the user picked.
    if (!folder.isEmpty())
        RunRetrievalTasks(section, true, folder);
}

void TdlgTaskListEdit::SendRule()
{
    QString section;
    if (!NeedSelection(section))
        return;
    const std::optional<TAutoResponderRule> rule = LoadRuleForSending(m_edit.ScheduleFile, section);
    if (!rule)
        return;
    QStringList entries;
    if (!AskEmailAddressList(
            this, entries,
            {.Prompt = QString("Specify the recipients of the auto-responder \"%1\"").arg(rule->DisplayName)}))
        return;
    SendRuleToAddresses(*rule, entries);
}

void TdlgTaskListEdit::SendDelayedMessage()
{
    QString section;
    if (!NeedSelection(section) || !WriteSettings())
        return;
    const QString subFolder = DelayedMessageSubFolder(m_mode);
    QStringList entries;
    if (!AskEmailAddressList(this, entries,
                             {.Prompt = QString("Specify the recipients of the delayed message \"%1\"")
                                            .arg(ReadTaskListItem(m_edit.ScheduleFile, section).DisplayName)}))
        return;
    const auto recipients =
        std::count_if(entries.begin(), entries.end(), [](const QString& entry) { return !entry.trimmed().isEmpty(); });
    const std::optional<DelayedMessageSendChoice> when = AskDelayedMessageSend(
        this,
        {.ScheduleFile = m_edit.ScheduleFile, .SubFolder = subFolder, .Section = section, .Recipients = recipients});
    if (!when)
        return;
    SendDelayedMessageToAddresses(
        {.ScheduleFile = m_edit.ScheduleFile,
         .Section = section,
         .Group = m_edit.GroupName.isEmpty() ? Instance<TDatabaseSettings>().GetDefaultGroup() : m_edit.GroupName,
         .MessageFolder = GetSettingsFolder() + subFolder + '/',
         .Sender = m_edit.DefaultSender,
         .SendDate = when->SendTime,
         .Resend = when->Resend,
         .Entries = entries});
}

bool ShowTaskList(const TaskListEdit& edit)
{
    TdlgTaskListEdit dialog(edit, DialogOwner());
    return dialog.exec() == QDialog::Accepted;
}

bool AutomatedMessageWindows::EditTaskList(const TaskListEdit& edit)
{
    return ShowTaskList(edit);
}
