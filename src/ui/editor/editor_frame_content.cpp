// The editor frame's content: the two modes, content that waits for the HTML document, the source cache that lets
// an unedited message leave as it was loaded, the bodies that the hosts read, the modified flags and the base path.

#include "app/program_settings.h"
#include "compose/editor_content.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/hourglass.h"
#include "foundation/html_text.h"
#include "foundation/prompts.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/text_patterns.h"
#include "platform/program_state.h"
#include "ui/controls/url_edit.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/editor_frame_private.h"
#include "ui/editor/html_control.h"

#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTimer>

namespace {

const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

}  // namespace

// ReadyPassDue is set directly and the pass itself is queued, so IsDocumentReady answers false in
// the gap between them. KeyPressed has to stay direct as well: the control reads the consumed flag
// as soon as the signal returns, and the event lives no longer than that.
void TfraEditor::Private::ConnectHtmlControl()
{
    // The control tells of its document from inside the engine's answers; the frame reads the document back at
    // once, so it takes this news from the event loop, where such reads are answered without delay.
    connect(Html, &HtmlControl::Created, &Frame, [this] { HTMLEditorCreate(); });
    // Until that pass has run, the document lacks what waits for it, so the frame is not ready meanwhile.
    connect(Html, &HtmlControl::DocumentReady, &Frame, [this] { ReadyPassDue = true; });
    connect(
        Html, &HtmlControl::DocumentReady, &Frame, [this] { HTMLEditorCanGetDOM(); }, Qt::QueuedConnection);
    connect(
        Html, &HtmlControl::Changed, &Frame, [this] { HTMLEditorChange(); }, Qt::QueuedConnection);
    connect(
        Html, &HtmlControl::SelectionChanged, &Frame, [this] { HTMLEditorSelectionChange(); }, Qt::QueuedConnection);
    connect(Html, &HtmlControl::KeyPressed, &Frame,
            [this](QKeyEvent* event, bool& consumed) { HTMLEditorKeyDown(event, consumed); });
    connect(Html, &HtmlControl::MousePressed, &Frame, [this] { HTMLEditorMouseDown(); });
    connect(Html, &HtmlControl::MouseReleased, &Frame, [this] { HTMLEditorMouseUp(); });
    connect(
        Html, &HtmlControl::PictureClicked, &Frame, [this] { Actions->ScheduleUpdate(); }, Qt::QueuedConnection);
    connect(Html, &HtmlControl::LinkHovered, &Frame, [this](const QString& address) { HTMLEditorMouseMove(address); });
    connect(
        Html, &HtmlControl::PasteRequested, &Frame,
        [this](const HtmlPasteRequest& request) { PasteRequested(request); }, Qt::QueuedConnection);
    connect(Html, &HtmlControl::ContextMenuRequested, &Frame,
            [this](const QPoint& position) { ShowContextMenu(position); });
}

// Modes

void TfraEditor::SetHTMLMode(bool html)
{
    if (html != HTMLMode)
        _SetHTMLMode(html, false);
}

