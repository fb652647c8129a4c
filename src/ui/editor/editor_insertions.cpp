/*
 * Puts stationery, themes, signatures, links, tables, lines and personalization fields into the
 * message. Each frame has one EditorInsertions, made on first use by InsertionsOf; its constructor
 * adds the commands, then the rule that enables them, and sets the hook for the default
 * stationery. The link, table and line commands act only on a ready HTML document, change it
 * through the HTML control and then drop the frame's cached source. Stationery replaces the whole
 * document instead and carries the user's content over. A signature or default stationery that
 * comes too early waits in the frame's shared state.
 */
#include "ui/editor/editor_insertions.h"

#include "app/program_settings.h"
#include "compose/stationery_catalogue.h"
#include "compose/stationery_content.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/html_text.h"
#include "foundation/prompts.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/text_patterns.h"
#include "platform/program_state.h"
#include "sending/sending_profile.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/url_edit.h"
#include "ui/editor/attachments_frame.h"
#include "ui/editor/conditional_text_dialog.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_files.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/editor_frame_private.h"
#include "ui/editor/editor_spelling.h"
#include "ui/editor/html_control.h"
#include "ui/editor/insert_line_dialog.h"
#include "ui/editor/insert_link_dialog.h"
#include "ui/editor/personalization_field_dialog.h"
#include "ui/editor/personalization_field_menu.h"
#include "ui/editor/personalization_options_dialog.h"
#include "ui/editor/save_stationery_dialog.h"
#include "ui/editor/stationery_dialog.h"
#include "ui/editor/table_properties_dialog.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>

#include <limits>

namespace {

/// The caret position that stands for the end of the document.
constexpr int kEndOfDocument = std::numeric_limits<int>::max();

/// Field kinds of the personalization commands; the field menu's command items carry them as tags.
enum PersonalizationKind {
    PickField = PersonalizationMenuCommand::OtherFields,
    ConditionalText = PersonalizationMenuCommand::ConditionalText,
    PersonalizedAttachment = PersonalizationMenuCommand::AttachPersonalizedFile
};

// The stored style is a plain number and is brought into 0 to 2 before the cast: 7 becomes 2 and
// -1 becomes 0. A damaged setting thus still gives a style in that range.
TLineSettings CurrentLineSettings()
{
    const TProgramSettings& settings = Instance<TProgramSettings>();
    return {.Size = settings.InsertLineSize,
            .Width = settings.InsertLineWidth,
            .Color = settings.InsertLineColor,
            .Style = static_cast<LineStyle>(std::clamp(settings.InsertLineStyle, 0, 2))};
}

void KeepLineSettings(const TLineSettings& line)
{
    TProgramSettings& settings = Instance<TProgramSettings>();
    settings.InsertLineSize = line.Size;
    settings.InsertLineWidth = line.Width;
    settings.InsertLineColor = line.Color;
    settings.InsertLineStyle = static_cast<int>(line.Style);
}

// Each piece starts with a space, so pieces can be joined without separators, and an empty value
// gives no attribute at all. Both texts go into one arg call, so a percent sign in a value such as
// 50% is not read as a placeholder.
QString Attribute(const char* name, const QString& value)
{
    return value.isEmpty() ? QString() : QString(" %1=\"%2\"").arg(name, EscapeHtmlChars(value));
}

QString ColorAttribute(const char* name, const QColor& color)
{
    return color.isValid() ? Attribute(name, ColorToHtml(color)) : QString();
}

// A negative number means not set and gives nothing, while 0 is written: a border of 0 is a
// setting of its own.
QString NumberAttribute(const char* name, int value)
{
    return value >= 0 ? Attribute(name, QString::number(value)) : QString();
}

/// The attributes of a new table's tag.
QString TableAttributesHtml(const HtmlTableAttributes& table)
{
    // With a width of 100% and a border of 1, and the rest empty, negative or invalid, only the
    // width and border pieces are left; trimmed takes off the space that the first piece brings.
    return (Attribute("width", table.Width) + NumberAttribute("border", table.Border) +
            NumberAttribute("cellpadding", table.CellPadding) + NumberAttribute("cellspacing", table.CellSpacing) +
            Attribute("align", table.Align) + ColorAttribute("bgcolor", table.BackColor) +
            ColorAttribute("bordercolor", table.BorderColor) + Attribute("background", table.Background))
        .trimmed();
}

/// The attributes of each cell of a new table.
QString CellAttributesHtml(const HtmlCellAttributes& cell)
{
    QString attributes = Attribute("width", cell.Width) + Attribute("height", cell.Height) +
                         Attribute("align", cell.Align) + Attribute("valign", cell.VAlign) +
                         ColorAttribute("bgcolor", cell.BackColor) + Attribute("background", cell.Background) +
                         (cell.NoWrap ? QString(" nowrap") : QString());
    // A cell's border colour goes into a style, not into a bordercolor attribute as for the table.
    if (cell.BorderColor.isValid())
        attributes += Attribute("style", "border-color:" + ColorToHtml(cell.BorderColor));
    return attributes.trimmed();
}

}  // namespace

