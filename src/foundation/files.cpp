/*
 * Finds, makes and names folders and files, and reads and writes whole texts and log lines. The
 * helpers at the top split paths as text, while EntryExists asks the disk whether a name is taken.
 * UniqueFileName and UniqueFolderName only look for a free name and do not reserve it, so a caller
 * should create the entry soon after. AppendToLogFile uses the same search when it moves a full
 * log aside. Failures come back as false or empty results, except that LoadFileText raises EError
 * when it cannot open its file.
 */
#include "foundation/files.h"

#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

constexpr int kMaxCandidates = 20'000'000;
constexpr qint64 kMegabyte = 1'048'576;

bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= u' ' || c.category() == QChar::Other_Control;
}

/// Where the name part of a path begins.
qsizetype NameStart(QStringView path)
{
    return path.lastIndexOf(u'/') + 1;
}

/// Where the extension begins, or the length when there is none. A name's leading full stop opens no extension.
qsizetype ExtensionStart(QStringView path)
{
    // In "a.b/readme" the last full stop is at 1 and the name begins at 4, so the full stop
    // belongs to the folder and the whole length is returned.
    const qsizetype name = NameStart(path);
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > name ? dot : path.size();
}

bool EntryExists(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone; such a link still takes
    // the name.
    return info.exists() || info.isSymLink();
}

/// The number that ends base after the separator, such as 3 in "report (3" or "report_3"; 0 when there is none.
int TrailingNumber(QStringView base, QStringView separator, qsizetype& separatorAt)
{
    separatorAt = base.lastIndexOf(separator);
    // Covers a missing separator (-1) as well as one in a folder name, as in "logs_3/report".
    if (separatorAt < NameStart(base))
        return 0;
    const QStringView digits = base.sliced(separatorAt + separator.size());
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return 0;
    bool ok = false;
    const int number = digits.toInt(&ok);
    return ok ? number : 0;
}

QString NumberedName(const QString& base, const QString& separator, const QString& number, const QString& extension)
{
    if (separator == u"(")
        return base + " (" + number + ')' + extension;
    if (separator == u"[")
        return base + " [" + number + ']' + extension;
    return base + separator + number + extension;
}

/// Moves a log file that has grown past its limit aside. Failing to do so only lets the file grow.
void RotateLogFile(const QString& fileName, const LogAppend& options)
{
    const qint64 maxMB = std::min(options.MaxMB, 10);
    if (maxMB <= 0 || QFileInfo(fileName).size() <= maxMB * kMegabyte)
        return;
    QString target = options.RotatedName;
    if (target.isEmpty()) {
        const qsizetype extension = ExtensionStart(fileName);
        target = fileName.first(extension) + '-' + Today().Date().toString(u"yyyy-MM-dd") + fileName.sliced(extension);
    }
    // QFile::rename does not overwrite, so a second move on the same day needs a new name, such as
    // "app-2025-03-12_2.log".
    QFile::rename(fileName, UniqueFileName(target, "_", 0));
}

QString DecodeText(const QByteArray& bytes)
{
    // Stateless makes a character cut off at the end of the bytes an error instead of something to
    // be continued.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result as QString runs the decoding; hasError has nothing to tell before that.
    // One bad byte turns the whole file to Latin-1, which accepts any byte.
    QString text = decoder.decode(bytes);
    // Older files were written in the Windows code page; they are read as Latin-1 rather than mangled.
    if (decoder.hasError())
        return QString::fromLatin1(bytes);
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    return text;
}

}  // namespace

QString VendorDataFolder(const QString& product, bool mustExist)
{
    const QString folder = MakerDataFolder(product, mustExist);
    if (folder.isEmpty() && mustExist)
        return RunTempFolder();
    return folder;
}

QString TempFolder()
{
    return RunTempFolder();
}

QString TempHTMLFile()
{
    QString folder = TempFolder();
    if (!folder.endsWith('/'))
        folder += '/';
    return folder + "~msg" + QString::number(QRandomGenerator::global()->bounded(9999)) + ".htm";
}