void TfraEditor::_SetHTMLMode(bool html, bool carry)
{
    AddToDebugLog("_SetHTMLMode", "Start, HTML Mode: %s", TrueFalse(html));
    // The question is asked only when an editable, ready HTML document with text is about to be
    // carried over. After a refusal the two actions are set back, since the click has already
    // changed their check marks, and nothing else has been touched yet.
    if (!html && HTMLMode && carry && !d->ReadOnly && IsDocumentReady() && !d->Html->BodyText().isEmpty() &&
        !Confirm(tr("If you change to Plain Text you will lose all of your formatting and embedded images. Are you "
                    "sure you want to continue?"))) {
        d->Actions->operator[](QStringLiteral("actRichText")).setChecked(true);
        d->Actions->operator[](QStringLiteral("actPlainText")).setChecked(false);
        return;
    }
    DropSourceCache();
    const bool wasHtml = HTMLMode;
    HTMLMode = html;
    if (html != wasHtml)
        d->ClearPictureUndo();
    AddToDebugLog("_SetHTMLMode", "Hide text editor");
    d->Editors->setCurrentWidget(html ? static_cast<QWidget*>(d->Html) : d->Text);
    d->EditorPanel->setFrameStyle(html ? QFrame::NoFrame : (QFrame::StyledPanel | QFrame::Sunken));
    // The control's view is made only when HTML is first shown. Until its document is ready,
    // content for it collects in the Pending fields.
    if (html)
        d->Html->EnsureCreated();
    if (d->Hooks.EditorShown)
        d->Hooks.EditorShown();

    if (carry && html && !wasHtml) {
        const QString text = d->Text->toPlainText();
        // The stationery goes in first and the carried text is then inserted at its start. Without
        // default stationery the text becomes a whole document of its own, loaded now or left in
        // PendingHTML for the ready pass.
        if (!text.isEmpty() && DefaultStationeryApplied && d->Hooks.ApplyDefaultStationery) {
            AddToDebugLog("_SetHTMLMode", "LoadStationeryFile");
            d->Hooks.ApplyDefaultStationery();
            SetCaretPosition(0);
        }
        AddToDebugLog("_SetHTMLMode", "Setting plain text of HTML");
        const QString carried = TextToHtml(text);
        if (DefaultStationeryApplied) {
            if (!text.isEmpty())
                InsertHtmlAtCaret(carried);
        } else if (IsDocumentReady()) {
            d->LoadIntoControl(MakeHtmlDocument(carried));
        } else {
            d->PendingHTML = MakeHtmlDocument(carried);
        }
        d->Text->clear();
    } else if (carry && !html && wasHtml) {
        AddToDebugLog("_SetHTMLMode", "Setting plain text body");
        // A custom plain text body takes precedence over text derived from the HTML. A body of
        // blanks only, such as the single space that SetCustomPlainTextBodyActive stores, arrives
        // as empty text; any other goes over untrimmed.
        if (!d->CustomPlainTextBody.isEmpty())
            d->Text->setPlainText(d->CustomPlainTextBody.trimmed().isEmpty() ? QString() : d->CustomPlainTextBody);
        else if (IsDocumentReady())
            d->Text->setPlainText(PlainTextOfDocumentText(d->Html->BodyText()));
    }
    if (carry)
        d->FocusVisibleEditor();

    d->ApplyEditorFeatures();
    if (d->Host.OnModeChanged)
        d->Host.OnModeChanged(*this, carry);
    AddToDebugLog("_SetHTMLMode", "Update buttons");
    d->Actions->ScheduleUpdate();
    AddToDebugLog("_SetHTMLMode", "End");
}

void TfraEditor::Private::AddContentActions()
{
    EditorActionList& list = *Actions;
    list.Add({.Name = "actPlainText",
              .Caption = TfraEditor::tr("Plain Text"),
              .Icon = "text-plain",
              .Checkable = true,
              .Execute = [this](QAction&) {
                  if (Frame.HTMLMode)
                      Frame._SetHTMLMode(false, true);
                  // Runs even when the mode did not change, because clicking a checkable action
                  // flips its mark by itself.
                  Actions->Update();
              }});
    list.Add({.Name = "actRichText",
              .Caption = TfraEditor::tr("HTML"),
              .Icon = "text-html",
              .Checkable = true,
              .Execute = [this](QAction&) {
                  if (!Frame.HTMLMode)
                      Frame._SetHTMLMode(true, true);
                  Actions->Update();
              }});
    QMenu& encodings = list.Menu(QStringLiteral("popEncoding"));
    QObject::connect(&encodings, &QMenu::aboutToShow, &Frame, [this] { FillEncodingMenu(); });
    // The handler refers to the menu itself, which therefore has to live as long as the action
    // does.
    QAction& encoding = list.Add({.Name = "actEncoding",
                                  .Caption = TfraEditor::tr("Encoding"),
                                  .Icon = "character-set",
                                  .Hint = TfraEditor::tr("The character set of the message"),
                                  .Execute = [&encodings](QAction&) { encodings.popup(QCursor::pos()); }});
    encoding.setMenu(&encodings);
}

// Putting content in

void TfraEditor::Private::LoadIntoControl(const QString& html)
{
    // From here until HTMLEditorCanGetDOM clears the flag, IsDocumentReady is false, so whatever
    // is set meanwhile waits. It is raised before the load, so code that runs from inside the load
    // already sees it.
    LoadInProgress = true;
    Html->LoadHtml(html, Frame.GetHTMLBasePath());
}