// The commands have to be there before the rules, which look them up by name. The hook lets the
// frame's core apply the default stationery directly, past the test for a created document in
// LoadStationeryFile.
EditorInsertions::EditorInsertions(TfraEditor& frame) : m_frame(frame)
{
    AddCommands();
    AddRules();
    EditorFrameAccess::Of(frame).Hooks.ApplyDefaultStationery = [this] { _LoadStationeryFile(); };
}

HtmlControl& EditorInsertions::Html() const
{
    return m_frame.HTMLEditor();
}

// The test at the start of the link, table and line commands. They ask again although the rule
// disables them, because the document's state can change between two updates of the rule.
bool EditorInsertions::HtmlReady() const
{
    return m_frame.HTMLMode && m_frame.IsDocumentReady();
}

// Stationery

void EditorInsertions::LoadStationeryFile()
{
    // Before the document is created the wish is only noted; _LoadStationeryFile clears the note
    // when it does the work.
    if (m_frame.IsDocumentCreated())
        _LoadStationeryFile();
    else
        EditorFrameAccess::Of(m_frame).PendingStationery = true;
}

// Applies the stationery from the settings, if one is set. A file that is missing or cannot be
// used brings no message to the user and leaves DefaultStationeryApplied as it was; the flags
// below are set only after the load.
void EditorInsertions::_LoadStationeryFile()
{
    auto& d = EditorFrameAccess::Of(m_frame);
    const QString file = Instance<TMessageEditorSettings>().StationeryFile;
    AddToDebugLog("_LoadStationeryFile", "Start");
    if (file.isEmpty())
        return;
    AddToDebugLog("_LoadStationeryFile", "Filename: %s", file);
    // Loading is not an edit by the user, so a message that was untouched is marked so again at
    // the end. One already touched is not turned back.
    const bool untouched = m_frame.Untouched;
    d.PendingStationery = false;
    try {
        if (IsCssFile(file)) {
            if (!ApplyCss(file, true, nullptr, true))
                return;
        } else {
            if (!FileExistsQuiet(file))
                return;
            m_frame.LoadHTMLFile(file, true);
        }
        m_frame.DefaultStationeryApplied = true;
        d.PendingDefaultFonts = false;  // the stationery brings its own fonts
        m_frame.SetCaretPosition(kEndOfDocument);
        if (untouched)
            m_frame.Untouched = true;
    } catch (const std::exception& error) {
        AddToDebugLog("_LoadStationeryFile", "ERROR: %s", ErrorText(error));
    }
    AddToDebugLog("_LoadStationeryFile", "End");
}

