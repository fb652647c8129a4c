/*
 * Builds the picture menus and the insert commands of the letter editor and carries them out on
 * the word processor. One table of placements drives the menus in both directions:
 * TickPicturePlacement() compares it with the selected picture whenever a menu opens, and
 * PlacePicture() applies the row whose action was triggered. The remaining methods open a dialog
 * of the word processor, and some of them refresh the layout or the controls afterwards.
 */
#include "compose/letter_document.h"
#include "foundation/files.h"
#include "foundation/prompts.h"
#include "ui/controls/common_dialogs.h"
#include "ui/letters/letter_editor.h"
#include "ui/letters/letter_editor_private.h"
#include "ui/letters/word_processor.h"
#include "ui/letters/word_processor_dialogs.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>

// The letter editor's pictures and insertions: the picture menu that places the selected picture, saving a picture,
// and the image, line, page break, background, header and footer, and the word processor's dialogs.

namespace {

/// How each item of the picture menu places the picture.
struct Placement {
    // The action's name is also the key by which PlacePicture() finds the row again, so it must be
    // unique in the table.
    const char* Action;
    const char* Caption;
    ObjectPosition Position;
    ObjectWrap Wrap;
    bool Fixed;
};

// The rows appear in the menus in this order. No two rows share both position and wrap, which lets
// TickPicturePlacement() tick at most one of them; a new row needs a pair of its own.
constexpr Placement kPlacements[] = {
    {"actPictureEmbed", "Embed in text", ObjectPosition::InText, ObjectWrap::BesideText, false},
    {"actPictureBeside", "Beside text", ObjectPosition::Paragraph, ObjectWrap::BesideText, false},
    {"actPictureSurround", "Surround with text", ObjectPosition::Paragraph, ObjectWrap::AroundText, false},
    {"actPictureBehind", "Behind text", ObjectPosition::Paragraph, ObjectWrap::NoWrap, true},
    {"actPictureNoAlign", "No alignment", ObjectPosition::Page, ObjectWrap::NoWrap, true},
    {"actPictureCentered", "Centered in page", ObjectPosition::Page, ObjectWrap::AroundText, true},
};

}  // namespace

void TdlgLetterEditor::BuildPictureActions()
{
    ui->popPicture = new QMenu(this);
    ui->popPicture->setObjectName("popPicture");
    ui->popAlignImage = new QMenu(this);
    ui->popAlignImage->setObjectName("popAlignImage");
    // An action group is exclusive by default, so choosing one placement takes the tick from the
    // one before.
    auto* placements = new QActionGroup(this);
    for (const Placement& placement : kPlacements) {
        QAction* action = AddToggle(placement.Action, placement.Caption, nullptr);
        placements->addAction(action);
        const QString name = placement.Action;
        connect(action, &QAction::triggered, this, [this, name] { PlacePicture(name); });
        // Both menus hold the same action objects, so a tick, an enabled state or a hidden item
        // set once shows in both.
        ui->popPicture->addAction(action);
        ui->popAlignImage->addAction(action);
    }
    // Offered only to pictures that are already centred.
    Action("actPictureCentered").setVisible(false);
    ui->popPicture->addSeparator();
    ui->popPicture->addAction(
        AddAction("actPictureSave", "Save to File...", "document-save-as", &TdlgLetterEditor::SavePictureToFile));
    connect(ui->popPicture, &QMenu::aboutToShow, this, &TdlgLetterEditor::TickPicturePlacement);
    connect(ui->popAlignImage, &QMenu::aboutToShow, this, &TdlgLetterEditor::TickPicturePlacement);
    AddAction("actAlignImage", "Align Image", "transform-move", nullptr);

    AddAction("actImage", "Image", "insert-image", &TdlgLetterEditor::InsertImage);
    AddAction("actLine", "Line", "insert-horizontal-rule", nullptr);
    connect(&Action("actLine"), &QAction::triggered, this, [this] { ui->wpEditor->InsertHorizontalLine(); });
    AddAction("actPageBreak", "Page Break", "insert-page-break", nullptr);
    connect(&Action("actPageBreak"), &QAction::triggered, this, [this] { ui->wpEditor->InsertPageBreak(); });
    AddAction("actBackground", "Background", "fill-color", &TdlgLetterEditor::ChooseBackground);
    AddAction("actHeadersFooters", "Headers and Footers", "gnumeric-pagesetup-hf-page",
              &TdlgLetterEditor::ShowHeadersAndFooters);
    AddAction("actPageSetup", "Page Setup", "document-page-setup-symbolic", &TdlgLetterEditor::PageSetup);
    AddAction("actSymbol", "Symbol", "character-set", &TdlgLetterEditor::InsertSymbol);

    connect(ui->wpEditor, &QTextEdit::cursorPositionChanged, this,
            [this] { Action("actAlignImage").setEnabled(ui->wpEditor->HasSelectedPicture()); });
    // The signal above reports later caret moves and not the state at the start, so the action is
    // switched off here to begin with.
    Action("actAlignImage").setEnabled(false);
}