QString TimeStampedTempFolder(const QString& prefix, bool showErrors)
{
    // An empty temporary folder ends the call here, or the new folder would land in the current
    // one.
    const QString temp = TempFolder();
    if (temp.isEmpty())
        return {};
    const QString folder =
        temp + prefix + DateTimeText(DateTextKind::ShortDateTime, 2, u"-", Now(), true).remove(u'\\');
    return EnsureFolder(folder, showErrors) ? AddSlash(folder) : QString();
}

QString SpecialFolder(QStandardPaths::StandardLocation location)
{
    return RemoveSlash(QStandardPaths::writableLocation(location));
}

QString ProgramFilesFolder()
{
    // Relies on ProgramFolder ending in "/": "/opt/app/" becomes "/opt/app/..", which cleanPath
    // shortens to "/opt".
    return RemoveSlash(QDir::cleanPath(ProgramFolder() + ".."));
}

QString SystemFolder()
{
    return "/usr/bin";
}

QString RemoveSlash(QStringView folder)
{
    // Blanks go first, so that a slash before them is found: " /tmp/ " gives "/tmp". Just one
    // slash is removed.
    qsizetype begin = 0;
    qsizetype end = folder.size();
    while (begin < end && IsBlankOrControl(folder[begin]))
        ++begin;
    while (end > begin && IsBlankOrControl(folder[end - 1]))
        --end;
    QStringView trimmed = folder.sliced(begin, end - begin);
    // The root keeps its slash: without it the text would name no folder at all.
    if (trimmed.size() > 1 && (trimmed.endsWith(u'/') || trimmed.endsWith(u'\\')))
        trimmed.chop(1);
    return trimmed.toString();
}

QString ParentFolder(const QString& folder)
{
    // The ".." is resolved in the text, without following links: "/srv/data" gives "/srv/".
    return AddSlash(QDir::cleanPath(QDir::current().absoluteFilePath(AddSlash(folder) + "..")));
}

QString LastFolderName(const QString& path)
{
    const QString folder = RemoveSlash(path);
    return folder == u"/" ? QString() : folder.sliced(NameStart(folder));
}

bool SameFolder(const QString& a, const QString& b)
{
    return AddSlash(a) == AddSlash(b);
}