// First collects what the user wrote, then replaces the document, then puts the collected content
// back. An empty name takes the stationery away. False means that the stationery could not be
// applied or that the user refused the change to HTML. The interactive flag decides whether the
// user is asked and told of a failure.
bool EditorInsertions::ApplyStationery(const QString& fileName, bool interactive)
{
    enum class Carry { Nothing, PlainText, Html };
    Carry carry = Carry::Nothing;
    QString carried;
    try {
        const bool css = !fileName.isEmpty() && IsCssFile(fileName);
        // A missing file changes nothing of the message.
        if (!fileName.isEmpty() && !FileExistsQuiet(fileName))
            throw EError("The stationery file " + fileName + " cannot be found.");

        QString source;
        if (m_frame.HTMLMode) {
            // The document as it is now: the source cache may still hold the file last loaded.
            const bool ready = m_frame.IsDocumentReady() && Html().WaitForMirror();
            // The picture of the earlier stationery is taken out before the content is judged, or
            // it would count as a picture of the user's and be carried into the new document.
            const StationeryPictureRemoval removal = RemoveStationeryPicture(
                ready ? Html().Source() : m_frame.GetHTMLSource(),
                Instance<TMessageEditorSettings>().GetStationeryFolder(), m_frame.GetHTMLBasePath());
            source = removal.Html;
            const QString body = HtmlBodyContent(source);
            // A message of pictures or tables without any text is the user's too; a table alone in an untouched
            // message is only the layout of the earlier stationery.
            if (HasVisibleText(body) || HasPicture(body) || (HasTable(body) && !m_frame.Untouched)) {
                carry = Carry::Html;
                // The carried pictures keep their files when the new document lies in another folder.
                carried = AnchorPictureSources(TrimEmptyParagraphs(body), m_frame.GetHTMLBasePath());
            }
        } else {
            if (fileName.isEmpty())
                return true;
            // Without interaction the format changes unasked. The question comes before anything
            // is altered, so a no leaves the message as it was.
            if (interactive && !Confirm("To use stationery your message needs to be in rich text (HTML) format. Do "
                                        "you want to change your message format?"))
                return false;
            const QString text = m_frame.TextEditor().toPlainText();
            if (!text.isEmpty()) {
                carry = Carry::PlainText;
                carried = text;
            }
        }

        if (css) {
            if (!m_frame.HTMLMode) {
                // A plain message becomes an HTML document of its lines in the theme.
                const QString css = LoadFileText(fileName);
                if (css.trimmed().isEmpty())
                    throw EError("File does not contain CSS");
                m_frame.SetHTMLMode(true);
                m_frame.SetHTMLBody(MakeHtmlDocument(TextToHtml(carried), css));
                m_frame.TextEditor().clear();
                m_frame.DropSourceCache();
                return true;
            }
            // In HTML only the style blocks change and the body stays in place, so what was
            // carried is not needed. The source without the earlier stationery's picture is handed
            // over, because reading it anew would bring that picture back.
            return ApplyCss(fileName, false, &source, !interactive);
        }

        if (!m_frame.HTMLMode)
            m_frame.SetHTMLMode(true);
        if (fileName.isEmpty())
            m_frame.SetHTMLBody(MakeHtmlDocument({}));
        else
            m_frame.LoadHTMLFile(fileName, false);

        if (carry == Carry::PlainText) {
            m_frame.InsertHtmlAtCaret(TextToHtml(carried));
            m_frame.TextEditor().clear();
        } else if (carry == Carry::Html) {
            m_frame.InsertHtmlAtCaret(carried);
        }
        m_frame.DropSourceCache();
        if (carry != Carry::Nothing)
            DropCacheAfterReadyPass();
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("ApplyStationery", "ERROR: %s", ErrorText(error));
        if (interactive)
            ShowError("Error encountered setting your stationery.");
        return false;
    }
}

void EditorInsertions::DropCacheAfterReadyPass()
{
    // The stationery's file is the cached source until the document is ready; once the carried content is in, the
    // message is no longer that file.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&m_frame, &TfraEditor::DocumentReadyPassDone, &m_frame, [this, connection] {
        // The handler runs once: it takes its own connection away, so that later loads keep their
        // cache. The connection lies in shared memory because the handler is made before connect
        // returns it; a copy taken by value would be empty.
        QObject::disconnect(*connection);
        EditorFrameAccess::Of(m_frame).KeepLoadedHTML = false;
        m_frame.DropSourceCache();
    });
}

void EditorInsertions::ApplyCssFile(const QString& fileName, bool withPendingSignature)
{
    ApplyCss(fileName, withPendingSignature, nullptr, false);
}

// There are two ways. With the pending signature a new document is made of signature and theme;
// otherwise the present document keeps its content and gets the new style block in place of its
// old ones. A null source means the frame's own source. Failure gives false, and silent keeps it
// from the user but not from the log.
bool EditorInsertions::ApplyCss(const QString& fileName, bool withPendingSignature, const QString* source, bool silent)
{
    auto& d = EditorFrameAccess::Of(m_frame);
    try {
        const QString css = LoadFileText(fileName);
        if (css.trimmed().isEmpty())
            throw EError("File does not contain CSS");
        QString document;
        if (withPendingSignature) {
            document = MakeHtmlDocument(d.PendingSignatureHTML, css);
            // The signature is in the document now; left in place it could go in a second time
            // when the document becomes ready.
            d.PendingSignatureHTML.clear();
        } else {
            // The present document is the base here, so this way fails while one is still loading.
            // The way with the signature builds its own document and needs no such test.
            if (!m_frame.IsDocumentReady())
                throw EError("Editor is loading");
            document = RemoveStyleBlocks(source ? *source : m_frame.GetHTMLSource(), MakeStyleBlock(css));
        }
        m_frame.SetHTMLBody(document);
        m_frame.DropSourceCache();
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("ApplyCssFile", "ERROR: %s", ErrorText(error));
        if (!silent)
            ShowError("An error was encountered loading your CSS file: " + ErrorText(error));
        return false;
    }
}

