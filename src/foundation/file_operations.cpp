/*
 * Works on files through Qt's file classes and reports most failures by a false result. Single
 * copies, moves and folder copies all pass through CopyFileChecked, so its checks hold for each of
 * them. MatchingFiles picks the files for the folder copy and for the delete by mask. No state is
 * kept between calls: each one asks the disk again.
 */
#include "foundation/errors.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// Copying, moving, deleting and listing files, and their sizes and dates.

namespace {

constexpr qint64 kKilobyte = 1024;
constexpr qint64 kMegabyte = 1'048'576;
constexpr qint64 kGigabyte = 1'073'741'824;

/// The files of a folder, hidden ones included, that match the mask, by name.
QFileInfoList MatchingFiles(const QString& folder, const QString& mask)
{
    QFileInfoList matching;
    const QDir dir(folder);
    // The list is complete before a caller deletes or copies anything, so changes to the folder do
    // not disturb the walk.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (!entry.isDir() && MatchesFileMask(entry.fileName(), mask))
            matching.append(entry);
    return matching;
}

bool SameFile(const QString& a, const QString& b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    // canonicalFilePath resolves links and gives empty text for a missing file, so a target that
    // does not exist yet never counts as the source.
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

void TellMissingFolder(const QString& folder, bool showErrors)
{
    if (showErrors)
        ShowInformation(Format("Unable to change to the folder, %s.", folder));
}

}  // namespace

bool IsReadOnly(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.exists() && !(info.permissions() & QFile::WriteOwner);
}

bool ClearReadOnly(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.exists() && QFile::setPermissions(fileName, info.permissions() | QFile::WriteOwner);
}

bool CopyFileChecked(const QString& source, const QString& target, bool compareSizes)
{
    if (!FileExistsSafe(source) || target.isEmpty())
        return false;
    // Removing the target first would delete the source itself.
    if (SameFile(source, target))
        return false;
    // QFile::copy does not overwrite, so an existing target has to go first.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    if (!QFile::copy(source, target))
        return false;
    return !compareSizes || FileSize64(source) == FileSize64(target);
}

bool MoveFileChecked(const QString& source, const QString& target, bool compareSizes)
{
    if (!CopyFileChecked(source, target, compareSizes))
        return false;
    bool removed = QFile::remove(source);
    // A second try is made only when the source lacks the owner's write permission, which is then
    // added.
    if (!removed && IsReadOnly(source))
        removed = ClearReadOnly(source) && QFile::remove(source);
    // The source could not be deleted, so the copy goes, or the file would exist twice.
    if (!removed) {
        QFile::remove(target);
        return false;
    }
    return FileExistsSafe(target);
}

bool DeleteFilesByMask(const QString& folder, const QString& mask)
{
    // Checked before any file is touched: MatchesFileMask takes an empty mask as a match for every
    // name, which would empty the folder.
    if (folder.isEmpty() || mask.isEmpty())
        throw EError("No values specified");
    for (const QFileInfo& file : MatchingFiles(folder, mask))
        QFile::remove(file.filePath());
    return true;
}

bool CopyFolderFiles(const QString& sourceFolder, const QString& targetFolder, const FolderCopy& how)
{
    // Empty text means success; the first failure is kept here and shown in one place below. Files
    // copied before it stay in the target.
    QString failure;
    if (!FolderExists(sourceFolder)) {
        failure = "Error processing folder, " + sourceFolder;
    } else {
        const QString target = AddSlash(targetFolder);
        for (const QFileInfo& file : MatchingFiles(sourceFolder, how.Mask)) {
            const QString copy = target + file.fileName();
            if (how.SkipExisting && QFileInfo::exists(copy))
                continue;
            if (!CopyFileChecked(file.filePath(), copy)) {
                failure = "Error copying file, " + file.filePath();
                break;
            }
        }
    }
    if (failure.isEmpty())
        return true;
    if (how.ShowErrors)
        ShowError(failure);
    return false;
}

bool ListFiles(QStringList& list, const QString& folder, const FileListing& how)
{
    list.clear();
    if (!FolderExists(folder)) {
        TellMissingFolder(folder, how.ShowErrors);
        return false;
    }
    QDir::Filters filters = QDir::Files | QDir::NoDotAndDotDot;
    if (how.IncludeHidden)
        filters |= QDir::Hidden;
    if (how.IncludeSystem)
        filters |= QDir::System;
    if (how.IncludeFolders)
        filters |= QDir::Dirs;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(filters, QDir::Name)) {
        const QString name = entry.fileName();
        // Folders pass the same two tests as files, so with an ExtList of "*.jpg" a folder named
        // "photos" is left out even with IncludeFolders.
        if (!MatchesFileMask(name, how.Mask) || !FileMatchesExtList(name, how.ExtList))
            continue;
        // FullPaths wins over NoExtensions. filePath starts with the folder as it was given, so a
        // relative folder gives relative paths.
        if (how.FullPaths)
            list.append(entry.filePath());
        else if (how.NoExtensions)
            list.append(FileNameNoExt(name));
        else
            list.append(name);
    }
    return true;
}

