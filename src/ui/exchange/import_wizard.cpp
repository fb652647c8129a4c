/*
 * Leads the user through an import in two or three steps: the source and its format, the field
 * mapping where the session calls for it, and the options. The widgets are kept in Controls, while
 * the data and the decisions belong to the ImportSession: a slot writes the user's change into the
 * session, and a Show method draws the widgets from it again. Filling is set while code changes
 * the widgets, so that the slots for their changes do not write back. A new source passes through
 * SourceChanged and a page change through EnterPage; the check of the last page runs the session's
 * Finish.
 */
#include "ui/exchange/import_wizard.h"

#include "database/open_database.h"
#include "exchange/import_engine.h"
#include "exchange/import_file.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "members/custom_fields.h"
#include "members/group_names.h"
#include "platform/program_state.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/icons.h"
#include "ui/controls/link_label.h"
#include "ui/controls/screen_helpers.h"
#include "ui/controls/wizard_frame.h"
#include "ui/exchange/import_source_controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShowEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

/// The rows that the mapping shows beyond those of the wizard's least height.
constexpr int kMoreMappingRows = 16;

constexpr int kPictureNumber = 220;

// Names the widget and returns it with its own type, for use within the expression that creates
// it.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

/// The mapping grid: the space bar opens the destination menu of the current row.
class MappingGrid : public QTableWidget {
public:
    // Set by the wizard. While it is empty, the space bar keeps the table's own behaviour.
    std::function<void(int row)> OpenMenu;

    /// With a header row the names and the examples take 30 % of the width each, without it the names half.
    void ApplyColumnWidths()
    {
        // The last column is not set, since it stretches over the rest. With a viewport of 601 the
        // width is 600: three columns get 180, 180 and what remains, two get 300 and what remains.
        const int width = viewport()->width() - 1;
        if (columnCount() == 3) {
            setColumnWidth(0, width * 3 / 10);
            setColumnWidth(1, width * 3 / 10);
        } else if (columnCount() == 2) {
            setColumnWidth(0, width / 2);
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The widths are shares of the viewport, so they are worked out again after a resize. A
        // width dragged by the user lasts until then or until the mapping is drawn again.
        QTableWidget::resizeEvent(event);
        ApplyColumnWidths();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // The key is used up here, so that the table does not act on it as well. An empty grid has
        // the current row -1, and the key goes on to the base class.
        if (event->key() == Qt::Key_Space && currentRow() >= 0 && OpenMenu) {
            OpenMenu(currentRow());
            return;
        }
        QTableWidget::keyPressEvent(event);
    }
};

}  // namespace

// The wizard's widgets and the code that ties them to the session. It holds plain pointers, so
// deleting it frees neither the session nor a widget. The wizard's slots keep references to it, so
// it must last as long as they can be called.
struct ImportWizard::Controls {
    ImportSession* Session = nullptr;
    WizardFrame* Frame = nullptr;
    // The page ids that AddStep returned, to be compared with the wizard's currentId().
    int FileStep = 0, MappingStep = 0, OptionsStep = 0;

    QLabel* FileLabel = nullptr;
    QLineEdit* FileName = nullptr;
    QPushButton* BrowseButton = nullptr;
    QPushButton* DataSourceButton = nullptr;
    QLabel* TableLabel = nullptr;
    QComboBox* TableName = nullptr;
    QGroupBox* FormatBox = nullptr;
    QRadioButton* SingleColumn = nullptr;
    QRadioButton* MultipleColumns = nullptr;
    QGroupBox* ActionBox = nullptr;
    QRadioButton* ImportMembers = nullptr;
    QRadioButton* UpdateMembers = nullptr;

    QCheckBox* HeaderRow = nullptr;
    QLabel* DelimiterLabel = nullptr;
    QComboBox* Delimiter = nullptr;
    QLabel* DelimiterExample = nullptr;
    MappingGrid* Grid = nullptr;
    QPushButton* UpButton = nullptr;
    QPushButton* DownButton = nullptr;
    TLinkLabel* GuessMapping = nullptr;
    QMenu* DestinationMenu = nullptr;

