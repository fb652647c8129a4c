#pragma once

#include "platform/date_time.h"

#include <QString>

#include <cstdint>
#include <memory>

// A walk over the entries of one folder, for the thumbnail views: no sorting and no recursion, so callers walk
// subfolders themselves.
//
// The pattern is a folder, "/" and a file mask. The mask matches a name without regard to case; "*" stands for any
// run of characters and "?" for one, and "*.*" matches every name, with a point or without. A mask without either is
// one name. Entries come in the order the file system keeps them. A hidden entry is one whose name starts with a
// point; "." and ".." are never returned. A link counts as what it points to, and a link that points nowhere as a
// file. The creation time is the file system's birth time where it keeps one, else the last-write time.

struct DirectoryStream;

/// What the walk knows of the entry it stands on.
struct TPVFindData {
    QString Name;
    bool Directory = false;
    bool Hidden = false;
};

class TPVDirContent {
public:
    /// Opens the walk and finds the first entry the mask matches. A folder that does not exist, or a mask that
    /// matches nothing, gives a walk whose first FindNext is false.
    explicit TPVDirContent(const QString& pattern);
    ~TPVDirContent();
    TPVDirContent(const TPVDirContent&) = delete;
    TPVDirContent& operator=(const TPVDirContent&) = delete;

    /// Moves to the next entry that matches the mask and the three choices, starting with the one the walk was
    /// opened on. True when there was one: its name goes to name and its properties to the fields below. After false
    /// the fields hold nothing meaningful.
    bool FindNext(QString& name, bool includeFiles, bool includeFolders, bool includeHidden);

    /// False before the first FindNext, true after it.
    bool Started = false;
    /// The entry the walk stands on.
    TPVFindData FindData;
    bool IsFolder = false;
    bool IsHidden = false;
    /// The size in bytes; 0 for a folder.
    std::int64_t Size = 0;
    /// Local times; 0 where the time cannot be given.
    DateTime CreationTime;
    DateTime LastWriteTime;

private:
    /// The next entry that the mask matches, into FindData; false at the end of the folder.
    bool FindMatching();

    std::unique_ptr<DirectoryStream> FindHandle;  ///< None when the walk found nothing.
    QString folder_;
    QString mask_;
};

/// Whether the name matches the file mask as the walk matches it.
bool MatchesFolderMask(const QString& name, const QString& mask);
