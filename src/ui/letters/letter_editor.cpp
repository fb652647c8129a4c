/*
 * Builds the window in which a letter or a sheet of labels is written, and opens, prints from and
 * closes it. The constructor makes the widgets and actions first, then the ribbon and file menu,
 * which find the actions by name. SetLabelMode fixes the mode; the first show chooses letters if
 * that has not happened, then settles recipients, default font and spelling. Printing goes through
 * one LetterPrinting object, made on first use for the current mode. The exit command, Esc and a
 * finished print end in closeEvent, which may refuse to close and which reads the flag and result
 * that a finished print sets beforehand.
 */
#include "ui/letters/letter_editor.h"

#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/sending_timer.h"
#include "compose/letter_document.h"
#include "database/data_module.h"
#include "database/recent_sent_messages.h"
#include "foundation/debug_log.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/new_message.h"
#include "ui/controls/color_picker_button.h"
#include "ui/controls/font_combo_box.h"
#include "ui/controls/form_placement.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/ribbon.h"
#include "ui/controls/ribbon_application_menu.h"
#include "ui/letters/label_sheet_panel.h"
#include "ui/letters/letter_editor_private.h"
#include "ui/letters/word_processor.h"
#include "ui/sending/send_message_window.h"
#include "ui/sending/send_recipients_dialog.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

constexpr int kRecentLetters = 3;  ///< The send log's task type of printed letters.

}  // namespace

// The order of construction matters: the panel needs the editor, the ribbon needs the actions, and
// the recipients' callback needs nearly everything. The widgets are children of the window, so Qt
// deletes them with it.
TdlgLetterEditor::TdlgLetterEditor(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui>()), m_recipients(new TdlgSendRecipients(this))
{
    setObjectName("dlgLetterEditor");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    auto* placement = new FormPlacement(*this, "TextEditor");
    placement->BeforeRestore = [] { return !IsSafeMode(); };

    ConnectToMainWindow(*m_recipients);

    auto* header = new QWidget(this);
    header->setObjectName("pnlTop");
    ui->btnAddTo = new QPushButton("Print &For...", header);
    ui->btnAddTo->setObjectName("btnAddTo");
    ui->edtTo = new QLineEdit(header);
    ui->edtTo->setObjectName("edtTo");
    ui->edtTo->setReadOnly(true);
    ui->edtTo->setAccessibleName("Recipients");
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(4, 4, 4, 0);
    headerRow->addWidget(ui->btnAddTo);
    headerRow->addWidget(ui->edtTo, 1);
    connect(ui->btnAddTo, &QPushButton::clicked, this, &TdlgLetterEditor::ChooseRecipients);

    ui->wpEditor = new WordProcessor(this);
    ui->wpEditor->setObjectName("wpEditor");
    ui->wpEditor->setAccessibleName("Letter text");
    ui->wpEditor->installEventFilter(this);
    // Both need the filter: in a Qt scroll area the key events go to the widget itself, the mouse
    // events to its viewport.
    ui->wpEditor->viewport()->installEventFilter(this);
    setFocusProxy(ui->wpEditor);

    ui->panel = new LabelSheetPanel(*ui->wpEditor, this);
    ui->panel->setObjectName("pnlLabels");
    ui->panel->CountsChanged = [this] { UpdateCountStatus(); };
    // The panel's unit choice goes through the window's SetUseInches, so that a change made in the
    // panel and one made in the window take the same path.
    ui->panel->UnitChanged = [this](bool inches) { SetUseInches(inches); };
    ui->splitter = new QSplitter(Qt::Horizontal, this);
    ui->splitter->setObjectName("splLabels");
    ui->splitter->setChildrenCollapsible(false);
    ui->splitter->addWidget(ui->panel);
    ui->splitter->addWidget(ui->wpEditor);
    // Index 1 is the editor, so any extra width goes to the text and not to the panel.
    ui->splitter->setStretchFactor(1, 1);
    // The panel keeps the width its controls need.
    ui->splitter->handle(1)->setEnabled(false);
    ui->panel->hide();

    BuildStatusBar();
    // BuildRibbon looks up actions by name and hands out menus and font boxes that must already
    // exist, and BuildApplicationMenu uses the ribbon, so these calls cannot be swapped.
    BuildActions();
    BuildRibbon();
    BuildApplicationMenu();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(ui->ribbon);
    layout->addWidget(header);
    layout->addWidget(ui->splitter, 1);
    layout->addWidget(ui->status);
    resize(1100, 760);

    // Starting a running timer begins its wait again, so the marks are redrawn once, 750 ms after
    // the last change. With live spelling on, changes at 0, 300 and 600 ms give a single redraw at
    // 1350 ms.
    ui->tmrSpelling = new QTimer(this);
    ui->tmrSpelling->setSingleShot(true);
    ui->tmrSpelling->setInterval(750);
    connect(ui->tmrSpelling, &QTimer::timeout, this, &TdlgLetterEditor::RedrawSpellingMarks);

    WordProcessor* editor = ui->wpEditor;
    connect(editor, &WordProcessor::CaretPlaceChanged, this, &TdlgLetterEditor::UpdateCaretStatus);
    connect(editor, &QTextEdit::currentCharFormatChanged, this, &TdlgLetterEditor::UpdateFormatControls);
    connect(editor, &QTextEdit::cursorPositionChanged, this, &TdlgLetterEditor::UpdateTableTab);
    connect(editor, &QTextEdit::textChanged, this, [this] {
        if (m_checker.LiveSpelling)
            ui->tmrSpelling->start();
    });
    connect(editor, &WordProcessor::LinkActivated, this, &TdlgLetterEditor::LinkActivated);
    connect(editor, &WordProcessor::PictureMenuRequested, this,
            [this](const QPoint& at) { ShowPictureMenu(at, true); });
    // Only the first file of a drop is opened, since the window holds one document; the others are
    // ignored.
    connect(editor, &WordProcessor::FilesDropped, this, [this](const QStringList& files) {
        if (!files.isEmpty())
            OpenFile(files.first());
    });

    Action("actFind").setText("Find...");
    Action("actReplace").setText("Replace...");
    m_state.LogRow = -1;

    // Last: a change of the recipients refreshes the controls above.
    m_recipients->SetRecipientType(RecipientType::Letter, [this](TRecipientChooser&) { RecipientCountChanged(); });
    // Drops that land beside the text come to the window's own dragEnterEvent and dropEvent, while
    // those on the text arrive through FilesDropped.
    setAcceptDrops(true);
}