void TdlgLetterEditor::ShowPictureMenu(const QPoint& globalPosition, bool withSave)
{
    if (!ui->wpEditor->HasSelectedPicture())
        return;
    QMenu& menu = withSave ? *ui->popPicture : *ui->popAlignImage;
    // Opening the menu emits aboutToShow, which runs TickPicturePlacement(), so the ticks need no
    // update here.
    menu.popup(globalPosition);
}

void TdlgLetterEditor::TickPicturePlacement()
{
    const WordProcessor& editor = *ui->wpEditor;
    const bool picture = editor.HasSelectedPicture();
    const ObjectPosition position = editor.SelectedPicturePosition();
    const ObjectWrap wrap = editor.SelectedPictureWrap();
    for (const Placement& placement : kPlacements) {
        QAction& action = Action(placement.Action);
        action.setEnabled(picture);
        // For a picture in the text the wrap is not compared, because PlacePicture() leaves the
        // old wrap in place when it embeds. A picture that was surrounded by text and then
        // embedded still has AroundText, and must nevertheless tick "Embed in text".
        const bool matches =
            picture && placement.Position == position && (position == ObjectPosition::InText || placement.Wrap == wrap);
        action.setChecked(matches);
        // This item is visible just while it describes the selected picture, so it can show the
        // state but is not offered as a choice for other pictures.
        if (QString(placement.Action) == u"actPictureCentered")
            action.setVisible(matches);
    }
    Action("actPictureSave").setEnabled(picture);
}

void TdlgLetterEditor::PlacePicture(const QString& name)
{
    WordProcessor& editor = *ui->wpEditor;
    if (!editor.HasSelectedPicture())
        return;
    for (const Placement& placement : kPlacements)
        if (name == placement.Action) {
            // Embedding keeps the wrap the picture had.
            const ObjectWrap wrap =
                placement.Position == ObjectPosition::InText ? editor.SelectedPictureWrap() : placement.Wrap;
            editor.PlaceSelectedPicture(placement.Position, wrap, placement.Fixed);
        }
    editor.Reformat();
}

void TdlgLetterEditor::SavePictureToFile()
{
    QString format;
    const QByteArray data = ui->wpEditor->SelectedPictureData(&format);
    // Without picture data there is nothing to save, and the command ends before it asks for a
    // name.
    if (data.isEmpty())
        return;
    if (format.isEmpty())
        format = "png";
    QString file = PromptForSaveFile(
        {.Title = "Save Image to File", .Filter = format + " Files|*." + format, .SuggestedName = "image." + format});
    if (file.isEmpty())
        return;
    // A name typed without an extension gets the one of the picture's format: "logo" becomes
    // "logo.png" for a PNG.
    if (QFileInfo(file).suffix().isEmpty())
        file += '.' + format;
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed or
    // short write leaves an existing file as it was. The tests run in this order and stop at the
    // first failure, so commit() is not reached after a bad write.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        ShowError(QString("Unable to save the file, %1.").arg(file));
}

// Insertions

void TdlgLetterEditor::InsertImage()
{
    ShowInsertPictureDialog(*ui->wpEditor, this);
}

void TdlgLetterEditor::ChooseBackground()
{
    LetterDocument& letter = ui->wpEditor->Letter();
    // An invalid PaperColor means that the page has no colour of its own. The dialog then starts
    // from white, and picking white stores the invalid colour again, so white and "no colour" do
    // not become two different states.
    QColor color = letter.Page.PaperColor.isValid() ? letter.Page.PaperColor : QColor(Qt::white);
    if (!PickColor(color))
        return;
    letter.Page.PaperColor = color == QColor(Qt::white) ? QColor() : color;
    ui->wpEditor->Reformat();
}

// The word processor's dialogs

void TdlgLetterEditor::ShowHeadersAndFooters()
{
    if (ShowHeaderFooterDialog(*ui->wpEditor, this))
        ui->wpEditor->Reformat();
}

void TdlgLetterEditor::InsertSymbol()
{
    ShowSymbolDialog(*ui->wpEditor, this);
}

void TdlgLetterEditor::PageSetup()
{
    if (!ShowPageDialog(*ui->wpEditor, this))
        return;
    // A new paper size or margin can move text to other pages, so the layout is renewed before the
    // page count and the caret position are shown.
    ui->wpEditor->Reformat();
    UpdateCountStatus();
    UpdateCaretStatus();
}

void TdlgLetterEditor::ParagraphDialog()
{
    ShowParagraphDialog(*ui->wpEditor, this);
}

void TdlgLetterEditor::BulletsDialog()
{
    // The controls are read again only when the dialog reports a change; after a cancel they still
    // fit the text.
    if (ShowBulletsDialog(*ui->wpEditor, this))
        UpdateFormatControls();
}

void TdlgLetterEditor::TabsDialog()
{
    ShowTabsDialog(*ui->wpEditor, this);
}

void TdlgLetterEditor::BordersDialog()
{
    ShowParagraphBordersDialog(*ui->wpEditor, this);
}

void TdlgLetterEditor::StylesDialog()
{
    if (ShowStylesDialog(*ui->wpEditor, m_styles, this))
        UpdateFormatControls();
}
