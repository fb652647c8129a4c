// The commands that change the selected picture of an HTML message in place: crop, turn and mirror it, colour and
// effect filters, its shown size, alignment and border, one step of undo and the reset to the unchanged picture.
//
// A command that changes pixels never touches the picture's file: it writes a new working file and points the
// picture at it. The files that a change replaces go only when nothing may still need them (compose/picture_undo.h).

#include "compose/embedded_pictures.h"
#include "compose/picture_names.h"
#include "compose/picture_undo.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/html_text.h"
#include "foundation/prompts.h"
#include "foundation/settings/editor_settings.h"
#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"
#include "imaging/picture_geometry.h"
#include "imaging/picture_helpers.h"
#include "imaging/picture_io.h"
#include "imaging/preview_dialog_call.h"
#include "imaging/processing_component.h"
#include "platform/program_state.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/editor_frame_private.h"
#include "ui/editor/html_control.h"
#include "ui/editor/picture_crop_dialog.h"
#include "ui/editor/picture_transform_dialog.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <exception>

namespace {

// The user sees this one text whichever step of a turn or filter failed; the exact cause goes to
// the debug log. It is kept untranslated here and passed through tr() where it is shown.
constexpr char kModifyError[] = "An unexpected error was encountered modifying your image";
constexpr TColor kWhite = 0xFFFFFF;

/// The mirror codes of the actions' tags, as the transform dialog answers them.
constexpr int kFlipHorizontal = kTransformFlipHorizontal;
constexpr int kFlipVertical = kTransformFlipVertical;

/// The preview dialog's pages of the colour filters (contrast, HSV, HSL, RGB, equalisation, the Fourier transform
/// and gamma) and of the effects (user filter, bump map, lens, wave, morphology, sharpen and soft shadow).
constexpr std::uint32_t kColourPages = 12382;
constexpr std::uint32_t kEffectPages = 83872;
// Ties the plain numbers above to the named page flags: if a flag's value changes, the build stops
// instead of the dialog opening with other pages.
static_assert(kColourPages == (ppeContrast | ppeHSV | ppeHSL | ppeRGB | ppeEqualization | ppeFFT | ppeGammaCorrection));
static_assert(kEffectPages ==
              (ppeUserFilter | ppeBumpMap | ppeLens | ppeWave | ppeMorphFilters | ppeSharpen | ppeSoftShadow));

/// The filters of the actions' tags.
enum PictureFilter { AutoFix = 1, GrayScale = 2, Sepia = 3, EditColors = 4, Sharpen = 5, Shadow = 6, Effects = 7 };

/// The alignments of the Align menu, in its order; code is the stored number of each, 0 none.
struct PictureAlignment {
    // Forms the item's object name and marks the baseline entry for its special case. It is not
    // the position in the menu, and an entry without a caption is a separator whose code is never
    // read.
    int Code;
    const char* Caption;
    // Must stay in lower case, because FillAlignMenu compares it with the picture's lower-cased
    // attribute. The empty text of "None" matches a picture without an alignment.
    const char* Attribute;
};
constexpr PictureAlignment kAlignments[] = {
    {9, "Top", "top"},
    {8, "Text Top", "texttop"},
    {-1, nullptr, nullptr},
    {5, "Left", "left"},
    {6, "Middle", "middle"},
    {2, "Text Middle", "absmiddle"},
    {7, "Right", "right"},
    {-1, nullptr, nullptr},
    {4, "Bottom", "bottom"},
    {1, "Text Bottom", "absbottom"},
    {3, "Uppercase Text Bottom", "baseline"},
    {-1, nullptr, nullptr},
    {0, "None", ""},
};

/// The widths of the Border menu, in its order; -1 opens the picture's properties, and a null caption is a line.
struct PictureBorder {
    int Width;
    const char* Caption;
};
// A separator's width of 0 has no meaning, since FillBorderMenu tests the caption first; only the
// last entry is the real border of 0.
constexpr PictureBorder kBorders[] = {{1, "1"},   {2, "2"},     {4, "4"},          {6, "6"},     {8, "8"},
                                      {10, "10"}, {0, nullptr}, {-1, "Custom..."}, {0, nullptr}, {0, "None"}};

// Asks the settings on each call, so a changed quality counts from the next picture written.
int JpegQuality()
{
    return Instance<TImageSettings>().GetJPEGQuality();
}

}  // namespace