void EditorInsertions::ChooseStationery()
{
    QString file;
    if (!PromptToSelectStationery(&m_frame, true, file))
        return;
    // Read for the picture check after the stationery is applied. A theme, or no stationery at
    // all, has no HTML text to look through, so the text stays empty and the check is left out.
    const QString text = file.isEmpty() || IsCssFile(file) ? QString() : m_frame.ReadHTMLFile(file);
    if (!ApplyStationery(file, true))
        return;
    // A base folder that the message already has is kept. Otherwise /s/a.htm gives /s/, set before
    // the picture check because that check starts from the base folder.
    if (!file.isEmpty() && m_frame.GetHTMLBasePath().isEmpty())
        m_frame.SetHTMLBasePath(QFileInfo(file).absolutePath() + '/');
    // The file's own text is checked, not the whole message, and missing pictures are asked about.
    // The last argument keeps the check from moving the base folder.
    if (!text.isEmpty())
        m_frame.CheckSourceForEmbeddedImages(true, text, false);
}

void EditorInsertions::SaveAsStationery()
{
    if (!m_frame.HTMLMode) {
        ShowInformation("Stationery can only be created with HTML format messages.");
        return;
    }
    TdlgSaveStationery dialog(&m_frame);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString file = dialog.FileName();
    if (!Html().SaveToFile(file)) {
        ShowError("An error was encountered saving your Stationery file.");
        return;
    }
    AppendToUserStationeryList(file);
    if (dialog.UseAsDefault())
        Instance<TMessageEditorSettings>().StationeryFile = file;
    m_frame.SetModified(false);
}

// Signatures

void EditorInsertions::InsertSignature(const TSendingSignature& signature)
{
    auto& d = EditorFrameAccess::Of(m_frame);
    if (!m_frame.HTMLMode) {
        const QString text = GetSendingSignatureText(signature, false, false);
        AddToDebugLog("InsertSignature", "Plain Text: %s", text);
        m_frame.TextEditor().setPlainText(text);
        m_frame.SetCaretPosition(0);
        return;
    }
    const TProgramSettings& settings = Instance<TProgramSettings>();
    const QString html =
        GetSendingSignatureText(signature, true, false, settings.DefaultFontName, settings.DefaultFontSize);
    // Until the document is ready the signature waits in the shared state, where a theme applied
    // with withPendingSignature can also pick it up. A second call before that replaces the first.
    if (!m_frame.IsDocumentReady()) {
        d.PendingSignatureHTML = html;
        return;
    }
    AddToDebugLog("InsertSignature", "HTML: %s", html);
    // A signature is not the user's writing, so the mark is put back to what it was, in either
    // state.
    const bool untouched = m_frame.Untouched;
    m_frame.DropSourceCache();
    m_frame.SetHTMLBody(html);
    m_frame.DropSourceCache();
    m_frame.SetCaretPosition(0);
    m_frame.Untouched = untouched;
}

// Links

void EditorInsertions::InsertLink()
{
    if (!HtmlReady())
        return;
    // Waited for before the selection is read, so that link, selection and picture are those of
    // the page as it stands.
    Html().WaitForMirror();
    const HtmlSelectionState selection = Html().Selection();
    LinkRequest request;
    request.ExistingHref = selection.LinkAddress;
    // Set when there is something for the link to hold: a link at the caret, selected text or a
    // selected picture. The branch after the prompt then uses the CreateLink command; otherwise a
    // link with a text of its own is inserted, and an empty text shows the address.
    request.UseSelectedText =
        !selection.LinkAddress.isEmpty() || selection.HasSelection || Html().SelectedPicture().Selected;
    if (!PromptForLink(&m_frame, request) || request.Href.isEmpty())
        return;
    if (request.UseSelectedText) {
        Html().Exec(HtmlCommand::CreateLink, request.Href);
    } else {
        // The text is shown as typed, and a quote cannot end the address early.
        const QString text = request.Text.isEmpty() ? request.Href : request.Text;
        Html().InsertHtml(MakeHtmlLink(EscapeHtmlChars(text), QString(request.Href).replace(u'"', "%22"), false));
    }
    m_frame.DropSourceCache();
}

// Tables