    QLabel* GroupLabel = nullptr;
    TVtjvCheckTreeViewComboBox* Group = nullptr;
    QCheckBox* SendAcknowledgement = nullptr;
    QCheckBox* SendDoubleOptIn = nullptr;

    // True while code and not the user changes the widgets; the slots that store a change return
    // at once then. It is set through QScopedValueRollback, which puts the former value back on
    // leaving the scope, so a fill within another one does not end the outer one early.
    bool Filling = false;

    QWidget* BuildFilePage();
    QWidget* BuildMappingPage();
    QWidget* BuildOptionsPage();
    void BuildDestinationMenu();

    // The header box lies on the mapping page, so both that page and the file page must be built
    // before this bundle is complete. A pointer that is still null is skipped by UpdateControls.
    ImportSourceControls SourceControls() const
    {
        return {.FileBox = FileName,
                .FileLabel = FileLabel,
                .TableList = TableName,
                .TableLabel = TableLabel,
                .HeaderBox = HeaderRow};
    }
    /// The engine's source changed: the source controls are set up for it, and the session loads it.
    void SourceChanged();

    void ShowFile();
    void ShowMapping();
    void ShowOptions();
    void UpdateCaption();
    void EnterPage(int id);
    void OpenDestinationMenu(int row);
    int NextStep(int from) const;
};

QWidget* ImportWizard::Controls::BuildFilePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* fileRow = new QHBoxLayout;
    FileLabel = Named(new QLabel("&Filename:"), "lblFilename_");
    FileName = Named(new QLineEdit, "edtFilename_");
    // Read-only, so that a source comes in through the two buttons, which give it to the engine as
    // well as to the box.
    FileName->setReadOnly(true);
    FileLabel->setBuddy(FileName);
    BrowseButton = Named(new QPushButton("&Browse..."), "btnbrowse");
    DataSourceButton = Named(new QPushButton("&Data Source..."), "btnDataSource");
    fileRow->addWidget(FileLabel);
    fileRow->addWidget(FileName, 1);
    fileRow->addWidget(BrowseButton);
    fileRow->addWidget(DataSourceButton);
    layout->addLayout(fileRow);

    auto* tableRow = new QHBoxLayout;
    TableLabel = Named(new QLabel("&Table Name:"), "lblTableName");
    TableName = Named(new QComboBox, "cmbTableName");
    TableLabel->setBuddy(TableName);
    tableRow->addWidget(TableLabel);
    tableRow->addWidget(TableName, 1);
    layout->addLayout(tableRow);

    FormatBox = Named(new QGroupBox("Import File Format"), "grpFormat");
    auto* formatLayout = new QVBoxLayout(FormatBox);
    SingleColumn = Named(new QRadioButton("&Single column of e-mail addresses"), "rdbSingleColumn_");
    MultipleColumns =
        Named(new QRadioButton("&Multiple columns (e.g. Email, First Name, Last Name, etc)"), "rdbMultipleColumns_");
    formatLayout->addWidget(SingleColumn);
    formatLayout->addWidget(MultipleColumns);
    layout->addWidget(FormatBox);

    ActionBox = Named(new QGroupBox("Action"), "pnlAction");
    auto* actionLayout = new QVBoxLayout(ActionBox);
    ImportMembers = Named(new QRadioButton("&Import: New addresses are subscribed, existing members are updated"),
                          "rdbImportMembers");
    // A radio button does not wrap: the second sentence goes on a line of its own, so that the page fits a small
    // screen.
    UpdateMembers = Named(new QRadioButton(QStringLiteral("&Update: Details and group membership of existing "
                                                          "members are set. New addresses are skipped")
                                               .replace(". New", ".\nNew")),
                          "rdbUpdateMembers");
    actionLayout->addWidget(ImportMembers);
    actionLayout->addWidget(UpdateMembers);
    layout->addWidget(ActionBox);
    layout->addStretch(1);
    return page;
}

