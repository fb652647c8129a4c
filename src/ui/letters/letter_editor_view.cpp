/*
 * Builds the editor's font, zoom, unit and view controls and keeps them in step with the text. A
 * choice made in a control is passed to ui->wpEditor and, font color aside, stored in the
 * settings. In the other direction the caret's page, format and table are read from ui->wpEditor
 * and shown in the status bar, the format controls and the Table tab. BuildViewActions has to run
 * before the methods that look actions up by name. Two flags hold updates back: m_followingCaret
 * stops the format handlers while the controls are being set, and m_state.Generating stops the
 * status and format updates.
 */
#include "app/program_settings.h"
#include "compose/letter_document.h"
#include "foundation/debug_log.h"
#include "platform/desktop.h"
#include "platform/program_state.h"
#include "ui/controls/color_picker_button.h"
#include "ui/controls/font_combo_box.h"
#include "ui/controls/ribbon.h"
#include "ui/letters/label_sheet_panel.h"
#include "ui/letters/letter_editor.h"
#include "ui/letters/letter_editor_private.h"
#include "ui/letters/word_processor.h"
#include "ui/sending/send_recipients_dialog.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>

// The letter editor's view: zoom, units and the view switches, the status bar, the format controls that follow the
// caret, the Table tab and the links.

namespace {

// The three modes share one int with the percentages, both in SelectedZoom and in SetZoom, so a
// new mode has to keep clear of the percentages: 2 is the full page, 25 is 25 %.
constexpr int kZoomNormal = 0;
constexpr int kZoomPageWidth = 1;
constexpr int kZoomFullPage = 2;
constexpr int kZoomPercentages[] = {25, 50, 75, 100, 125, 150, 200};
const QStringList kFontSizes = {"8", "10", "12", "14", "18", "24", "36"};

// UpdateTableTab looks each of these up by name, so an entry has to match the name its action was
// registered under.
const char* const kTableActions[] = {"actTableInsertRowAbove",    "actTableInsertRowBelow", "actTableInsertColumnLeft",
                                     "actTableInsertColumnRight", "actTableDeleteRow",      "actTableDeleteColumn",
                                     "actTableMergeCells",        "actTableSplitCell",      "actTableDelete",
                                     "actTableProperties"};

}  // namespace

