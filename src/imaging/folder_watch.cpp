/*
 * Watches a folder through inotify on a separate thread and reports the changes on the thread
 * whose event loop serves the TPVFolderWatch. The watch thread turns notices into relative paths,
 * pairs the halves of a move and passes the results to Enqueue, the one queue both threads share,
 * under a lock. An eventfd then wakes a socket notifier, and DeliverQueued calls the events
 * object. The thread copies its settings when it starts, so changing them on an active watch
 * restarts it. Each start has its own generation number, by which items left from an earlier
 * thread are recognised and dropped.
 */
#include "imaging/folder_watch.h"

#include "imaging/library_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <utility>

namespace {

// The watch's change codes, one more than TPVFolderWatchAction.
constexpr int kAddedCode = 1;
constexpr int kRemovedCode = 2;
constexpr int kModifiedCode = 3;
constexpr int kRenamedOldCode = 4;
constexpr int kRenamedNewCode = 5;

constexpr std::uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

// How long a move out of a folder waits for its move into another before it counts as a removal: the kernel writes
// the two notices one after the other, so they are normally read together.
constexpr int kMovePairWaitMs = 20;
// How long the thread rests after a failed read before it reads again, so that a folder that cannot be read does not
// flood its owner with errors.
constexpr int kFailedReadRestMs = 1000;

// An empty folder text stands for the watched root, so names directly in it get no leading "/".
QString JoinRelative(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? name : folder + u'/' + name;
}

}  // namespace

std::vector<TPVInotifyRecord> ReadInotifyRecords(const char* data, std::size_t size)
{
    std::vector<TPVInotifyRecord> records;
    constexpr std::size_t header = sizeof(inotify_event);
    std::size_t at = 0;
    // The offset never passes size, so this unsigned subtraction cannot wrap.
    while (size - at >= header) {
        inotify_event event;
        std::memcpy(&event, data + at, header);
        // A record whose name would run past the end of the data stops the parse and is left out.
        if (event.len > size - at - header)
            break;
        const char* name = data + at + header;
        // The kernel pads names with zero bytes, which event.len includes. A 5-byte name with a
        // len of 16 is cut to 5 bytes here, while the offset still moves on by the header and all
        // 16.
        const std::size_t nameLength = strnlen(name, event.len);
        records.push_back({event.wd, event.mask, event.cookie,
                           QFile::decodeName(QByteArray(name, static_cast<qsizetype>(nameLength)))});
        at += header + event.len;
    }
    return records;
}

// One run of the watch, from start to stop. The constructor opens the descriptors and sets the
// watches on the caller's thread, so that a failure can be thrown to whoever called Start. From
// then on the maps and pending moves belong to the new thread alone and need no lock. The owner
// must outlive this object, since the thread calls its Enqueue.
class TPVFolderWatchThread {
public:
    TPVFolderWatchThread(TPVFolderWatch& owner, std::uint64_t generation)
        : m_owner(owner), m_generation(generation), m_root(owner.Path()), m_subTree(owner.WatchSubTree()),
          m_filter(owner.WatchFilter()), m_mask(owner.NotifyMask()),
          m_buffer(static_cast<std::size_t>(std::max(owner.BufferEntries(), 1)) * 532)
    {
        // New, moved and deleted folders have to be followed even when the filter does not ask for
        // names; Reports then holds back those that were not asked for.
        if (m_subTree)
            m_mask |= kNameEvents;
        m_notices = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        // errno is taken here, before the calls in Close can change it.
        const int error = m_notices < 0 || m_wake < 0 ? errno : AddFolder(QString()) ? 0 : errno;
        if (error != 0 || m_folders.empty()) {
            // The destructor does not run when the constructor throws, so the descriptors are
            // closed here.
            Close();
            throw EPVException(QStringLiteral("Error trying to create file handle for \"%1\". Error code: %2")
                                   .arg(m_root)
                                   .arg(error != 0 ? error : ENOTDIR));
        }
        // Only a failure on the root is an error; a subfolder that cannot be watched is passed
        // over.
        if (m_subTree)
            AddSubFolders(QString());
        // The thread starts last, when everything it uses is set up.
        m_thread = std::thread([this] { Run(); });
    }

