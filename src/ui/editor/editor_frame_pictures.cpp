// The editor frame's side of the message's local pictures: it hands the document's text, base folder and picture
// sizes to the picture list and writes the list's answers back into the document.

#include "app/program_settings.h"
#include "compose/embedded_pictures.h"
#include "compose/picture_names.h"
#include "compose/picture_sending.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/html_text.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "platform/program_state.h"
#include "ui/editor/attachments_frame.h"
#include "ui/editor/background_dialog.h"
#include "ui/editor/clip_art_dialog.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/editor_frame_private.h"
#include "ui/editor/html_control.h"
#include "ui/imaging/colour_prompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QRandomGenerator>

namespace {

// The ampersands become entities before EscapeHtmlChars runs, so that the entities which that call
// puts in are not escaped a second time. There is a single arg call, so an address that holds a
// percent sequence such as %20 is not taken for a placeholder.
QString PictureTag(const QString& source)
{
    return QStringLiteral("<img src=\"%1\">").arg(EscapeHtmlChars(QString(source).replace('&', "&amp;")));
}

}  // namespace

// An empty source stands for the message's present body. The list works on a copy of the base
// folder, which is compared with the value from before the call; with updateBasePath false the
// document keeps its folder whatever the list found, as the recheck in CompressPictures wants.
void TfraEditor::CheckSourceForEmbeddedImages(bool askForMissing, const QString& source, bool updateBasePath)
{
    QString basePath = GetHTMLBasePath();
    const QString before = basePath;
    const QString body = source.isEmpty() ? GetMessageBody(false, false) : source;
    d->Pictures.Automated = d->Host.Kind == EditorKind::Automated;
    d->Pictures.CheckSourceForEmbeddedImages(body, basePath, askForMissing);
    if (updateBasePath && basePath != before)
        SetHTMLBasePath(basePath);
}

// Plain text has no background, so the answer is empty there. A ready document is asked directly
// for its body attribute; until then the attribute is searched for in the source text.
QString TfraEditor::GetBackgroundPicture() const
{
    if (!HTMLMode)
        return {};
    const QString attribute =
        IsDocumentReady() ? d->Html->BodyAttribute(QStringLiteral("background")) : FindBodyBackground(GetHTMLSource());
    return ::GetBackgroundPicture(attribute, GetHTMLBasePath());
}

// Does nothing in plain mode. SetBackgroundColour passes an empty path to take the picture away.
// After the attribute has changed, both the protection of the loaded text and the cached source
// have to go, or a later read of the source could still give the document without the change.
void TfraEditor::SetBackgroundPicture(const QString& path)
{
    if (!HTMLMode)
        return;
    d->Html->SetBodyAttribute(QStringLiteral("background"), path);
    d->KeepLoadedHTML = false;
    DropSourceCache();
}

bool TfraEditor::HasLocalBackgroundPicture() const
{
    return ::HasLocalBackgroundPicture(GetBackgroundPicture());
}

// The list works the answer out inside itself and EmbeddedImages then reads it, so the call has to
// come first. In plain mode it gets no text and no background, and its last argument tells it that
// the message is not HTML.
QStringList TfraEditor::GetTrueAttachmentsList(const QString& body)
{
    if (!HTMLMode) {
        d->Pictures.GetTrueAttachmentsList(QString(), QString(), false);
        return EmbeddedImages();
    }
    const QString text = body.isEmpty() ? GetMessageBody(false, false) : body;
    d->Pictures.GetTrueAttachmentsList(text, GetBackgroundPicture(), true);
    return EmbeddedImages();
}

// Returns the local path, while the tag gets the Source that the list made for the document; the
// two need not be equal. With insertTag false, or in plain mode, no tag is written and only the
// list learns of the picture.
QString TfraEditor::InsertPicture(const QString& fileName, bool insertTag)
{
    if (fileName.isEmpty())
        return {};
    d->Pictures.Automated = d->Host.Kind == EditorKind::Automated;
    const EmbeddedPictures::Insertion insertion = d->Pictures.InsertPicture(fileName, GetHTMLBasePath());
    if (insertion.Inserted && insertTag && HTMLMode)
        InsertHtmlAtCaret(PictureTag(insertion.Source));
    return insertion.LocalPath;
}