TdlgLetterEditor::~TdlgLetterEditor()
{
    // The printing holds the editor and the panel; the editor tells of its last caret move while it goes.
    m_printing.reset();
    // The editor is a child widget and is deleted by the base class, after this class's members,
    // ui among them, are gone. A signal sent at that point would run a method such as
    // UpdateCaretStatus on destroyed members.
    disconnect(ui->wpEditor, nullptr, this, nullptr);
}

WordProcessor& TdlgLetterEditor::Editor() const
{
    return *ui->wpEditor;
}

TRecipientChooser& TdlgLetterEditor::Chooser() const
{
    return m_recipients->Chooser();
}

LabelSheetPanel& TdlgLetterEditor::LabelPanel() const
{
    return *ui->panel;
}

// The name must be one that AddAction has stored; for a name that may be missing, ask HasAction
// first. The ribbon and the menus rely on this lookup, so a renamed action has to be renamed in
// their lists too.
QAction& TdlgLetterEditor::Action(const QString& name) const
{
    QAction* action = m_actions.value(name);
    Q_ASSERT(action);
    return *action;
}

QMenu& TdlgLetterEditor::PictureMenu() const
{
    return *ui->popPicture;
}

QMenu& TdlgLetterEditor::PersonalizeMenu() const
{
    return *ui->popPersonalize;
}

// Made on the first call and then kept. SetLabelMode drops the object, so a reference obtained
// before a change of mode must not be used after it.
LetterPrinting& TdlgLetterEditor::Printing()
{
    if (!m_printing) {
        // The panel is passed in label mode only and is fixed at this moment; a null panel is what
        // tells the printing that it deals with letters.
        m_printing = std::make_unique<LetterPrinting>(*this, *ui->wpEditor, *m_recipients, m_state,
                                                      m_state.Labels ? ui->panel : nullptr);
        // The check before a print shows no message of its own at its end.
        m_printing->CheckSpelling = [this] { return CheckSpelling(false); };
    }
    return *m_printing;
}