bool ListFolders(QStringList& list, const QString& folder, bool fullPaths, DateTime notNewerThan, bool showErrors)
{
    list.clear();
    if (!FolderExists(folder)) {
        TellMissingFolder(folder, showErrors);
        return false;
    }
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // A default DateTime sets no limit; an entry changed exactly at the limit stays.
        if (notNewerThan > DateTime() && DateTime(entry.lastModified()) > notNewerThan)
            continue;
        list.append(fullPaths ? entry.filePath() : entry.fileName());
    }
    return true;
}

qint64 FileSize64(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.exists() && !info.isDir() ? info.size() : 0;
}

qint64 FileSizeKB(const QString& fileName)
{
    return FileSize64(fileName) / kKilobyte;
}

QString SizeText(qint64 bytes)
{
    if (bytes >= kGigabyte)
        return FormatDecimals(1, true, static_cast<double>(bytes) / kGigabyte) + " GB";
    const int decimals = bytes < 2 * kMegabyte ? 2 : bytes < 10 * kMegabyte ? 1 : 0;
    return FormatDecimals(decimals, true, static_cast<double>(bytes) / kMegabyte) + " MB";
}

QString BytesToText(qint64 bytes, bool showSmall)
{
    const qsizetype digits = QString::number(bytes).size();
    // Without showSmall both digit limits are 0, so plain bytes are never shown: 400 gives "0 KB"
    // and 999 gives "1 KB". With it, up to three digits stay as bytes, and 1000 gives (1000 + 512)
    // / 1024, so "1 KB".
    if (digits > 6 * int{showSmall} && bytes >= kMegabyte) {
        const qint64 rounded = bytes + 512;
        if (rounded < 10 * kMegabyte)
            return Format("%.2f MB", static_cast<double>(rounded) / kMegabyte);
        return Format("%d MB", rounded / kMegabyte);
    }
    if (digits > 3 * int{showSmall})
        return Format("%d KB", (bytes + 512) / kKilobyte);
    return Format("%d bytes", bytes);
}

DateTime FileDateSafe(const QString& fileName, bool creationTime)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return {};
    // birthTime is invalid where the file system keeps none; the last change then stands in.
    const QDateTime created = creationTime ? info.birthTime() : QDateTime();
    return DateTime(created.isValid() ? created : info.lastModified());
}

DateTime FileTimeToDateTime(qint64 fileTime)
{
    // 100 ns steps from 1601-01-01 to the Unix epoch.
    constexpr qint64 kEpochDifference = 116'444'736'000'000'000;
    if (fileTime == 0)
        return {};
    // 132,223,104,000,000,000 less the difference, divided by the 10,000,000 steps of a second,
    // gives 1,577,836,800, the start of 2020 in UTC.
    const qint64 seconds = (fileTime - kEpochDifference) / 10'000'000;
    return DateTime(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
}
