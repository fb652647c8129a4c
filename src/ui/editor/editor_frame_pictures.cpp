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

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QRandomGenerator>

namespace {

QString PictureTag(const QString& source)
{
    return QStringLiteral("<img src=\"%1\">").arg(EscapeHtmlChars(QString(source).replace('&', "&amp;")));
}

}  // namespace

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

QString TfraEditor::GetBackgroundPicture() const
{
    if (!HTMLMode)
        return {};
    const QString attribute =
        IsDocumentReady() ? d->Html->BodyAttribute(QStringLiteral("background")) : FindBodyBackground(GetHTMLSource());
    return ::GetBackgroundPicture(attribute, GetHTMLBasePath());
}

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
        if (QFileInfo(path).isRelative() && !base.isEmpty())
            path = QDir(base).filePath(DecodeUrlSpaces(path));
        QList<ShownPicture> one = {{path, picture.Width, picture.Height}};
        if (d->Pictures.CompressPictures(one, force)) {
            d->Html->ReplacePictureSource(picture.Source, one.first().Source);
            changed = true;
        }
    }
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
    QString& folder = Instance<TProgramSettings>().DefaultImageFolder;
    const QString chosen = PromptForOpenFile(
        {.Title = tr("Insert Image"),
         .Filter = tr("Pictures") + u'|' + ReadablePictureMasks() + u'|' + tr("All files") + QStringLiteral("|*"),
         .InitialPath = FolderExists(folder) ? AddSlash(folder) : QString()});
    if (chosen.isEmpty())
        return;
    const QStringList files = {chosen};
    folder = AddSlash(QFileInfo(files.first()).absolutePath());
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i > 0 && IsDocumentReady())
            d->Html->SetCaretPosition(d->Html->Selection().CaretPosition + 1);
        InsertPicture(files[i], true);
    }
}

void TfraEditor::Private::ChooseBackground()
{
    if (!Frame.HTMLMode || !Frame.IsDocumentCreated())
        return;
    const bool automated = Host.Kind == EditorKind::Automated;
    const QString tempFile =
        MakeTempPicturePath(QStringLiteral("Texture%1.jpg").arg(QRandomGenerator::global()->bounded(10000)), automated);
    const QString colourText = Html->BodyAttribute(QStringLiteral("bgcolor"));
    QColor colour = colourText.isEmpty() ? QColor() : QColor(colourText);
    QString picture = Frame.GetBackgroundPicture();
    if (!ShowBackgroundDialog(colour, picture, tempFile, &Frame))
        return;
    if (!picture.isEmpty()) {
        const QString prepared = PreparePictureForHTML(picture, automated);
        Frame.SetBackgroundPicture(prepared);
        if (!Pictures.EmbeddedImages.contains(prepared))
            Pictures.EmbeddedImages.append(prepared);
        PictureListChanged(prepared);
        return;
    }
    Frame.SetBackgroundPicture(QString());
    Html->SetBodyAttribute(QStringLiteral("bgcolor"), colour.isValid() ? ColorToHtml(colour) : QString());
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
    list.Add({.Name = "actSetBackground",
              .Caption = TfraEditor::tr("Other Backgrounds..."),
              .Icon = "fill-color",
              .Hint = TfraEditor::tr("Give the message a background colour, texture or picture"),
              .Execute = [this](QAction&) { ChooseBackground(); }});
    Actions->AddRule([this] {
        const bool html = Frame.HTMLActive() && Frame.IsDocumentReady() && !ReadOnly;
        Actions->operator[](QStringLiteral("actPictureFromFile")).setEnabled(html);
        Actions->operator[](QStringLiteral("actPictureFromWeb")).setEnabled(html);
        Actions->operator[](QStringLiteral("actInsertClipArt")).setEnabled(html);
        Actions->operator[](QStringLiteral("actSetBackground"))
            .setEnabled(Frame.HTMLActive() && Frame.IsDocumentCreated() && !ReadOnly);

        Actions->operator[](QStringLiteral("actPictureProperties"))
            .setEnabled(html && Html->SelectedPicture().Selected);
    });
    list.Add({.Name = "actCompressPictures",
              .Caption = TfraEditor::tr("Compress Pictures"),
              .Icon = "transform-scale",
              .Hint = TfraEditor::tr("Shrink every picture to the size at which the message shows it"),
              .Execute = [this](QAction&) { Frame.CompressPictures(true); }});
}