// Building the window

QAction* TdlgLetterEditor::AddAction(const char* name, const QString& caption, const char* icon,
                                     void (TdlgLetterEditor::*run)())
{
    auto* action = new QAction(QIcon::fromTheme(icon), caption, this);
    // The object name equals the key in m_actions. BuildRibbon relies on that when it matches an
    // action to its menu by objectName.
    action->setObjectName(name);
    // A null run leaves the action unconnected, for toggles, for an action that only opens a menu,
    // and for handlers whose signature does not fit a void method without arguments.
    if (run)
        connect(action, &QAction::triggered, this, run);
    m_actions.insert(name, action);
    return action;
}

// The caller has to connect the toggle itself, because no handler is passed on.
QAction* TdlgLetterEditor::AddToggle(const char* name, const QString& caption, const char* icon)
{
    QAction* action = AddAction(name, caption, icon, nullptr);
    action->setCheckable(true);
    return action;
}

void TdlgLetterEditor::BuildStatusBar()
{
    ui->status = new QStatusBar(this);
    ui->status->setObjectName("stbStatus");
    ui->status->setSizeGripEnabled(false);
    ui->pnlCount = new QLabel(ui->status);
    ui->pnlCount->setObjectName("pnlCount");
    ui->pnlCaret = new QLabel(ui->status);
    ui->pnlCaret->setObjectName("pnlCaret");
    // The caret panel keeps its width, so that typing does not shift it about.
    ui->pnlCaret->setMinimumWidth(fontMetrics().horizontalAdvance(LetterCaretStatusText(false, 999, 999, 9999)) + 12);
    // The count label takes the spare width. The caret label is a permanent widget, which stays at
    // the right end and is not covered by temporary messages.
    ui->status->addWidget(ui->pnlCount, 1);
    ui->status->addPermanentWidget(ui->pnlCaret);
}

void TdlgLetterEditor::BuildActions()
{
    AddAction("actPrintLetters", "Print Letters", "document-print", &TdlgLetterEditor::PrintLetters)
        ->setShortcut(QKeySequence("Ctrl+P"));
    AddAction("actPreview", "Preview", "document-print-preview", &TdlgLetterEditor::Preview);

    AddAction("actOpen", "Open...", "document-open", &TdlgLetterEditor::OpenClicked)
        ->setShortcut(QKeySequence("Ctrl+O"));
    AddAction("actSave", "Save", "document-save", nullptr)->setShortcut(QKeySequence("Ctrl+S"));
    // Save returns bool and so cannot be passed as run; the lambda drops the result, as nothing
    // depends on it here. Save as is connected the same way.
    connect(&Action("actSave"), &QAction::triggered, this, [this] { Save(); });
    AddAction("actSaveAs", "Save as...", "document-save-as", nullptr);
    connect(&Action("actSaveAs"), &QAction::triggered, this, [this] { SaveAs(); });
    AddAction("actSaveAsDefaultTemplate", "Save as Default Template", "document-save-as-template",
              &TdlgLetterEditor::SaveAsDefaultTemplate);
    AddAction("actOpenDefaultTemplate", "Open Default Template", "document-open",
              &TdlgLetterEditor::OpenDefaultTemplate);
    AddAction("actAlwaysShowTemplate", "Auto-Load Template: Always", "document-properties",
              &TdlgLetterEditor::ToggleAutoLoadTemplate);
    ui->mnuRecent = new QMenu(this);
    ui->mnuRecent->setObjectName("mnuRecent");
    AddAction("actOpenRecent", "Open Recent", "document-open-recent", nullptr)->setMenu(ui->mnuRecent);
    // The list is read from the send log each time the menu opens, so it needs no refresh after a
    // print.
    connect(ui->mnuRecent, &QMenu::aboutToShow, this, &TdlgLetterEditor::FillRecentLetters);
    AddAction("actExit", "Exit", "application-exit", nullptr);
    // Exit goes through close and so through closeEvent, which asks about unsaved changes.
    connect(&Action("actExit"), &QAction::triggered, this, &QDialog::close);

    BuildTextActions();
    BuildViewActions();
    BuildPictureActions();
}