void TdlgLetterEditor::BuildViewActions()
{
    ui->cmbFontName = new TExFontComboBox(this);
    ui->cmbFontName->setObjectName("cmbFontName");
    ui->cmbFontName->setAccessibleName("Font");
    ui->cmbFontName->setMinimumWidth(150);
    connect(ui->cmbFontName, &QComboBox::textActivated, this, &TdlgLetterEditor::FontNameChosen);
    ui->cmbFontSize = new QComboBox(this);
    ui->cmbFontSize->setObjectName("cmbFontSize");
    ui->cmbFontSize->setAccessibleName("Font size");
    // Sizes outside the list, such as 10.5, can be typed, which is why FontSizeChosen has to check
    // the text it is given.
    ui->cmbFontSize->setEditable(true);
    ui->cmbFontSize->addItems(kFontSizes);
    ui->cmbFontSize->setMinimumContentsLength(3);
    connect(ui->cmbFontSize, &QComboBox::textActivated, this, &TdlgLetterEditor::FontSizeChosen);
    ui->btnFontColor = new TColorPickerButton(this);
    ui->btnFontColor->setObjectName("btnFontColor");
    ui->btnFontColor->setToolTip("Font Color");
    ui->btnFontColor->SetSelectedColor(Qt::black);
    connect(ui->btnFontColor, &TColorPickerButton::ColorChanged, this, &TdlgLetterEditor::FontColorChosen);

    ui->popZoom = new QMenu(this);
    ui->popZoom->setObjectName("popZoom");
    AddAction("actZoom", "Zoom", "zoom-in", nullptr);
    // One exclusive group holds the percentages and the three modes, so checking Page Width clears
    // 100 %.
    auto* zoomGroup = new QActionGroup(this);
    for (const int percent : kZoomPercentages) {
        QAction* item = ui->popZoom->addAction(QString("%1 %").arg(percent));
        item->setObjectName(QString("actZoom%1").arg(percent));
        item->setCheckable(true);
        item->setData(percent);
        zoomGroup->addAction(item);
        // FillZoomMenu finds its entries by walking m_actions, so items made by the menu itself
        // are entered there by hand.
        m_actions.insert(item->objectName(), item);
        // setChecked does not emit triggered, so FillZoomMenu can move the check mark without
        // calling SetZoom again.
        connect(item, &QAction::triggered, this, [this, percent] { SetZoom(percent); });
    }
    connect(ui->popZoom, &QMenu::aboutToShow, this, &TdlgLetterEditor::FillZoomMenu);
    const auto addZoom = [&](const char* name, const QString& caption, const char* icon, int zoom) {
        QAction* action = AddToggle(name, caption, icon);
        zoomGroup->addAction(action);
        action->setData(zoom);
        // The inner lambda lives on with the action after this call has ended, so it takes zoom by
        // value.
        connect(action, &QAction::triggered, this, [this, zoom] { SetZoom(zoom); });
    };
    addZoom("actZoomPageWidth", "Page Width", "zoom-fit-width", kZoomPageWidth);
    addZoom("actZoomFullPage", "Full Page", "zoom-fit-best", kZoomFullPage);
    addZoom("actZoomNormal", "Normal", "zoom-original", kZoomNormal);

    ui->popUnits = new QMenu(this);
    ui->popUnits->setObjectName("popUnits");
    AddAction("actUnits", "Units", "measure", nullptr);
    auto* unitGroup = new QActionGroup(this);
    QAction* centimetres = AddToggle("actUnitCentimeters", "Centimeters", nullptr);
    QAction* inches = AddToggle("actUnitInches", "Inches", nullptr);
    for (QAction* unit : {centimetres, inches}) {
        unitGroup->addAction(unit);
        ui->popUnits->addAction(unit);
    }
    connect(centimetres, &QAction::triggered, this, [this] { SetUseInches(false); });
    connect(inches, &QAction::triggered, this, [this] { SetUseInches(true); });

    for (const auto& [name, caption, icon] :
         {std::tuple{"actShowRulers", "Rulers", "measure"},
          std::tuple{"actShowSpecialChars", "Special Characters", "format-text-symbol"},
          std::tuple{"actShowMargins", "Page Margins", "trim-margins"},
          std::tuple{"actShowFoldLine", "Fold Line", "format-text-strikethrough"}})
        connect(AddToggle(name, caption, icon), &QAction::triggered, this, &TdlgLetterEditor::ToggleView);
}

// Zoom and units

void TdlgLetterEditor::SetZoom(int zoom)
{
    // The setting comes first because FillZoomMenu reads it to place the check mark. Waiting for
    // aboutToShow would not be enough, as the three mode actions are not added to popZoom.
    m_settings.SelectedZoom = zoom;
    ui->wpEditor->SetZoom(zoom);
    FillZoomMenu();
}

void TdlgLetterEditor::FillZoomMenu()
{
    // A setting of 75 checks actZoom75; one of 60 matches no entry and leaves them all unchecked.
    // The isCheckable test keeps out plain actions, whose missing data would read as 0 and match
    // kZoomNormal.
    for (QAction* action : m_actions)
        if (action->isCheckable() && action->objectName().startsWith("actZoom"))
            action->setChecked(action->data().toInt() == m_settings.SelectedZoom);
}

void TdlgLetterEditor::SetUseInches(bool inches)
{
    m_settings.UseInches = inches;
    ui->wpEditor->SetUseInches(inches);
    if (m_state.Labels)
        ui->panel->SetUseInches(inches);
    // Set here as well as by the click, so that a call from code leaves the menu right too.
    Action("actUnitInches").setChecked(inches);
    Action("actUnitCentimeters").setChecked(!inches);
}

void TdlgLetterEditor::ToggleView()
{
    // One slot serves all four toggles and reads them all. Their check marks therefore have to
    // match the settings beforehand, or toggling one would write the stale marks of the others
    // into the settings.
    m_settings.ShowRuler = Action("actShowRulers").isChecked();
    m_settings.ShowSpecialChars = Action("actShowSpecialChars").isChecked();
    m_settings.ShowMargins = Action("actShowMargins").isChecked();
    m_settings.ShowFoldLine = Action("actShowFoldLine").isChecked();
    UpdateViewOptions();
}