QString EditorInsertions::AddBackgroundPicture(const QString& path)
{
    if (path.isEmpty())
        return path;
    const auto added = EditorFrameAccess::Of(m_frame).Pictures.AddEmbeddedPicture(path, m_frame.GetHTMLBasePath());
    // A picture that the list does not take keeps the path it came with, so the background is
    // still written.
    return added.Inserted ? added.Source : path;
}

void EditorInsertions::NewTable()
{
    if (!HtmlReady())
        return;
    TablePropertiesEdit edit{.NewTable = true, .Automated = m_frame.Host().Kind == EditorKind::Automated};
    if (!PromptForTableProperties(&m_frame, edit))
        return;
    // The pictures go into the list only after the dialog is accepted, and before the HTML is
    // made, since the tag has to carry the source that the list gives back.
    edit.Table.Background = AddBackgroundPicture(edit.Table.Background);
    edit.Cell.Background = AddBackgroundPicture(edit.Cell.Background);
    Html().InsertHtml(NewTableHtml(edit.Table.Rows, edit.Table.Columns, TableAttributesHtml(edit.Table),
                                   edit.Table.Caption, CellAttributesHtml(edit.Cell)));
    m_frame.DropSourceCache();
}

void EditorInsertions::TableProperties()
{
    if (!HtmlReady())
        return;
    Html().WaitForMirror();
    const HtmlSelectionState selection = Html().Selection();
    if (!selection.InTable)
        return;
    // A column of 0 or more means that the caret is in a cell. Table and cell are read from the
    // caret's place, so the dialog starts from what the document has.
    TablePropertiesEdit edit{.NewTable = false,
                             .InCell = selection.TableColumn >= 0,
                             .Automated = m_frame.Host().Kind == EditorKind::Automated,
                             .Table = Html().TableAtCaret(),
                             .Cell = Html().CellAtCaret()};
    if (!PromptForTableProperties(&m_frame, edit))
        return;
    edit.Table.Background = AddBackgroundPicture(edit.Table.Background);
    Html().SetTableAttributes(edit.Table);
    if (edit.CellEdited) {
        edit.Cell.Background = AddBackgroundPicture(edit.Cell.Background);
        Html().SetCellAttributes(edit.Cell);
    }
    m_frame.DropSourceCache();
}

// Lines

void EditorInsertions::InsertLine(LineChoice choice)
{
    if (!HtmlReady())
        return;
    TLineSettings settings = CurrentLineSettings();
    // The custom dialog starts from the last line; a fixed choice gets its settings from
    // LineSettingsFor. Either way the result is stored before it is inserted, so the line button
    // repeats it. A cancelled dialog stores nothing.
    if (choice == LineChoice::Custom) {
        if (!InsertHorzLineDialog(settings))
            return;
    } else {
        settings = LineSettingsFor(choice, settings);
    }
    KeepLineSettings(settings);
    InsertLineOf(settings);
}

void EditorInsertions::InsertLineOf(const TLineSettings& settings)
{
    // Tested again because the line button comes straight here and not through InsertLine.
    if (!HtmlReady())
        return;
    const QString html = HorizontalLineHtml(settings);
    // When the settings give no HTML of their own, the control's rule command draws the line
    // instead.
    if (html.isEmpty())
        Html().Exec(HtmlCommand::InsertRule);
    else
        Html().InsertHtml(html);
    m_frame.DropSourceCache();
}

void EditorInsertions::RebuildLineMenu()
{
    QMenu& menu = m_frame.Actions().Menu("popInsertLine");
    menu.clear();
    const LineChoice checked = LineChoiceOf(CurrentLineSettings());
    auto* group = new QActionGroup(&menu);
    const struct {
        LineChoice Choice;
        const char* Caption;
        const char* Name;
    } items[] = {{LineChoice::ThinGray, "Thin Gray Line", "mnuThinGrayLine"},
                 {LineChoice::ThinBlack, "Thin Black Line", "mnuThinBlackLine"},
                 {LineChoice::Standard, "Standard 3D Line", "mnuStandardLine"},
                 {LineChoice::Custom, "Custom Line...", "mnuCustomLine"}};
    for (const auto& item : items) {
        QAction* action = menu.addAction(item.Caption);
        action->setObjectName(item.Name);
        action->setData(static_cast<int>(item.Choice));
        action->setCheckable(true);
        action->setChecked(item.Choice == checked);
        group->addAction(action);
        // The choice is copied into the handler, because the table of items is gone when the menu
        // is used.
        QObject::connect(action, &QAction::triggered, &menu, [this, choice = item.Choice] { InsertLine(choice); });
    }
}