namespace {

// The action names of one ribbon group, by button size. An initializer_list does not own its
// elements, so an object of this type is meant to last for one addGroup call and not to be stored.
struct GroupItems {
    std::initializer_list<const char*> Large;
    std::initializer_list<const char*> Small;
};

}  // namespace

void TdlgLetterEditor::BuildRibbon()
{
    ui->ribbon = new Ribbon(this);
    ui->ribbon->setObjectName("ribbon");
    // Gives the drop-down menu that belongs to an action, or null for a plain button. The menus
    // are read when the groups are built, so they must exist before BuildRibbon runs.
    const auto menuOf = [this](const QString& action) -> QMenu* {
        if (action == "actPersonalize")
            return ui->popPersonalize;
        if (action == "actZoom")
            return ui->popZoom;
        if (action == "actUnits")
            return ui->popUnits;
        if (action == "actAlignImage")
            return ui->popAlignImage;
        return nullptr;
    };
    const auto shown = [this](std::initializer_list<const char*> names) {
        QList<QAction*> actions;
        for (const char* name : names)
            actions << &Action(name);
        return actions;
    };
    const auto addGroup = [&](RibbonPage* page, const char* name, const QString& title, const GroupItems& items) {
        const QList<QAction*> large = shown(items.Large);
        const QList<QAction*> small = shown(items.Small);
        // A group without actions is left out, so that no empty frame appears on the page.
        if (large.isEmpty() && small.isEmpty())
            return;
        RibbonGroup* group = page->AddGroup(title, {}, name);
        for (QAction* action : large) {
            QMenu* menu = menuOf(action->objectName());
            // A large button with a menu only opens it, except actPersonalize, whose button also
            // runs its action. So actZoom gets MenuOnly and actPersonalize gets ActionAndMenu;
            // actPaste has no menu and gets ActionAndMenu with a null one.
            group->AddAction(action, RibbonButtonSize::Large, menu,
                             menu && action->objectName() != "actPersonalize" ? RibbonMenuMode::MenuOnly
                                                                              : RibbonMenuMode::ActionAndMenu);
            ui->ribbon->RegisterAction(action);
        }
        for (QAction* action : small) {
            QMenu* menu = menuOf(action->objectName());
            group->AddAction(action, RibbonButtonSize::Small, menu,
                             menu ? RibbonMenuMode::MenuOnly : RibbonMenuMode::ActionAndMenu);
            ui->ribbon->RegisterAction(action);
        }
    };

    RibbonPage* home = ui->ribbon->AddPage("&Home", "tabHome");
    addGroup(home, "grpPrint", "Print", {{"actPrintLetters", "actPreview"}, {}});
    addGroup(home, "grpEditing", "Editing",
             {{"actPaste"}, {"actCut", "actCopy", "actUndo", "actRedo", "actFind", "actReplace"}});
    addGroup(home, "grpInsert", "Insert", {{"actImage", "actInsertTable"}, {"actLine", "actPageBreak", "actSymbol"}});
    addGroup(home, "grpPersonalize", "Personalize",
             {{"actPersonalize"}, {"actCustomText", "actPersonalizationOptions", "actPersonalizationHelp"}});
    addGroup(home, "grpProofing", "Proofing",
             {{"actSpelling"}, {"actLiveSpelling", "actAutoCorrect", "actSpellingOptions"}});

    RibbonPage* format = ui->ribbon->AddPage("F&ormat", "tabFormat");
    // Built by hand rather than through addGroup, because it mixes a row of widgets with buttons.
    RibbonGroup* font = format->AddGroup("Font", {}, "grpFont");
    // The font's name, size and colour share the first row.
    auto* fontRow = new QWidget(font);
    fontRow->setObjectName("pnlFontRow");
    auto* row = new QHBoxLayout(fontRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(ui->cmbFontName);
    row->addWidget(ui->cmbFontSize);
    row->addWidget(ui->btnFontColor);
    font->AddWidget(fontRow);
    // Moved into the group, it is hidden until shown again.
    fontRow->show();
    for (const char* name : {"actBold", "actItalic", "actUnderline", "actFontGrow", "actFontShrink"}) {
        font->AddAction(&Action(name), RibbonButtonSize::Small);
        ui->ribbon->RegisterAction(&Action(name));
    }
    font->SetCompactable(false);
    addGroup(format, "grpParagraph", "Paragraph",
             {{},
              {"actAlignLeft", "actAlignCenter", "actAlignRight", "actAlignJustify", "actBullets", "actNumbering",
               "actOutdent", "actIndent", "actParagraph"}});
    addGroup(format, "grpPicture", "Picture", {{"actAlignImage"}, {}});
    addGroup(format, "grpStyles", "Styles", {{"actStyles"}, {"actBulletsDialog", "actTabs", "actBorders"}});

    ui->tabTable = ui->ribbon->AddPage("&Table", "tabTable");
    addGroup(ui->tabTable, "grpRowsColumns", "Rows & Columns",
             {{},
              {"actTableInsertRowAbove", "actTableInsertRowBelow", "actTableInsertColumnLeft",
               "actTableInsertColumnRight", "actTableDeleteRow", "actTableDeleteColumn"}});
    addGroup(ui->tabTable, "grpCells", "Cells", {{}, {"actTableMergeCells", "actTableSplitCell", "actTableDelete"}});
    addGroup(ui->tabTable, "grpTable", "Table", {{"actTableProperties"}, {}});

    RibbonPage* view = ui->ribbon->AddPage("&View", "tabView");
    addGroup(view, "grpZoom", "Zoom", {{"actZoom"}, {"actZoomPageWidth", "actZoomFullPage", "actZoomNormal"}});
    addGroup(view, "grpPage", "Page", {{"actPageSetup"}, {"actHeadersFooters", "actBackground"}});
    addGroup(view, "grpShow", "Show",
             {{"actUnits"}, {"actShowRulers", "actShowSpecialChars", "actShowMargins", "actShowFoldLine"}});

    for (const char* name : {"actOpen", "actSave", "actSaveAs", "actExit", "actFontGrow", "actFontShrink"})
        ui->ribbon->RegisterAction(&Action(name));
    for (const char* name : {"actOpen", "actSave", "actUndo", "actPrintLetters", "actSpelling"})
        ui->ribbon->QuickAccessBar()->addAction(&Action(name));
    connect(ui->ribbon->HelpAction(), &QAction::triggered, this, [this] { ShowHelpTopic(this, "index11.htm"); });
    // The page starts hidden; UpdateTableTab runs at each move of the caret and at the first show
    // to bring it up to date.
    ui->ribbon->SetPageVisible(ui->tabTable, false);
}

void TdlgLetterEditor::BuildApplicationMenu()
{
    RibbonApplicationMenu* menu = ui->ribbon->FileMenu();
    menu->AddAction(&Action("actOpen"), 'O');
    menu->AddAction(&Action("actSave"), 'S');
    menu->AddAction(&Action("actSaveAs"), 'A');
    menu->AddAction(&Action("actSaveAsDefaultTemplate"), 'D', true);
    menu->AddAction(&Action("actOpenDefaultTemplate"), 'T');
    menu->AddAction(&Action("actAlwaysShowTemplate"), 'L');
    menu->AddAction(&Action("actPrintLetters"), 'P', true);
    menu->AddAction(&Action("actPreview"), 'V');
    menu->AddAction(&Action("actExit"), 'X', true);
    menu->SetRecentTitle("Recent Letters");
    connect(menu, &RibbonApplicationMenu::aboutToShow, this, &TdlgLetterEditor::FillRecentLetters);
    SetupToolbarPager(*ui->ribbon, false);
}

// Runs when either recent list is about to open, and refills both, the file menu's pane and
// mnuRecent. Both are emptied first, otherwise each opening would add the same letters again.
void TdlgLetterEditor::FillRecentLetters()
{
    RibbonApplicationMenu* pane = ui->ribbon->FileMenu();
    pane->ClearRecentItems();
    ui->mnuRecent->clear();
    for (const RecentSentMessage& sent : RecentAdminMessages(kRecentLetters)) {
        // Copied out of the loop's element because the lambdas run later, when the list from the
        // send log no longer exists.
        const qint64 record = sent.RecordNumber;
        QAction* item = pane->AddRecentItem({.Title = sent.Title, .Notes = sent.Subject, .Tag = record});
        connect(item, &QAction::triggered, this, [this, record] { LoadLetterFromSendLog(record); });
        QAction* entry = ui->mnuRecent->addAction(sent.Title);
        entry->setToolTip(sent.Subject);
        connect(entry, &QAction::triggered, this, [this, record] { LoadLetterFromSendLog(record); });
    }
}

// The mode

void TdlgLetterEditor::SetLabelMode(bool labels)
{
    m_state.Labels = labels;
    // The printing object was built with or without the label panel according to the old mode, so
    // it is dropped here and Printing makes a new one when next asked.
    m_printing.reset();
    LoadEditorSettings();
    ui->panel->setVisible(labels);
    ui->splitter->handle(1)->setVisible(labels);
    ApplyModeCaptions();
    ui->wpEditor->SetLabelLook(labels);
    // The letter's page commands have no place on a label.
    for (const char* name : {"actShowFoldLine", "actHeadersFooters", "actPageSetup", "actPageBreak",
                             "actAlwaysShowTemplate", "actSaveAsDefaultTemplate"})
        Action(name).setVisible(!labels);
    if (!labels)
        UpdateViewOptions();
    // Tells showEvent that a mode was chosen, so that it does not switch the window back to
    // letters.
    m_modeSet = true;
    // Comes after the settings and the label look, so that whatever those steps did to the
    // document does not count as the user's change and raise a question on closing.
    ui->wpEditor->Letter().SetModified(false);
    UpdateCountStatus();
    UpdateCaretStatus();
}

void TdlgLetterEditor::ApplyModeCaptions()
{
    const bool labels = m_state.Labels;
    setWindowTitle(labels ? "Label Editor" : "Letter Editor");
    ui->ribbon->setWindowTitle(windowTitle());
    Action("actPrintLetters").setText(labels ? "Print Labels" : "Print Letters");
    Action("actPreview").setToolTip(labels ? "Preview Labels" : "Preview Letters");
}

// Showing and closing

void TdlgLetterEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event again when a hidden or minimized window comes back. The rest must run
    // once, or it would reset the recipients and the font while the user is working.
    if (m_shown)
        return;
    m_shown = true;
    if (!m_modeSet)
        SetLabelMode(false);
    m_state.ShownAt = Now();
    TRecipientChooser& chooser = Chooser();
    // A callback that is not set counts as mode 0 and an unbound grid, which leads to the second
    // branch below.
    const int mode = chooser.Window.Displayed ? chooser.Window.Displayed().DisplayMode : 0;
    const bool bound = chooser.Window.GridBound && chooser.Window.GridBound();
    // Modes 4 to 6 with a bound grid start with the selected groups as recipients. Otherwise the
    // main table's filter is switched off if the table is open: mode 5 with an unbound grid ends
    // there, as does mode 3.
    if (mode >= 4 && mode <= 6 && bound)
        chooser.SetRecipientMode(RecipientChoice::SelectedGroups);
    else if (dmQV().tblMain.Active())
        dmQV().tblMain.SetFiltered(false);
    UpdateCountStatus();
    ui->wpEditor->setFocus();
    ConfigureSpelling();
    // The default font is for an empty letter only; a loaded text or template keeps its own fonts.
    if (ui->wpEditor->Letter().IsEmpty()) {
        const TProgramSettings& settings = Instance<TProgramSettings>();
        QTextCharFormat font;
        if (!settings.DefaultFontName.isEmpty())
            font.setFontFamilies({settings.DefaultFontName});
        if (settings.DefaultFontSize > 0)
            font.setFontPointSize(settings.DefaultFontSize);
        // An empty name or a size of 0 leaves that property unset, so the merge does not touch it.
        // With a name and size 0, only the family changes; with neither, the document is not
        // touched at all.
        if (font.hasProperty(QTextFormat::FontFamilies) || font.hasProperty(QTextFormat::FontPointSize)) {
            // Formatting the document can mark it as modified, so the flag is read before and put
            // back after. The font is merged into the document and also into the current format,
            // which the next typed characters take.
            const bool modified = ui->wpEditor->Letter().IsModified();
            QTextCursor all(ui->wpEditor->document());
            all.select(QTextCursor::Document);
            all.mergeCharFormat(font);
            ui->wpEditor->mergeCurrentCharFormat(font);
            ui->wpEditor->Letter().SetModified(modified);
        }
    }
    UpdateFormatControls();
    UpdateTableTab();
}

