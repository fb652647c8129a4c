/*
 * Walks a folder tree depth first and reports folders and matching files through callbacks.
 * Execute clears the stop flag, compiles the masks and starts a Walk, whose Enter reports a
 * folder, lists it once, reports its files and then calls itself for the sub-folders that PassOver
 * lets through. The flag stopped_ is tested before each file and each folder, so a callback can
 * end the walk.
 */
#include "imaging/disk_scan.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {

using FolderIdentity = std::pair<dev_t, ino_t>;

struct Entry {
    QString Name;
    bool Folder = false;
    bool Regular = false;
};

/// The entries of one folder in name order, links taken as what they point to. A link that points nowhere is a
/// system entry: neither a file nor a folder.
std::vector<Entry> ListFolder(const QString& folder)
{
    std::vector<Entry> entries;
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        struct stat status {};
        Entry entry{name};
        if (::stat(QFile::encodeName(folder + u'/' + name).constData(), &status) == 0) {
            entry.Folder = S_ISDIR(status.st_mode);
            entry.Regular = S_ISREG(status.st_mode);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool IsInside(const QString& path, const QString& folder)
{
    const QString base = QDir::cleanPath(folder);
    // The added slash keeps "/data/pictures" from counting as inside "/data/pic"; the root already
    // ends in one.
    return path == base || path.startsWith(base == u"/" ? base : base + u'/');
}

}  // namespace

struct TDiskScan::Walk {
    TDiskScan& Scan;
    // Lives for one Execute, so a second scan enters the same folders again.
    std::set<FolderIdentity> Visited;

    void Enter(const QString& folder)
    {
        struct stat status {};
        if (Scan.stopped_ || ::stat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
            return;
        // Marking the folder before its entries are walked is what stops a link to an ancestor
        // from recursing without end.
        if (!Visited.insert({status.st_dev, status.st_ino}).second)
            return;
        Scan.DirFound(folder);
        const std::vector<Entry> entries = ListFolder(folder);
        const QString prefix = folder == u"/" ? folder : folder + u'/';
        for (const Entry& entry : entries) {
            if (Scan.stopped_)
                return;
            if (entry.Folder)
                continue;
            if (!Scan.IncludeHiddenFiles && entry.Name.startsWith(u'.'))
                continue;
            if (!Scan.IncludeSystemFiles && !entry.Regular)
                continue;
            if (Scan.MatchesMask(entry.Name) && Scan.OnFileFound)
                Scan.OnFileFound(Scan, prefix + entry.Name);
        }
        if (!Scan.RecurseDirectories)
            return;
        // The files of this folder have been reported by now, and the same listing serves both
        // passes. After a Stop the remaining calls of Enter return at once.
        for (const Entry& entry : entries)
            if (entry.Folder && !Scan.PassOver(prefix + entry.Name, entry.Name))
                Enter(prefix + entry.Name);
    }
};

// PassOver compares these names with case, so each spelling to be recognised stands in the list.
TDiskScan::TDiskScan()
    : TempFolderNames({QStringLiteral("tmp"), QStringLiteral("temp"), QStringLiteral("Temp"), QStringLiteral("TEMP"),
                       QStringLiteral(".cache")})
{
}

TDiskScan::~TDiskScan() = default;

void TDiskScan::SetStartDirectory(const QString& folder)
{
    QString value = folder;
    while (value.size() > 1 && value.endsWith(u'/'))
        value.chop(1);
    startDirectory_ = value;
}

void TDiskScan::Execute()
{
    stopped_ = false;
    // The masks are compiled once here; a FileMask changed by a callback counts from the next
    // Execute.
    PrepareMasks();
    if (!startDirectory_.isEmpty()) {
        Walk walk{*this, {}};
        walk.Enter(startDirectory_);
    }
    if (OnScanFinish)
        OnScanFinish(*this);
}

void TDiskScan::DirFound(const QString& directory)
{
    if (OnDirFound)
        OnDirFound(*this, directory);
}

bool TDiskScan::PassOver(const QString& folder, const QString& name) const
{
    if (!IncludeHiddenFiles && name.startsWith(u'.'))
        return true;
    if (DocumentFoldersOnly && !IsInside(folder, QDir::homePath()))
        return true;
    if (IgnoreTempFolders &&
        (TempFolderNames.contains(name) || QDir::cleanPath(folder) == QDir::cleanPath(QDir::tempPath())))
        return true;
    return std::any_of(IgnoreFolders.begin(), IgnoreFolders.end(), [&](const QString& ignored) {
        // Every name contains the empty text, so without the isEmpty test an empty entry would
        // make the walk pass over every sub-folder.
        return IgnoreFoldersType == iftExactMatchForFolderName ? name == ignored
                                                               : !ignored.isEmpty() && name.contains(ignored);
    });
}

bool TDiskScan::MatchesMask(const QString& name) const
{
    // The pattern covers the whole name: "*.jpg" takes "A.JPG" but not "a.jpg.bak". With no masks
    // at all nothing matches.
    return std::any_of(masks_.begin(), masks_.end(),
                       [&](const QRegularExpression& mask) { return mask.match(name).hasMatch(); });
}

void TDiskScan::PrepareMasks()
{
    masks_.clear();
    for (const QString& part : FileMask.split(u';', Qt::SkipEmptyParts)) {
        const QString mask = part.trimmed();
        // "*.*" takes every name, also one without a point.
        const QString wildcard = mask == u"*.*" ? QStringLiteral("*") : mask;
        if (!wildcard.isEmpty())
            masks_.emplace_back(QRegularExpression::wildcardToRegularExpression(wildcard),
                                QRegularExpression::CaseInsensitiveOption);
    }
}