// Personalization

void EditorInsertions::InsertPersonalizationText(const QString& text)
{
    // An empty text means that nothing was chosen. The flag is set before CheckPersonalization is
    // asked, and the text goes in only when it agrees.
    if (text.isEmpty())
        return;
    m_frame.UsesPersonalization = true;
    if (m_frame.CheckPersonalization(false))
        m_frame.InsertIntoActiveEditor(text);
}

void EditorInsertions::InsertPersonalizationItem(int kind)
{
    if (kind == PersonalizedAttachment) {
        m_frame.Attachments().AddPersonalizedAttachment();
        return;
    }
    QStringList fields;
    // The host's callback works on a local copy of the set, so whatever it does there leaves the
    // frame's own set as it is. Without a callback the list of fields stays empty.
    int fieldSet = m_frame.PersonalizationFieldSet;
    if (m_frame.Host().OnGetPersonalizationFields)
        m_frame.Host().OnGetPersonalizationFields(m_frame, fieldSet, fields);
    QString text;
    if (kind == PickField)
        SelectPersonalizationField(&m_frame, quint8(fieldSet), text, fields);
    else if (kind == ConditionalText)
        PromptForConditionalText(&m_frame, quint8(fieldSet), fields, text);
    InsertPersonalizationText(text);
}

void EditorInsertions::BuildPersonalizeMenu()
{
    // A host clears the menu when its recipients change; it is built again on its next opening.
    QMenu& menu = m_frame.Actions().Menu("popPersonalize");
    if (!menu.isEmpty())
        return;
    QStringList fields;
    int fieldSet = m_frame.PersonalizationFieldSet;
    if (m_frame.Host().OnGetPersonalizationFields)
        m_frame.Host().OnGetPersonalizationFields(m_frame, fieldSet, fields);
    // Only the low eight bits of the set go on, so 257 would arrive as 1. The attachment entry
    // depends on the frame's Attach feature, and both callbacks lead to the same functions as the
    // buttons.
    BuildPersonalizationFieldMenu(menu,
                                  {.Flags = quint8(fieldSet),
                                   .Fields = fields,
                                   .ShowConditional = true,
                                   .ShowAttachFile = (m_frame.GetEditorFeatures() & EditorFeature::Attach) != 0,
                                   .OnCommand = [this](int tag) { InsertPersonalizationItem(tag); },
                                   .OnField = [this](const QString& token) { InsertPersonalizationText(token); }});
}

void EditorInsertions::PersonalizationOptions()
{
    // The dialog works on the shared settings, so the message's own date formats are copied in
    // before it and out again after it. Without the first copy it could show the formats of
    // another message.
    TPersonalizationSettings& settings = Instance<TPersonalizationSettings>();
    settings.PersonalizationCustomDateFormat = m_frame.DateFormat;
    settings.PersonalizationCustomDateCurrentYearText = m_frame.DateCurrentYearText;
    // The subject, body, attachment names and sender are joined with line breaks into one text for
    // the dialog; the subject is left out when the frame has no subject field.
    QStringList scan;
    if (QLineEdit* subject = m_frame.SubjectEdit())
        scan << subject->text();
    scan << m_frame.GetMessageBody(false, false) << m_frame.Attachments().GetAttachments().join('\n')
         << m_frame.GetEffectiveSender().GetDisplayText();
    ShowPersonalizationOptions(&m_frame, scan.join('\n'), (m_frame.PersonalizationFieldSet & 1) != 0);
    m_frame.DateFormat = settings.PersonalizationCustomDateFormat;
    m_frame.DateCurrentYearText = settings.PersonalizationCustomDateCurrentYearText;
}

void EditorInsertions::Attach()
{
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
        m_frame.Attachments().AddPersonalizedAttachment();
    else
        m_frame.Attachments().AttachFile();
}

// The commands and their rules