// True means that the caller may go on. Labels are never asked about, nor is an unmodified letter.
bool TdlgLetterEditor::PromptToSaveChanges()
{
    if (m_state.Labels || !ui->wpEditor->Letter().IsModified())
        return true;
    const Answer answer = MessageDialog({.Text = "Do you want to save changes?",
                                         .Type = MessageType::Confirmation,
                                         .Buttons = {Answer::Yes, Answer::No, Answer::Cancel}});
    if (answer == Answer::Cancel)
        return false;
    if (answer == Answer::No) {
        // Clearing the flag keeps a second call from asking again about changes already given up.
        ui->wpEditor->Letter().SetModified(false);
        return true;
    }
    // When saving fails or the user leaves the file dialog, Save returns false and the window
    // stays open with the text.
    return Save();
}

// QDialog calls this for Esc and would hide the window without a close event. Going through close
// keeps the question and the saving of settings. It does not loop, because closeEvent does not
// call the base version, which would call reject.
void TdlgLetterEditor::reject()
{
    close();
}

// The question comes first: after a refusal nothing has been saved or released, and the user can
// go on working.
void TdlgLetterEditor::closeEvent(QCloseEvent* event)
{
    if (!m_closeWithoutAsking && !PromptToSaveChanges()) {
        event->ignore();
        return;
    }
    SaveEditorSettings();
    // Stops a recipient count that may still be running.
    SetProcessingCancelled(true);
    m_recipients->ReleaseChangedMemberFilter();
    event->accept();
    // Ends the loop of exec with its result. Accepted is there only if a finished print or preview
    // set it before closing; any other value becomes Rejected.
    QDialog::done(result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected);
}

