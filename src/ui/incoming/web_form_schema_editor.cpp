/*
 * Shows one web form schema for editing beside an example message that follows the edits, and
 * saves it after OK. EditWebFormSchema loads the schema into the shared mapping, fills the dialog
 * through SetEdit, picks the pages with ApplyMode and, once accepted, copies Edit() back and
 * saves. Until then the controls hold the edited state; only the step to the web form wizard
 * writes it to the mapping earlier. Changes start a timer, and its timeout rebuilds the example
 * from the controls. OK goes through TryAccept, which keeps the window open while the check finds
 * a problem.
 */
#include "ui/incoming/web_form_schema_editor.h"

#include "foundation/entry_list_rules.h"
#include "foundation/mail_processing_options.h"
#include "foundation/prompts.h"
#include "foundation/web_form_mapping.h"
#include "members/custom_fields.h"
#include "platform/program_state.h"
#include "requests/web_forms.h"
#include "ui/controls/control_setup.h"
#include "ui/controls/edit_entries_dialog.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/link_label.h"
#include "ui/incoming/web_form_wizard.h"
#include "ui/members/custom_field_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Each change restarts the wait, so the example is rebuilt once the user pauses: changes at 0 and
// 500 ms give one rebuild at 1250 ms.
constexpr int kExampleDelayMs = 750;
// Column 0 holds the fixed description of a field, column 1 the name that the user gives it.
constexpr int kLabelColumn = 1;

const QString kSubjectsText = "Process emails containing the following subject text as web forms:";
const QString kWarningText =
    "Ensure the subjects of your auto-responder web form messages do NOT contain the following text:";

QStringList ExampleCustomFieldNames()
{
    LoadCustomFieldNames();
    return CustomFieldNameList();
}

}  // namespace

// The two pages start without a parent; the ApplyMode call in BuildControls puts both into the tab
// widget, which takes ownership. Connect runs after BuildControls, so filling the grid does not
// start the example timer.
TdlgOptionsWebForms::TdlgOptionsWebForms(QWidget* owner)
    : QDialog(owner), pgcWebForms(new QTabWidget(this)), tabSubjects(new QWidget),
      lblSubjects(new QLabel(kSubjectsText)), lbxSubjects(new QListWidget),
      btnEditSubjects(new QPushButton("&Edit...")), tabFields(new QWidget),
      grdFields(new QTableWidget(kWebFormFieldCount, 2)),
      lblDelimiter(new QLabel("Character &separating a field name and its value:")), edtDelimiter(new QLineEdit),
      chkCustomFields(new QCheckBox("&Also add any custom fields")),
      lnkEditCustomFields(new TLinkLabel("Edit Custom Field List")),
      lblDisplayName(new QLabel("Schema &Display Name:")), edtDisplayName(new QLineEdit),
      grpExample(new QGroupBox("Example Message", this)), lblExampleSubject(new QLabel("Subject:")),
      edtExampleSubject(new QLineEdit), memExample(new QPlainTextEdit),
      btnCreateWebForm(new QPushButton("Create &Web Form...", this)), btnOK(new QPushButton("OK", this)),
      btnCancel(new QPushButton("Cancel", this)), btnHelp(new QPushButton("&Help", this)),
      m_exampleTimer(new QTimer(this))
{
    BuildControls();
    Connect();
}