// With doPaste false this only answers whether a paste would be taken as a picture, and nothing is
// saved or inserted. True after a real paste means that InsertPicture gave back a path; an EError
// on the way is logged and ends as false.
bool TfraEditor::PastePicture(bool doPaste)
{
    if (!HTMLActive() || !d->ClipboardHasPictureOnly())
        return false;
    if (!doPaste)
        return true;
    try {
        // What other programs put there: a PNG, or a bitmap file (or a packed bitmap) under the bitmap's type; the
        // program's own pictures come as Qt's image.
        const QMimeData* data = QApplication::clipboard()->mimeData();
        const bool automated = d->Host.Kind == EditorKind::Automated;
        QString path;
        // The order decides when the clipboard offers several forms of one picture: PNG comes
        // before the bitmap, and Qt's own image is taken only when neither of the two is there.
        if (data->hasFormat("image/png"))
            path = SavePastedPicture(data->data("image/png"), ClipboardPictureKind::Png, automated);
        else if (data->hasFormat("image/bmp"))
            path = SavePastedPicture(data->data("image/bmp"), ClipboardPictureKind::Bitmap, automated);
        else
            path = SavePastedPicture(qvariant_cast<QImage>(data->imageData()), automated);
        return !InsertPicture(path, true).isEmpty();
    } catch (const EError& error) {
        AddToDebugLog("PastePicture", "ERROR: %s", error.Message());
        return false;
    }
}

// Takes the pictures one at a time, so that each result can be put back under the source text that
// the document uses for that picture. The sizes come from the page, which is why the document has
// to be ready.
void TfraEditor::CompressPictures(bool force)
{
    if (!HTMLMode || !IsDocumentReady())
        return;
    d->Pictures.Automated = d->Host.Kind == EditorKind::Automated;
    const QString base = GetHTMLBasePath();
    bool changed = false;
    for (const HtmlPicture& picture : d->Html->Pictures()) {
        if (IsRemotePictureSource(picture.Source))
            continue;
        // The list works on paths; a name that the document gives relative to its folder lies in the base folder.
        QString path = FileUrlToPath(picture.Source);
        // With the base folder /m/ a source a.png becomes /m/a.png. An absolute path is used as it
        // is, and so is a relative one while the message has no base folder.
        if (QFileInfo(path).isRelative() && !base.isEmpty())
            path = QDir(base).filePath(DecodeUrlSpaces(path));
        // The list changes this entry: when CompressPictures returns true, its Source is what the
        // document is to show. The document is searched for the old text, picture.Source, because
        // the resolved path may never have stood in it.
        QList<ShownPicture> one = {{path, picture.Width, picture.Height}};
        if (d->Pictures.CompressPictures(one, force)) {
            d->Html->ReplacePictureSource(picture.Source, one.first().Source);
            changed = true;
        }
    }
    // The cache goes before the recheck, which reads the body again and so has to find the new
    // sources. The recheck asks no questions about missing pictures and leaves the base folder
    // alone.
    if (changed) {
        d->KeepLoadedHTML = false;
        DropSourceCache();
        CheckSourceForEmbeddedImages(false, QString(), false);
    }
}

QString TfraEditor::ImageFileNameToContentID(const QString& fileName)
{
    return ::ImageFileNameToContentID(fileName);
}

QString TfraEditor::SetHTMLImageSources(const QString& body, bool contentIds)
{
    return ::SetHTMLImageSources(body, contentIds);
}

QString TfraEditor::GetSelectedPicturePath() const
{
    if (!HTMLMode || !IsDocumentReady())
        return {};
    const HtmlPicture picture = d->Html->SelectedPicture();
    return picture.Selected ? ResolvePicturePath(picture.Source) : QString();
}

void TfraEditor::InsertPictureFromFile()
{
    // A reference into the program's settings, so the assignment after the prompt stores the
    // folder for the next use. A remembered folder that no longer exists is not offered.
    QString& folder = Instance<TProgramSettings>().DefaultImageFolder;
    const QStringList files = PromptForOpenPictures(
        {.Title = tr("Insert Image"), .InitialFolder = FolderExists(folder) ? folder : QString(), .Multiple = true});
    if (files.isEmpty())
        return;
    folder = AddSlash(QFileInfo(files.first()).absolutePath());
    for (qsizetype i = 0; i < files.size(); ++i) {
        // From the second file on the caret first steps over the picture just put in, so the
        // pictures follow one another in the order of the list. Three files mean two steps; the
        // first goes in where the caret stood.
        if (i > 0 && IsDocumentReady())
            d->Html->SetCaretPosition(d->Html->Selection().CaretPosition + 1);
        InsertPicture(files[i], true);
    }
}

// Asks for a document that has been created, not for one that is ready, so a load in progress does
// not disable the background commands. MarkBackgroundCommands adds the readiness test itself.
bool TfraEditor::Private::CanChangeBackground() const
{
    return Frame.HTMLActive() && Frame.IsDocumentCreated() && !ReadOnly;
}