QWidget* ImportWizard::Controls::BuildMappingPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    HeaderRow = Named(new QCheckBox("File has &header row"), "chkHeaderRow");
    layout->addWidget(HeaderRow);
    auto* delimiterRow = new QHBoxLayout;
    DelimiterLabel = Named(new QLabel("&Character used to separate Fields:"), "lblDelimit");
    Delimiter = Named(new QComboBox, "cmbDelimit");
    // A delimiter that the list lacks can be typed. NoInsert below keeps the typed text from
    // becoming an entry of the list.
    Delimiter->setEditable(true);
    Delimiter->addItems({"#", ",", ";", "Tab", "|"});
    Delimiter->setInsertPolicy(QComboBox::NoInsert);
    Delimiter->setMinimumContentsLength(4);
    DelimiterLabel->setBuddy(Delimiter);
    DelimiterExample = Named(new QLabel, "lblDelimitEg");
    delimiterRow->addWidget(DelimiterLabel);
    delimiterRow->addWidget(Delimiter);
    delimiterRow->addWidget(DelimiterExample, 1);
    layout->addLayout(delimiterRow);

    auto* gridRow = new QHBoxLayout;
    Grid = Named(new MappingGrid, "grdFieldMap");
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    // The destination column takes the width that ApplyColumnWidths leaves over.
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setWordWrap(false);
    QFont bold = Grid->horizontalHeader()->font();
    bold.setBold(true);
    Grid->horizontalHeader()->setFont(bold);
    gridRow->addWidget(Grid, 1);
    auto* moveButtons = new QVBoxLayout;
    UpButton = Named(new QPushButton("&Up"), "btnUp");
    DownButton = Named(new QPushButton("Do&wn"), "btnDown");
    UpButton->setIcon(QIcon::fromTheme("go-up"));
    DownButton->setIcon(QIcon::fromTheme("go-down"));
    moveButtons->addWidget(UpButton);
    moveButtons->addWidget(DownButton);
    moveButtons->addStretch(1);
    gridRow->addLayout(moveButtons);
    layout->addLayout(gridRow, 1);

    GuessMapping = Named(new TLinkLabel("Guess Best Mapping"), "lnkGuessMapping");
    layout->addWidget(GuessMapping);
    return page;
}

QWidget* ImportWizard::Controls::BuildOptionsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    GroupLabel = Named(new QLabel("&Add contacts to the group:"), "lblGroup");
    Group = Named(new TVtjvCheckTreeViewComboBox, "cmbGroup");
    Group->SetCheckboxes(true);
    GroupLabel->setBuddy(Group);
    layout->addWidget(GroupLabel);
    layout->addWidget(Group);

    auto* options = Named(new QGroupBox("Import Options"), "grpImportOptions");
    auto* optionsLayout = new QVBoxLayout(options);
    SendAcknowledgement = Named(new QCheckBox("Send ac&knowledgement messages"), "chkSendAcknowledgement");
    SendDoubleOptIn =
        Named(new QCheckBox("&Require contacts to confirm their subscription via email"), "chkSendDoubleOptIn");
    optionsLayout->addWidget(SendAcknowledgement);
    optionsLayout->addWidget(SendDoubleOptIn);
    layout->addWidget(options);
    layout->addStretch(1);
    auto* finish = Named(new QLabel("Click \"Finish\" to commence importation of your contacts"), "lblFinish");
    finish->setWordWrap(true);
    layout->addWidget(finish);
    return page;
}

// Builds the menu that the rows of the mapping share. An action carries its destination code as
// its data, which OpenDestinationMenu reads back. The fixed fields use the codes from 0 to
// kImportNotes, in this order; a custom field uses kImportCustomFieldBase plus its id, so id 3
// becomes the base plus 3.
void ImportWizard::Controls::BuildDestinationMenu()
{
    DestinationMenu = Named(new QMenu(Frame), "popSelectField");
    auto add = [](QMenu* menu, const QString& text, int code) {
        QAction* action = menu->addAction(text);
        action->setData(code);
    };
    for (int code = 0; code <= kImportNotes; ++code)
        add(DestinationMenu, GetImportDestinationName(code), code);
    QMenu* custom = DestinationMenu->addMenu("Custom Fields");
    custom->setObjectName("mnuCustomFields");
    LoadCustomFieldNames();
    // The list is read as const, so that the loop does not make Qt detach, and thus copy, a list
    // whose data is shared.
    for (const QString& name : std::as_const(CustomFieldNameList())) {
        const int id = GetCustomFieldID(name, false, true, false);
        // An empty name or a negative id gets no entry, since its code would fall outside the
        // range of the custom fields.
        if (!name.isEmpty() && id >= 0)
            add(custom, name, kImportCustomFieldBase + id);
    }
    custom->addSeparator();
    add(custom, "New Custom Field", kImportNewCustomField);
    DestinationMenu->addSeparator();
    add(DestinationMenu, "Ignore this Field", kImportIgnore);
}