void TfraEditor::SetHTMLBody(const QString& html)
{
    AddToDebugLog("SetHTMLBody", "Start");
    const auto hourglass = ShowHourglass();
    SetHTMLMode(true);
    DropSourceCache();
    // KeepLoadedHTML turns DropSourceCache into a no-op, so that changes reported by the load
    // itself do not throw away the text as loaded. LoadedHTML is filled even when the document is
    // not ready, which lets GetMessageBody answer at once.
    d->KeepLoadedHTML = true;
    d->LoadedHTML = html;
    if (IsDocumentReady()) {
        AddToDebugLog("SetHTMLBody", "HTML: %s", html);
        d->LoadIntoControl(html);
    } else {
        d->PendingHTML = html;
    }
}

void TfraEditor::SetTextBody(const QString& text)
{
    SetHTMLMode(false);
    d->Text->setPlainText(text);
}

void TfraEditor::InsertHtmlAtCaret(const QString& html)
{
    if (IsDocumentReady())
        d->Html->InsertHtml(html);
    else
        d->PendingInsertHTML += html;
}

bool TfraEditor::IsDocumentCreated() const
{
    return d->DocumentCreated;
}

// All four must hold: HTMLEditorCreate has finished, no load is under way, no ready pass is
// outstanding, and the control itself reports a document. Content put in past this test could be
// overwritten by a load or by what still waits.
bool TfraEditor::IsDocumentReady() const
{
    return d->DocumentCreated && !d->LoadInProgress && !d->ReadyPassDue && d->Html->IsDocumentReady();
}

bool TfraEditor::IsSourceCacheActive() const
{
    return !d->LoadedHTML.isEmpty();
}

// Ends the state in which the loaded text stands for the document; from then on the bodies are
// read from the control. The heading is refreshed only when a cache was really dropped.
void TfraEditor::DropSourceCache()
{
    if (d->KeepLoadedHTML || d->LoadedHTML.isEmpty())
        return;
    d->LoadedHTML.clear();
    if (d->Host.OnUpdateHeading)
        d->Host.OnUpdateHeading(*this);
}

// The document's creation and the ready pass

void TfraEditor::Private::HTMLEditorCreate()
{
    AddToDebugLog("HTMLEditorCreate", "Start");
    PendingDefaultFonts = true;
    const auto hourglass = ShowHourglass();
    try {
        if (Instance<TMessageEditorSettings>().RightToLeftMode) {
            Text->setLayoutDirection(Qt::RightToLeft);
            Html->setLayoutDirection(Qt::RightToLeft);
        }
        // The request is taken and cleared before the host is called, so it is served once, and a
        // new one that the host sets meanwhile is not lost.
        const QString request = Frame.LoadRequest;
        Frame.LoadRequest.clear();
        if (!request.isEmpty()) {
            if (Host.OnLoadRequest)
                Host.OnLoadRequest(Frame, request);
        } else if (PendingHTML.isEmpty() && PendingStationery) {
            PendingStationery = false;
            if (Hooks.ApplyDefaultStationery)
                Hooks.ApplyDefaultStationery();
        }
        Html->SetReadOnly(ReadOnly);
        AddToDebugLog("HTMLEditorCreate", "Set Modified = False");
        Modified = false;
        Frame.UserModified = false;
        PendingLiveSpellOptions = true;
        AddToDebugLog("HTMLEditorCreate", "Doc editable: %s", TrueFalse(!Html->IsReadOnly()));
        // While this timer runs, SetModified(true) in HTML mode does not set UserModified, so
        // changes that come from setting up are not counted as the user's.
        IgnoreModifies->start();
    } catch (const std::exception& error) {
        AddToDebugLog("HTMLEditorCreate", "ERROR: %s", QString::fromUtf8(error.what()));
    }
    // Set outside the try block, so that an error above does not keep the frame unready for good.
    // It has to precede the call below, which returns early without it. The control is asked
    // directly because Frame.IsDocumentReady would still be false if its news had come earlier and
    // left ReadyPassDue set.
    DocumentCreated = true;
    if (Html->IsDocumentReady())
        HTMLEditorCanGetDOM();
    ApplyEditorFeatures();
    AddToDebugLog("HTMLEditorCreate", "End");
}