void TdlgLetterEditor::UpdateViewOptions()
{
    WordProcessor& editor = *ui->wpEditor;
    editor.SetRulersShown(m_settings.ShowRuler);
    editor.SetPageMarginsShown(m_settings.ShowMargins);
    editor.SetSpecialCharactersShown(m_settings.ShowSpecialChars);
    // The fold line is drawn for letters only, and not during generation. The user's setting is
    // left as it is, so the line returns once neither condition holds.
    editor.SetFoldLineShown(!m_state.Labels && m_settings.ShowFoldLine && !m_state.Generating);
    editor.Reformat();
}

// The status bar

void TdlgLetterEditor::UpdateCountStatus()
{
    if (m_state.Generating)
        return;
    TRecipientChooser& chooser = Chooser();
    const RecipientCount counted = chooser.GetRecipientCountEstimate();
    m_state.RecipientCount = counted.Count;
    // Remembers the page count this estimate was made with; UpdateCaretStatus compares against it
    // to see when the estimate is out of date.
    ui->lastPageCount = ui->wpEditor->PageCount();
    const int pages = LetterPrintedPages(counted.Count, ui->lastPageCount, m_state.Labels, ui->panel->LabelsPerSheet());
    const QString text = LetterRecipientStatusText(counted.Count, counted.Estimated, pages);
    const QString recipients = chooser.GetRecipientsDescription(true);
    ui->pnlCount->setText(text);
    ui->edtTo->setText(recipients);
    // setText leaves the cursor at the end, which would show the tail of a long description;
    // position 0 brings its start into view.
    ui->edtTo->setCursorPosition(0);
    AddToDebugLog("UpdateCountStatus", "%s", text);
    AddToDebugLog("UpdateCountStatus", "Recipients: %s", recipients);
}

// When a letter grows from 2 to 3 pages, the count differs from lastPageCount, so
// UpdateCountStatus runs and stores the 3. Further caret moves at that length skip the recipient
// count. Until m_modeSet is true that step is left out.
void TdlgLetterEditor::UpdateCaretStatus()
{
    if (m_state.Generating)
        return;
    const WordProcessor& editor = *ui->wpEditor;
    const int pages = editor.PageCount();
    ui->pnlCaret->setText(LetterCaretStatusText(m_state.Labels, editor.CaretPage(), pages, editor.CaretLine()));
    // The page estimate follows the letter's length.
    if (pages != ui->lastPageCount && m_modeSet)
        UpdateCountStatus();
}

// Reads the label back without counting anew, so the text is as old as the last update.
QString TdlgLetterEditor::RecipientStatusText() const
{
    return ui->pnlCount->text();
}

QString TdlgLetterEditor::CaretStatusText() const
{
    return ui->pnlCaret->text();
}

// The format controls

void TdlgLetterEditor::UpdateFormatControls()
{
    if (m_state.Generating)
        return;
    // From here until the flag is cleared, the three handlers below return at once, so showing the
    // caret's format cannot change the text. A return added in between would leave them switched
    // off.
    m_followingCaret = true;
    const WordProcessor& editor = *ui->wpEditor;
    const QTextCharFormat format = editor.currentCharFormat();
    const QStringList families = format.fontFamilies().toStringList();
    // Text without a font of its own is drawn in the document's default font, so that name is
    // shown; the size and color below have similar fallbacks.
    ui->cmbFontName->SetFontName(families.isEmpty() ? editor.document()->defaultFont().family() : families.first());
    const double points =
        format.fontPointSize() > 0 ? format.fontPointSize() : editor.document()->defaultFont().pointSizeF();
    // Four significant digits without trailing zeros: 12 shows as 12 and 10.5 as 10.5.
    ui->cmbFontSize->setEditText(QString::number(points, 'g', 4));
    ui->btnFontColor->SetSelectedColor(format.foreground().style() == Qt::NoBrush ? QColor(Qt::black)
                                                                                  : format.foreground().color());
    Action("actBold").setChecked(format.fontWeight() >= QFont::Bold);
    Action("actItalic").setChecked(format.fontItalic());
    Action("actUnderline").setChecked(format.fontUnderline());
    const Qt::Alignment alignment = editor.alignment() & Qt::AlignHorizontal_Mask;
    Action("actAlignCenter").setChecked(alignment == Qt::AlignHCenter);
    Action("actAlignRight").setChecked(alignment == Qt::AlignRight);
    Action("actAlignJustify").setChecked(alignment == Qt::AlignJustify);
    // Left is whatever the other three are not, so a paragraph with no horizontal alignment set
    // shows as left and one button of the four is always checked.
    Action("actAlignLeft")
        .setChecked(alignment != Qt::AlignHCenter && alignment != Qt::AlignRight && alignment != Qt::AlignJustify);
    const QTextList* list = editor.textCursor().currentList();
    // Qt's list styles are negative numbers, from ListDisc at -1 down to ListUpperRoman at -8. The
    // numbered ones run from ListDecimal at -4 to -8, hence the reversed look of the comparison; a
    // disc, at -1, falls outside and counts as bullets.
    const bool numbered = list && list->format().style() <= QTextListFormat::ListDecimal &&
                          list->format().style() >= QTextListFormat::ListUpperRoman;
    Action("actBullets").setChecked(list && !numbered);
    Action("actNumbering").setChecked(numbered);
    m_followingCaret = false;
}