// Turns a picture's source into a file path, or into an empty text when the source is empty or
// remote. Undo compares these paths rather than the sources, so two spellings that resolve to the
// same path count as one picture.
QString TfraEditor::Private::PicturePath(const QString& source) const
{
    if (source.isEmpty() || IsRemotePictureSource(source))
        return {};
    QString path = ResolvePicturePath(source);
    const QString base = Frame.GetHTMLBasePath();
    // Only a path that is still relative is joined to the message's base: with the base
    // "/tmp/msg", "img/cat.png" becomes "/tmp/msg/img/cat.png". Without a base it stays relative.
    if (QFileInfo(path).isRelative() && !base.isEmpty())
        path = QDir(base).filePath(DecodeUrlSpaces(path));
    return path;
}

// The common gate of the commands that need the picture's file. An empty answer covers plain text
// mode, a document that is not ready, no selection, a remote source and a file that is missing or
// is a directory, so callers need a single test before they stop.
QString TfraEditor::Private::SelectedLocalPicture() const
{
    if (!Frame.HTMLMode || !Frame.IsDocumentReady())
        return {};
    const HtmlPicture picture = Html->SelectedPicture();
    if (!picture.Selected)
        return {};
    const QString path = PicturePath(picture.Source);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

// Gathers the paths the document uses now, for deciding which files may go and for checking an
// undo. A path can occur more than once, as the control's pictures and the sources found in the
// HTML overlap; the list is meant for lookups, not for counting.
QStringList TfraEditor::Private::DocumentPicturePaths() const
{
    QStringList paths;
    if (!Frame.IsDocumentReady())
        return paths;
    // Pictures, and the backgrounds of the body, tables and cells.
    for (const HtmlPicture& picture : Html->Pictures())
        if (const QString path = PicturePath(picture.Source); !path.isEmpty())
            paths.append(path);
    for (const QString& source : FindHtmlPictureSources(Frame.GetHTMLSource()))
        if (const QString path = PicturePath(source); !path.isEmpty())
            paths.append(path);
    if (const QString background = Frame.GetBackgroundPicture(); !background.isEmpty())
        paths.append(background);
    return paths;
}

// Offers a file for removal together with what may still need it: the pictures the document uses
// at this moment and the reset records. Callers must therefore point the document at the new
// picture and update PictureReset first, or the decision rests on the old state.
void TfraEditor::Private::DiscardPicture(const QString& path)
{
    WorkingPictures.Discard(path, DocumentPicturePaths(), PictureReset);
}

// Drops the undo step and offers the file it held for removal. The actions are refreshed
// afterwards because "Undo Picture Change" is enabled by PictureUndo.CanUndo().
void TfraEditor::Private::ClearPictureUndo()
{
    DiscardPicture(PictureUndo.Clear());
    Actions->ScheduleUpdate();
}

// Keeps the list of embedded pictures in step with the document. A known path is swapped in place,
// which keeps its position; an unknown one makes the frame check the source again. Callers switch
// the document first, so that this check meets the new picture.
void TfraEditor::Private::PictureListEntry(const QString& oldPath, const QString& newPath)
{
    const qsizetype index = Pictures.EmbeddedImages.indexOf(oldPath);
    if (index >= 0)
        Pictures.EmbeddedImages[index] = newPath;
    else
        Frame.CheckSourceForEmbeddedImages(false, QString(), false);
}

// Points the selected picture at a local file and reports whether that took effect. It records
// neither undo nor reset, which lets ReplacePicture, undo and reset share it and each do their own
// bookkeeping.
bool TfraEditor::Private::SetSelectedPictureSource(const QString& path)
{
    HtmlPicture picture = Html->SelectedPicture();
    if (!picture.Selected)
        return false;
    const QString source = PathToFileUrl(path);
    picture.Source = source;
    Html->SetPictureAttributes(picture);
    // Reads the picture back instead of relying on the write: a lost selection or a source that
    // differs from the URL written counts as failure.
    const HtmlPicture shown = Html->SelectedPicture();
    if (!shown.Selected || shown.Source != source)
        return false;
    // The HTML as it was loaded no longer matches the document, and a cached source would still
    // name the old picture. DocumentPicturePaths reads that source, so a stale one would make the
    // replaced file look used.
    KeepLoadedHTML = false;
    Frame.DropSourceCache();
    return true;
}

// Makes newPath the selected picture and records the change. On false it has beeped and recorded
// nothing, and the caller still has to remove the new file, as the turn, filter and crop commands
// do.
bool TfraEditor::ReplacePicture(const QString& oldPath, const QString& newPath)
{
    if (!d->SetSelectedPictureSource(newPath)) {
        Beep();
        return false;
    }
    // Push answers the picture that the new step displaces from the single undo step. After a crop
    // from a to b and a turn from b to c, undo leads back to b, and a is no longer needed for it.
    // Its file is offered for removal only after the reset record is in place, because a may be
    // what a reset goes back to.
    const QString older = d->PictureUndo.Push(oldPath, newPath);
    d->PictureListEntry(oldPath, newPath);
    d->PictureReset.Add(oldPath, newPath);
    d->DiscardPicture(older);
    d->Actions->Update();
    return true;
}

void TfraEditor::Private::PicturesKept()
{
    WorkingPictures.Kept();
}

QString TfraEditor::Private::NewWorkingPicture(const QString& path) const
{
    return MakeTempPicturePath(path, Host.Kind == EditorKind::Automated);
}

// Turns or mirrors the selected picture into a new working file. The code is a mirror code, an
// angle counted anticlockwise (90 is Rotate Left, 270 Rotate Right), or 0 to ask in the dialog,
// whose answer then replaces both the code and, if chosen there, the background.
void TfraEditor::Private::TransformPicture(int code)
{
    const QString path = SelectedLocalPicture();
    if (path.isEmpty())
        return;
    // The fixed turns keep white; only the dialog can choose another colour. The background
    // matters for turns alone, as mirroring does not take one.
    TColor background = kWhite;
    if (code == 0) {
        code = PromptToTransformImage(path, background);
        // A whole turn answers 0 as well, the same as Cancel: nothing to do either way.
        if (code == kTransformCancelled)
            return;
    }
    const QString target = NewWorkingPicture(path);
    try {
        // The mirror codes are picked out first, since whatever is left goes to RotateImageFile as
        // an angle.
        const bool written = code == kFlipVertical ? FlipImageFile(path, target, JpegQuality(), 1, true)
                             : code == kFlipHorizontal
                                 ? FlipImageFile(path, target, JpegQuality(), 0, true)
                                 : RotateImageFile(path, target, JpegQuality(), code, 3, true, background);
        if (!written)
            throw EError("Modify Error");
        // The file is registered as a working picture before it is put into the document. A
        // failure here or in the write ends in the handler below, which logs it, tells the user
        // and deletes the target.
        WorkingPictures.Made(target);
        if (!Frame.ReplacePicture(path, target))
            throw EError("Update Path Error");
    } catch (const std::exception& error) {
        AddToDebugLog("TransformPicture", u"%s: %s", path, QString::fromUtf8(error.what()));
        ShowError(TfraEditor::tr(kModifyError));
        QFile::remove(target);
    }
}

// Loads the selected picture into memory, applies one filter and saves the result as a new working
// file. The filter number comes from the action's data, so it is checked against the enum's range
// before the file is read.
void TfraEditor::Private::FilterPicture(int filter)
{
    const QString path = SelectedLocalPicture();
    if (path.isEmpty())
        return;
    const QString target = NewWorkingPicture(path);
    bool written = false;
    try {
        if (filter < AutoFix || filter > Effects)
            throw EError("Unknown Action");
        TPVBitmap picture;
        if (!TPictavoIO::CreateForBitmap(picture)->LoadFromFile(path))
            throw EError("Load Error");
        // Works on the bitmap itself, so the picture saved further down already holds the filter's
        // result.
        const auto proc = TPictavoProc::CreateForBitmap(&picture);
        switch (filter) {
        case AutoFix: proc->HistAutoEqualize(); break;
        case GrayScale: proc->ConvertToGray(); break;
        // The colours are taken out first, so that the following shift gives the whole picture one
        // tint; on a coloured picture the original hues would still differ from each other.
        case Sepia:
            proc->ConvertToGray();
            proc->HSVvar(40, 40, 0);
            break;
        case EditColors:
        case Effects:
            // Cancel ends the command without a word.
            if (!proc->DoPreviews(filter == EditColors ? kColourPages : kEffectPages, true, 0, 0, -1, -1))
                return;
            break;
        case Sharpen: proc->Sharpen(5, 2); break;
        case Shadow:
            proc->SetBackground(kWhite);
            picture.GetAlphaChannel();
            proc->AddSoftShadow(3, 3, 3, true, 0, 100);
            break;
        }
        // A shadow or an effect can leave transparent parts. They are merged onto white before
        // saving, because a format such as JPEG has no transparency. The other filters leave an
        // existing alpha channel alone.
        if ((filter == Shadow || filter == Effects) && picture.HasAlphaChannel())
            picture.RemoveAlphaChannel(true, kWhite);
        if (!SavePVBitmapToFile(picture, target, JpegQuality()))
            throw EError("Modify Error");
        written = true;
        WorkingPictures.Made(target);
    } catch (const std::exception& error) {
        AddToDebugLog("FilterPicture", u"%s: %s", path, QString::fromUtf8(error.what()));
        ShowError(TfraEditor::tr(kModifyError));
        QFile::remove(target);
        return;
    }
    // This runs outside the handler: ReplacePicture has already beeped when it fails, so only the
    // unused file is removed and no error box follows.
    if (written && !Frame.ReplacePicture(path, target))
        QFile::remove(target);
}

// Here the dialog itself writes the target. A false answer ends the command without a message, and
// whatever may lie at the target is deleted.
void TfraEditor::Private::CropPicture()
{
    const QString path = SelectedLocalPicture();
    if (path.isEmpty())
        return;
    const QString target = NewWorkingPicture(path);
    if (!PromptToCropImage(path, target)) {
        QFile::remove(target);
        return;
    }
    WorkingPictures.Made(target);
    if (!Frame.ReplacePicture(path, target))
        QFile::remove(target);
}

// Changes only the width and height attributes; no file is written and no picture undo step is
// recorded. Reduce and Enlarge need just the shown size and so work for remote pictures too, while
// the other two measure the file. Each early return comes before the attributes are set, so the
// document stays unchanged.
void TfraEditor::Private::SizePicture(PictureSizing sizing)
{
    if (!Frame.HTMLMode || !Frame.IsDocumentReady())
        return;
    HtmlPicture picture = Html->SelectedPicture();
    if (!picture.Selected)
        return;
    if (sizing == PictureSizing::Reduce || sizing == PictureSizing::Enlarge) {
        // The factors are each other's inverse, so a step down and a step up roughly cancel out:
        // 200 x 100 reduces to 182 x 91, and enlarging that gives 200 x 100 again. Rounding can
        // still shift small sizes by a pixel.
        const double factor = sizing == PictureSizing::Reduce ? 1 / 1.1 : 1.1;
        const int width = static_cast<int>(Round(picture.Width * factor));
        const int height = static_cast<int>(Round(picture.Height * factor));
        // Neither side may come out below 10, in both directions. A width of 10 reduces to 9 and
        // is refused, however large the height is. A picture with a size of 0 is refused here as
        // well.
        if (width < 10 || height < 10)
            return;
        picture.Width = width;
        picture.Height = height;
    } else {
        // Without a measurable file there are no proportions to restore, and the shown size stays.
        const QPoint real = GetImageFileSize(PicturePath(picture.Source));
        if (real.x() <= 0 || real.y() <= 0)
            return;
        if (sizing == PictureSizing::ResetSize) {
            picture.Width = real.x();
            picture.Height = real.y();
        } else {
            if (picture.Width <= 0 || picture.Height <= 0) {
                Beep();
                return;
            }
            // The box shown bounds the picture, whatever the file's own size: it may grow into it.
            const QSize fitted = GetFittedSize(real.x(), real.y(), picture.Width, picture.Height, true, false);
            // A 400 x 200 file shown at 300 x 300 becomes 300 x 150; a 100 x 50 file in the same
            // box also becomes 300 x 150.
            picture.Width = fitted.width();
            picture.Height = fitted.height();
        }
    }
    Html->SetPictureAttributes(picture);
}

// Puts the picture before the last change back into the document. After a crop from a to b,
// previous is a and current is b. The step is forgotten only once the document really shows a and
// no longer b, so a failed undo can be tried again.
void TfraEditor::Private::UndoPictureChange()
{
    QString previous, current;
    if (!Frame.HTMLMode || !Frame.IsDocumentReady() || !PictureUndo.Get(previous, current))
        return;
    const QString source = PathToFileUrl(previous);
    const HtmlPicture selected = Html->SelectedPicture();
    // If the selected picture is the changed one, it is switched through the selection. Otherwise
    // the user has selected something else since, and the pictures showing the changed file are
    // looked up in the whole document.
    if (selected.Selected && PicturePath(selected.Source) == current) {
        SetSelectedPictureSource(previous);
    } else {
        // The control is given each picture's own source text, because the same file can be
        // written in more than one way. This route does not pass through SetSelectedPictureSource,
        // so the loaded HTML and the source cache have to be dropped here too.
        for (const HtmlPicture& picture : Html->Pictures())
            if (PicturePath(picture.Source) == current)
                Html->ReplacePictureSource(picture.Source, source);
        KeepLoadedHTML = false;
        Frame.DropSourceCache();
    }
    // Read again after the switch, because the control may not have taken it.
    const QStringList shown = DocumentPicturePaths();
    if (shown.contains(current) || !shown.contains(previous)) {
        Beep();
        return;
    }
    // The same bookkeeping as for a replacement, with the roles swapped: the undone file is now
    // the old one. It is offered for removal last, when the document and the reset records no
    // longer depend on the earlier state.
    PictureListEntry(current, previous);
    PictureReset.Add(current, previous);
    DiscardPicture(current);
    PictureUndo.Forget();
    Actions->Update();
}

// Returns the selected picture to the one recorded as its origin in PictureReset. Without a record
// nothing happens. The origin is prepared for the message again, which may answer the same path or
// that of a new working file.
void TfraEditor::Private::ResetPicture()
{
    const QString selected = SelectedLocalPicture();
    if (selected.isEmpty())
        return;
    const QString source = PictureReset.Lookup(selected, true);
    if (source.isEmpty())
        return;
    Pictures.Automated = Host.Kind == EditorKind::Automated;
    const QString prepared = Pictures.PrepareForMessage(source);
    // Only a path that differs from the origin is a working file; the origin itself must be
    // neither registered as one nor deleted on failure.
    if (prepared != source)
        WorkingPictures.Made(prepared);
    if (!SetSelectedPictureSource(prepared)) {
        // The picture stays as it is, and so does what it can be reset to.
        PictureReset.Add(source, selected);
        if (prepared != source)
            QFile::remove(prepared);
        Beep();
        return;
    }
    // With the document switched, the changed file can be offered for removal. The reset records
    // no undo step and clears the one held, so it cannot be undone with "Undo Picture Change".
    PictureListEntry(selected, prepared);
    DiscardPicture(selected);
    DiscardPicture(PictureUndo.Clear());
    Actions->Update();
}

// Rebuilds the menu each time it is about to open, so the check mark follows the picture selected
// then. With nothing selected it stays empty.
void TfraEditor::Private::FillAlignMenu(QMenu& menu)
{
    menu.clear();
    // QMenu::clear() removes the actions but not the groups, which are children of the menu and
    // would pile up with each opening.
    qDeleteAll(menu.findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
    const HtmlPicture picture = Frame.IsDocumentReady() ? Html->SelectedPicture() : HtmlPicture();
    if (!picture.Selected)
        return;
    const QString current = picture.Align.toLower();
    auto* group = new QActionGroup(&menu);
    for (const PictureAlignment& alignment : kAlignments) {
        if (!alignment.Caption) {
            menu.addSeparator();
            continue;
        }
        // The alignment on the uppercase letters' line shows as the bottom one does: offered only where it is set.
        if (alignment.Code == 3 && current != QLatin1String(alignment.Attribute))
            continue;
        QAction* item = menu.addAction(TfraEditor::tr(alignment.Caption));
        item->setObjectName(QStringLiteral("mnuAlign%1").arg(alignment.Code));
        item->setCheckable(true);
        item->setChecked(current == QLatin1String(alignment.Attribute));
        item->setActionGroup(group);
        // The selection is read again at the click, so the other attributes written back are the
        // current ones and not those from when the menu was filled. The item is the connection's
        // context, so the connection ends when the menu is rebuilt.
        QObject::connect(item, &QAction::triggered, item, [this, value = QString(alignment.Attribute)] {
            HtmlPicture shown = Html->SelectedPicture();
            if (!shown.Selected)
                return;
            shown.Align = value;
            Html->SetPictureAttributes(shown);
        });
    }
}

void TfraEditor::Private::FillBorderMenu(QMenu& menu)
{
    menu.clear();
    qDeleteAll(menu.findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
    const HtmlPicture picture = Frame.IsDocumentReady() ? Html->SelectedPicture() : HtmlPicture();
    if (!picture.Selected)
        return;
    // A negative border counts as none. A width that is not in the table, such as 3, leaves every
    // item unchecked.
    const int current = picture.Border < 0 ? 0 : picture.Border;
    auto* group = new QActionGroup(&menu);
    for (const PictureBorder& border : kBorders) {
        if (!border.Caption) {
            menu.addSeparator();
            continue;
        }
        QAction* item = menu.addAction(TfraEditor::tr(border.Caption));
        item->setObjectName(border.Width < 0 ? QStringLiteral("mnuBorderCustom")
                                             : QStringLiteral("mnuBorder%1").arg(border.Width));
        // "Custom..." opens a dialog and is no state of its own, so it gets no check mark and
        // stays out of the exclusive group.
        if (border.Width >= 0) {
            item->setCheckable(true);
            item->setChecked(current == border.Width);
            item->setActionGroup(group);
        }
        QObject::connect(item, &QAction::triggered, item, [this, width = border.Width] {
            HtmlPicture shown = Html->SelectedPicture();
            if (!shown.Selected)
                return;
            // The properties dialog takes over here; a negative width must not reach the picture's
            // border.
            if (width < 0) {
                Html->ShowPictureProperties();
                return;
            }
            shown.Border = width;
            Html->SetPictureAttributes(shown);
        });
    }
}

// Registers the picture commands with the action list, fills their menus and adds the rule that
// enables them. The rule finds actions by the name texts given here, so a renamed action must be
// changed in both places; the compiler does not notice a mismatch.
void TfraEditor::Private::AddPictureCommandActions()
{
    EditorActionList& list = *Actions;
    // Links a picture to the working file that replaces it, which gives "Reset Picture" a record
    // before the first command changes any pixels.
    Pictures.OnReplaced = [this](const QString& original, const QString& working) {
        PictureReset.Add(original, working);
    };

    list.Add({.Name = "actPictureCrop",
              .Caption = TfraEditor::tr("Crop..."),
              .Icon = "transform-crop",
              .Hint = TfraEditor::tr("Cut the picture down to a part of it"),
              .Execute = [this](QAction&) { CropPicture(); }});

    const struct {
        const char* Name;
        const char* Caption;
        const char* Icon;
        // Passed to TransformPicture as its code; 0 opens the dialog.
        int Tag;
    } turns[] = {
        {"actPictureRotateLeft", "Rotate Left", "object-rotate-left", 90},
        {"actRotate180", "Rotate 180°", "transform-rotate", 180},
        {"actPictureRotateRight", "Rotate Right", "object-rotate-right", 270},
        {"actPictureFlipVertical", "Flip Vertical", "object-flip-vertical", kFlipVertical},
        {"actPictureFlipHorz", "Flip Horizontal", "object-flip-horizontal", kFlipHorizontal},
        {"actPictureRotateOther", "Other Rotation...", "rotation-allowed", 0},
    };
    QMenu& rotateMenu = list.Menu(QStringLiteral("popRotate"));
    for (const auto& turn : turns) {
        QAction& action = list.Add({.Name = turn.Name,
                                    .Caption = TfraEditor::tr(turn.Caption),
                                    .Icon = turn.Icon,
                                    .Execute = [this](QAction& self) { TransformPicture(self.data().toInt()); }});
        // Set after the action is added, which is early enough: the handler reads it only when the
        // action is triggered.
        action.setData(turn.Tag);
        // Sets the turns, the mirrorings and the free rotation apart as three groups.
        if (turn.Tag == kFlipVertical || turn.Tag == 0)
            rotateMenu.addSeparator();
        rotateMenu.addAction(&action);
    }
    QAction& rotateHeader = list.Add({.Name = "actRotateHeader",
                                      .Caption = TfraEditor::tr("Rotate"),
                                      .Icon = "object-rotate-right",
                                      .Hint = TfraEditor::tr("Turn or mirror the picture"),
                                      .Execute = [&rotateMenu](QAction&) { rotateMenu.popup(QCursor::pos()); }});
    rotateHeader.setMenu(&rotateMenu);

    const struct {
        const char* Name;
        const char* Caption;
        const char* Icon;
        int Tag;
        // The menu that takes the action. The headers below ask for the same names, so they open
        // the menus filled in this loop.
        const char* Menu;
    } filters[] = {
        {"actPictureAutoFix", "Auto-Fix", "adjustlevels", AutoFix, "popPictureColors"},
        {"actPictureGray", "Gray-scale", "color-mode-black-white", GrayScale, "popPictureColors"},
        {"actPictureSepia", "Sepia", "color-picker-grey", Sepia, "popPictureColors"},
        {"actPictureEditColors", "Edit Colors...", "color-management", EditColors, "popPictureColors"},
        {"actPictureSharpen", "Sharpen", "draw-brush", Sharpen, "popPictureEffects"},
        {"actPictureShadow", "Add Shadow", "object-to-path", Shadow, "popPictureEffects"},
        {"actPictureAddEffects", "Other Effects...", "kdenlive-custom-effect", Effects, "popPictureEffects"},
    };
    for (const auto& filter : filters) {
        QAction& action = list.Add({.Name = filter.Name,
                                    .Caption = TfraEditor::tr(filter.Caption),
                                    .Icon = filter.Icon,
                                    .Execute = [this](QAction& self) { FilterPicture(self.data().toInt()); }});
        action.setData(filter.Tag);
        QMenu& menu = list.Menu(QString::fromLatin1(filter.Menu));
        if (filter.Tag == EditColors)
            menu.addSeparator();
        menu.addAction(&action);
    }
    QMenu& colorsMenu = list.Menu(QStringLiteral("popPictureColors"));
    QAction& colorsHeader = list.Add({.Name = "actPictureColorHeader",
                                      .Caption = TfraEditor::tr("Colors"),
                                      .Icon = "color-management",
                                      .Hint = TfraEditor::tr("Change the picture's colours"),
                                      .Execute = [&colorsMenu](QAction&) { colorsMenu.popup(QCursor::pos()); }});
    colorsHeader.setMenu(&colorsMenu);
    QMenu& effectsMenu = list.Menu(QStringLiteral("popPictureEffects"));
    QAction& effectsHeader =
        list.Add({.Name = "actPictureEffectsHeader",
                  .Caption = TfraEditor::tr("Effects"),
                  .Icon = "preferences-desktop-effects",
                  .Hint = TfraEditor::tr("Sharpen the picture or give it a shadow or another effect"),
                  .Execute = [&effectsMenu](QAction&) { effectsMenu.popup(QCursor::pos()); }});
    effectsHeader.setMenu(&effectsMenu);

    list.Add({.Name = "actFixAspect",
              .Caption = TfraEditor::tr("Fix Aspect"),
              .Icon = "zoom-fit-best",
              .Hint = TfraEditor::tr("Give the picture its own proportions within the size it is shown at"),
              .Execute = [this](QAction&) { SizePicture(PictureSizing::FixAspect); }});
    list.Add({.Name = "actResetPictureSize",
              .Caption = TfraEditor::tr("Reset Size"),
              .Icon = "zoom-original",
              .Hint = TfraEditor::tr("Show the picture at its own size"),
              .Execute = [this](QAction&) { SizePicture(PictureSizing::ResetSize); }});
    list.Add({.Name = "actReducePicture",
              .Caption = TfraEditor::tr("Reduce"),
              .Icon = "zoom-out",
              .Execute = [this](QAction&) { SizePicture(PictureSizing::Reduce); }});
    list.Add({.Name = "actEnlargePicture",
              .Caption = TfraEditor::tr("Enlarge"),
              .Icon = "zoom-in",
              .Execute = [this](QAction&) { SizePicture(PictureSizing::Enlarge); }});

    QMenu& alignMenu = list.Menu(QStringLiteral("popPictureAlign"));
    // The content depends on the selected picture, so it is built when the menu opens and not
    // here.
    QObject::connect(&alignMenu, &QMenu::aboutToShow, &alignMenu, [this, &alignMenu] { FillAlignMenu(alignMenu); });
    QAction& alignHeader = list.Add({.Name = "actPictureAlignHeader",
                                     .Caption = TfraEditor::tr("Align"),
                                     .Icon = "format-align-vertical-center",
                                     .Hint = TfraEditor::tr("Place the picture beside the text"),
                                     .Execute = [&alignMenu](QAction&) { alignMenu.popup(QCursor::pos()); }});
    alignHeader.setMenu(&alignMenu);
    QMenu& borderMenu = list.Menu(QStringLiteral("popPictureBorder"));
    QObject::connect(&borderMenu, &QMenu::aboutToShow, &borderMenu,
                     [this, &borderMenu] { FillBorderMenu(borderMenu); });
    QAction& borderHeader = list.Add({.Name = "actPictureBorderHeader",
                                      .Caption = TfraEditor::tr("Border"),
                                      .Icon = "format-border-set-all",
                                      .Hint = TfraEditor::tr("Draw a frame around the picture"),
                                      .Execute = [&borderMenu](QAction&) { borderMenu.popup(QCursor::pos()); }});
    borderHeader.setMenu(&borderMenu);

    list.Add({.Name = "actPictureUndoLast",
              .Caption = TfraEditor::tr("Undo Picture Change"),
              .Icon = "edit-undo",
              .Hint = TfraEditor::tr("Go back to the picture as it was before the last change"),
              .Execute = [this](QAction&) { UndoPictureChange(); }});
    list.Add({.Name = "actPictureReset",
              .Caption = TfraEditor::tr("Reset Picture"),
              .Icon = "document-revert",
              .Hint = TfraEditor::tr("Go back to the picture as it was inserted"),
              .Execute = [this](QAction&) { ResetPicture(); }});

    // Sets the actions' state on each update. Alignment, border, Reduce and Enlarge need only a
    // selected picture, even a remote one; the rest of the changes need its file on disk.
    list.AddRule([this] {
        const bool ready = Frame.HTMLActive() && Frame.IsDocumentReady() && !ReadOnly;
        const HtmlPicture picture = ready ? Html->SelectedPicture() : HtmlPicture();
        const bool selected = ready && picture.Selected;
        const QString path = selected ? SelectedLocalPicture() : QString();
        const bool local = !path.isEmpty();
        for (const char* name :
             {"actPictureAlignHeader", "actPictureBorderHeader", "actReducePicture", "actEnlargePicture"})
            Actions->operator[](QString::fromLatin1(name)).setEnabled(selected);
        for (const char* name :
             {"actFixAspect", "actResetPictureSize", "actPictureCrop", "actRotate180", "actPictureRotateLeft",
              "actPictureRotateRight", "actPictureRotateOther", "actPictureFlipVertical", "actPictureFlipHorz",
              "actPictureAutoFix", "actPictureGray", "actPictureSepia", "actPictureEditColors", "actPictureSharpen",
              "actPictureShadow", "actPictureAddEffects", "actRotateHeader", "actPictureColorHeader",
              "actPictureEffectsHeader"})
            Actions->operator[](QString::fromLatin1(name)).setEnabled(local);
        // Undo does not ask for a selection, since UndoPictureChange can find the changed picture
        // elsewhere in the document; it checks the mode and the document itself.
        Actions->operator[](QStringLiteral("actPictureUndoLast")).setEnabled(PictureUndo.CanUndo());
        Actions->operator[](QStringLiteral("actPictureReset")).setEnabled(local && PictureReset.CanReset(path));
    });
}
