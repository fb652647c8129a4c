/*
 * Copies, moves, deletes and renames files, and turns file lists into clipboard data and back. The
 * list wrappers run through ShellFileListOperation, which drops empty names, puts the switches
 * into one Operation and hands it to DeleteFiles or CopyOrMoveFiles. That object carries a failure
 * flag across the whole list, so the loops can go on after a bad file and still return false at
 * the end. On the clipboard side CreateFilesMimeData writes the cut state in several formats and
 * ReadFilesMimeData looks for each of them, so the two must change together.
 */
#include "imaging/shell_files.h"

#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "imaging/desktop_helpers.h"
#include "imaging/library_errors.h"
#include "platform/file_locks.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstdio>

namespace {

// The first line of this format is the word cut or copy, and each further line is one encoded URL.
const QString kGnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");
const QString kKdeCutSelection = QStringLiteral("application/x-kde-cutselection");
// The bare name is only compared with on reading, once the wrapper around it has been stripped;
// data goes out under the wrapped name below.
const QString kDropEffectName = QStringLiteral("Preferred DropEffect");
const QString kDropEffectFormat = QStringLiteral("application/x-qt-windows-mime;value=\"Preferred DropEffect\"");
constexpr quint32 kDropEffectMove = 2;

// An empty folder stays empty, since adding the delimiter would turn "no such folder" into the
// root.
QString WithDelimiter(const QString& folder)
{
    return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

QString SpecialFolder(QStandardPaths::StandardLocation location)
{
    return WithDelimiter(QStandardPaths::writableLocation(location));
}

// A file name of its own to move or copy over: "name (2).ext", "name (3).ext" and so on.
// A folder, or a name that begins with its only point, keeps its whole name before the number.
QString FreeName(const QString& folder, const QString& name, bool isFolder)
{
    // "photo.tar.gz" splits into "photo.tar" and "gz" and becomes "photo.tar (2).gz". "README" has
    // no suffix and ".profile" no base, so they become "README (2)" and ".profile (2)".
    const QFileInfo facts(name);
    const bool whole = isFolder || facts.completeBaseName().isEmpty() || facts.suffix().isEmpty();
    const QString base = whole ? name : facts.completeBaseName();
    const QString suffix = whole ? QString() : u'.' + facts.suffix();
    for (int number = 2;; ++number) {
        const QString candidate = QStringLiteral("%1/%2 (%3)%4").arg(folder, base).arg(number).arg(suffix);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

bool ExistsAt(const QString& path)
{
    // exists() follows a link and says no when its target is gone. The second test still counts
    // such a link as an entry, so it can be deleted and its name is not taken for free.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

bool RemoveEntry(const QString& path)
{
    const QFileInfo facts(path);
    // A link to a folder must not reach removeRecursively, which would empty the folder it points
    // to; QFile::remove takes away just the link.
    if (facts.isDir() && !facts.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

QString ItemsText(const QStringList& files)
{
    return files.size() == 1 ? QStringLiteral("\"%1\"").arg(QFileInfo(files.front()).fileName())
                             : QStringLiteral("these %1 items").arg(files.size());
}

// One run over one list. The switches are fixed at construction, and nothing clears the failure
// flag once Fail has set it, so each list needs an object of its own.
class Operation {
public:
    Operation(bool confirm, bool progress, bool verbose) : m_confirm(confirm), m_progress(progress), m_verbose(verbose)
    {
    }

    bool Failed() const { return m_failed; }

    void Fail(const QString& message)
    {
        // The flag is set whether or not messages are shown, so a quiet run still returns false.
        m_failed = true;
        if (m_verbose)
            ShowError(message);
    }

    // A delete asks first; a copy or a move asks only before it replaces something.
    bool ConfirmDelete(const QStringList& files, bool permanent)
    {
        if (!m_confirm)
            return true;
        return ::Confirm(permanent
                             ? QStringLiteral("Are you sure you want to delete %1 for good?").arg(ItemsText(files))
                             : QStringLiteral("Are you sure you want to move %1 to the trash?").arg(ItemsText(files)));
    }

    bool ConfirmReplace(const QString& target)
    {
        return !m_confirm || ::Confirm(QStringLiteral("\"%1\" exists already. Do you want to replace it?").arg(target));
    }

    // False means that the caller must stop. With the progress switch off the answer is always
    // true, so such a run cannot be cancelled from here.
    bool Progress(const QString& caption, int done, int total, const QString& current)
    {
        return !m_progress ||
               UpdateProgress({.Caption = caption, .Message = current, .Position = done, .Total = total});
    }

    // A copy of a file or a whole folder. A file that this process holds open is refused.
    bool Copy(const QString& source, const QString& target)
    {
        const QFileInfo facts(source);
        // isDir follows links, so a folder link passed in by the caller is copied as a real folder
        // with its contents. Only links met inside a folder are made again as links.
        if (facts.isDir()) {
            if (!QDir().mkpath(target)) {
                Fail(QStringLiteral("Cannot create the folder \"%1\".").arg(target));
                return false;
            }
            // Hidden and System entries must be listed too: Move deletes the source once this copy
            // reports success, and an entry left out here would be lost with it.
            QDirIterator entries(source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
            bool whole = true;
            while (entries.hasNext()) {
                const QString entry = entries.next();
                // A folder link is copied as the link, so a link to an ancestor cannot copy without end.
                if (QFileInfo(entry).isSymLink()) {
                    whole = QFile::link(QFileInfo(entry).symLinkTarget(), target + u'/' + entries.fileName()) && whole;
                    continue;
                }
                // The call stands before "&& whole" so that the remaining entries are still copied
                // after one has failed. The false result then keeps Move from deleting the source.
                whole = Copy(entry, target + u'/' + entries.fileName()) && whole;
            }
            return whole;
        }
        // This has to come before the QFile below is opened. Because folders recurse into Copy, it
        // also covers each file inside them.
        if (ProcessHasFileOpen(source)) {
            Fail(QStringLiteral("\"%1\" is in use by this program and cannot be copied.").arg(source));
            return false;
        }
        QFile file(source);
        // QFile::copy never overwrites, so CopyOrMoveFiles has to rename or remove an existing
        // target beforehand.
        if (!file.copy(target)) {
            Fail(QStringLiteral("Cannot copy \"%1\" to \"%2\": %3").arg(source, target, file.errorString()));
            return false;
        }
        return true;
    }

    bool Move(const QString& source, const QString& target)
    {
        // rename acts on a link itself and silently replaces an existing file, so the questions
        // about collisions must be settled before Move is called.
        if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
            return true;
        // EXDEV is the one error that copying can get round; after any other the source stays
        // where it is.
        if (errno != EXDEV) {
            Fail(QStringLiteral("Cannot move \"%1\" to \"%2\": %3").arg(source, target, qt_error_string(errno)));
            return false;
        }
        // Another file system: the source goes only once its copy is whole and closed.
        if (!Copy(source, target)) {
            RemoveEntry(target);
            return false;
        }
        // The copy is kept when this fails, because part of a source folder may already be gone.
        if (!RemoveEntry(source)) {
            Fail(QStringLiteral("\"%1\" was copied but cannot be removed.").arg(source));
            return false;
        }
        return true;
    }

private:
    bool m_confirm;
    bool m_progress;
    bool m_verbose;
    bool m_failed = false;
};

bool DeleteFiles(Operation& operation, const QStringList& files, bool toTrash)
{
    // A "no" here returns false without marking a failure, so no error message follows it.
    if (!operation.ConfirmDelete(files, !toTrash))
        return false;
    // The desktop's trash lies in the user's data folder, which a fresh home may not have yet. Without it the
    // toolkit's trash would put the files into the working folder, so then nothing goes.
    if (toTrash) {
        const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
        if (trash.startsWith(u'/') && !QDir().mkpath(trash + "/files")) {
            operation.Fail(QStringLiteral("Cannot use the trash \"%1\".").arg(trash));
            return false;
        }
        if (!trash.startsWith(u'/')) {
            operation.Fail(QStringLiteral("There is no trash to move the files to."));
            return false;
        }
    }
    const ProgressScope progress;
    for (int i = 0; i < files.size(); ++i) {
        // The position counts finished files: a list of four reports 0, 1, 2 and 3 here, and 4
        // after the loop. Cancelling stops before the current file, and what was deleted earlier
        // stays deleted.
        if (!operation.Progress(QStringLiteral("Deleting"), i, files.size(), files[i]))
            return false;
        if (!ExistsAt(files[i])) {
            operation.Fail(QStringLiteral("Cannot find \"%1\".").arg(files[i]));
            continue;
        }
        const bool done = toTrash ? QFile::moveToTrash(files[i]) : RemoveEntry(files[i]);
        if (!done)
            operation.Fail(QStringLiteral("Cannot delete \"%1\".").arg(files[i]));
    }
    // The answer is ignored, since nothing is left to cancel.
    operation.Progress(QStringLiteral("Deleting"), files.size(), files.size(), QString());
    return !operation.Failed();
}

bool CopyOrMoveFiles(Operation& operation, int kind, const QStringList& files, const QString& destination,
                     bool renameOnCollision)
{
    const QString folder = QDir::cleanPath(destination);
    if (!QFileInfo(folder).isDir()) {
        operation.Fail(QStringLiteral("The folder \"%1\" does not exist.").arg(destination));
        return false;
    }
    const QString caption = kind == kShellMove ? QStringLiteral("Moving") : QStringLiteral("Copying");
    const ProgressScope progress;
    // A refused replacement is no error and shows no message, but it still makes the result false,
    // so it is kept apart from the failure flag.
    bool refused = false;
    for (int i = 0; i < files.size(); ++i) {
        // Without the cleaning, a folder given as "/a/b/" would have an empty fileName(); cleaned
        // to "/a/b" it gives "b".
        const QString source = QDir::cleanPath(files[i]);
        if (!operation.Progress(caption, i, files.size(), source))
            return false;
        if (!ExistsAt(source)) {
            operation.Fail(QStringLiteral("Cannot find \"%1\".").arg(source));
            continue;
        }
        const QString name = QFileInfo(source).fileName();
        QString target = folder + u'/' + name;
        // canonicalFilePath is empty where nothing can be resolved, so a dangling link and a free
        // target would compare equal. ExistsAt(target) rules that out.
        const bool sameFile =
            QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath() && ExistsAt(target);
        // This must come before the collision handling, which could otherwise remove the target
        // and with it the source, or give the file a new number in its own folder.
        if (kind == kShellMove && sameFile)
            continue;  // a move onto itself
        // The order of the cases matters. Renaming comes first, so a copy into the file's own
        // folder yields "name (2)"; the same-file test comes before the replacement, which would
        // delete the source.
        if (ExistsAt(target)) {
            if (renameOnCollision) {
                target = FreeName(folder, name, QFileInfo(source).isDir());
            } else if (sameFile) {
                operation.Fail(QStringLiteral("\"%1\" cannot be copied onto itself.").arg(source));
                continue;
            } else if (!operation.ConfirmReplace(target)) {
                refused = true;
                continue;
            } else if (!RemoveEntry(target)) {
                operation.Fail(QStringLiteral("Cannot replace \"%1\".").arg(target));
                continue;
            }
        }
        if (kind == kShellMove)
            operation.Move(source, target);
        else
            operation.Copy(source, target);
    }
    operation.Progress(caption, files.size(), files.size(), QString());
    return !operation.Failed() && !refused;
}

QByteArray GnomeFileList(const QStringList& files, bool cut)
{
    QByteArray text = cut ? "cut" : "copy";
    for (const QString& file : files)
        text += '\n' + QUrl::fromLocalFile(file).toEncoded();
    return text;
}

}  // namespace

void ShellLaunchFile(const QString& fileName)
{
    // Testing first tells a missing file from one without a program. The error number is given
    // outright because the Qt test does not promise to set errno.
    if (!ExistsAt(fileName))
        throw EPVException(QStringLiteral("Cannot open \"%1\": %2").arg(fileName, qt_error_string(ENOENT)));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)))
        throw EPVException(QStringLiteral("Cannot open \"%1\": no program for it was found.").arg(fileName));
}

QString GetMyDocumentsFolder()
{
    return SpecialFolder(QStandardPaths::DocumentsLocation);
}
QString GetMyPicturesFolder()
{
    return SpecialFolder(QStandardPaths::PicturesLocation);
}
QString GetMyVideosFolder()
{
    return SpecialFolder(QStandardPaths::MoviesLocation);
}
QString GetDesktopFolder()
{
    return SpecialFolder(QStandardPaths::DesktopLocation);
}

bool ShellFileListOperation(int operation, const QStringList& files, const QString& destination, bool renameOnCollision,
                            bool allowUndo, bool showConfirmation, bool showProgress, bool verboseErrors)
{
    // Empty names are skipped without a message. A list that holds nothing else counts as nothing
    // to do and returns false.
    QStringList names;
    for (const QString& file : files)
        if (!file.isEmpty())
            names.push_back(file);
    if (names.isEmpty() || (operation != kShellDelete && destination.isEmpty()))
        return false;
    Operation run(showConfirmation, showProgress, verboseErrors);
    // For a delete, allowUndo chooses between the trash and removal for good. Copies and moves do
    // not use it, so the true that their wrappers pass has no effect.
    if (operation == kShellDelete)
        return DeleteFiles(run, names, allowUndo);
    // An unknown operation has to stop here, because CopyOrMoveFiles treats anything but
    // kShellMove as a copy.
    if (operation != kShellMove && operation != kShellCopy)
        return false;
    return CopyOrMoveFiles(run, operation, names, destination, renameOnCollision);
}

bool ShellCopyFileList(const QStringList& files, const QString& destination, bool renameOnCollision,
                       bool showConfirmation, bool showProgress, bool verboseErrors)
{
    return ShellFileListOperation(kShellCopy, files, destination, renameOnCollision, true, showConfirmation,
                                  showProgress, verboseErrors);
}

bool ShellMoveFileList(const QStringList& files, const QString& destination, bool renameOnCollision,
                       bool showConfirmation, bool showProgress, bool verboseErrors)
{
    return ShellFileListOperation(kShellMove, files, destination, renameOnCollision, true, showConfirmation,
                                  showProgress, verboseErrors);
}

bool ShellDeleteFileList(const QStringList& files, bool showConfirmation, bool showProgress, bool verboseErrors,
                         bool toTrash)
{
    return ShellFileListOperation(kShellDelete, files, QString(), false, toTrash, showConfirmation, showProgress,
                                  verboseErrors);
}

QString ShellRenameFile(const QString& fileName, const QString& newName)
{
    // Refusing a slash and the two dot names keeps the file in its own folder.
    if (newName.isEmpty() || newName.contains(u'/') || newName == u"." || newName == u"..")
        return QStringLiteral("\"%1\" is not a file name.").arg(newName);
    const QString target = QFileInfo(fileName).absolutePath() + u'/' + newName;
    // Keeping the same name counts as success. The test must precede the next one, which would
    // find the file itself and refuse.
    if (target == QFileInfo(fileName).absoluteFilePath())
        return QString();
    // rename would replace an existing file without asking.
    if (ExistsAt(target))
        return QStringLiteral("\"%1\" exists already.").arg(target);
    if (std::rename(QFile::encodeName(fileName).constData(), QFile::encodeName(target).constData()) != 0)
        return QStringLiteral("Cannot rename \"%1\": %2").arg(fileName, qt_error_string(errno));
    return QString();
}

// The result belongs to the caller. Both clipboard functions pass it to QClipboard::setMimeData,
// which takes ownership.
QMimeData* CreateFilesMimeData(const QStringList& files, bool cut)
{
    if (files.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls.push_back(QUrl::fromLocalFile(file));
    data->setUrls(urls);
    data->setData(kGnomeCopiedFiles, GnomeFileList(files, cut));
    if (cut)
        data->setData(kKdeCutSelection, QByteArrayLiteral("1"));
    // The value is written as four bytes, lowest first: a cut gives 2, 0, 0, 0 and a copy 5, 0, 0,
    // 0.
    const quint32 effect = cut ? kDropEffectMove : 1u | 4u;
    QByteArray effectBytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        effectBytes[i] = static_cast<char>((effect >> (8 * i)) & 0xFF);
    data->setData(kDropEffectFormat, effectBytes);
    return data;
}

bool ReadFilesMimeData(const QMimeData* data, QStringList& files, bool& isCut)
{
    files.clear();
    isCut = false;
    if (!data)
        return false;
    // The URL list has priority, and the lines of the GNOME format are read only when it is empty.
    // Their loop starts at 1 to skip the verb.
    QList<QUrl> urls = data->hasUrls() ? data->urls() : QList<QUrl>();
    const QByteArray gnome = data->data(kGnomeCopiedFiles);
    const QList<QByteArray> gnomeLines = gnome.split('\n');
    if (urls.isEmpty())
        for (qsizetype i = 1; i < gnomeLines.size(); ++i)
            if (!gnomeLines[i].trimmed().isEmpty())
                urls.push_back(QUrl::fromEncoded(gnomeLines[i].trimmed()));
    // Remote URLs are dropped. When no local file remains, the result is false and isCut stays
    // false, whatever the markers say.
    for (const QUrl& url : urls)
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.push_back(url.toLocalFile());
    if (files.isEmpty())
        return false;
    isCut =
        (!gnome.isEmpty() && gnomeLines.front().trimmed() == "cut") || data->data(kKdeCutSelection).trimmed() == "1";
    // The first format that bears the effect's name, in any case, decides.
    for (const QString& format : data->formats()) {
        // The eight characters of the wrapper's opening and the closing quote are cut off, so
        // kDropEffectFormat yields "Preferred DropEffect". A format without the wrapper is
        // compared as it stands.
        const qsizetype value = format.indexOf(QStringLiteral(";value=\""));
        const QString name = value < 0 ? format : format.mid(value + 8).chopped(format.endsWith(u'"') ? 1 : 0);
        if (name.compare(kDropEffectName, Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray bytes = data->data(format);
        if (bytes.size() >= 4) {
            quint32 effect = 0;
            // The cast to unsigned char prevents sign extension: a byte 0x80 held in a signed char
            // would otherwise fill all the higher bits.
            for (int i = 0; i < 4; ++i)
                effect |= quint32(static_cast<unsigned char>(bytes[i])) << (8 * i);
            // The effect can add a cut but never takes one back. It is compared as a whole, so 3
            // or 5 does not count as a move.
            isCut = isCut || effect == kDropEffectMove;
        }
        break;
    }
    return true;
}

bool CutFilesToClipboard(const QStringList& files)
{
    if (files.isEmpty() || !OpenClipboardRetry())
        return false;
    QGuiApplication::clipboard()->setMimeData(CreateFilesMimeData(files, true));
    return true;
}

bool CopyFilesToClipboard(const QStringList& files)
{
    // An empty list quietly returns false, but a clipboard that cannot be opened throws here,
    // while CutFilesToClipboard returns false for both.
    if (files.isEmpty())
        return false;
    if (!OpenClipboardRetry())
        throw EPVException(QStringLiteral("Cannot open clipboard"));
    QGuiApplication::clipboard()->setMimeData(CreateFilesMimeData(files, false));
    return true;
}

bool GetClipboardFiles(QStringList* files, bool& isCut)
{
    // Both outputs are cleared before anything can fail, so a false return never leaves old values
    // in them.
    isCut = false;
    if (files)
        files->clear();
    if (!OpenClipboardRetry())
        return false;
    // Reading into locals lets files be null for a caller that only asks whether there is a list
    // and whether it was cut.
    QStringList read;
    bool cut = false;
    if (!ReadFilesMimeData(QGuiApplication::clipboard()->mimeData(), read, cut))
        return false;
    isCut = cut;
    if (files)
        *files = read;
    return true;
}

Qt::DropAction FileDropEffect(TPVFileDragDropActions allowed, Qt::KeyboardModifiers modifiers)
{
    // The argument is a set of bits, so 3 allows both. Shift counts only then: with pvdaMove alone
    // the drop moves without it.
    const bool copy = allowed & pvdaCopy;
    const bool move = allowed & pvdaMove;
    if (copy && move)
        return modifiers & Qt::ShiftModifier ? Qt::MoveAction : Qt::CopyAction;
    return copy ? Qt::CopyAction : move ? Qt::MoveAction : Qt::IgnoreAction;
}