    ~TPVFolderWatchThread()
    {
        const std::uint64_t one = 1;
        // The wake-up counter cannot overflow from one write; the thread ends at its next poll.
        [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
        if (m_thread.joinable())
            m_thread.join();
        // The descriptors may be closed only after the join, as the thread polls and reads them
        // until then.
        Close();
    }

    TPVFolderWatchThread(const TPVFolderWatchThread&) = delete;
    TPVFolderWatchThread& operator=(const TPVFolderWatchThread&) = delete;

    // The thread notes its id as its first step.
    int ThreadId() const
    {
        // Blocks while the id is still 0, so a call right after the start does not return 0.
        m_threadId.wait(0);
        return m_threadId.load();
    }

private:
    // A watched folder: its path below the root, empty for the root itself, and its device and
    // inode, kept so that the entry in m_visited can be removed with it.
    struct Folder {
        QString Relative;
        std::pair<dev_t, ino_t> Identity;
    };
    // The first half of a move, held until the second half with the same cookie arrives or
    // FlushMoves turns it into a removal.
    struct PendingMove {
        std::uint32_t Cookie;
        QString Relative;
        bool IsFolder;
    };

    void Close()
    {
        if (m_notices >= 0)
            close(m_notices);
        if (m_wake >= 0)
            close(m_wake);
        m_notices = m_wake = -1;
    }

    QString FullPath(const QString& relative) const { return JoinRelative(m_root, relative); }

    // Watches one folder; false with errno set when it cannot be watched, true without a watch for a folder that is
    // watched already under another name.
    bool AddFolder(const QString& relative)
    {
        const QByteArray path = QFile::encodeName(FullPath(relative));
        struct stat facts {};
        if (stat(path.constData(), &facts) != 0)
            return false;
        if (!S_ISDIR(facts.st_mode)) {
            errno = ENOTDIR;
            return false;
        }
        const std::pair<dev_t, ino_t> identity{facts.st_dev, facts.st_ino};
        // inotify returns the same descriptor for the same inode, so a second watch would replace
        // the folder's path in m_folders with its other name.
        if (m_visited.count(identity) != 0)
            return true;
        // IN_ONLYDIR covers the moment since stat, in which the path may have become something
        // other than a folder.
        const int watch = inotify_add_watch(m_notices, path.constData(), m_mask | IN_ONLYDIR);
        if (watch < 0)
            return false;
        m_visited.insert(identity);
        m_folders[watch] = {relative, identity};
        return true;
    }

    // Every folder below a watched one, each entered once: a link back to an ancestor is met as visited. For a
    // folder just made, what was made in it before its watch existed is reported as added.
    void AddSubFolders(const QString& relative, std::vector<std::pair<QString, std::uint32_t>>* found = nullptr)
    {
        std::vector<QString> waiting{relative};
        while (!waiting.empty()) {
            const QString folder = std::move(waiting.back());
            waiting.pop_back();
            const QDir::Filters hidden = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
            if (found)
                for (const QFileInfo& entry : QDir(FullPath(folder)).entryInfoList(QDir::AllEntries | hidden))
                    found->emplace_back(JoinRelative(folder, entry.fileName()),
                                        IN_CREATE | (entry.isDir() ? IN_ISDIR : 0));
            const QStringList names = QDir(FullPath(folder)).entryList(QDir::Dirs | hidden);
            for (const QString& name : names) {
                const QString child = JoinRelative(folder, name);
                // AddFolder also returns true for a folder that is already watched. Only a grown
                // map shows that this one is new and must be walked; without that test a link to
                // an ancestor would be followed without end.
                const std::size_t before = m_folders.size();
                if (AddFolder(child) && m_folders.size() > before)
                    waiting.push_back(child);
            }
        }
    }

    void DropFolders(const QString& relative)
    {
        // The added "/" keeps similar names apart: dropping "pic" covers "pic/old" but not
        // "pictures". The map entries stay for now, as the IN_IGNORED notice needs them to find
        // the identity.
        for (auto it = m_folders.begin(); it != m_folders.end(); ++it)
            if (it->second.Relative == relative || it->second.Relative.startsWith(relative + u'/'))
                inotify_rm_watch(m_notices, it->first);  // IN_IGNORED then forgets it
    }

    // A watch follows the folder and not its path, so after a rename only the stored texts change.
    // From "a" to "b", "a/c" becomes "b" plus "/c".
    void RenameFolders(const QString& from, const QString& to)
    {
        for (auto& [watch, folder] : m_folders)
            if (folder.Relative == from)
                folder.Relative = to;
            else if (folder.Relative.startsWith(from + u'/'))
                folder.Relative = to + folder.Relative.mid(from.size());
    }

    // The kernel may send more than the filter asks for: one inotify event stands for several
    // filter bits, and a subtree watch always asks for name events. Each notice is therefore
    // tested again here. The groups must match those in NotifyMask.
    bool Reports(std::uint32_t mask) const
    {
        if (mask & kNameEvents)
            return m_filter & WatchFilterBit(mask & IN_ISDIR ? pvwfDirName : pvwfFileName);
        if (mask & IN_MODIFY)
            return m_filter & (WatchFilterBit(pvwfSize) | WatchFilterBit(pvwfLastWrite));
        if (mask & IN_ATTRIB)
            return m_filter & (WatchFilterBit(pvwfAttributes) | WatchFilterBit(pvwfLastWrite) |
                               WatchFilterBit(pvwfCreation) | WatchFilterBit(pvwfSecurity));
        if (mask & IN_ACCESS)
            return m_filter & WatchFilterBit(pvwfLastAccess);
        return false;
    }

    void Post(int code, const QString& relative, std::uint32_t mask)
    {
        if (Reports(mask))
            m_owner.Enqueue({m_generation, false, code, relative});
    }

    void PostError(int code, const QString& text) { m_owner.Enqueue({m_generation, true, code, text}); }

    void FlushMoves()
    {
        // No second half came, so the entry has left the watched tree. The watches of a folder
        // that left would go with it and keep reporting changes under the old path, so they are
        // removed.
        for (const PendingMove& move : m_moves) {
            if (move.IsFolder)
                DropFolders(move.Relative);
            Post(kRemovedCode, move.Relative, IN_MOVED_FROM | (move.IsFolder ? IN_ISDIR : 0));
        }
        m_moves.clear();
    }

    void Handle(const TPVInotifyRecord& record)
    {
        // This notice belongs to no watch, so it is handled before the lookup. Waiting moves are
        // forgotten because their second halves may be among what was lost.
        if (record.Mask & IN_Q_OVERFLOW) {
            m_moves.clear();
            PostError(kWatchOverflowError,
                      QStringLiteral("More changes came at once than could be kept; the folder must be read again."));
            return;
        }
        const auto folder = m_folders.find(record.Watch);
        // Notices already queued can still name a watch that has been forgotten.
        if (folder == m_folders.end())
            return;
        // The last notice of a watch, sent after DropFolders removed it or its folder was deleted.
        // Erasing the identity as well lets a later folder with the same inode be watched.
        if (record.Mask & IN_IGNORED) {
            m_visited.erase(folder->second.Identity);
            m_folders.erase(folder);
            return;
        }
        if (record.Name.isEmpty())
            return;  // the folder itself: its own parent reports it
        const QString relative = JoinRelative(folder->second.Relative, record.Name);
        const bool isFolder = record.Mask & IN_ISDIR;
        if (record.Mask & IN_CREATE) {
            // The new folder is watched before it is reported, so that what its owner makes in it on hearing of it
            // comes through the watch, and only once.
            std::vector<std::pair<QString, std::uint32_t>> found;
            if (isFolder && m_subTree && AddFolder(relative))
                AddSubFolders(relative, &found);
            Post(kAddedCode, relative, record.Mask);
            // The new folder is reported first, then what was found in it, each folder ahead of
            // its own content.
            for (const auto& [name, mask] : found)
                Post(kAddedCode, name, mask);
        } else if (record.Mask & IN_DELETE) {
            Post(kRemovedCode, relative, record.Mask);
        } else if (record.Mask & IN_MOVED_FROM) {
            m_moves.push_back({record.Cookie, relative, isFolder});
        } else if (record.Mask & IN_MOVED_TO) {
            // Both halves of a rename carry the same cookie. Renaming a.txt to b.txt reports the
            // old name and then the new one; without a waiting first half the entry came from
            // outside and counts as added.
            const auto from = std::find_if(m_moves.begin(), m_moves.end(),
                                           [&](const PendingMove& move) { return move.Cookie == record.Cookie; });
            if (from != m_moves.end()) {
                if (isFolder)
                    RenameFolders(from->Relative, relative);
                Post(kRenamedOldCode, from->Relative, record.Mask);
                Post(kRenamedNewCode, relative, record.Mask);
                m_moves.erase(from);
            } else {
                // A folder moved in is watched with all its subfolders, but only the folder itself
                // is reported, not its content.
                if (isFolder && m_subTree && AddFolder(relative))
                    AddSubFolders(relative);
                Post(kAddedCode, relative, record.Mask);
            }
        } else if (record.Mask & (IN_MODIFY | IN_ATTRIB | IN_ACCESS)) {
            Post(kModifiedCode, relative, record.Mask);
        }
    }

    // Waits for notices or the wake-up; false when woken.
    bool Wait(int timeoutMs, bool& timedOut)
    {
        pollfd waits[2] = {{m_wake, POLLIN, 0}, {m_notices, POLLIN, 0}};
        // During the rest after a failed read only the wake-up is polled, since waiting notices
        // would end the rest at once. The rest is recognised by its length, so the two timeouts
        // must stay different.
        const int count = poll(waits, timeoutMs == kFailedReadRestMs ? 1 : 2, timeoutMs);
        timedOut = count == 0;
        // An interrupted poll gives -1 and counts as not woken; the read that follows does not
        // block and simply finds nothing if no notice is there.
        return !(count > 0 && (waits[0].revents & POLLIN));
    }

    void Run()
    {
        m_threadId = static_cast<int>(gettid());
        m_threadId.notify_all();
        int rest = -1;
        for (;;) {
            bool timedOut = false;
            // The wait is 1000 ms after a failed read, 20 ms while half a move is pending, and
            // otherwise without limit.
            if (!Wait(rest >= 0 ? rest : m_moves.empty() ? -1 : kMovePairWaitMs, timedOut))
                return;
            const bool rested = rest >= 0;
            rest = -1;
            if (timedOut) {
                // The end of a rest says nothing about pending moves, as notices were not looked
                // at meanwhile. They get their own wait in the next round.
                if (!rested)
                    FlushMoves();
                continue;
            }
            const ssize_t got = read(m_notices, m_buffer.data(), m_buffer.size());
            if (got < 0) {
                if (errno == EAGAIN || errno == EINTR)
                    continue;
                const int error = errno;
                PostError(error, qt_error_string(error));
                rest = kFailedReadRestMs;
                continue;
            }
            for (const TPVInotifyRecord& record : ReadInotifyRecords(m_buffer.data(), static_cast<std::size_t>(got)))
                Handle(record);
        }
    }

    TPVFolderWatch& m_owner;
    const std::uint64_t m_generation;
    const QString m_root;
    const bool m_subTree;
    const TPVFolderWatchFilters m_filter;
    std::uint32_t m_mask;
    std::vector<char> m_buffer;
    int m_notices = -1;
    int m_wake = -1;
    // Keyed by watch descriptor. m_visited holds the same folders by device and inode, so the two
    // must change together.
    std::map<int, Folder> m_folders;
    std::set<std::pair<dev_t, ino_t>> m_visited;
    std::vector<PendingMove> m_moves;
    mutable std::atomic<int> m_threadId{0};
    std::thread m_thread;
};

TPVFolderWatch::TPVFolderWatch(TPVFolderWatchEvents* events) : m_events(events)
{
    m_delivery = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_delivery < 0)
        throw EPVException(QStringLiteral("Cannot watch folders: %1").arg(qt_error_string(errno)));
    auto* notifier = new QSocketNotifier(m_delivery, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        // The read sets the counter back to 0; otherwise the notifier would keep firing. It must
        // come before the queue is taken: the other way round, it could swallow the wake-up of an
        // item queued in between, which would then lie undelivered.
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = read(m_delivery, &count, sizeof count);
        DeliverQueued();
    });
}