void TdlgOptionsWebForms::BuildControls()
{
    setObjectName("dlgOptionsWebForms");
    setWindowTitle("Web Form Message Formatting");
    pgcWebForms->setObjectName("pgcWebForms");
    // SchemaOnly leaves a single page, and the tab bar then disappears.
    pgcWebForms->setTabBarAutoHide(true);
    tabSubjects->setObjectName("tabSubjects");
    lblSubjects->setObjectName("lblSubjects");
    lblSubjects->setWordWrap(true);
    lblSubjects->setBuddy(lbxSubjects);
    lbxSubjects->setObjectName("lbxSubjects");
    btnEditSubjects->setObjectName("btnEditSubjects");
    tabFields->setObjectName("tabFields");
    grdFields->setObjectName("grdFields");
    grdFields->setHorizontalHeaderLabels({"Field", "Name in Your Form"});
    grdFields->verticalHeader()->hide();
    grdFields->verticalHeader()->setDefaultSectionSize(grdFields->fontMetrics().height() + 6);
    // The descriptions are long: they give way, with the whole text as a hint, so the names keep their room.
    grdFields->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdFields->horizontalHeader()->setSectionResizeMode(kLabelColumn, QHeaderView::Interactive);
    grdFields->horizontalHeader()->resizeSection(kLabelColumn, grdFields->fontMetrics().averageCharWidth() * 22);
    grdFields->setTextElideMode(Qt::ElideRight);
    grdFields->setWordWrap(false);
    grdFields->setSelectionMode(QAbstractItemView::SingleSelection);
    grdFields->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                               QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Tab leaves the grid for the next control instead of walking through the cells.
    grdFields->setTabKeyNavigation(false);
    grdFields->installEventFilter(this);
    const auto& fields = WebFormFields();
    for (int row = 0; row < kWebFormFieldCount; ++row) {
        auto* description = new QTableWidgetItem(QString::fromUtf8(fields[size_t(row)].FieldDescription));
        // Enabled alone, without the selectable and editable flags: a cell editor can open only in
        // the name column.
        description->setFlags(Qt::ItemIsEnabled);
        description->setToolTip(description->text());
        grdFields->setItem(row, 0, description);
        // SetEdit and Edit rely on every row having an item in this column, even when the name is
        // empty.
        grdFields->setItem(row, kLabelColumn, new QTableWidgetItem);
    }
    // Every field in view without scrolling.
    grdFields->setMinimumHeight(grdFields->verticalHeader()->defaultSectionSize() * kWebFormFieldCount +
                                grdFields->horizontalHeader()->sizeHint().height() + 2 * grdFields->frameWidth() + 2);
    lblDelimiter->setObjectName("lblDelimiter");
    lblDelimiter->setBuddy(edtDelimiter);
    edtDelimiter->setObjectName("edtDelimiter");
    edtDelimiter->setText(":");
    edtDelimiter->setMaximumWidth(edtDelimiter->fontMetrics().averageCharWidth() * 8 + 12);
    chkCustomFields->setObjectName("chkCustomFields");
    lnkEditCustomFields->setObjectName("lnkEditCustomFields");
    // Matches the box, which starts unchecked; from then on the toggled handler and SetEdit keep
    // the two in step.
    lnkEditCustomFields->setEnabled(false);
    lblDisplayName->setObjectName("lblDisplayName");
    lblDisplayName->setBuddy(edtDisplayName);
    edtDisplayName->setObjectName("edtDisplayName");
    grpExample->setObjectName("grpExample");
    lblExampleSubject->setObjectName("lblExampleSubject");
    lblExampleSubject->setBuddy(edtExampleSubject);
    edtExampleSubject->setObjectName("edtExampleSubject");
    edtExampleSubject->setReadOnly(true);
    memExample->setObjectName("memExample");
    memExample->setReadOnly(true);
    memExample->setLineWrapMode(QPlainTextEdit::NoWrap);
    memExample->setMinimumWidth(memExample->fontMetrics().averageCharWidth() * 34);
    btnCreateWebForm->setObjectName("btnCreateWebForm");
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel->setObjectName("btnCancel");
    btnHelp->setObjectName("btnHelp");
    m_exampleTimer->setSingleShot(true);
    m_exampleTimer->setInterval(kExampleDelayMs);

    auto* subjectButtons = new QHBoxLayout;
    subjectButtons->addStretch(1);
    subjectButtons->addWidget(btnEditSubjects);
    auto* subjects = new QVBoxLayout(tabSubjects);
    subjects->addWidget(lblSubjects);
    subjects->addWidget(lbxSubjects, 1);
    subjects->addLayout(subjectButtons);

    auto* delimiter = new QHBoxLayout;
    delimiter->addWidget(lblDelimiter);
    delimiter->addWidget(edtDelimiter);
    delimiter->addStretch(1);
    auto* custom = new QHBoxLayout;
    custom->addWidget(chkCustomFields);
    custom->addSpacing(12);
    custom->addWidget(lnkEditCustomFields);
    custom->addStretch(1);
    auto* displayName = new QHBoxLayout;
    displayName->addWidget(lblDisplayName);
    displayName->addWidget(edtDisplayName, 1);
    auto* fieldsPage = new QVBoxLayout(tabFields);
    fieldsPage->addWidget(grdFields, 1);
    fieldsPage->addLayout(delimiter);
    fieldsPage->addLayout(custom);
    fieldsPage->addLayout(displayName);

    auto* example = new QGridLayout(grpExample);
    example->addWidget(lblExampleSubject, 0, 0);
    example->addWidget(edtExampleSubject, 0, 1);
    example->addWidget(memExample, 1, 0, 1, 2);
    example->setRowStretch(1, 1);

    auto* body = new QHBoxLayout;
    body->addWidget(pgcWebForms, 5);
    body->addWidget(grpExample, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCreateWebForm);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // A starting mode that brings both pages into the window before the tab chain is set over
    // their controls. EditWebFormSchema replaces it with the mode it was given.
    ApplyMode(WebFormSchemaEditMode::WithSubjects);
    SetTabChain({lbxSubjects, btnEditSubjects, grdFields, edtDelimiter, chkCustomFields, lnkEditCustomFields,
                 edtDisplayName, edtExampleSubject, memExample, btnCreateWebForm, btnOK, btnCancel, btnHelp});
    // At least 780 wide, with the height of the hint: a hint of 700 by 500 opens at 780 by 500.
    resize(sizeHint().expandedTo({780, 0}));
}