void TfraEditor::Private::MarkBackgroundCommands()
{
    // Read from the shown document only: asking for the source while it loads would disturb that.
    const bool shown = CanChangeBackground() && Frame.IsDocumentReady();
    // The picture goes before the colour, so a body with both attributes gets the check mark on
    // the picture command alone. While the document is not ready both marks are cleared.
    const bool picture = shown && !Frame.GetBackgroundPicture().isEmpty();
    Actions->operator[](QStringLiteral("actBackgroundPicture")).setChecked(picture);
    Actions->operator[](QStringLiteral("actBackgroundColor"))
        .setChecked(shown && !picture && BackgroundColour().isValid());
}

void TfraEditor::Private::ChooseBackground()
{
    if (!CanChangeBackground())
        return;
    const bool automated = Host.Kind == EditorKind::Automated;
    const QString tempFile =
        MakeTempPicturePath(QStringLiteral("Texture%1.jpg").arg(QRandomGenerator::global()->bounded(10000)), automated);
    QColor colour = BackgroundColour();
    QString picture = Frame.GetBackgroundPicture();
    // The dialog changes colour and picture in place. A cancelled one leaves the message as it
    // was; otherwise a picture wins over a colour, and no picture with an invalid colour takes
    // both away.
    if (!ShowBackgroundDialog(colour, picture, tempFile, &Frame))
        return;
    if (picture.isEmpty())
        SetBackgroundColour(colour);
    else
        SetBackgroundFile(PreparePictureForHTML(picture, automated));
}

void TfraEditor::Private::ChooseBackgroundPicture()
{
    if (!CanChangeBackground())
        return;
    const std::optional<QString> chosen =
        PickPictureForHTML(Instance<TProgramSettings>().DefaultImageFolder, Host.Kind == EditorKind::Automated);
    if (chosen && !chosen->isEmpty())
        SetBackgroundFile(*chosen);
}

void TfraEditor::Private::ChooseBackgroundColour()
{
    if (!CanChangeBackground())
        return;
    const QColor current = BackgroundColour();
    // A body without a colour of its own shows white.
    const QColor start = current.isValid() ? current.toRgb() : QColor(Qt::white);
    // Red lies in the lowest byte and blue in the highest of the three. Orange with 255, 128 and 0
    // gives 255 + 128 * 256 = 33023. After the prompt TColorToRGB takes the number apart again.
    TColor colour = static_cast<TColor>(start.red() | start.green() << 8 | start.blue() << 16);
    if (!PromptForColor(colour))
        return;
    const TRGB chosen = TColorToRGB(colour);
    SetBackgroundColour(QColor(chosen.r, chosen.g, chosen.b));
}

QColor TfraEditor::Private::BackgroundColour() const
{
    const QString text = Html->BodyAttribute(QStringLiteral("bgcolor"));
    return text.isEmpty() ? QColor() : QColor(text);
}

void TfraEditor::Private::SetBackgroundFile(const QString& path)
{
    Frame.SetBackgroundPicture(path);
    // Choosing the same picture twice must not enter it twice. The entry also matters to the state
    // rules, which enable the compress command only while this list is not empty.
    if (!Pictures.EmbeddedImages.contains(path))
        Pictures.EmbeddedImages.append(path);
    PictureListChanged(path);
}

void TfraEditor::Private::SetBackgroundColour(const QColor& colour)
{
    Frame.SetBackgroundPicture(QString());
    Html->SetBodyAttribute(QStringLiteral("bgcolor"), colour.isValid() ? ColorToHtml(colour) : QString());
    // SetBackgroundPicture has already dropped the cache, but the colour was set after that, so
    // the cache is dropped again for the source to include it.
    KeepLoadedHTML = false;
    Frame.DropSourceCache();
    PictureListChanged(QString());
}

void TfraEditor::Private::PictureListChanged(const QString& source)
{
    // The attachments list shows no inline pictures; what follows from the list is the state of the commands.
    Q_UNUSED(source);
    Actions->ScheduleUpdate();
}