// Applies what waited, in an order in which later steps build on earlier ones. Readiness is tested
// anew before each step, because a step may start a load. With HTML and caret position 5 waiting,
// the first pass loads the HTML and leaves the caret; the pass that follows the load finds
// PendingHTML empty and sets the caret to 5.
void TfraEditor::Private::HTMLEditorCanGetDOM()
{
    LoadInProgress = false;
    if (!DocumentCreated)
        return;
    // A document that the pass itself loaded: the pass under way goes on with it.
    ReadyPassDue = false;
    // News that arrives while a pass is running only clears the flags above; the running pass then
    // finds the document ready again and carries on with its remaining steps.
    if (InReadyPass)
        return;
    InReadyPass = true;
    const auto ready = [this] { return Frame.IsDocumentReady(); };
    AddToDebugLog("HTMLEditorCanGetDOM", "Start");
    AddToDebugLog("HTMLEditorCanGetDOM", "HTML Ready: %s", TrueFalse(ready()));

    if (ready() && !PendingHTML.isEmpty()) {
        const QString text = std::exchange(PendingHTML, QString());
        AddToDebugLog("HTMLEditorCanGetDOM", "SetPendingText: %s", text);
        KeepLoadedHTML = true;
        LoadIntoControl(text);
        LoadedHTML = text;
    }
    if (ready() && !PendingInsertHTML.isEmpty()) {
        AddToDebugLog("HTMLEditorCanGetDOM", "Insert HTML: %s", PendingInsertHTML);
        Html->InsertHtml(std::exchange(PendingInsertHTML, QString()));
    }
    if (ready() && PendingFixWordTags) {
        AddToDebugLog("HTMLEditorCanGetDOM", "Fix Word tags");
        FixWordLineBreakTags();
    }
    // The document's title fills an empty subject, except when the base folder is the stationery
    // folder, where the title belongs to the template. If either folder is unknown, the title is
    // taken.
    if (ready() && Host.SubjectEdit && Host.SubjectEdit->text().isEmpty()) {
        const QString stationery = Instance<TMessageEditorSettings>().GetStationeryFolder();
        const QString base = Frame.GetHTMLBasePath();
        if (stationery.isEmpty() || base.isEmpty() || !SameFolder(base, stationery))
            Host.SubjectEdit->setText(Html->Title());
    }
    if (ready() && !PendingSignatureHTML.isEmpty())
        ApplyPendingSignature();
    // -1 means that no position waits, as 0 is a valid one. This step follows the signature, so a
    // waiting position overrides the caret that the signature left.
    if (ready() && PendingCaret >= 0) {
        AddToDebugLog("HTMLEditorCanGetDOM", "SetCaretPosition");
        Html->SetCaretPosition(std::exchange(PendingCaret, -1));
    }
    if (ready() && HasPendingBasePath) {
        AddToDebugLog("HTMLEditorCanGetDOM", "SetHTMLBasePath");
        Frame.SetHTMLBasePath(PendingBasePath);
    }
    if (ready() && PendingCharSet != QLatin1String("-")) {
        AddToDebugLog("HTMLEditorCanGetDOM", "Set CharSet: %s", PendingCharSet);
        // "_Get" adopts the document's own set without writing anything back; any other value, the
        // empty default included, goes through SetCharSet, which also marks it as done.
        if (PendingCharSet == QLatin1String("_Get")) {
            PendingCharSet = QStringLiteral("-");
            CharSet = Html->CharSet();
            if (Host.OnUpdateHeading)
                Host.OnUpdateHeading(Frame);
        } else {
            Frame.SetCharSet(PendingCharSet);
        }
    }
    if (ready() && PendingDefaultFonts) {
        AddToDebugLog("HTMLEditorCanGetDOM", "Set default fonts");
        PendingDefaultFonts = false;
        ApplyDefaultFonts();
    }
    if (ready() && PendingLiveSpellOptions) {
        PendingLiveSpellOptions = false;
        if (Hooks.ApplyLiveSpellOptions)
            Hooks.ApplyLiveSpellOptions();
    }
    if (ready() && Frame.PendingPrint) {
        Frame.PendingPrint = false;
        if (Hooks.PrintPending)
            Hooks.PrintPending();
    }
    // Remembers the document as the pass left it. The control's change news is queued and arrives
    // after this, and HTMLEditorChange ignores it as long as the source still equals this text.
    if (ready()) {
        Html->WaitForMirror();
        SettledSource = Html->Source();
    }
    AddToDebugLog("HTMLEditorCanGetDOM", "Update heading");
    if (Host.OnUpdateHeading)
        Host.OnUpdateHeading(Frame);
    AddToDebugLog("HTMLEditorCanGetDOM", "End");
    InReadyPass = false;
    Actions->ScheduleUpdate();
    Q_EMIT Frame.DocumentReadyPassDone();
}