void EditorInsertions::AddCommands()
{
    // The entries go by position: name, caption, shortcut, icon, hint, checkable, handler. One
    // left out in the middle needs empty braces, or the rest would move up.
    EditorActionList& actions = m_frame.Actions();
    actions.Add({"actStationery",
                 "Stationery and Themes...",
                 {},
                 "preferences-desktop-theme",
                 "Give the message a stationery or a theme",
                 false,
                 [this](QAction&) { ChooseStationery(); }});
    actions.Add({"actSaveAsStationery",
                 "Save as Stationery...",
                 {},
                 "document-save-as-template",
                 "Save the message as stationery for new messages",
                 false,
                 [this](QAction&) { SaveAsStationery(); }});
    actions.Add({"actInsertLink", "Link...", "Ctrl+K", "insert-link", "Insert a link", false,
                 [this](QAction&) { InsertLink(); }});

    actions.Add({"actNewTable", "New Table...", {}, "insert-table", "Insert a new table", false, [this](QAction&) {
                     NewTable();
                 }});
    actions.Add({"actTableProperties",
                 "Table Properties...",
                 {},
                 "document-properties",
                 "The properties of the table and of its cell",
                 false,
                 [this](QAction&) { TableProperties(); }});
    const struct {
        const char* Name;
        const char* Caption;
        const char* Icon;
        TableCommand Command;
    } tableCommands[] = {
        {"actColumnInsert", "Insert Column", "edit-table-insert-column-right", TableCommand::InsertColumnRight},
        {"actRowInsert", "Insert Row", "edit-table-insert-row-below", TableCommand::InsertRowBelow},
        {"actColumnDelete", "Delete Column", "edit-table-delete-column", TableCommand::DeleteColumn},
        {"actRowDelete", "Delete Row", "edit-table-delete-row", TableCommand::DeleteRow},
        {"actCellSplit", "Split Cell", "edit-table-cell-split", TableCommand::SplitCell},
        {"actCellInsert", "Insert Cell", "edit-table-insert-cell", TableCommand::InsertCell},
        {"actCellDelete", "Delete Cell", "edit-table-delete-cell", TableCommand::DeleteCell},
    };
    // The command is copied into cmd, because the local array is gone when the handler runs. The
    // same names stand with their commands in AddRules, and both lists have to agree.
    for (const auto& command : tableCommands)
        actions.Add(
            {command.Name, command.Caption, {}, command.Icon, {}, false, [this, cmd = command.Command](QAction&) {
                 if (HtmlReady() && Html().IsEnabled(cmd)) {
                     Html().ExecTable(cmd);
                     m_frame.DropSourceCache();
                 }
             }});
    // Merging joins the cell with the one on its right, or with the one below in the last column.
    actions.Add({"actCellsMerge", "Merge Cells", {}, "edit-table-cell-merge", {}, false, [this](QAction&) {
                     if (!HtmlReady())
                         return;
                     if (Html().IsEnabled(TableCommand::MergeRight))
                         Html().ExecTable(TableCommand::MergeRight);
                     else if (Html().IsEnabled(TableCommand::MergeDown))
                         Html().ExecTable(TableCommand::MergeDown);
                     else
                         return;
                     m_frame.DropSourceCache();
                 }});
    actions.Add({"actShowTableBorder",
                 "Show Table Grid Lines",
                 {},
                 "show-grid",
                 "Show dotted lines for tables without borders",
                 true,
                 [this](QAction& action) { Html().SetShowTableGridLines(action.isChecked()); }});
    QAction& deleteHeader = actions.Add({"actTableDeleteHeader", "Delete", {}, "edit-table-delete-row"});
    QMenu& deleteMenu = actions.Menu("popTableDelete");
    deleteMenu.addAction(&actions["actRowDelete"]);
    deleteMenu.addAction(&actions["actColumnDelete"]);
    deleteMenu.addAction(&actions["actCellDelete"]);
    deleteHeader.setMenu(&deleteMenu);

    // The button inserts the line last chosen; its menu chooses another.
    QAction& line = actions.Add({"actLineInsert",
                                 "Horizontal Line",
                                 {},
                                 "insert-horizontal-rule",
                                 "Insert a horizontal line",
                                 false,
                                 [this](QAction&) { InsertLineOf(CurrentLineSettings()); }});
    QMenu& lineMenu = actions.Menu("popInsertLine");
    QObject::connect(&lineMenu, &QMenu::aboutToShow, &lineMenu, [this] { RebuildLineMenu(); });
    RebuildLineMenu();
    line.setMenu(&lineMenu);

    QAction& personalize = actions.Add({"actPersonalize",
                                        "Insert Field...",
                                        {},
                                        "insert-text",
                                        "Insert a personalization field",
                                        false,
                                        [this](QAction&) { InsertPersonalizationItem(PickField); }});
    QMenu& fieldMenu = actions.Menu("popPersonalize");
    QObject::connect(&fieldMenu, &QMenu::aboutToShow, &fieldMenu, [this] { BuildPersonalizeMenu(); });
    personalize.setMenu(&fieldMenu);
    actions.Add({"actConditionalText",
                 "Conditional Text...",
                 {},
                 "code-context",
                 "Insert text that depends on a condition",
                 false,
                 [this](QAction&) { InsertPersonalizationItem(ConditionalText); }});
    actions.Add({"actPersonalizationOptions",
                 "Personalization Options...",
                 {},
                 "configure",
                 "The defaults and date formats of the message's fields",
                 false,
                 [this](QAction&) { PersonalizationOptions(); }});
    actions.Add({"actPersonalizationHelp", "Personalization Help", {}, "help-contents", {}, false, [this](QAction&) {
                     ShowHelpTopic(&m_frame, "index11.htm");
                 }});
    actions.Add({"actAttach",
                 "Attach File...",
                 {},
                 "mail-attachment",
                 "Attach a file; with Shift held, a personalized file",
                 false,
                 [this](QAction&) { Attach(); }});
}