// The handlers and the rule capture this object, which owns the action list, and look other
// commands up by name when they run. A renamed command therefore has to be renamed in the rule, in
// the header's handler and in MarkBackgroundCommands too.
void TfraEditor::Private::AddPictureActions()
{
    EditorActionList& list = *Actions;
    list.Add({.Name = "actPictureFromFile",
              .Caption = TfraEditor::tr("From File..."),
              .Icon = "insert-image",
              .Execute = [this](QAction&) { Frame.InsertPictureFromFile(); }});
    list.Add({.Name = "actPictureFromWeb",
              .Caption = TfraEditor::tr("From the Web..."),
              .Icon = "image-x-generic",
              .Execute = [this](QAction&) {
                  if (LastWebPicture.isEmpty())
                      LastWebPicture = QStringLiteral("http://");
                  if (const auto address = PromptForWebPicture(LastWebPicture))
                      Frame.InsertHtmlAtCaret(PictureTag(*address));
              }});
    list.Add({.Name = "actPictureProperties",
              .Caption = TfraEditor::tr("Picture Properties..."),
              .Icon = "document-properties",
              .Execute = [this](QAction&) {
                  if (!ReadOnly && Frame.HTMLActive())
                      Html->ShowPictureProperties();
              }});
    list.Add(
        {.Name = "actPictureHeader",
         .Caption = TfraEditor::tr("Picture"),
         .Icon = "insert-image",
         .Execute = [this](QAction&) {
             const bool selected = Frame.HTMLActive() && Frame.IsDocumentReady() && Html->SelectedPicture().Selected;
             Actions
                 ->
                 operator[](selected ? QStringLiteral("actPictureProperties") : QStringLiteral("actPictureFromFile"))
                 .trigger();
         }});
    list.Add({.Name = "actInsertClipArt",
              .Caption = TfraEditor::tr("Clip Art..."),
              .Icon = "folder-pictures",
              .Hint = TfraEditor::tr("Insert a picture from the clip art collection"),
              .Execute = [this](QAction&) {
                  const QString chosen = PromptForClipArt(&Frame);
                  if (!chosen.isEmpty())
                      Frame.InsertPicture(chosen, true);
              }});
    // The background: a plain colour, a picture, or the background dialog, with the menu on the header.
    QMenu& backgroundMenu = list.Menu(QStringLiteral("popBackground"));
    QAction& backgroundHeader =
        list.Add({.Name = "actBackgroundHeader",
                  .Caption = TfraEditor::tr("Background"),
                  .Icon = "fill-color",
                  .Hint = TfraEditor::tr("Give the message a background colour, texture or picture"),
                  .Execute = [this](QAction&) { ChooseBackground(); }});
    backgroundHeader.setMenu(&backgroundMenu);
    // The check marks ask the document, which takes a round trip to the page: only when the menu opens.
    QObject::connect(&backgroundMenu, &QMenu::aboutToShow, &backgroundMenu, [this] { MarkBackgroundCommands(); });
    backgroundMenu.addAction(&list.Add({.Name = "actBackgroundColor",
                                        .Caption = TfraEditor::tr("Color..."),
                                        .Icon = "color-fill",
                                        .Hint = TfraEditor::tr("Give the message a plain background colour"),
                                        .Checkable = true,
                                        .Execute = [this](QAction&) {
                                            // A click on a checkable action flips its mark before
                                            // the handler runs, even if the prompt is then
                                            // cancelled. The mark is put right when the menu next
                                            // opens, since MarkBackgroundCommands reads the state
                                            // from the document.
                                            ChooseBackgroundColour();
                                            Actions->ScheduleUpdate();
                                        }}));
    backgroundMenu.addAction(&list.Add({.Name = "actBackgroundPicture",
                                        .Caption = TfraEditor::tr("Picture..."),
                                        .Icon = "insert-image",
                                        .Hint = TfraEditor::tr("Tile a picture behind the message's text"),
                                        .Checkable = true,
                                        .Execute = [this](QAction&) {
                                            ChooseBackgroundPicture();
                                            Actions->ScheduleUpdate();
                                        }}));
    backgroundMenu.addSeparator();
    backgroundMenu.addAction(
        &list.Add({.Name = "actSetBackground",
                   .Caption = TfraEditor::tr("Other Backgrounds..."),
                   .Icon = "fill-color",
                   .Hint = TfraEditor::tr("Give the message a background colour, texture or picture"),
                   .Execute = [this](QAction&) { ChooseBackground(); }}));
    Actions->AddRule([this] {
        const bool html = Frame.HTMLActive() && Frame.IsDocumentReady() && !ReadOnly;
        Actions->operator[](QStringLiteral("actPictureFromFile")).setEnabled(html);
        Actions->operator[](QStringLiteral("actPictureFromWeb")).setEnabled(html);
        Actions->operator[](QStringLiteral("actInsertClipArt")).setEnabled(html);
        const bool background = CanChangeBackground();
        for (const char* name :
             {"actBackgroundHeader", "actBackgroundColor", "actBackgroundPicture", "actSetBackground"})
            Actions->operator[](QString::fromLatin1(name)).setEnabled(background);

        Actions->operator[](QStringLiteral("actPictureProperties"))
            .setEnabled(html && Html->SelectedPicture().Selected);
    });
    list.Add({.Name = "actCompressPictures",
              .Caption = TfraEditor::tr("Compress Pictures"),
              .Icon = "transform-scale",
              .Hint = TfraEditor::tr("Shrink every picture to the size at which the message shows it"),
              .Execute = [this](QAction&) { Frame.CompressPictures(true); }});
}