void TfraEditor::Private::ApplyPendingSignature()
{
    AddToDebugLog("HTMLEditorCanGetDOM", "Add Signature: %s", PendingSignatureHTML);
    // The signature changes the document, so the text as loaded no longer stands for it.
    KeepLoadedHTML = false;
    Frame.DropSourceCache();
    const QString signature = std::exchange(PendingSignatureHTML, QString());
    const bool untouched = Frame.Untouched;
    // In a blank document the signature becomes the document itself and its text the source cache.
    // The load makes the frame unready, so the caret position 0 is applied by the next pass.
    if (IsBlankHtmlDocument(Html->Source())) {
        AddToDebugLog("HTMLEditorCanGetDOM", "New Document");
        KeepLoadedHTML = true;
        LoadIntoControl(signature);
        LoadedHTML = signature;
        PendingCaret = 0;
    } else {
        // At the true end of the document, however long it is.
        Html->MoveCaretToEnd();
        Html->WaitForMirror();
        // The position is read before the insertion, which moves the caret. An end at 40 puts the
        // caret at 42, an end at 0 puts it at 1.
        const int position = Html->Selection().CaretPosition;
        Html->InsertHtml(signature);
        Html->SetCaretPosition(position + 1 + (position > 0 ? 1 : 0));
    }
    // A signature is not the user's edit, so a message that was untouched before it stays so.
    if (untouched)
        Frame.Untouched = true;
}

// A size of 0 or less, or an empty name, leaves that property to the document. The size is
// converted because the HTML font size command takes steps and not points.
void TfraEditor::Private::ApplyDefaultFonts()
{
    const TProgramSettings& settings = Instance<TProgramSettings>();
    try {
        if (settings.DefaultFontSize > 0)
            Html->Exec(HtmlCommand::FontSize, QString::number(PointsToHtmlFontSize(settings.DefaultFontSize)));
        if (!settings.DefaultFontName.isEmpty())
            Html->Exec(HtmlCommand::FontName, settings.DefaultFontName);
    } catch (const std::exception&) {
        // A document that refuses the fonts keeps its own.
    }
}

void TfraEditor::Private::FixWordLineBreakTags()
{
    if (!Instance<TDebugSettings>().StripWordLineBreaks)
        return;
    // A call that comes too early is only noted; the ready pass then calls the method again.
    if (!Frame.IsDocumentReady()) {
        PendingFixWordTags = true;
        return;
    }
    PendingFixWordTags = false;
    const QString source = Html->Source();
    if (!HasWordParagraphTags(source))
        return;
    LoadIntoControl(CleanWordHtml(source));
    // The cached text is cleaned along with the document; otherwise the message would still leave
    // with the old tags, since GetMessageBody prefers the cache.
    if (!LoadedHTML.isEmpty())
        LoadedHTML = CleanWordHtml(LoadedHTML);
    AddToDebugLog("_FixWordLineBreakTags", "Set Modified = True");
    Frame.SetModified(true);
}

// Reading content

QString TfraEditor::GetMessageBody(bool raiseIfLoading, bool finish) const
{
    AddToDebugLog("GetMessageBody", "Commence");
    if (!HTMLMode) {
        const QString text = d->Text->toPlainText();
        AddToDebugLog("GetMessageBody", "Text Source: %s", text);
        return text;
    }
    QString body;
    // Loaded or waiting text is used before the document is asked, so a message can be read while
    // it is still loading. The entity encoding below is applied only to source read from the
    // control, not to this text.
    if (!d->LoadedHTML.isEmpty() || !d->PendingHTML.isEmpty()) {
        body = d->LoadedHTML.isEmpty() ? d->PendingHTML : d->LoadedHTML;
        AddToDebugLog("GetMessageBody", "Pending HTML Source: %s", body);
    } else if (IsDocumentReady()) {
        body = d->Html->Source();
        AddToDebugLog("GetMessageBody", "Source Preserveration: %s", TrueFalse(d->SourceCodePreservation));
        if (d->SourceCodePreservation)
            body = EncodeNonAsciiAsEntities(body);
        AddToDebugLog("GetMessageBody", "HTML Source (Preserveration: %s", body);
    } else {
        if (raiseIfLoading)
            throw EError(tr("HTML Editor is still loading document"));
        return {};
    }
    const TDebugSettings& debug = Instance<TDebugSettings>();
    if (!debug.AddDoctypeToHTMLSource)
        body = StripTextBeforeHtmlTag(body);
    if (finish) {
        HtmlBodyFinish options;
        // The title has to come from the same text as the body: from the control only when the
        // body was read there, otherwise from the body text itself.
        options.DocumentTitle = IsDocumentReady() && d->LoadedHTML.isEmpty() ? d->Html->Title() : GetHtmlTitle(body);
        if (d->Host.SubjectEdit)
            options.Subject = d->Host.SubjectEdit->text().isNull() ? QStringLiteral("") : d->Host.SubjectEdit->text();
        options.StripPreTags = debug.StripPRETags;
        options.AddDoctypeToSource = debug.AddDoctypeToHTMLSource;
        body = FinishHtmlBody(body, options);
    }
    AddToDebugLog("GetMessageBody", "End, result=%s", body);
    return body;
}

