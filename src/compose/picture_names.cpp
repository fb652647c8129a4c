#include "compose/picture_names.h"

#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/html_text.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/text.h"
#include "platform/program_state.h"

#include <QFileInfo>

QString SanitizePictureName(const QString& name, const QString& fallback)
{
    // For example "a & b#" gives "a_and_b": the blank adds "_", "&" adds only "and_", the next
    // blank adds nothing, and the last "_" is trimmed. Underscores already in the name are copied,
    // so those may stay doubled.
    static const QString kReplaced = QStringLiteral(" #%*+;<>");
    QString out;
    const auto afterSeparator = [&] { return out.isEmpty() || out.endsWith(u'_'); };
    for (const QChar c : name) {
        if (c == u'&') {
            if (!afterSeparator())
                out += u'_';
            out += u"and_";
        } else if (kReplaced.contains(c)) {
            if (!afterSeparator())
                out += u'_';
        } else {
            out += c;
        }
    }
    while (out.startsWith(u'_'))
        out.remove(0, 1);
    while (out.endsWith(u'_'))
        out.chop(1);
    return out.isEmpty() ? fallback : out;
}

QString TemporaryPictureFolder(bool automated)
{
    const QString folder = Instance<TImageSettings>().GetTemporaryImagesFolder();
    if (automated) {
        // The sub-folder is appended without a separator, so the folder from the settings has to
        // end in one.
        const QString sub = folder + "Automated/";
        if (FolderExists(sub) || ForceFolder(sub))
            return sub;
    }
    return folder;
}

QString MakeTempPicturePath(const QString& fileName, bool automated)
{
    const QString name = SanitizePictureName(FileNameNoExt(fileName)) + FileExtension(fileName);
    return UniqueFileName(TemporaryPictureFolder(automated) + name, "_");
}

bool IsInTemporaryPictureFolder(const QString& fileName)
{
    // The slash at the end keeps a sibling whose name merely starts the same from counting as
    // inside.
    const QString folder = AddSlash(QFileInfo(fileName).absolutePath());
    return folder.startsWith(TemporaryPictureFolder(false), Qt::CaseInsensitive);
}

QString ImageFileNameToContentID(const QString& path)
{
    // A missing separator counts as -1, so a bare name is taken whole from position 0.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QString id = path.mid(cut + 1).replace(u' ', u'_');
    for (bool more = true; more;) {
        more = false;
        for (const char* lead : {"./", ".\\", "../", "..\\"})
            if (id.startsWith(QLatin1String(lead))) {
                id.remove(0, qsizetype(qstrlen(lead)));
                more = true;
            }
    }
    return id;
}

QString FileUrlToPath(const QString& text)
{
    if (!text.startsWith(u"file://", Qt::CaseInsensitive))
        return text;
    QString path = text.mid(7);
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    // A path written on another system may still use its own separators.
    return u'/' + path.replace(u'\\', u'/');
}

QString PathToFileUrl(const QString& path)
{
    if (path.contains(u"file://", Qt::CaseInsensitive))
        return path;
    QString url = path;
    url.replace(u' ', QLatin1String("%20"));
    return (url.startsWith(u'/') ? "file://" : "file:///") + url;
}

QString ResolvePicturePath(const QString& text, bool fromUrl)
{
    const QString path = fromUrl ? FileUrlToPath(text) : text;
    // The undecoded path is tried first, so a file whose name really holds "%20" is found under
    // it.
    if (FileExistsQuiet(path))
        return path;
    const QString decoded = DecodeUrlSpaces(path);
    return decoded != path && FileExistsQuiet(decoded) ? decoded : path;
}

bool IsRemotePictureSource(const QString& source)
{
    return IsWebUrl(source) || source.startsWith(u"ftp://", Qt::CaseInsensitive) ||
           source.startsWith(u"data:", Qt::CaseInsensitive) || source.startsWith(u"cid:", Qt::CaseInsensitive);
}