void TdlgLetterEditor::FontNameChosen(const QString& name)
{
    if (m_followingCaret || name.isEmpty())
        return;
    QTextCharFormat format;
    format.setFontFamilies({name});
    ui->wpEditor->mergeCurrentCharFormat(format);
    // The name chosen last also becomes the default, even if it was applied to a single word.
    Instance<TProgramSettings>().DefaultFontName = name;
    ui->wpEditor->setFocus();
}

void TdlgLetterEditor::FontSizeChosen(const QString& size)
{
    if (m_followingCaret)
        return;
    bool ok = false;
    const double points = size.trimmed().toDouble(&ok);
    // Typed text that is no number, is not above zero or exceeds 1638 changes neither the letter
    // nor the default.
    if (!ok || points <= 0 || points > 1638)
        return;
    QTextCharFormat format;
    format.setFontPointSize(points);
    ui->wpEditor->mergeCurrentCharFormat(format);
    // The text keeps the exact size while the default is rounded: 10.5 is applied as 10.5 and
    // remembered as 11.
    Instance<TProgramSettings>().DefaultFontSize = qRound(points);
    ui->wpEditor->setFocus();
}

void TdlgLetterEditor::FontColorChosen(const QColor& color)
{
    if (m_followingCaret)
        return;
    QTextCharFormat format;
    format.setForeground(color);
    ui->wpEditor->mergeCurrentCharFormat(format);
    ui->wpEditor->setFocus();
}

// The Table tab

void TdlgLetterEditor::UpdateTableTab()
{
    const QTextCursor cursor = ui->wpEditor->textCursor();
    const bool inTable = cursor.currentTable() != nullptr;
    for (const char* name : kTableActions)
        Action(name).setEnabled(inTable);
    if (inTable) {
        int firstRow = 0;
        int rows = 0;
        int firstColumn = 0;
        int columns = 0;
        cursor.selectedTableCells(&firstRow, &rows, &firstColumn, &columns);
        // This refines the general enabling above and so has to follow it. Without a selection
        // across cells Qt sets both counts to -1, whose product of 1 keeps merging off; one row by
        // two columns gives 2 and allows it.
        Action("actTableMergeCells").setEnabled(rows * columns > 1);
        const QTextTableCell cell = cursor.currentTable()->cellAt(cursor);
        // Only a cell that already spans several rows or columns can be split.
        Action("actTableSplitCell").setEnabled(cell.rowSpan() > 1 || cell.columnSpan() > 1);
    }
    // The ribbon is left alone while it already agrees with the caret, so moving about inside a
    // table does not set the page again.
    if (ui->ribbon->IsPageVisible(ui->tabTable) == inTable)
        return;
    ui->ribbon->SetPageVisible(ui->tabTable, inTable);
}

// Links

void TdlgLetterEditor::LinkActivated(const QString& url)
{
    if (url.isEmpty())
        return;
    QStringList& visited = ui->wpEditor->VisitedLinks;
    // Each address is kept once, however often it is followed.
    if (!visited.contains(url))
        visited.append(url);
    PaintVisitedLinks();
    OpenWithDesktop(url);
}

void TdlgLetterEditor::PaintVisitedLinks()
{
    // A scroll area draws its content on the viewport, so that is the widget to repaint. update
    // only schedules the painting.
    ui->wpEditor->viewport()->update();
}