void TdlgOptionsWebForms::Connect()
{
    const auto later = [this] { m_exampleTimer->start(); };
    connect(m_exampleTimer, &QTimer::timeout, this, [this] { UpdateExample(); });
    connect(grdFields, &QTableWidget::itemChanged, this, later);
    // Comes when Return is pressed or the focus leaves, not at each key, so a half-typed separator
    // does not start a rebuild.
    connect(edtDelimiter, &QLineEdit::editingFinished, this, later);
    connect(chkCustomFields, &QCheckBox::toggled, this, [this, later](bool on) {
        lnkEditCustomFields->setEnabled(on);
        later();
    });
    connect(lnkEditCustomFields, &TLinkLabel::Clicked, this, [this] { EditCustomFieldList(); });
    connect(btnEditSubjects, &QPushButton::clicked, this, [this] { EditSubjects(); });
    connect(btnCreateWebForm, &QPushButton::clicked, this, [this] { CreateWebForm(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { TryAccept(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, "index19.htm"); });
}

// Fills the controls without starting the example timer: the grid and the box have their signals
// blocked, and setText on a line edit does not emit editingFinished. The example is built in
// showEvent, so filling a dialog that is already visible needs a call of UpdateExample afterwards.
void TdlgOptionsWebForms::SetEdit(const WebFormSchemaEdit& edit)
{
    const QSignalBlocker blockGrid(grdFields);
    // A list shorter than the grid leaves the remaining names empty, because value() gives an
    // empty string past the end.
    for (int row = 0; row < kWebFormFieldCount; ++row)
        grdFields->item(row, kLabelColumn)->setText(edit.Labels.value(row));
    edtDelimiter->setText(edit.Delimiter);
    {
        const QSignalBlocker blockBox(chkCustomFields);
        chkCustomFields->setChecked(edit.CustomFields);
    }
    // Set by hand because the blocked toggled signal does not reach the handler that does it
    // otherwise.
    lnkEditCustomFields->setEnabled(edit.CustomFields);
    m_defaultSchema = edit.DefaultSchema;
    // The default schema shows a fixed name that cannot be edited. Edit() hands that name back as
    // DisplayName, so the flag kept in m_defaultSchema is what marks the default schema, not the
    // text.
    edtDisplayName->setText(edit.DefaultSchema ? TWebFormMapping::kDefaultSchemaName : edit.DisplayName);
    edtDisplayName->setReadOnly(edit.DefaultSchema);
    edtDisplayName->setEnabled(!edit.DefaultSchema);
    SetSubjects(edit.Subjects);
}

// Reads the controls as they stand, so a name still being typed in a cell is missing until
// CommitOpenLabel has run. Labels come in row order, the order of WebFormFields(), which SetEdit
// expects as well.
WebFormSchemaEdit TdlgOptionsWebForms::Edit() const
{
    WebFormSchemaEdit edit{.Delimiter = edtDelimiter->text(),
                           .CustomFields = chkCustomFields->isChecked(),
                           .DisplayName = edtDisplayName->text().trimmed(),
                           .DefaultSchema = m_defaultSchema,
                           .Subjects = Subjects()};
    for (int row = 0; row < kWebFormFieldCount; ++row)
        edit.Labels << grdFields->item(row, kLabelColumn)->text();
    return edit;
}

// Builds the tabs anew, so it can be called again with another mode. clear() takes the pages out
// without deleting them, and their contents stay, so it may run before or after SetEdit. The mode
// is kept because TryAccept needs it for the check.
void TdlgOptionsWebForms::ApplyMode(WebFormSchemaEditMode mode)
{
    m_mode = mode;
    pgcWebForms->clear();
    switch (mode) {
    case WebFormSchemaEditMode::WithSubjects:
        pgcWebForms->addTab(tabSubjects, "Subjects");
        pgcWebForms->addTab(tabFields, "Field Names");
        break;
    case WebFormSchemaEditMode::SchemaOnly:
        pgcWebForms->addTab(tabFields, "Field Names");
        // Outside the tab widget the page lives on as a hidden child of the dialog, which will
        // delete it; Subjects() can still read its list.
        tabSubjects->setParent(this);
        tabSubjects->hide();
        break;
    case WebFormSchemaEditMode::AutoResponderWarning:
        pgcWebForms->addTab(tabFields, "Field Names");
        pgcWebForms->addTab(tabSubjects, "WARNING");
        break;
    }
    const bool warning = mode == WebFormSchemaEditMode::AutoResponderWarning;
    lblSubjects->setText(warning ? kWarningText : kSubjectsText);
    // In the warning mode the list is there only to be read, so it is disabled and its edit button
    // hidden.
    lbxSubjects->setEnabled(!warning);
    btnEditSubjects->setVisible(mode == WebFormSchemaEditMode::WithSubjects);
    pgcWebForms->setCurrentIndex(0);
}

void TdlgOptionsWebForms::SetSubjects(const QStringList& subjects)
{
    lbxSubjects->clear();
    lbxSubjects->addItems(subjects);
}

QStringList TdlgOptionsWebForms::Subjects() const
{
    QStringList subjects;
    for (int row = 0; row < lbxSubjects->count(); ++row)
        subjects << lbxSubjects->item(row)->text();
    return subjects;
}

void TdlgOptionsWebForms::UpdateExample()
{
    // A direct call, as from showEvent, also settles a rebuild that is still waiting, so the timer
    // does not repeat the work.
    m_exampleTimer->stop();
    const WebFormExample example = BuildWebFormExample(Edit(), ExampleCustomFieldNames());
    edtExampleSubject->setText(example.Subject);
    memExample->setPlainText(example.Text);
}

// True while a change waits for its rebuild, when the example shown may be older than the
// controls.
bool TdlgOptionsWebForms::ExamplePending() const
{
    return m_exampleTimer->isActive();
}

void TdlgOptionsWebForms::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Built at once, so the window does not open with an empty example for the length of the
    // delay.
    UpdateExample();
}

// Leaving the grid starts the wait too. A cell editor that opens also takes the focus from the
// grid, which costs no more than an extra rebuild. The event still goes on to the base class.
bool TdlgOptionsWebForms::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grdFields && event->type() == QEvent::FocusOut)
        m_exampleTimer->start();
    return QDialog::eventFilter(watched, event);
}