void ImportWizard::Controls::SourceChanged()
{
    {
        // UpdateControls silences the table list but not the header box, whose slots are held back
        // by this flag. The scope ends before the session loads, and ShowFile sets the flag for
        // itself.
        const QScopedValueRollback filling(Filling, true);
        UpdateControls(Session->Engine(), SourceControls(), true);
    }
    TdmImportWithSM& engine = Session->Engine();
    // The list was filled without a signal, so its table is copied by hand, before the session is
    // given the source.
    Session->TableName = TableName->currentText();
    if (engine.DataSourceMode())
        Session->SetDataSource(engine.SourceName(), true);
    else
        Session->SetFileName(engine.SourceName(), true);
    // The new source may change which choices are open and whether the mapping step is used, so
    // the page and the step count in the title are both drawn again.
    ShowFile();
    UpdateCaption();
}

// Draws the file page from the session. Checking a radio button emits toggled, so without the flag
// the slots would store values while the page is still half set.
void ImportWizard::Controls::ShowFile()
{
    const QScopedValueRollback filling(Filling, true);
    FileName->setText(Session->FileName());
    SingleColumn->setChecked(!Session->MultipleColumns());
    MultipleColumns->setChecked(Session->MultipleColumns());
    // The format can be chosen once a source is loaded, and then just if the session leaves the
    // choice open.
    FormatBox->setEnabled(Session->Loaded() && Session->FormatChoiceEnabled());
    ImportMembers->setChecked(!Session->UpdateMode);
    UpdateMembers->setChecked(Session->UpdateMode);
    ActionBox->setEnabled(Session->ActionChoiceEnabled());
}

// Draws the mapping page from the session and builds the grid's rows anew. It has to be called
// after a change to the mapping, the header row or the delimiter, because the grid keeps no link
// to the session's list.
void ImportWizard::Controls::ShowMapping()
{
    const QScopedValueRollback filling(Filling, true);
    const bool header = Session->HasHeaderRow();
    HeaderRow->setChecked(header);
    const bool text = !Session->UsesImportEngine();
    DelimiterLabel->setVisible(text);
    Delimiter->setVisible(text);
    DelimiterExample->setVisible(text);
    // Changing the text emits currentTextChanged. Without the flag, that slot would store the text
    // again and call this method from within itself.
    Delimiter->setEditText(Session->DelimiterText());
    DelimiterExample->setText(Session->DelimiterExample());

    const QList<ImportMappingRow>& rows = Session->Mapping();
    // Kept before the rows go, because removing them also loses the current row. It is selected
    // again at the end if the new mapping still has such a row.
    const int selected = Grid->currentRow();
    // Removing the rows also removes the destination cells' widgets.
    Grid->setRowCount(0);
    Grid->clear();
    // The example column exists just with a header row: the columns are then name, example and
    // destination, otherwise name and destination. The destination is thus the last one, at index
    // 2 or 1, and other methods find it by columnCount() - 1.
    Grid->setColumnCount(header ? 3 : 2);
    Grid->setHorizontalHeaderLabels(header ? QStringList{"Import Field Name", "Example", "Destination Field"}
                                           : QStringList{"Import Field", "Destination Field"});
    Grid->setRowCount(int(rows.size()));
    const int codeColumn = Grid->columnCount() - 1;
    const QColor buttonFace = Grid->palette().color(QPalette::Button);
    for (int i = 0; i < rows.size(); ++i) {
        Grid->setItem(i, 0, new QTableWidgetItem(rows[i].Name));
        if (header) {
            auto* example = new QTableWidgetItem(rows[i].Example);
            example->setBackground(buttonFace);
            Grid->setItem(i, 1, example);
        }
        const int code = rows[i].CodeValue(kImportIgnore);
        auto* cell = new QWidget;
        auto* cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(4, 0, 0, 0);
        auto* name = new QLabel(GetImportDestinationName(code));
        // An ignored field is greyed, so that the fields that will be imported stand out.
        name->setEnabled(code != kImportIgnore);
        auto* select = new QToolButton;
        // The row number makes the name unique within the grid: btnSelect0, btnSelect1 and so on.
        select->setObjectName(QStringLiteral("btnSelect%1").arg(i));
        select->setText("Select...");
        // The keyboard focus stays in the grid, where the space bar opens the menu of the current
        // row and the arrow keys change the row.
        select->setFocusPolicy(Qt::NoFocus);
        cellLayout->addWidget(name, 1);
        cellLayout->addWidget(select);
        // The row number is captured by value. It stays right because the buttons are replaced
        // along with the rows whenever the mapping is drawn again.
        QObject::connect(select, &QToolButton::clicked, Grid, [this, i] {
            Grid->selectRow(i);
            OpenDestinationMenu(i);
        });
        Grid->setCellWidget(i, codeColumn, cell);
    }
    Grid->resizeRowsToContents();
    // Needed here too, since a change in the number of columns need not resize the grid, and the
    // shares differ for two and three columns.
    Grid->ApplyColumnWidths();
    if (selected >= 0 && selected < rows.size())
        Grid->selectRow(selected);
}