// In HTML mode the custom body comes first, even when it is only the space that marks an active
// but empty one. Without it the result is empty until the document is ready.
QString TfraEditor::GetPlainTextBody() const
{
    if (!HTMLMode)
        return d->Text->toPlainText();
    if (HasCustomPlainTextBody())
        return d->CustomPlainTextBody;
    return IsDocumentReady() ? PlainTextOfDocumentText(d->Html->BodyText()) : QString();
}

QString TfraEditor::GetHTMLSource() const
{
    if (!HTMLMode)
        return d->Text->toPlainText();
    if (!d->LoadedHTML.isEmpty())
        return d->LoadedHTML;
    return IsDocumentReady() ? d->Html->Source() : QString();
}

// Loaded or waiting HTML counts as content without a look at its text; only a document read from
// the control is tested for visible text, where blanks alone count as empty.
bool TfraEditor::HasContent() const
{
    if (!HTMLMode)
        return !d->Text->toPlainText().isEmpty();
    if (!d->LoadedHTML.isEmpty())
        return true;
    if (IsDocumentReady())
        return !d->Html->BodyText().trimmed().isEmpty();
    return !d->PendingHTML.isEmpty();
}

// Counts characters, not encoded bytes, and adds a fixed allowance; pictures and attachments are
// not included. A loaded HTML text of 1000 characters with 200 of plain text gives 1600. Waiting
// HTML is counted without a plain text part.
int TfraEditor::GetEstimatedMessageSize() const
{
    if (!HTMLMode)
        return int(d->Text->toPlainText().size()) + 300;
    qsizetype size = 0;
    if (!d->LoadedHTML.isEmpty())
        size = d->LoadedHTML.size() + GetPlainTextBody().size();
    else if (!d->PendingHTML.isEmpty())
        size = d->PendingHTML.size();
    else if (IsDocumentReady())
        size = d->Html->Source().size() + GetPlainTextBody().size();
    return int(size) + 400;
}

void TfraEditor::SetCustomPlainTextBody(const QString& text)
{
    d->CustomPlainTextBody = text;
}

void TfraEditor::SetCustomPlainTextBodyActive(bool on)
{
    if (!on)
        d->CustomPlainTextBody.clear();
    else if (d->CustomPlainTextBody.isEmpty())
        d->CustomPlainTextBody = QStringLiteral(" ");
}

bool TfraEditor::HasCustomPlainTextBody() const
{
    return HTMLMode && !d->CustomPlainTextBody.isEmpty();
}

QString TfraEditor::CustomPlainTextBody() const
{
    return d->CustomPlainTextBody;
}

// Modified flags

void TfraEditor::SetModified(bool value)
{
    d->Modified = value;
    // Every save and every stored task ends here: what the message names now may be named by that copy too.
    if (!value)
        d->PicturesKept();
    // Clearing always reaches UserModified. Setting it in HTML mode counts only once the document
    // is created and the IgnoreModifies timer has run out; in plain text mode it counts at once.
    if (!value || !HTMLMode || (d->DocumentCreated && !d->IgnoreModifies->isActive()))
        UserModified = value;
}

bool TfraEditor::IsModified() const
{
    return d->Modified;
}

