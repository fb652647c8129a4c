#include "ui/incoming/folder_processing_task_dialog.h"

#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/web_form_mapping.h"
#include "mailstore/recent_folder_list.h"
#include "members/group_information.h"
#include "members/group_names.h"
#include "platform/program_state.h"
#include "requests/web_forms.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/group_tree_combo.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/icons.h"
#include "ui/exchange/outlook_folder_combo.h"
#include "ui/exchange/outlook_folder_picker.h"
#include "ui/incoming/web_form_schema_combo.h"
#include "ui/incoming/web_form_schema_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <initializer_list>

namespace {

const QString kAllGroupsChoice = QStringLiteral("ALL GROUPS");

QPushButton* Button(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QComboBox* FolderCombo(const char* name, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(28);
    combo->setPlaceholderText("(no folder chosen)");
    return combo;
}

/// The folder of the selected entry; the default folder when none is selected, or "Other Folder...".
TOutlookFolder ChosenFolder(const QComboBox& combo)
{
    if (combo.currentIndex() < 0 || combo.currentData().toString() == kOtherFolderEntry)
        return {};
    return GetOutlookFolderFromCombo(&combo);
}

}  // namespace

TdlgFolderProcessingTaskEdit::TdlgFolderProcessingTaskEdit(QWidget* owner) : QDialog(owner)
{
    setObjectName("dlgFolderProcessingTaskEdit");
    setWindowTitle("Folder Processing Task");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeFolderBox());
    layout->addWidget(MakeActionBox());
    layout->addWidget(MakeSourcesBox());
    layout->addWidget(MakeAfterBox());
    layout->addStretch(1);
    layout->addWidget(MakeButtons());
    AlignColumns();

    setTabOrder(cmbProcessFolder, btnSelectProcessFolder);
    setTabOrder(btnSelectProcessFolder, cmbAction);
    setTabOrder(cmbAction, cmbGroup);
    setTabOrder(cmbGroup, cmbSchema);
    setTabOrder(cmbSchema, btnEditFormat);
    setTabOrder(btnEditFormat, btnSettings);
    setTabOrder(btnSettings, chkFromSender);
    setTabOrder(chkFromSender, chkFromRecipients);
    setTabOrder(chkFromRecipients, chkFromBody);
    setTabOrder(chkFromBody, chkFromAttachments);
    setTabOrder(chkFromAttachments, rdbDoNothing);
    setTabOrder(rdbDoNothing, rdbMove);
    setTabOrder(rdbMove, cmbMoveFolder);
    setTabOrder(cmbMoveFolder, btnSelectMoveFolder);
    setTabOrder(btnSelectMoveFolder, rdbDelete);
    setTabOrder(rdbDelete, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, btnHelp);
    Connect();
}

void TdlgFolderProcessingTaskEdit::AlignColumns()
{
    // The three boxes share their columns, so that the folder and action combos start and end in line and the
    // buttons beside them are of one width, whichever rows the action shows.
    int labels = 0;
    for (const QWidget* label :
         std::initializer_list<const QWidget*>{lblProcessFolder, lblAction, lblGroup, lblSchema, rdbMove})
        labels = std::max(labels, label->sizeHint().width());
    int buttons = 0;
    for (QPushButton* button : {btnSelectProcessFolder, btnSettings, btnEditFormat, btnSelectMoveFolder})
        buttons = std::max(buttons, button->sizeHint().width());
    // A little room beside the longest caption, which a scaled screen otherwise cuts at its last dot.
    buttons += btnEditFormat->fontMetrics().averageCharWidth();
    for (QPushButton* button : {btnSelectProcessFolder, btnSettings, btnEditFormat, btnSelectMoveFolder})
        button->setMinimumWidth(buttons);
    for (QWidget* box : {lblProcessFolder->parentWidget(), lblAction->parentWidget(), rdbMove->parentWidget()}) {
        auto* grid = static_cast<QGridLayout*>(box->layout());
        grid->setColumnMinimumWidth(0, labels);
        grid->setColumnMinimumWidth(2, buttons);
    }
}