TPVFolderWatch::~TPVFolderWatch()
{
    // Joined before the queue and the descriptor go.
    m_thread.reset();
    close(m_delivery);
}

void TPVFolderWatch::Start()
{
    if (m_path.isEmpty())
        throw EPVException(QStringLiteral("No Path!"));
    if (m_thread)
        return;
    // The new number makes whatever an earlier thread left in the queue stale. If the constructor
    // throws, m_thread stays empty and the watch is not running.
    m_thread = std::make_unique<TPVFolderWatchThread>(*this, ++m_generation);
    DoChange();
}

void TPVFolderWatch::Stop()
{
    if (!m_thread)
        return;
    // This waits for the thread to end, so nothing more is queued afterwards. Items already queued
    // stay there until DeliverQueued drops them.
    m_thread.reset();
    DoChange();
}

void TPVFolderWatch::Restart()
{
    Stop();
    Start();
}

void TPVFolderWatch::SetPath(const QString& value)
{
    const QString path = value.trimmed();
    if (path == m_path)
        return;
    // The value is stored before the restart, because the new thread's constructor asks its owner
    // for it. If that start throws, the watch is left stopped with the new path.
    m_path = path;
    if (Active())
        Restart();
    DoChange();
}

void TPVFolderWatch::SetWatchSubTree(bool value)
{
    if (value == m_watchSubTree)
        return;
    m_watchSubTree = value;
    if (Active())
        Restart();
    DoChange();
}

