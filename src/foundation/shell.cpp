#include "foundation/shell.h"

#include "foundation/errors.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

bool Exists(const QFileInfo& entry)
{
    return entry.exists() || entry.isSymLink();
}

bool HoldsWildcard(const QString& name)
{
    const QString last = name.sliced(name.lastIndexOf('/') + 1);
    return last.contains('*') || last.contains('?');
}

/// The entries that the names stand for, each a path that exists; false when a name stands for nothing.
bool Expand(const QStringList& names, QStringList& entries, QStringList& missing)
{
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        const QFileInfo entry(name);
        if (Exists(entry)) {
            entries.append(name);
        } else if (HoldsWildcard(name)) {
            const QString folder = entry.path();
            const QDir dir(folder);
            for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
                if (!file.isDir() && MatchesFileMask(file.fileName(), entry.fileName()))
                    entries.append(file.filePath());
        } else {
            missing.append(name);
        }
    }
    return missing.isEmpty();
}

bool DeleteEntry(const QString& path, bool toTrash)
{
    if (QFileInfo(path).canonicalFilePath() == u"/")
        return false;
    if (toTrash)
        return MoveToTrash(path);
    const QFileInfo entry(path);
    // A link is removed itself; what it points to stays.
    if (entry.isDir() && !entry.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

QString ConfirmationText(const QStringList& entries, bool toTrash)
{
    const QString what =
        entries.size() == 1 ? Format("\"%s\"", entries.first()) : Format("these %d items", entries.size());
    return toTrash ? Format("Are you sure you want to move %s to the trash?", what)
                   : Format("Are you sure you want to delete %s for good?", what);
}

}  // namespace

void ShellOpenVerb(const QString& file, const QString& parameters, ShellVerb verb)
{
    const QString target = file.isEmpty() ? parameters : file;
    const QString arguments = file.isEmpty() ? QString() : parameters;
    if (target.isEmpty())
        throw EError("No file was given to open.");

    const QFileInfo entry(target);
    bool done = false;
    switch (verb) {
    case ShellVerb::Open:
        if (entry.isFile() && entry.isExecutable())
            done = StartProgram(entry.absoluteFilePath(), QProcess::splitCommand(arguments));
        else
            done = OpenWithDesktop(target);
        break;
    case ShellVerb::Print: {
        const QString printer = QStandardPaths::findExecutable("lp");
        if (printer.isEmpty())
            throw EError("No print program (lp) is installed.");
        if (!entry.isFile())
            throw EError(Format("The file %s does not exist.", target));
        done = RunAndWait({.Program = printer, .Arguments = {entry.absoluteFilePath()}, .TimeoutMs = 60'000}) == 0;
        break;
    }
    case ShellVerb::Explore: done = OpenWithDesktop(entry.isDir() ? target : entry.absolutePath()); break;
    }
    if (!done)
        throw EError(Format("The desktop could not open %s.", target));
}

bool ShellOpenVerbBool(const QString& file, const QString& parameters, ShellVerb verb)
{
    try {
        ShellOpenVerb(file, parameters, verb);
        return true;
    } catch (const EError&) {
        return false;
    }
}

bool ShellOpen(const QString& file, const QString& parameters)
{
    return ShellOpenVerbBool(file, parameters, ShellVerb::Open);
}

bool PrintDocument(const QString& file)
{
    return ShellOpenVerbBool(file, {}, ShellVerb::Print);
}

void OpenDocument(const QString& document)
{
    if (!OpenWithDesktop(document))
        ShowWarning("Error encountered launching your web browser");
}

bool AddToRecentDocs(const QString& fileName)
{
    return AddToRecentDocuments(fileName);
}

bool ShellDeleteFiles(const QStringList& names, const ShellDeletion& how)
{
    QStringList entries;
    QStringList missing;
    Expand(names, entries, missing);
    if (how.Confirm && !entries.isEmpty() && !Confirm(ConfirmationText(entries, how.ToRecycleBin)))
        return false;

    QStringList failed = missing;
    bool cancelled = false;
    {
        const ProgressScope progress;
        qint64 done = 0;
        for (const QString& entry : std::as_const(entries)) {
            if (!how.Silent &&
                !UpdateProgress(
                    {.Caption = "Deleting", .Message = entry, .Position = ++done, .Total = entries.size()})) {
                cancelled = true;
                break;
            }
            if (!DeleteEntry(entry, how.ToRecycleBin))
                failed.append(entry);
        }
    }
    if (!failed.isEmpty() && how.ShowErrors)
        ShowError("These could not be deleted:\n" + failed.join('\n'));
    return failed.isEmpty() && !cancelled;
}

bool ShellDeleteFolder(const QString& folder, const ShellDeletion& how)
{
    const QString path = RemoveSlash(folder);
    if (path.isEmpty())
        return false;
    return ShellDeleteFiles({path}, how);
}

bool DeleteFolderQuiet(const QString& folder, bool showErrors)
{
    return ShellDeleteFolder(folder, {.ShowErrors = showErrors});
}

QStringList GetDroppedFiles(const QMimeData& data)
{
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            return {url.toLocalFile()};
    return {};
}