void TdlgOptionsWebForms::EditSubjects()
{
    // A copy goes to the prompt, so the list on the page keeps its entries when the prompt is
    // cancelled.
    QStringList subjects = Subjects();
    if (!PromptToEditEntries(this, "Edit Web Submission Subjects", EntryOption::WebSubmissionSubject, subjects,
                             "Note: Add each subject on a new line",
                             "Messages with the following subjects will be processed as web form submissions:"))
        return;
    SetSubjects(subjects);
    m_exampleTimer->start();
}

void TdlgOptionsWebForms::EditCustomFieldList()
{
    ShowCustomFieldListDialog();
    // Started whatever was done in that dialog, as it gives no result here; the rebuild loads the
    // field names again.
    m_exampleTimer->start();
}

void TdlgOptionsWebForms::CommitOpenLabel()
{
    // A cell that is still being typed in hands its text over only when its editor loses the focus, which a
    // button's shortcut does not take from it: end the edit as Return does.
    const QModelIndex current = grdFields->currentIndex();
    if (QWidget* editor = current.isValid() ? grdFields->indexWidget(current) : nullptr) {
        QAbstractItemDelegate* delegate = grdFields->itemDelegate();
        // The commit must come before the close, which would otherwise drop the typed text. It
        // changes the item and so starts the example timer; NoHint keeps the grid from opening
        // another cell.
        Q_EMIT delegate->commitData(editor);
        Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Puts the edits into the shared mapping before OK, without saving them here. If the user then
// cancels, EditWebFormSchema restores the mapping from its copy.
void TdlgOptionsWebForms::CreateWebForm()
{
    CommitOpenLabel();
    // The wizard names its inputs after the labels as they stand here, saved or not.
    CopyWebFormSchemaEdit(Edit(), Instance<TWebFormMapping>());
    ShowWebFormWizard();
}

void TdlgOptionsWebForms::TryAccept()
{
    CommitOpenLabel();
    // Runs on what the controls hold after the open cell was committed. The second argument is
    // true only in the mode where the subjects can be edited.
    const WebFormSchemaCheck check = CheckWebFormSchemaEdit(Edit(), m_mode == WebFormSchemaEditMode::WithSubjects);
    switch (check.Problem) {
    case WebFormSchemaProblem::None: accept(); return;
    case WebFormSchemaProblem::DisplayName:
        // The page comes first so that the control in question is in view behind the message. The
        // focus is set after the message, once the user has closed it.
        pgcWebForms->setCurrentWidget(tabFields);
        ShowWarning(check.Message);
        edtDisplayName->setFocus();
        return;
    case WebFormSchemaProblem::Subjects:
        pgcWebForms->setCurrentWidget(tabSubjects);
        ShowWarning(check.Message);
        // The list itself takes no typing, so the focus goes to the button that opens its editor.
        btnEditSubjects->setFocus();
        return;
    case WebFormSchemaProblem::Delimiter:
        pgcWebForms->setCurrentWidget(tabFields);
        ShowWarning(check.Message);
        edtDelimiter->setFocus();
        return;
    }
}

// Gives false after Cancel, and otherwise the result of SaveChanges.
bool EditWebFormSchema(WebFormSchemaEditMode mode, const QString& schemaName)
{
    TWebFormMapping& mapping = Instance<TWebFormMapping>();
    TWebFormProcessing& processing = Instance<TWebFormProcessing>();
    mapping.SetSchemaName(schemaName);
    // Copied after the schema name is set: Cancel brings back this schema as it was opened, not
    // the one the mapping held before the call.
    const TWebFormMapping opened = mapping;

    TdlgOptionsWebForms dialog(QApplication::activeWindow());
    dialog.SetEdit(ReadWebFormSchemaEdit(mapping, processing));
    dialog.ApplyMode(mode);
    if (dialog.exec() != QDialog::Accepted) {
        mapping = opened;
        return false;
    }
    const WebFormSchemaEdit edit = dialog.Edit();
    // Written only after OK and only in the mode that lets the user edit the subjects; otherwise
    // the processing options are left alone.
    if (mode == WebFormSchemaEditMode::WithSubjects)
        processing.WebFormSubjects = edit.Subjects;
    CopyWebFormSchemaEdit(edit, mapping);
    return mapping.SaveChanges();
}
