#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// A walk over a folder tree that reports the files matching a mask and the folders it enters, for callers that
// gather pictures from a whole collection.
//
// The walk enters StartDirectory, reports it, then its matching files in name order, then walks each sub-folder in
// name order (with RecurseDirectories). A folder link is followed, but no folder is entered twice (the same device and
// inode), so a link to an ancestor ends the descent there. Nothing is opened: the walk lists folders and reads the
// entries' kinds only.
//
// Hidden means a name that starts with a point, for files and folders alike. A system file is an entry that is neither
// a regular file nor a folder (a device, a socket, a pipe). Temporary folders are those named in TempFolderNames, and
// the system's temporary folder itself; document folders are those inside the user's home folder.

enum TIgnoreFoldersType {
    iftExactMatchForFolderName,   ///< A folder is passed over when its name is one of IgnoreFolders (with case).
    iftMatchAnyTextInFolderName,  ///< ... when its name contains one of them (with case).
};

class TDiskScan {
public:
    TDiskScan();
    virtual ~TDiskScan();
    TDiskScan(const TDiskScan&) = delete;
    TDiskScan& operator=(const TDiskScan&) = delete;

    QString StartDirectory() const { return startDirectory_; }
    /// A trailing "/" is removed, except from "/" itself.
    void SetStartDirectory(const QString& folder);

    /// One mask or a ";" list of them, matched without regard to case; "*.*" matches every name, with a point or not.
    QString FileMask = QStringLiteral("*.*");
    bool RecurseDirectories = true;
    bool IncludeHiddenFiles = true;
    bool IncludeSystemFiles = true;
    bool DocumentFoldersOnly = false;
    bool IgnoreTempFolders = false;
    TIgnoreFoldersType IgnoreFoldersType = iftExactMatchForFolderName;
    /// The names of folders that the walk passes over (the start folder is always entered).
    QStringList IgnoreFolders;
    /// The folder names that count as temporary with IgnoreTempFolders.
    QStringList TempFolderNames;

    /// A matching file, with its full path.
    std::function<void(TDiskScan& sender, const QString& fileName)> OnFileFound;
    /// A folder that the walk entered, with its full path and no trailing "/".
    std::function<void(TDiskScan& sender, const QString& directory)> OnDirFound;
    std::function<void(TDiskScan& sender)> OnScanFinish;

    /// Walks the tree; OnScanFinish follows, also when the start folder does not exist or Stop ended the walk early.
    void Execute();
    /// From an event: the walk ends after the entry being reported.
    void Stop() { stopped_ = true; }
    bool Stopped() const { return stopped_; }

protected:
    /// A folder entered; calls OnDirFound when it is assigned.
    virtual void DirFound(const QString& directory);

private:
    struct Walk;
    bool PassOver(const QString& folder, const QString& name) const;
    bool MatchesMask(const QString& name) const;
    void PrepareMasks();

    QString startDirectory_;
    bool stopped_ = false;
    std::vector<QRegularExpression> masks_;
};