// Draws the check boxes and what is enabled from the session. The text of the group box is left
// alone, because this method also runs from the slot for its changes, while the user is choosing
// groups.
void ImportWizard::Controls::ShowOptions()
{
    const QScopedValueRollback filling(Filling, true);
    const bool groupEnabled = Session->GroupEnabled();
    GroupLabel->setEnabled(groupEnabled);
    Group->setEnabled(groupEnabled);
    SendAcknowledgement->setEnabled(Session->AcknowledgementEnabled());
    SendDoubleOptIn->setEnabled(Session->DoubleOptInEnabled());
    SendAcknowledgement->setChecked(Session->SendAcknowledgement);
    SendDoubleOptIn->setChecked(Session->DoubleOptIn);
}

// The order of the pages: the file step leads to the mapping or, where the session does not use
// it, straight to the options. For the options step the result is -1, which QWizard takes as no
// further page.
int ImportWizard::Controls::NextStep(int from) const
{
    if (from == FileStep)
        return Session->StepUsed(ImportStep::Mapping) ? MappingStep : OptionsStep;
    return from == MappingStep ? OptionsStep : -1;
}

// Numbers the steps that are in use: the options are step 3 of 3 with the mapping and step 2 of 2
// without it. Before the wizard is shown the current id is -1, which counts as step 1.
void ImportWizard::Controls::UpdateCaption()
{
    const int id = Frame->currentId();
    const bool mapping = Session->StepUsed(ImportStep::Mapping);
    const int count = mapping ? 3 : 2;
    int position = 1;
    if (id == MappingStep)
        position = 2;
    else if (id == OptionsStep)
        position = mapping ? 3 : 2;
    Frame->setWindowTitle(Format("Import Contacts (Step %d of %d)", position, count));
}

void ImportWizard::Controls::EnterPage(int id)
{
    if (id == MappingStep) {
        // The mapping is made when the page is entered without one. An existing mapping is kept,
        // so going back and forth between the pages does not discard the user's choices.
        if (Session->Mapping().isEmpty())
            Session->UpdateFieldMappingGrid(true, true, true);
        ShowMapping();
    } else if (id == OptionsStep) {
        // The session works out first which options apply to the group; ShowOptions then just
        // displays that.
        Session->UpdateGroupOptions();
        ShowOptions();
    } else {
        ShowFile();
    }
    UpdateCaption();
}