// Recipients and printing

void TdlgLetterEditor::ChooseRecipients()
{
    m_recipients->ShowRecipientsOnly();
    UpdateCountStatus();
}

// The constructor hands this to the recipients dialog as its last step but one, because it uses
// the personalize menu and the status bar.
void TdlgLetterEditor::RecipientCountChanged()
{
    // Rebuilt on its next opening, with a file's columns when the recipients come from one.
    ui->popPersonalize->clear();
    m_personalizeMenuFilled = false;
    UpdateCountStatus();
}

void TdlgLetterEditor::PrintLetters()
{
    // False leaves the window open, with the modified flag as it was.
    if (!Printing().PrintLetters())
        return;
    // Flag and result must be set before close, since closeEvent runs inside that call and reads
    // both.
    m_closeWithoutAsking = true;
    setResult(QDialog::Accepted);
    close();
}

void TdlgLetterEditor::Preview()
{
    // True has the same effect as in PrintLetters: the window closes without a question and with
    // the accepted result. A preview that should return the user to the text has to give false.
    if (!Printing().Preview())
        return;
    m_closeWithoutAsking = true;
    setResult(QDialog::Accepted);
    close();
}

// The program's entry points

void ShowLetterEditor(bool labels, const QString& letterText)
{
    constexpr char kTag[] = "ShowLetterEditor";
    AddToDebugLog(kTag, "Start (%s)", labels ? "labels" : "letters");
    TdlgLetterEditor window;
    // The mode comes before the text: it loads the settings and marks the document unmodified, and
    // the first show then leaves the mode alone.
    window.SetLabelMode(labels);
    if (!labels && !letterText.isEmpty()) {
        // SetLetterText refuses what is not RTF, and such a text is put in as plain text instead:
        // "Dear Sir" arrives as those two words. In label mode a given text is ignored.
        if (!window.SetLetterText(letterText))
            window.Editor().Letter().SetPlainText(letterText);
        // The text came from the caller, so closing without having typed anything asks nothing.
        window.Editor().Letter().SetModified(false);
    }
    // Blocks until closeEvent lets the window go, so the window can live on the stack and the end
    // is logged only after it has closed.
    window.exec();
    AddToDebugLog(kTag, "End");
}