void TfraEditor::Private::HTMLEditorChange()
{
    // What the ready pass itself put in (the character set, fonts, a signature) is no edit of the user's.
    if (!SettledSource.isNull() && Html->Source() == SettledSource)
        return;
    // The first real change ends the comparison, so a later return to the same source, by undo for
    // instance, still counts as a change.
    SettledSource = QString();
    if (!KeepPendingFormats)
        PendingBold = PendingItalic = PendingUnderline = false;
    Frame.Untouched = false;
    // Dropped before the host hears of the change, so that a body read from OnChange comes from
    // the edited document, unless KeepLoadedHTML still holds the cache.
    Frame.DropSourceCache();
    Frame.SetModified(true);
    if (Hooks.DocumentChanged)
        Hooks.DocumentChanged();
    if (Host.OnChange)
        Host.OnChange(Frame);
    Actions->ScheduleUpdate();
}

void TfraEditor::Private::TextEditorChange()
{
    AddToDebugLog("TextEditorChange", "Set Modified = True");
    Frame.SetModified(true);
    // Unlike in the HTML editor, deleting all the text makes the message untouched again.
    Frame.Untouched = Text->document()->isEmpty();
    if (Host.OnChange)
        Host.OnChange(Frame);
    // The ready pass serves a waiting print for HTML; in plain text mode the arrival of the text
    // does. The flag is cleared first, so that a change during printing does not start it again.
    if (Frame.PendingPrint && Initialized && !Frame.HTMLMode) {
        Frame.PendingPrint = false;
        if (Hooks.PrintPending)
            Hooks.PrintPending();
    }
    Actions->ScheduleUpdate();
}

// Caret and selection

void TfraEditor::SetCaretPosition(int position)
{
    switch (GetActiveEditor()) {
    case 0: d->Host.SubjectEdit->setCursorPosition(position); break;
    case 1:
        if (IsDocumentReady())
            d->Html->SetCaretPosition(position);
        else
            d->PendingCaret = position;
        break;
    default: {
        QTextCursor cursor = d->Text->textCursor();
        // The document counts a closing paragraph mark, so the last valid position is one less
        // than the count: "abc" counts 4, and a position of 10 becomes 3.
        cursor.setPosition(qBound(0, position, d->Text->document()->characterCount() - 1));
        d->Text->setTextCursor(cursor);
        break;
    }
    }
}

void TfraEditor::SetSelectedText(const QString& text)
{
    AddToDebugLog("SetSelectedText", "Text: %s", text);
    switch (GetActiveEditor()) {
    case 0: d->Host.SubjectEdit->insert(text); break;
    case 1:
        if (IsDocumentReady())
            d->Html->InsertText(text);
        else
            d->PendingInsertHTML += TextToHtml(text);
        break;
    default: d->Text->insertPlainText(text); break;
    }
}

void TfraEditor::InsertIntoActiveEditor(const QString& text)
{
    if (d->Host.SubjectEdit && d->Host.SubjectEdit->hasFocus())
        d->Host.SubjectEdit->insert(text);
    else
        SetSelectedText(text);
}

// Base path

void TfraEditor::SetHTMLBasePath(const QString& path)
{
    // The flag is separate from the path because an empty path can wait too. GetHTMLBasePath
    // already answers with the waiting path.
    if (!IsDocumentReady()) {
        d->PendingBasePath = path;
        d->HasPendingBasePath = true;
        return;
    }
    try {
        const QString charSet = d->Html->CharSet();
        d->PendingBasePath.clear();
        d->HasPendingBasePath = false;
        if (!path.isEmpty())
            d->Html->SetBaseFolder(path.endsWith('/') ? path : path + '/');
        // Puts the document's character set back if setting the base folder changed it.
        if (!charSet.isEmpty() && d->Html->CharSet() != charSet)
            d->Html->SetCharSet(charSet);
    } catch (const std::exception& error) {
        AddToDebugLog("SetHTMLBasePath", "ERROR: %s", QString::fromUtf8(error.what()));
    }
}

// A waiting path wins, even an empty one, which then hides the fallbacks. Next comes the control's
// own folder, asked only once the control is created, and last the folder of the document's file:
// /mail/a/letter.htm gives /mail/a/.
QString TfraEditor::GetHTMLBasePath() const
{
    if (d->HasPendingBasePath)
        return d->PendingBasePath;
    if (d->Html->IsCreated()) {
        const QString base = d->Html->BaseFolder();
        if (!base.isEmpty())
            return base;
    }
    return d->DocumentFile.isEmpty() ? QString() : QFileInfo(d->DocumentFile).absolutePath() + '/';
}