QWidget* TdlgFolderProcessingTaskEdit::MakeFolderBox()
{
    auto* box = new QGroupBox("Folder", this);
    box->setObjectName("grpFolder");
    lblProcessFolder = new QLabel("Folder to &process:", box);
    lblProcessFolder->setObjectName("lblProcessFolder");
    cmbProcessFolder = FolderCombo("cmbProcessFolder", box);
    lblProcessFolder->setBuddy(cmbProcessFolder);
    btnSelectProcessFolder = Button("&Select...", "btnSelectProcessFolder", box);
    auto* grid = new QGridLayout(box);
    grid->addWidget(lblProcessFolder, 0, 0);
    grid->addWidget(cmbProcessFolder, 0, 1);
    grid->addWidget(btnSelectProcessFolder, 0, 2);
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget* TdlgFolderProcessingTaskEdit::MakeActionBox()
{
    auto* box = new QGroupBox("Action", this);
    box->setObjectName("grpAction");
    lblAction = new QLabel("&Action:", box);
    lblAction->setObjectName("lblAction");
    cmbAction = new QComboBox(box);
    cmbAction->setObjectName("cmbAction");
    for (const FolderTaskAction& action : kFolderTaskActions)
        cmbAction->addItem(ListIcon(ImageList::Toolbar16, action.ImageIndex), action.ListText);
    lblAction->setBuddy(cmbAction);

    lblGroup = new QLabel("&Group:", box);
    lblGroup->setObjectName("lblGroup");
    cmbGroup = new TVtjvCheckTreeViewComboBox(box);
    cmbGroup->setObjectName("cmbGroup");
    cmbGroup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    InitGroupTreeCombo(*cmbGroup, false, true);
    lblGroup->setBuddy(cmbGroup);

    lblSchema = new QLabel("&Web form schema:", box);
    lblSchema->setObjectName("lblSchema");
    cmbSchema = new QComboBox(box);
    cmbSchema->setObjectName("cmbSchema");
    cmbSchema->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbSchema->setMinimumContentsLength(20);
    lblSchema->setBuddy(cmbSchema);
    btnEditFormat = Button("Edit &Format...", "btnEditFormat", box);
    btnSettings = Button("Se&ttings...", "btnSettings", box);

    auto* grid = new QGridLayout(box);
    grid->addWidget(lblAction, 0, 0);
    grid->addWidget(cmbAction, 0, 1);
    grid->addWidget(btnSettings, 0, 2);
    grid->addWidget(lblGroup, 1, 0);
    grid->addWidget(cmbGroup, 1, 1, 1, 2);
    grid->addWidget(lblSchema, 2, 0);
    grid->addWidget(cmbSchema, 2, 1);
    grid->addWidget(btnEditFormat, 2, 2);
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget* TdlgFolderProcessingTaskEdit::MakeSourcesBox()
{
    auto* box = new QGroupBox("Take addresses from", this);
    box->setObjectName("grpAddressSources");
    chkFromSender = new QCheckBox("The se&nder of each message", box);
    chkFromSender->setObjectName("chkFromSender");
    chkFromRecipients = new QCheckBox("The &To and Cc recipients", box);
    chkFromRecipients->setObjectName("chkFromRecipients");
    chkFromBody = new QCheckBox("The message &body", box);
    chkFromBody->setObjectName("chkFromBody");
    chkFromAttachments = new QCheckBox("Attached messages and fi&les", box);
    chkFromAttachments->setObjectName("chkFromAttachments");
    auto* grid = new QGridLayout(box);
    grid->addWidget(chkFromSender, 0, 0);
    grid->addWidget(chkFromRecipients, 0, 1);
    grid->addWidget(chkFromBody, 1, 0);
    grid->addWidget(chkFromAttachments, 1, 1);
    return box;
}

QWidget* TdlgFolderProcessingTaskEdit::MakeAfterBox()
{
    auto* box = new QGroupBox("After processing each message", this);
    box->setObjectName("grpAfterProcessing");
    rdbDoNothing = new QRadioButton("&Do nothing", box);
    rdbDoNothing->setObjectName("rdbDoNothing");
    rdbMove = new QRadioButton("&Move to folder:", box);
    rdbMove->setObjectName("rdbMove");
    cmbMoveFolder = FolderCombo("cmbMoveFolder", box);
    btnSelectMoveFolder = Button("S&elect...", "btnSelectMoveFolder", box);
    rdbDelete = new QRadioButton("Delete &it", box);
    rdbDelete->setObjectName("rdbDelete");
    auto* grid = new QGridLayout(box);
    grid->addWidget(rdbDoNothing, 0, 0, 1, 3);
    grid->addWidget(rdbMove, 1, 0);
    grid->addWidget(cmbMoveFolder, 1, 1);
    grid->addWidget(btnSelectMoveFolder, 1, 2);
    grid->addWidget(rdbDelete, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget* TdlgFolderProcessingTaskEdit::MakeButtons()
{
    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName("buttons");
    btnOK = buttons->addButton(QDialogButtonBox::Ok);
    btnOK->setObjectName("btnOK");
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnCancel->setObjectName("btnCancel");
    btnHelp = buttons->addButton(QDialogButtonBox::Help);
    btnHelp->setObjectName("btnHelp");
    btnHelp->setText("&Help");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return buttons;
}

void TdlgFolderProcessingTaskEdit::Connect()
{
    connect(cmbAction, &QComboBox::currentIndexChanged, this, [this] {
        ActionChanged();
        m_displayName = FolderTaskDisplayName(cmbAction->currentIndex(), ChosenFolder(*cmbProcessFolder));
    });
    connect(btnSelectProcessFolder, &QPushButton::clicked, this, [this] {
        SelectFolder(*cmbProcessFolder, "Select the Outlook folder to process:");
        m_displayName = FolderTaskDisplayName(cmbAction->currentIndex(), ChosenFolder(*cmbProcessFolder));
    });
    connect(btnSelectMoveFolder, &QPushButton::clicked, this,
            [this] { SelectFolder(*cmbMoveFolder, "Select the Outlook folder to move messages after processing:"); });
    // "Other Folder..." at the end of a list opens the picker, as "Select..." does.
    connect(cmbProcessFolder, &QComboBox::activated, this, [this] {
        if (cmbProcessFolder->currentData().toString() == kOtherFolderEntry)
            SelectFolder(*cmbProcessFolder, "Select the Outlook folder to process:");
        m_displayName = FolderTaskDisplayName(cmbAction->currentIndex(), ChosenFolder(*cmbProcessFolder));
    });
    connect(cmbMoveFolder, &QComboBox::activated, this, [this] {
        if (cmbMoveFolder->currentData().toString() == kOtherFolderEntry)
            SelectFolder(*cmbMoveFolder, "Select the Outlook folder to move messages after processing:");
    });
    connect(rdbMove, &QRadioButton::toggled, this, [this] { UpdateMoveControls(); });
    connect(cmbSchema, &QComboBox::activated, this,
            [this](int index) { m_lastSchemaIndex = WebFormSchemaChosen(*cmbSchema, index, m_lastSchemaIndex); });
    connect(btnEditFormat, &QPushButton::clicked, this, [this] { EditFormat(); });
    connect(btnSettings, &QPushButton::clicked, this, [this] { EditExportSettings(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, "index75.htm"); });
    // The group's details for the node under the mouse.
    connect(cmbGroup, &TVtjvCheckTreeViewComboBox::TreeViewMouseMove, this, [this](const QPoint& point) {
        TVtjvCheckTreeView& tree = *cmbGroup->Tree();
        const QTreeWidgetItem* item = tree.itemAt(point);
        const QString name = item ? item->text(0) : QString();
        tree.setToolTip(name.isEmpty() || name == TVtjvCheckTreeViewComboBox::kAllGroups ? QString()
                                                                                         : GetGroupDisplayText(name));
    });
    for (QObject* part : std::initializer_list<QObject*>{cmbGroup, cmbGroup->lineEdit(), cmbGroup->Tree()})
        if (part)
            part->installEventFilter(this);
}

bool TdlgFolderProcessingTaskEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+A in the group picker checks every group, in its edit and in its drop-down alike.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll) &&
        cmbGroup->isEnabled() && cmbGroup->Checkboxes()) {
        cmbGroup->SelectAll(true);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QCheckBox* TdlgFolderProcessingTaskEdit::AddressSource(int source) const
{
    QCheckBox* const boxes[] = {chkFromSender, chkFromRecipients, chkFromBody, chkFromAttachments};
    return boxes[source];
}

void TdlgFolderProcessingTaskEdit::LoadTask(const TFolderProcessingTask& task)
{
    // Both choosers offer the folders chosen lately, kept in the mail folders' list.
    const QString listFile = RecentFolderListFile(false);
    FillOutlookFolderCombo(cmbProcessFolder, task.ProcessFolder, listFile, false);
    FillOutlookFolderCombo(cmbMoveFolder, task.MoveFolder, listFile, false);
    switch (task.AfterProcessing) {
    case FolderTaskAfterProcessing::Move: rdbMove->setChecked(true); break;
    case FolderTaskAfterProcessing::Delete: rdbDelete->setChecked(true); break;
    default: rdbDoNothing->setChecked(true); break;
    }
    cmbGroup->SetTextSilently(task.Group);
    {
        const QSignalBlocker quiet(cmbAction);
        cmbAction->setCurrentIndex(task.Action);
    }
    for (int source = 0; source < 4; ++source)
        AddressSource(source)->setChecked(FolderTaskAddressSource(task, source));
    m_exportFileName = task.ExportFileName;
    m_webFormFieldDelimiter = task.WebFormFieldDelimiter;
    m_lastSchemaIndex = FillWebFormSchemaCombo(*cmbSchema, task.WebFormSchema);
    ActionChanged();
    UpdateMoveControls();
    m_displayName = FolderTaskDisplayName(task.Action, task.ProcessFolder);
}

TFolderProcessingTask TdlgFolderProcessingTaskEdit::Task() const
{
    TFolderProcessingTask task;
    task.ProcessFolder = ChosenFolder(*cmbProcessFolder);
    task.AfterProcessing = rdbMove->isChecked()     ? FolderTaskAfterProcessing::Move
                           : rdbDelete->isChecked() ? FolderTaskAfterProcessing::Delete
                                                    : FolderTaskAfterProcessing::Nothing;
    task.MoveFolder = ChosenFolder(*cmbMoveFolder);
    task.Group = cmbGroup->Text();
    task.Action = cmbAction->currentIndex();
    task.AddressSources.clear();
    for (int source = 0; source < 4; ++source)
        task.AddressSources += AddressSource(source)->isChecked() ? u'1' : u'0';
    task.DisplayName = m_displayName;
    task.ExportFileName = m_exportFileName;
    task.WebFormFieldDelimiter = m_webFormFieldDelimiter;
    task.WebFormSchema = ChosenWebFormSchema(*cmbSchema);
    return task;
}

void TdlgFolderProcessingTaskEdit::accept()
{
    TFolderProcessingTask task = Task();
    const bool passed = CheckFolderProcessingTask(task);
    cmbGroup->SetTextSilently(task.Group);
    if (passed)
        QDialog::accept();
}

void TdlgFolderProcessingTaskEdit::ActionChanged()
{
    const int action = cmbAction->currentIndex();
    const bool groupUsed = action == kAddToList || action == kRemoveFromList || action == kForwardToGroup;
    const bool groupShown = action != kRecordResponse && action != kWebForms && action != kExportToCsv;
    lblGroup->setEnabled(groupUsed);
    cmbGroup->setEnabled(groupUsed);
    lblGroup->setVisible(groupShown);
    cmbGroup->setVisible(groupShown);
    const QString group = cmbGroup->Text();
    if (action == kAddToList) {
        InitGroupTreeCombo(*cmbGroup, false, true);
        // The picker may spell all groups its own way.
        cmbGroup->SetTextSilently(IsAllGroupsName(group) ? Instance<TDatabaseSettings>().GetDefaultGroup() : group);
    } else if (action == kRemoveFromList || action == kForwardToGroup) {
        InitGroupTreeCombo(*cmbGroup, true, true);
        cmbGroup->SetTextSilently(group.isEmpty() ? kAllGroupsChoice : group);
    }
    cmbGroup->setToolTip(action == kForwardToGroup
                             ? "Specify the group or email that you want messages in this folder forwarded to (specify "
                               "multiple groups using a comma, e.g. Group_1,Group_2)"
                             : "Specify the group that you want to add/remove these addresses to/from (specify "
                               "multiple groups using a comma, e.g. Group_1,Group_2)");
    for (int source = 0; source < 4; ++source)
        AddressSource(source)->setEnabled(action <= kRecordResponse);
    const bool webForms = action == kWebForms;
    lblSchema->setVisible(webForms);
    cmbSchema->setVisible(webForms);
    btnEditFormat->setVisible(webForms);
    btnSettings->setVisible(action == kExportToCsv);
    // The rows that went or came take their room at once, not at the next pass of the event loop.
    layout()->activate();
}

void TdlgFolderProcessingTaskEdit::UpdateMoveControls()
{
    cmbMoveFolder->setEnabled(rdbMove->isChecked());
    btnSelectMoveFolder->setEnabled(rdbMove->isChecked());
}

void TdlgFolderProcessingTaskEdit::SelectFolder(QComboBox& combo, const QString& heading)
{
    const QString chosen = PromptForOutlookFolderText(heading, OutlookFolderToString(ChosenFolder(combo)));
    if (chosen.isEmpty()) {
        // "Other Folder..." stays chosen only while the picker is open.
        if (combo.currentData().toString() == kOtherFolderEntry && combo.count() > 1)
            combo.setCurrentIndex(0);
        return;
    }
    FillFolderCombo(&combo, StringToOutlookFolder(chosen), QString(), QString(), false);
    WriteRecentFolderFile(RecentFolderListFile(false), OutlookFolderComboEntries(&combo));  // a lost list is no loss
}

void TdlgFolderProcessingTaskEdit::EditFormat()
{
    const QString schema = ChosenWebFormSchema(*cmbSchema);
    EditWebFormSchema(WebFormSchemaEditMode::SchemaOnly, schema);
    // The display name may have changed.
    ClearSchemaNameCache();
    m_lastSchemaIndex = FillWebFormSchemaCombo(*cmbSchema, schema);
}

void TdlgFolderProcessingTaskEdit::EditExportSettings()
{
    EditMessageExportSettings(this, m_exportFileName, m_webFormFieldDelimiter);
}

bool EditFolderProcessingTask(QWidget* owner, const QString& section, bool isNew, const QString& sourceSection)
{
    const QString taskFile = FolderTasksFileName();
    TFolderProcessingTask task = NewFolderProcessingTask();
    // A task that cannot be read opens with what could be read; its error has been shown.
    if (!isNew)
        LoadFolderProcessingTask(task, taskFile, section);
    else if (!sourceSection.isEmpty())
        LoadFolderProcessingTask(task, taskFile, sourceSection);
    TdlgFolderProcessingTaskEdit dialog(owner ? owner : DialogOwner());
    dialog.LoadTask(task);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    task = dialog.Task();
    return SaveFolderProcessingTask(task, taskFile, section);
}

TdlgExportMessageToCSV::TdlgExportMessageToCSV(const QString& fileName, const QString& delimiter, QWidget* owner)
    : QDialog(owner)
{
    setObjectName("dlgExportMessageToCSV");
    setWindowTitle("Export Messages to CSV File");
    auto* heading = new QLabel("Export Outlook messages to a CSV File", this);
    heading->setObjectName("lblHeading");
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);

    auto* fileLabel = new QLabel("&Filename:", this);
    fileLabel->setObjectName("lblFileName");
    edtFileName = new QLineEdit(fileName, this);
    edtFileName->setObjectName("edtFileName");
    edtFileName->setMinimumWidth(edtFileName->fontMetrics().averageCharWidth() * 40);
    fileLabel->setBuddy(edtFileName);
    btnSelectFile = Button("&Select...", "btnSelectFile", this);

    chkWebForms =
        new QCheckBox("Messages are web form submissions.  Export each web form field as a separate &column", this);
    chkWebForms->setObjectName("chkWebForms");
    lblDelimiter = new QLabel("Character separating each field and its &value:", this);
    lblDelimiter->setObjectName("lblDelimiter");
    edtDelimiter = new QLineEdit(this);
    edtDelimiter->setObjectName("edtDelimiter");
    edtDelimiter->setMaximumWidth(edtDelimiter->fontMetrics().averageCharWidth() * 8);
    lblDelimiter->setBuddy(edtDelimiter);
    if (!delimiter.isEmpty()) {
        chkWebForms->setChecked(true);
        edtDelimiter->setText(delimiter);
    } else {
        TWebFormMapping& mapping = Instance<TWebFormMapping>();
        mapping.SetSchemaName({});
        edtDelimiter->setText(mapping.GetFieldDelimiter());
    }

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QDialogButtonBox::Ok);
    btnOK->setObjectName("btnOK");
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnCancel->setObjectName("btnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(edtFileName, 1);
    fileRow->addWidget(btnSelectFile);
    auto* delimiterRow = new QHBoxLayout;
    // Under the text of the box that enables it.
    delimiterRow->addSpacing(chkWebForms->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, chkWebForms) +
                             chkWebForms->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, chkWebForms));
    delimiterRow->addWidget(lblDelimiter);
    delimiterRow->addWidget(edtDelimiter);
    delimiterRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    const int gap = fontMetrics().height() / 2;
    layout->addWidget(heading);
    layout->addSpacing(gap);
    layout->addLayout(fileRow);
    layout->addWidget(chkWebForms);
    layout->addLayout(delimiterRow);
    layout->addStretch(1);
    layout->addSpacing(gap);
    layout->addWidget(buttons);

    connect(btnSelectFile, &QPushButton::clicked, this, [this] { SelectFile(); });
    connect(edtFileName, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    connect(chkWebForms, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    UpdateControls();
}

QString TdlgExportMessageToCSV::FileName() const
{
    return edtFileName->text();
}

QString TdlgExportMessageToCSV::Delimiter() const
{
    return chkWebForms->isChecked() ? edtDelimiter->text() : QString();
}

void TdlgExportMessageToCSV::SelectFile()
{
    QString file = PromptForSaveFile({.Title = "Export Messages to CSV File",
                                      .Filter = "Comma-delimited Files (*.csv)|*.csv",
                                      .InitialPath = edtFileName->text()});
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().compare("csv", Qt::CaseInsensitive) != 0)
        file += ".csv";
    edtFileName->setText(file);
}

void TdlgExportMessageToCSV::UpdateControls()
{
    btnOK->setEnabled(!edtFileName->text().isEmpty());
    lblDelimiter->setEnabled(chkWebForms->isChecked());
    edtDelimiter->setEnabled(chkWebForms->isChecked());
}

bool EditMessageExportSettings(QWidget* owner, QString& fileName, QString& delimiter)
{
    TdlgExportMessageToCSV dialog(fileName, delimiter, owner ? owner : DialogOwner());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    fileName = dialog.FileName();
    delimiter = dialog.Delimiter();
    return true;
}