void EditorInsertions::AddRules()
{
    EditorActionList& actions = m_frame.Actions();
    actions.AddRule([this, &actions] {
        const bool editable = !m_frame.IsReadOnly();
        const bool html = editable && HtmlReady();
        const HtmlSelectionState selection = html ? Html().Selection() : HtmlSelectionState();
        auto enable = [&](const char* name, bool on) { actions[name].setEnabled(on); };

        enable("actStationery", editable);
        enable("actSaveAsStationery", true);
        enable("actInsertLink", html);
        enable("actNewTable", html);
        enable("actTableProperties", html && selection.InTable);
        for (const auto& [name, command] :
             {std::pair{"actColumnInsert", TableCommand::InsertColumnRight},
              std::pair{"actRowInsert", TableCommand::InsertRowBelow},
              std::pair{"actColumnDelete", TableCommand::DeleteColumn},
              std::pair{"actRowDelete", TableCommand::DeleteRow}, std::pair{"actCellSplit", TableCommand::SplitCell},
              std::pair{"actCellInsert", TableCommand::InsertCell},
              std::pair{"actCellDelete", TableCommand::DeleteCell}})
            enable(name, html && Html().IsEnabled(command));
        enable("actCellsMerge",
               html && (Html().IsEnabled(TableCommand::MergeRight) || Html().IsEnabled(TableCommand::MergeDown)));
        // Reads states that were set just above, so it has to come after the loop.
        enable("actTableDeleteHeader", actions["actCellInsert"].isEnabled() || actions["actColumnDelete"].isEnabled() ||
                                           actions["actRowDelete"].isEnabled());
        enable("actShowTableBorder", html);
        if (html)
            actions["actShowTableBorder"].setChecked(Html().ShowsTableGridLines());
        enable("actLineInsert", html);
        enable("actPersonalize", editable);
        enable("actConditionalText", editable);
        enable("actPersonalizationOptions", true);
        // The attachments list can be read-only on its own while the text can still be edited.
        enable("actAttach", editable && !m_frame.Attachments().IsReadOnly());
    });
}

// The frame's side of these commands.

namespace {

// Made on first use, which is also when its commands, rule and hook appear. While the constructor
// runs the pointer is still empty, so it must not call the frame's functions below, which would
// come back here and make another.
EditorInsertions& InsertionsOf(TfraEditor& frame)
{
    auto& d = EditorFrameAccess::Of(frame);
    if (!d.Insertions)
        d.Insertions = std::make_unique<EditorInsertions>(frame);
    return *d.Insertions;
}

}  // namespace

// The frame's functions from here on only pass the call to the one object that InsertionsOf keeps
// for the frame.
void TfraEditor::LoadStationeryFile()
{
    InsertionsOf(*this).LoadStationeryFile();
}

bool TfraEditor::ApplyStationery(const QString& fileName, bool interactive)
{
    return InsertionsOf(*this).ApplyStationery(fileName, interactive);
}

void TfraEditor::ApplyCssFile(const QString& fileName, bool withPendingSignature)
{
    InsertionsOf(*this).ApplyCssFile(fileName, withPendingSignature);
}

void TfraEditor::InsertSignature(const TSendingSignature& signature)
{
    InsertionsOf(*this).InsertSignature(signature);
}

void TfraEditor::InsertLink()
{
    InsertionsOf(*this).InsertLink();
}

void TfraEditor::InsertPersonalizationItem(int kind)
{
    InsertionsOf(*this).InsertPersonalizationItem(kind);
}