void TPVFolderWatch::SetWatchFilter(TPVFolderWatchFilters value)
{
    if (value == m_watchFilter)
        return;
    m_watchFilter = value;
    if (Active())
        Restart();
    DoChange();
}

void TPVFolderWatch::SetWatchActions(TPVFolderWatchActions value)
{
    if (value == m_watchActions)
        return;
    // The actions are applied in DoNotify, not by the thread. The restart still matters: changes
    // queued before it carry the old generation and are not delivered.
    m_watchActions = value;
    if (Active())
        Restart();
    DoChange();
}

// Translates the filter into inotify events, which are coarser: pvwfLastWrite alone asks for both
// IN_MODIFY and IN_ATTRIB.
std::uint32_t TPVFolderWatch::NotifyMask() const
{
    std::uint32_t mask = 0;
    if (m_watchFilter & (WatchFilterBit(pvwfFileName) | WatchFilterBit(pvwfDirName)))
        mask |= kNameEvents;
    if (m_watchFilter & (WatchFilterBit(pvwfSize) | WatchFilterBit(pvwfLastWrite)))
        mask |= IN_MODIFY;
    if (m_watchFilter & (WatchFilterBit(pvwfAttributes) | WatchFilterBit(pvwfLastWrite) | WatchFilterBit(pvwfCreation) |
                         WatchFilterBit(pvwfSecurity)))
        mask |= IN_ATTRIB;
    if (m_watchFilter & WatchFilterBit(pvwfLastAccess))
        mask |= IN_ACCESS;
    return mask;
}