void ImportWizard::Controls::OpenDestinationMenu(int row)
{
    // The menu opens under the row's button, and this also holds when the space bar asked for it.
    // The button's position is relative to its cell: with the cell at 400 and the button at 150
    // within it, the menu starts at 550 in the viewport, which is then mapped to the screen.
    // Without a button it starts at the cell's left edge.
    const int codeColumn = Grid->columnCount() - 1;
    const QRect cell = Grid->visualRect(Grid->model()->index(row, codeColumn));
    QWidget* cellWidget = Grid->cellWidget(row, codeColumn);
    const QToolButton* select = cellWidget ? cellWidget->findChild<QToolButton*>() : nullptr;
    const int left = select ? cell.left() + select->geometry().left() : cell.left();
    // Waits until the menu closes. It gives null when the user dismisses it, and the mapping then
    // stays as it is.
    QAction* chosen = DestinationMenu->exec(Grid->viewport()->mapToGlobal(QPoint(left, cell.bottom())));
    if (!chosen)
        return;
    // The grid is drawn again just when the session reports true for the chosen destination.
    if (Session->SetDestination(row, chosen->data().toInt()))
        ShowMapping();
}

// Builds the pages and the menu, prepares the session, connects the slots and then fills the
// source controls. The session is kept by address, so it must outlive the wizard.
ImportWizard::ImportWizard(ImportSession& session, QWidget* parent)
    : WizardFrame(parent, "Import Contacts", PictureIcon(kPictureNumber)), m_controls(new Controls)
{
    // Refers to the object on the heap, so the lambdas below may capture it by reference and still
    // use it after the constructor has returned.
    Controls& c = *m_controls;
    c.Session = &session;
    c.Frame = this;
    setObjectName("dlgImport");
    setOption(QWizard::HaveHelpButton);
    button(QWizard::HelpButton)->setObjectName("btnHelp");
    setButtonText(QWizard::BackButton, "&Previous");

    // The lambdas read the page ids through c when they are called, so the file step can lead to
    // pages that are added after it.
    c.FileStep = c.Frame->AddStep({.Title = "Import Contacts into your Mailing List",
                                   .SubTitle = "Select a file containing email addresses or contacts:",
                                   .Content = c.BuildFilePage(),
                                   .IsComplete = {},
                                   .Validate = [&session] { return session.ValidateFileStep(); },
                                   .NextStep = [&c] { return c.NextStep(c.FileStep); }});
    c.MappingStep = c.Frame->AddStep({.Title = "Specify Destination for Import Fields",
                                      .SubTitle = "Match the fields in your import file with those in your mailing "
                                                  "list:",
                                      .Content = c.BuildMappingPage(),
                                      .IsComplete = {},
                                      .Validate =
                                          [&c] {
                                              int failedRow = -1;
                                              if (c.Session->ValidateMappingStep(&failedRow))
                                                  return true;
                                              // Drawn before the row is selected, because
                                              // ShowMapping replaces the rows and selects the
                                              // former one again. A failedRow of -1 means that the
                                              // check named no row, and the selection is then left
                                              // as it was.
                                              c.ShowMapping();
                                              if (failedRow >= 0)
                                                  c.Grid->setCurrentCell(failedRow, c.Grid->columnCount() - 1);
                                              return false;
                                          },
                                      .NextStep = [&c] { return c.NextStep(c.MappingStep); }});
    c.OptionsStep = c.Frame->AddStep({.Title = "Other Import Options",
                                      .SubTitle = "Choose the group and the messages of the new members:",
                                      .Content = c.BuildOptionsPage(),
                                      .IsComplete = {},
                                      .Validate =
                                          [&c] {
                                              // The group text is taken over once more, so that
                                              // Finish works with what the box shows, even if no
                                              // change was signalled. The result of Finish decides
                                              // whether the page is accepted.
                                              c.Session->Group = c.Group->Text();
                                              return c.Session->Finish();
                                          },
                                      .NextStep = [] { return -1; }});
    c.BuildDestinationMenu();

    // The groups of the list, with check boxes: several groups are given as a comma list.
    QList<GroupTreeEntry> groups;
    // The groups form a flat list here: an entry's parent is -1, so none is nested under another.
    for (const QString& name : GetGroupNames(false))
        groups.append({.Id = GetGroupIDByName(name), .ParentId = -1, .Name = name});
    c.Group->SetGroups(groups);

    // Prepared before its group is shown, and before the connections below exist, so this first
    // fill is not taken for the user's input.
    session.Prepare();
    c.Group->SetTextSilently(session.Group);

    QObject::connect(c.BrowseButton, &QPushButton::clicked, this, [this] { Browse(); });
    QObject::connect(c.DataSourceButton, &QPushButton::clicked, this, [this, &c] {
        if (PromptForDataSource(c.Session->Engine(), this, *c.FileName))
            c.SourceChanged();
    });
    // A disabled list offers no choice, so a change in it is not the user's and must not load the
    // source again.
    QObject::connect(c.TableName, &QComboBox::currentTextChanged, this, [&c](const QString& table) {
        if (c.Filling || !c.TableName->isEnabled())
            return;
        c.Session->TableName = table;
        c.Session->Reload();
        c.ShowFile();
        c.UpdateCaption();
    });
    // One click toggles both radio buttons, so this may run twice. The state is read from
    // MultipleColumns and not from the signal's argument, which differs between the two buttons,
    // so both runs store the same value.
    auto formatChanged = [&c] {
        if (c.Filling)
            return;
        c.Session->SetMultipleColumns(c.MultipleColumns->isChecked());
        c.UpdateCaption();
    };
    QObject::connect(c.SingleColumn, &QRadioButton::toggled, this, formatChanged);
    QObject::connect(c.MultipleColumns, &QRadioButton::toggled, this, formatChanged);
    // The two actions exclude each other, so the state of this one button is enough to tell which
    // is chosen.
    QObject::connect(c.UpdateMembers, &QRadioButton::toggled, this, [&c](bool update) {
        if (!c.Filling)
            c.Session->UpdateMode = update;
    });
    // The mapping is drawn again because the header row decides whether the grid has two or three
    // columns.
    QObject::connect(c.HeaderRow, &QCheckBox::toggled, this, [&c](bool header) {
        if (c.Filling || !c.HeaderRow->isEnabled())
            return;
        c.Session->SetHeaderRow(header);
        c.ShowMapping();
    });
    // The box is editable, so this runs as the user types, and the mapping follows the text.
    QObject::connect(c.Delimiter, &QComboBox::currentTextChanged, this, [&c](const QString& text) {
        if (c.Filling)
            return;
        c.Session->SetDelimiterText(text);
        c.ShowMapping();
    });
    QObject::connect(c.GuessMapping, &TLinkLabel::Clicked, this, [&c] {
        c.Session->GuessBestMapping();
        c.ShowMapping();
    });
    // Moves the destination of the selected row by one place. Without a selection the row is -1,
    // even if the grid still has a current row. After a move the selection follows the
    // destination: from row 4 it goes to 3 or to 5. It is set after ShowMapping, which selects the
    // old row again.
    auto move = [&c](bool up) {
        const int row = c.Grid->selectionModel()->hasSelection() ? c.Grid->currentRow() : -1;
        if (c.Session->MoveDestination(row, up)) {
            c.ShowMapping();
            c.Grid->selectRow(up ? row - 1 : row + 1);
        }
    };
    QObject::connect(c.UpButton, &QPushButton::clicked, this, [move] { move(true); });
    QObject::connect(c.DownButton, &QPushButton::clicked, this, [move] { move(false); });
    c.Grid->OpenMenu = [&c](int row) { c.OpenDestinationMenu(row); };
    // The text goes into the session first, because UpdateGroupOptions works on the session's
    // group and not on the box.
    QObject::connect(c.Group, &TVtjvCheckTreeViewComboBox::Changed, this, [&c] {
        if (c.Filling)
            return;
        c.Session->Group = c.Group->Text();
        c.Session->UpdateGroupOptions();
        c.ShowOptions();
    });
    QObject::connect(c.SendAcknowledgement, &QCheckBox::toggled, this, [&c](bool on) {
        if (!c.Filling)
            c.Session->SendAcknowledgement = on;
    });
    QObject::connect(c.SendDoubleOptIn, &QCheckBox::toggled, this, [&c](bool on) {
        if (!c.Filling)
            c.Session->DoubleOptIn = on;
    });
    QObject::connect(c.Frame, &QWizard::currentIdChanged, this, [&c](int id) { c.EnterPage(id); });
    QObject::connect(c.Frame, &QWizard::helpRequested, this, [this, &c] {
        // The mapping has a help topic of its own; the file and the options step share the other
        // one.
        ShowHelpTopic(this, c.Frame->currentId() == c.MappingStep ? "index13.htm" : "index12.htm");
    });
    // The signal comes whether the wizard was finished or cancelled, so SaveDatabase is called
    // either way.
    QObject::connect(this, &QDialog::finished, this, [] { SaveDatabase(false); });

    // The source controls follow the session's source. An engine source is read again, now with the worksheet or
    // table that the list offers first.
    {
        const QScopedValueRollback filling(c.Filling, true);
        UpdateControls(session.Engine(), c.SourceControls(), true);
    }
    if (session.UsesImportEngine()) {
        // A table that the session already names is kept; the list's selection just fills the gap.
        // It has to be set before the reload, which would otherwise run without it.
        if (session.TableName.isEmpty())
            session.TableName = c.TableName->currentText();
        session.Reload();
    }
    // Called by hand, so that the first page is filled before the sizes below are measured and the
    // window is shown.
    c.EnterPage(c.FileStep);
    // Wide enough for the action texts and the destination column, which do not wrap.
    const int em = fontMetrics().horizontalAdvance('M');
    // The file page of a workbook or a data source also shows the table list. Where the screen allows, the mapping
    // shows the two dozen columns of a list's backup without scrolling.
    const int least = std::max(em * 41, sizeHint().height());
    // The height for the mapping. With an M of 12 and a size hint of 450, least is 492; sixteen
    // rows of 24 add 384, which makes 876. On a screen with 900 free, the limit of nine tenths
    // lowers this to 810.
    int tall = least + kMoreMappingRows * c.Grid->verticalHeader()->defaultSectionSize();
    if (const QScreen* shown = screen())
        tall = std::min(tall, shown->availableGeometry().height() * 9 / 10);
    // The file page needs little height; the window grows once the mapping shows, upwards where the screen ends
    // below it, and the mapping scrolls in what the screen allows.
    resize(std::max(em * 66, sizeHint().width()), least);
    // On a low screen the limit can fall below the starting height: with 500 free it is 450, and
    // the 492 of the example above are kept, so entering the mapping does not ask for less than
    // the window began with.
    m_mappingHeight = std::max(least, tall);
    // Connected after the slot that calls EnterPage. Qt calls slots in the order of connection, so
    // the grid is already filled when the window grows.
    QObject::connect(c.Frame, &QWizard::currentIdChanged, this, [this, &c](int id) {
        if (id == c.MappingStep)
            GrowWithinWorkArea(*this, m_mappingHeight);
    });
}

// Places the window with the later height of the mapping in mind, not just its present one. A
// spontaneous event comes from the window system, as when a minimized window is restored, and the
// window then stays where the user has put it.
void ImportWizard::showEvent(QShowEvent* event)
{
    WizardFrame::showEvent(event);
    if (!event->spontaneous())
        PlaceForGrowth(*this, m_mappingHeight);
}

// Frees just the struct: the session belongs to the caller, and the widgets are left to Qt. This
// body runs before the base class is destroyed.
ImportWizard::~ImportWizard()
{
    delete m_controls;
}

// Asks for a file and, if one was chosen, sets the page up for it and has the session load it.
// True means that a file was chosen, not that it could be read; on false the session keeps its
// source.
bool ImportWizard::Browse()
{
    Controls& c = *m_controls;
    if (!PromptForImportFilename(c.Session->Engine(), *c.FileName))
        return false;
    c.SourceChanged();
    return true;
}
