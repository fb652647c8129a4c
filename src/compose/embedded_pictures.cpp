#include "compose/embedded_pictures.h"

#include "compose/picture_files.h"
#include "compose/picture_names.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/hourglass.h"
#include "foundation/html_text.h"
#include "foundation/prompts.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/text.h"
#include "imaging/bitmap.h"
#include "imaging/picture_codecs.h"
#include "imaging/raster_image.h"
#include "platform/program_state.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

namespace {

constexpr auto kCaseless = QRegularExpression::CaseInsensitiveOption;

void Collect(const QString& html, const QString& pattern, QStringList& list)
{
    const QRegularExpression expression(pattern, kCaseless);
    for (auto it = expression.globalMatch(html); it.hasNext();)
        list.append(it.next().captured(1));
}

// "data-src" and the like are no picture sources.
#define ATTRIBUTE(name) R"(\s[^>]*?(?<![\w-]))" name R"(\s*=\s*)"
const QString kQuoted = R"x("([^"]*)")x";
const QString kUnquoted = R"(([^"'\s>][^\s>]*))";

QString WithExtension(const QString& fileName, const QString& extension)
{
    const QFileInfo info(fileName);
    return AddSlash(info.path()) + info.completeBaseName() + extension;
}

bool InHtmlFormats(const QString& fileName)
{
    return FileMatchesExtList(fileName, Instance<TImageSettings>().GetImageFormatsOfHTML());
}

/// The name alone, as the body may write it.
QString NameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

enum class Missing { Skip, Found, Cancel };

/// Lets the user find a picture that is not where the source says.
Missing AskForPicture(const QString& source, QString& path, QString& basePath)
{
    const Answer answer = MessageDialog(
        {.Text = Format("The image, %s, cannot be located.  Would you like to browse for the image now?", source),
         .Buttons = {Answer::Yes, Answer::No, Answer::Cancel}});
    if (answer == Answer::Cancel)
        return Missing::Cancel;
    if (answer != Answer::Yes)
        return Missing::Skip;
    const QString chosen =
        PromptForOpenPictures({.Title = "Insert Image", .InitialFolder = basePath, .FileName = NameOf(path)}).value(0);
    if (chosen.isEmpty())
        return Missing::Skip;
    path = chosen;
    basePath = AddSlash(QFileInfo(chosen).absolutePath());
    return Missing::Found;
}

}  // namespace

QStringList FindHtmlPictureSources(const QString& html, const PictureSourceKinds& kinds)
{
    QStringList list;
    if (kinds.Images) {
        Collect(html, "<img" ATTRIBUTE("src") + kQuoted, list);
        if (kinds.Unquoted)
            Collect(html, "<img" ATTRIBUTE("src") + kUnquoted, list);
        Collect(html, "<v:imagedata" ATTRIBUTE("src") + kQuoted, list);
    }
    if (kinds.Body) {
        Collect(html, "<body" ATTRIBUTE("background") + kQuoted, list);
        if (kinds.Unquoted)
            Collect(html, "<body" ATTRIBUTE("background") + kUnquoted, list);
    }
    if (kinds.Tables)
        Collect(html, "<(?:table|td)" ATTRIBUTE("background") + kQuoted, list);
    return list;
}

QString FindBodyBackground(const QString& html)
{
    static const QRegularExpression expression("<body" ATTRIBUTE("background") R"x((?:"([^"]*)"|([^"'\s>][^\s>]*)))x",
                                               kCaseless);
    const QRegularExpressionMatch match = expression.match(html);
    return match.hasMatch() ? match.captured(1) + match.captured(2) : QString();
}

void ExtractImageSources(QString& source, QString& basePath, const PictureSearch& search, QStringList& list)
{
    constexpr auto kTag = "ExtractImageSources";
    AddToDebugLog(kTag, u"Start, Source: %s", source);
    basePath = AddSlash(basePath);
    AddToDebugLog(kTag, u"HTMLBasePath: %s", basePath);
    if (search.ClearList)
        list.clear();
    QStringList sources = FindHtmlPictureSources(source);
    if (search.Rewrite) {
        sources.sort();
        sources.removeDuplicates();
    }
    AddToDebugLog(kTag, u"Images Found: %d", int(sources.size()));
    QStringList found;
    for (const QString& original : std::as_const(sources)) {
        AddToDebugLog(kTag, u"Image Found: %s", original);
        const bool token = original.size() > 1 && original.startsWith(u'%') && original.endsWith(u'%');
        if (token || original.size() <= 2 || IsRemotePictureSource(original))
            continue;
        QString path = FileUrlToPath(original);
        if (!QFileInfo(path).isAbsolute())
            path = FullPathName(basePath + path);
        if (!FileExistsQuiet(path) && FileExistsQuiet(DecodeUrlSpaces(path)))
            path = DecodeUrlSpaces(path);
        if (!FileExistsQuiet(path) && FileExistsQuiet(basePath + NameOf(path)))
            path = basePath + NameOf(path);
        if (!FileExistsQuiet(path)) {
            if (!search.Dialog || !search.AskForMissing)
                continue;
            const Missing missing = AskForPicture(original, path, basePath);
            if (missing == Missing::Cancel)
                break;
            if (missing == Missing::Skip)
                continue;
        }
        // A source may name any file; only a picture travels with the message.
        if (!HoldsPicture(path)) {
            AddToDebugLog(kTag, u"Not a picture: %s", path);
            continue;
        }
        found.append(path);
        AddToDebugLog(kTag, u"Added: %s", path);
        if (search.Rewrite && path != original) {
            const QString quoted = u'"' + original + u'"';
            if (source.contains(quoted))
                source.replace(quoted, u'"' + path + u'"');
            else
                source.replace(original, path);
        }
    }
    list.append(found);
    AddToDebugLog(kTag, u"End");
}

QString PreparePictureForHTML(const QString& fileName, bool automated)
{
    const auto hourglass = ShowHourglass();
    TImageSettings& settings = Instance<TImageSettings>();
    if (settings.ConvertUnsupportedImages && IsReadablePicture(fileName) && !InHtmlFormats(fileName)) {
        const QString target = MakeTempPicturePath(WithExtension(fileName, ".jpg"), automated);
        return ConvertPictureFile(fileName, target, settings.GetJPEGQuality()) ? target : fileName;
    }
    if (settings.CopyAllImages && !IsInTemporaryPictureFolder(fileName)) {
        const QString target = MakeTempPicturePath(fileName, automated);
        if (CopyFileChecked(fileName, target))
            return target;
    }
    return fileName;
}

QString ResizePictureForHTML(const QString& path, int width, int height, bool shrink, bool automated)
{
    if (width < 2 || height < 2)
        return PreparePictureForHTML(path, automated);
    RasterImage image;
    if (!LoadPictureOnWhite(image, path))
        throw EError("Load error");
    if (shrink && !(image.Width() > 1.5 * width && image.Height() > 1.5 * height))
        return path;
    const QString target = MakeTempPicturePath(WithExtension(path, ".jpg"), automated);
    ResamplePicture(image, width, height);
    if (!SavePicture(image, target, Instance<TImageSettings>().GetJPEGQuality()))
        throw EError("Save Error");
    return target;
}

QString SavePastedPicture(TPVBitmap& picture, bool automated)
{
    const QString name = Format("image%d.jpg", int(QRandomGenerator::global()->bounded(10000)));
    const QString target = MakeTempPicturePath(name, automated);
    if (!SavePicture(picture, target, Instance<TImageSettings>().GetJPEGQuality()))
        throw EError("Save Error");
    return target;
}

QString SavePastedPicture(const QImage& image, bool automated)
{
    TPVBitmap picture;
    if (!ColourImageToBitmap(image, picture))
        throw EError("Save Error");
    if (picture.HasAlphaChannel())
        picture.RemoveAlphaChannel(true, 0xFFFFFF);
    return SavePastedPicture(picture, automated);
}

QString SavePastedPicture(const QByteArray& data, ClipboardPictureKind kind, bool automated)
{
    TPVBitmap picture;
    if (!LoadClipboardPicture(picture, data, kind))
        throw EError("Save Error");
    return SavePastedPicture(picture, automated);
}

QString ClipboardHtmlFragment(const QString& clipboardHtml)
{
    static const QRegularExpression start("StartFragment:(\\d+)"), end("EndFragment:(\\d+)");
    const QRegularExpressionMatch from = start.match(clipboardHtml), to = end.match(clipboardHtml);
    if (!from.hasMatch() || !to.hasMatch())
        return clipboardHtml;
    // The offsets count bytes of the UTF-8 text.
    const QByteArray bytes = clipboardHtml.toUtf8();
    const qsizetype first = from.captured(1).toLongLong(), last = to.captured(1).toLongLong();
    if (first < 0 || last < first || last > bytes.size())
        return clipboardHtml;
    return QString::fromUtf8(bytes.mid(first, last - first));
}

std::optional<QString> ConvertOfficePictureTags(const QString& fragment)
{
    if (!fragment.contains(u"<v:imagedata", Qt::CaseInsensitive))
        return std::nullopt;
    static const QRegularExpression tag(R"x(<v:imagedata(\s[^>]*?(?<![\w-])src\s*=\s*")([^"]*)")x", kCaseless);
    QString result;
    qsizetype copied = 0;
    for (auto it = tag.globalMatch(fragment); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(fragment).sliced(copied, match.capturedStart() - copied);
        result +=
            "<img" + match.captured(1) + FileUrlToPath(QUrl::fromPercentEncoding(match.captured(2).toUtf8())) + u'"';
        copied = match.capturedEnd();
    }
    return result + fragment.sliced(copied);
}

QString GetBackgroundPicture(const QString& attribute, const QString& basePath)
{
    if (attribute.isEmpty() || IsRemotePictureSource(attribute) || attribute.contains(u'/') ||
        attribute.contains(u'\\'))
        return FileUrlToPath(attribute);
    return AddSlash(basePath) + attribute;
}

bool HasLocalBackgroundPicture(const QString& path)
{
    return !path.isEmpty() && !IsRemotePictureSource(path) && FileExistsQuiet(path);
}

std::optional<QString> PromptForWebPicture(QString& lastAddress)
{
    const std::optional<QString> address =
        PromptForText({.Caption = "Insert Web Image",
                       .Label = "Specify the Internet URL of the image to display",
                       .Text = lastAddress.isEmpty() ? QString("http://") : lastAddress});
    if (!address)
        return std::nullopt;
    lastAddress = *address;
    if (address->trimmed().isEmpty() || address->trimmed() == u"http://")
        return std::nullopt;
    return address->trimmed();
}

std::optional<QString> PickPictureForHTML(QString& defaultImageFolder, bool automated)
{
    const QString chosen =
        PromptForOpenPictures({.Title = "Insert Image",
                               .InitialFolder = FolderExists(defaultImageFolder) ? defaultImageFolder : QString()})
            .value(0);
    if (chosen.isEmpty())
        return std::nullopt;
    defaultImageFolder = AddSlash(QFileInfo(chosen).absolutePath());
    return PreparePictureForHTML(chosen, automated);
}

// EmbeddedPictures

void EmbeddedPictures::Changed(const QString& source)
{
    if (OnChanged)
        OnChanged(source);
}

void EmbeddedPictures::CheckSourceForEmbeddedImages(const QString& body, QString& basePath, bool askForMissing)
{
    AddToDebugLog("CheckSourceForEmbeddedImages", u"Start, Source: %s", body);
    AddToDebugLog("CheckSourceForEmbeddedImages", u"HTMLBasePath: %s", basePath);
    QString source = body;
    ExtractImageSources(source, basePath, {.AskForMissing = askForMissing}, EmbeddedImages);
    Changed(body);
    AddToDebugLog("CheckSourceForEmbeddedImages", u"End");
}

bool EmbeddedPictures::ExistsInSource(const QString& path, const QString& body, const QString& background) const
{
    const auto holds = [&](const QString& name) {
        return background.contains(name, Qt::CaseInsensitive) || body.contains(name);
    };
    QString name = NameOf(path);
    bool exists = holds(name);
    if (!exists && name.contains(u' '))
        exists = holds(QString(name).replace(u' ', QLatin1String("%20")));
    if (!exists && name.contains(u'&'))
        exists = holds(name.replace(u'&', QLatin1String("&amp;")).replace(u' ', QLatin1String("%20")));
    AddToDebugLog("ExistsInSource", u"%s = %s", path, exists ? "True" : "False");
    return exists;
}

void EmbeddedPictures::GetTrueAttachmentsList(const QString& body, const QString& backgroundPicture, bool htmlMode)
{
    constexpr auto kTag = "GetTrueAttachmentsList";
    if (!htmlMode) {
        EmbeddedImages.clear();
        return;
    }
    // A background may name any file; only a picture travels with the message.
    if (HasLocalBackgroundPicture(backgroundPicture) && HoldsPicture(backgroundPicture)) {
        AddToDebugLog(kTag, u"Adding Background Image: %s", backgroundPicture);
        EmbeddedImages.append(backgroundPicture);
    }
    QStringList kept;
    for (const QString& path : std::as_const(EmbeddedImages)) {
        if (ExistsInSource(path, body, backgroundPicture)) {
            AddToDebugLog(kTag, u"True Attachment: %s", path);
            kept.append(path);
        } else {
            AddToDebugLog(kTag, u"NOT FOUND in body: %s", path);
        }
    }
    kept.sort();
    kept.removeDuplicates();
    EmbeddedImages = kept;
}

QString EmbeddedPictures::PrepareForMessage(const QString& fileName) const
{
    const TImageSettings& settings = Instance<TImageSettings>();
    const QString cleanName = SanitizePictureName(FileNameNoExt(fileName)) + FileExtension(fileName);
    const bool windowsPicture = FileMatchesExtList(fileName, u"*.bmp;*.dib;*.rle;*.wmf");
    if (settings.ConvertUnsupportedImages && !InHtmlFormats(fileName) && !windowsPicture)
        return PreparePictureForHTML(fileName, Automated);
    if (NameOf(fileName) != cleanName && InHtmlFormats(fileName)) {
        const QString copy = MakeTempPicturePath(fileName, Automated);
        if (CopyFileChecked(fileName, copy))
            return copy;
    }
    return fileName;
}

EmbeddedPictures::Insertion EmbeddedPictures::InsertPicture(const QString& fileName, const QString& basePath)
{
    Insertion result{.LocalPath = fileName};
    if (fileName.isEmpty())
        return result;
    result.LocalPath = PrepareForMessage(fileName);
    const QString name = NameOf(result.LocalPath);
    for (const QString& listed : std::as_const(EmbeddedImages))
        if (listed != result.LocalPath && SameText(NameOf(listed), name)) {
            if (!Confirm(Format("There is already an image of an identical filename (%s) in this message.  It is "
                                "not possible for a message to have two images of the same name. Are you sure you "
                                "want to insert it?",
                                name)))
                return result;
            break;
        }
    EmbeddedImages.append(result.LocalPath);
    if (OnReplaced)
        OnReplaced(fileName, result.LocalPath);
    const QFileInfo local(result.LocalPath);
    result.Source =
        SameFolder(AddSlash(local.absolutePath()), AddSlash(basePath)) ? local.fileName() : result.LocalPath;
    result.Inserted = true;
    Changed(QString());
    return result;
}

EmbeddedPictures::Insertion EmbeddedPictures::AddEmbeddedPicture(const QString& path, const QString& basePath)
{
    if (path.isEmpty() || IsRemotePictureSource(path) || EmbeddedImages.contains(path))
        return {.LocalPath = path};
    return InsertPicture(path, basePath);
}

QString EmbeddedPictures::ParseImageFound(const QString& source, int width, int height, bool force)
{
    const QString old = ResolvePicturePath(source);
    if (!IsReadablePicture(old))
        return source;
    AddToDebugLog("HTMLEditorOnParseImageFound", u"Image: %s/%d/%d", old, width, height);
    const auto hourglass = ShowHourglass();
    const TImageSettings& settings = Instance<TImageSettings>();
    QString path = old;
    try {
        if (!InHtmlFormats(path) && settings.ConvertUnsupportedImages)
            path = ResizePictureForHTML(path, width, height, false, Automated);
        else if (InHtmlFormats(path) && (force || settings.ResizeLargeImages) && !HasExtension(path, u".gif") &&
                 width > 10 && height > 10)
            path = ResizePictureForHTML(path, width, height, true, Automated);
    } catch (const EError& error) {
        // The picture stays as it was.
        AddToDebugLog("HTMLEditorOnParseImageFound", u"%s: %s", old, QString::fromUtf8(error.what()));
    }
    if (!force && settings.CopyAllImages && !IsInTemporaryPictureFolder(path)) {
        const QString copy = MakeTempPicturePath(path, Automated);
        if (CopyFileChecked(path, copy))
            path = copy;
    }
    const qsizetype listed = EmbeddedImages.indexOf(old);
    if (listed < 0)
        NeedsSearch = true;
    else
        EmbeddedImages[listed] = path;
    if (path != old && OnReplaced)
        OnReplaced(old, path);
    return path;
}

bool EmbeddedPictures::CompressPictures(QList<ShownPicture>& pictures, bool force)
{
    bool changed = false;
    for (ShownPicture& picture : pictures) {
        const QString source = FileUrlToPath(picture.Source);
        const QString path = ParseImageFound(source, picture.Width, picture.Height, force);
        if (path != source) {
            picture.Source = path;
            changed = true;
        }
    }
    return changed;
}