int TPVFolderWatch::ThreadId() const
{
    return m_thread ? m_thread->ThreadId() : 0;
}

void TPVFolderWatch::DoChange()
{
    if (m_events)
        m_events->FolderWatchChange(*this);
}

void TPVFolderWatch::Enqueue(Queued item)
{
    bool first = false;
    {
        const std::lock_guard lock(m_queueLock);
        // Only the item that finds the queue empty writes to the eventfd. The ones behind it are
        // taken in the same pass, so a burst does not cost a wake-up for each change.
        first = m_queue.empty();
        m_queue.push_back(std::move(item));
    }
    if (first) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_delivery, &one, sizeof one);
    }
}

void TPVFolderWatch::DeliverQueued()
{
    std::vector<Queued> items;
    {
        const std::lock_guard lock(m_queueLock);
        // The items are taken out under the lock but delivered without it. A handler may call
        // Stop, which waits for the thread; if the lock were still held and the thread were
        // waiting for it in Enqueue, neither could go on.
        items.swap(m_queue);
    }
    // An event may stop or restart the watch: what the thread before had read is dropped then.
    for (const Queued& item : items) {
        // Tested for each item, since the handler of the one before may have changed either value.
        if (item.Generation != m_generation || !m_thread)
            continue;
        if (item.Error)
            DoError(item.Code, item.Text);
        else
            DoNotify(item.Code, item.Text);
    }
}

void TPVFolderWatch::DoNotify(int actionCode, const QString& name)
{
    if (!m_events)
        return;
    const auto action = static_cast<TPVFolderWatchAction>(actionCode - 1);
    if (!(m_watchActions & WatchActionBit(action)))
        return;
    // A root path of "/" already ends in the delimiter and does not get a second one.
    const QString folder = m_path.endsWith(u'/') ? m_path : m_path + u'/';
    m_events->FolderWatchNotify(*this, action, folder + name);
}

// Errors do not pass through the action choice, so they are reported whatever actions are
// selected.
void TPVFolderWatch::DoError(int code, const QString& text)
{
    if (m_events)
        m_events->FolderWatchError(*this, code, text);
}
