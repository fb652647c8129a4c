#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Watching one folder, and its sub-folders when asked, for files that appear, go, change or are renamed.
//
// The kernel's change notices (inotify) are read on a thread of the watch's own, which waits on the notice
// descriptor and on a wake-up descriptor beside it; stopping wakes the thread and joins it, so it always ends of
// itself and never holds a lock when the watch goes. What it reads waits in a queue under a mutex, a descriptor wakes
// the owner's thread, and the events below run there. A sub-tree watch adds one kernel watch for each sub-folder, also
// for folders that appear later, and enters no folder twice (the same device and inode), so a folder link to an
// ancestor ends.

/// What happened to one name, in the order of the watch's change codes 1 to 5.
enum TPVFolderWatchAction {
    pvwaAdded,
    pvwaRemoved,
    pvwaModified,
    pvwaRenamedOldName,
    pvwaRenamedNewName,
};
using TPVFolderWatchActions = std::uint32_t;
constexpr TPVFolderWatchActions WatchActionBit(TPVFolderWatchAction action)
{
    return 1u << action;
}
inline constexpr TPVFolderWatchActions kAllWatchActions = 0x1F;

/// The kinds of change that are watched at all.
enum TPVFolderWatchFilter {
    pvwfFileName,
    pvwfDirName,
    pvwfAttributes,
    pvwfSize,
    pvwfLastWrite,
    pvwfLastAccess,
    pvwfCreation,
    pvwfSecurity,
};
using TPVFolderWatchFilters = std::uint32_t;
constexpr TPVFolderWatchFilters WatchFilterBit(TPVFolderWatchFilter filter)
{
    return 1u << filter;
}
inline constexpr TPVFolderWatchFilters kAllWatchFilters = 0xFF;

/// The error reported when more changes came at once than the kernel keeps: the folder must be read again.
inline constexpr int kWatchOverflowError = 1022;

/// One notice as the kernel writes it, read from a buffer of them.
struct TPVInotifyRecord {
    int Watch = 0;
    std::uint32_t Mask = 0;
    std::uint32_t Cookie = 0;
    QString Name;
};

/// The notices in a buffer that read() filled. A record that would run past the end ends the walk; a name stops at
/// its first zero byte or at the record's end.
std::vector<TPVInotifyRecord> ReadInotifyRecords(const char* data, std::size_t size);

class TPVFolderWatch;

/// What a watch tells its owner, on the owner's thread.
class TPVFolderWatchEvents {
public:
    /// A change of FileName, the watched folder with one path delimiter and the name relative to it.
    virtual void FolderWatchNotify(TPVFolderWatch& watch, TPVFolderWatchAction action, const QString& fileName) = 0;
    /// A failed read, or kWatchOverflowError when changes were lost; the watch goes on.
    virtual void FolderWatchError(TPVFolderWatch& watch, int errorCode, const QString& errorText) = 0;
    /// Watching started or stopped, or a setting changed.
    virtual void FolderWatchChange(TPVFolderWatch& watch) = 0;

protected:
    ~TPVFolderWatchEvents() = default;
};

class TPVFolderWatchThread;

class TPVFolderWatch : public QObject {
public:
    /// Events may be null: the watch then runs and reports nothing.
    explicit TPVFolderWatch(TPVFolderWatchEvents* events = nullptr);
    ~TPVFolderWatch() override;

    TPVFolderWatch(const TPVFolderWatch&) = delete;
    TPVFolderWatch& operator=(const TPVFolderWatch&) = delete;

    /// Starts watching; EPVException "No Path!" without a path, and the folder's own error when it cannot be
    /// watched (the watch stays idle). Nothing when watching already.
    void Start();
    /// Stops the thread and waits for it to end.
    void Stop();
    void Restart();
    bool Active() const { return m_thread != nullptr; }

    QString Path() const { return m_path; }
    /// Blanks around the name are dropped; names compare with case, as the file system does.
    void SetPath(const QString& value);
    bool WatchSubTree() const { return m_watchSubTree; }
    void SetWatchSubTree(bool value);
    TPVFolderWatchFilters WatchFilter() const { return m_watchFilter; }
    void SetWatchFilter(TPVFolderWatchFilters value);
    TPVFolderWatchActions WatchActions() const { return m_watchActions; }
    void SetWatchActions(TPVFolderWatchActions value);
    /// The read buffer in units of 532 bytes.
    int BufferEntries() const { return m_bufferEntries; }
    void SetBufferEntries(int value) { m_bufferEntries = value; }

    /// The kernel's event bits for WatchFilter.
    std::uint32_t NotifyMask() const;

    /// The id of the running thread in /proc/self/task, 0 when idle.
    int ThreadId() const;

private:
    friend class TPVFolderWatchThread;

    // What the thread read, waiting for the owner's thread: a change (code 1 to 5) or an error.
    struct Queued {
        std::uint64_t Generation;
        bool Error;
        int Code;
        QString Text;
    };

    /// On the thread: keeps the item and, when the queue was empty, wakes the owner's thread to deliver it.
    void Enqueue(Queued item);
    void DeliverQueued();

    void DoChange();
    void DoNotify(int actionCode, const QString& name);
    void DoError(int code, const QString& text);

    TPVFolderWatchEvents* m_events;
    QString m_path;
    bool m_watchSubTree = true;
    TPVFolderWatchFilters m_watchFilter = kAllWatchFilters;
    TPVFolderWatchActions m_watchActions = kAllWatchActions;
    int m_bufferEntries = 32;
    std::unique_ptr<TPVFolderWatchThread> m_thread;
    // Counts the threads started, so that what a stopped thread had queued is not reported.
    std::uint64_t m_generation = 0;
    std::mutex m_queueLock;
    std::vector<Queued> m_queue;
    // Written by the thread, read by a notifier on the owner's thread: no object of the toolkit crosses threads.
    int m_delivery = -1;
};