bool FolderExists(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

bool ForceFolder(const QString& folder, bool ask, bool showErrors)
{
    if (folder.isEmpty())
        return false;
    if (FolderExists(folder))
        return true;
    if (ask && MessageDialog({.Text = Format("The folder, %s, does not exist.  Would you like to create it?", folder),
                              .Type = MessageType::Information,
                              .Buttons = {Answer::Ok, Answer::Cancel}}) != Answer::Ok)
        return false;
    // A good result from mkpath is not enough: the folder is looked for again. Both failures are
    // logged and then meet at the warning below.
    if (!QDir().mkpath(folder))
        AddToDebugLog("ForceFolder", "Cannot force directory creation: %s", folder);
    else if (!FolderExists(folder))
        AddToDebugLog("ForceFolder", "Directory not created: %s", folder);
    else
        return true;
    if (showErrors)
        ShowWarning(Format("An error was encountered whilst trying to create the folder, %s.", folder));
    return false;
}

bool EnsureFolder(const QString& folder, bool showErrors)
{
    return FolderExists(folder) || ForceFolder(folder, false, showErrors);
}

bool RemoveFolderSafe(const QString& folder)
{
    return folder.isEmpty() || QDir().rmdir(folder);
}

QString UniqueFolderName(const QString& folder, const QString& separator)
{
    if (!EntryExists(folder))
        return folder;
    // The number goes before the end slash: "/srv/data/" becomes "/srv/data_2/". It starts at 2,
    // as the plain name counts as the first.
    const QString base = RemoveSlash(folder);
    const QString slash = folder.endsWith('/') ? "/" : "";
    QString candidate = folder;
    for (int n = 2; n <= kMaxCandidates; ++n) {
        const QString number = QString::number(n);
        candidate = (separator == u"(" ? base + " (" + number + ')' : base + separator + number) + slash;
        if (!EntryExists(candidate))
            return candidate;
    }
    return candidate;
}

bool FileExistsQuiet(const QString& fileName)
{
    return FileExistsSafe(fileName);
}

bool FileExistsSafe(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    const QFileInfo info(fileName);
    return info.exists() && !info.isDir();
}

bool DeleteFileSafe(const QString& fileName)
{
    if (fileName.isEmpty())
        return true;
    const QFileInfo info(fileName);
    // A folder of that name is no file, so there is nothing to delete; it is never removed from here.
    if (info.isDir() && !info.isSymLink())
        return true;
    // A link without a target is still an entry and gets deleted; remove takes the link, not what
    // it points to.
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(fileName);
}

QString UniqueFileName(const QString& fileName, const QString& separator, int minDigits)
{
    const qsizetype extensionAt = ExtensionStart(fileName);
    QString base = fileName.first(extensionAt);
    const QString extension = fileName.sliced(extensionAt);
    const bool enclosed = separator == u"(" || separator == u"[";

    int first = 1;
    // A name that is taken and already numbered goes on from its number: after "report_3.txt"
    // comes "report_4.txt", not "report_3_2.txt". With minDigits above 0 the number is added to
    // the name as it stands.
    if (minDigits == 0 && !separator.isEmpty() && EntryExists(fileName)) {
        // This is a view into base, so base may change only after the number has been read.
        QStringView numbered = base;
        if (enclosed && numbered.endsWith(separator == u"(" ? u')' : u']'))
            numbered.chop(1);
        qsizetype separatorAt = 0;
        if (const int number = TrailingNumber(numbered, separator, separatorAt); number > 0) {
            first = number + 1;
            base.truncate(separatorAt);
            // NumberedName puts its own blank before the bracket; an old one left here would make
            // two.
            if (enclosed)
                while (base.endsWith(u' '))
                    base.chop(1);
        }
    }

    QString candidate = fileName;
    for (int n = first; n <= kMaxCandidates; ++n) {
        // Without minDigits, 1 stands for the plain name and the first number added is 2. With
        // minDigits 3 the plain name is never tried: "report.txt" gives "report_001.txt" even when
        // it is free itself.
        candidate = minDigits == 0 && n == 1
                        ? fileName
                        : NumberedName(base, separator, QString::number(n).rightJustified(minDigits, u'0'), extension);
        if (!EntryExists(candidate))
            return candidate;
    }
    return candidate;
}

QString LoadFileText(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EError(Format("Cannot open file \"%s\". %s", fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    return DecodeText(bytes);
}

bool SaveFileText(const QString& fileName, const QString& text)
{
    if (fileName.isEmpty())
        return false;
    QSaveFile file(fileName);
    // Where the folder takes no new file, QSaveFile then writes straight into the existing one
    // instead of replacing it at commit.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    // A short write skips commit, and what went to the temporary file is dropped.
    return file.write(bytes) == bytes.size() && file.commit();
}

bool ConfirmOverwrite(const QString& fileName)
{
    return !FileExistsSafe(fileName) || Confirm(Format("Are you sure you want to overwrite the file, %s?", fileName));
}

bool AppendToLogFile(const QString& fileName, const QString& line, const LogAppend& options)
{
    if (fileName.isEmpty())
        return false;
    // Must come before the open: the rename frees the name, and the append then starts a new file.
    RotateLogFile(fileName, options);
    QFile file(fileName);
    const QIODevice::OpenMode mode =
        options.Rewrite ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::WriteOnly | QIODevice::Append;
    if (!file.open(mode))
        return false;
    const QByteArray bytes = (line + '\n').toUtf8();
    // flush hands Qt's buffer to the system, so that a write that fails there shows in the result.
    return file.write(bytes) == bytes.size() && file.flush();
}

bool HasSwitch(QStringView name)
{
    const QStringList& parameters = CommandLineParameters();
    for (qsizetype i = 0; i < std::min<qsizetype>(4, parameters.size()); ++i)
        if (SameSwitchText(parameters[i], name))
            return true;
    return false;
}
