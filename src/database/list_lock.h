#pragma once

#include <QString>

/// The file "qvn_lock.lck" in a list's folder, which tells that a copy of the program is using the list. Every copy
/// that has the list open holds a shared lock on it, so several copies may share a list. The file is never removed
/// while any copy holds it: the last copy to let go removes it. A file that a copy left behind when it crashed is
/// held by nobody and simply taken over, so it never keeps a list from opening.
class ListLock {
public:
    static constexpr char kFileName[] = "qvn_lock.lck";

    ListLock() = default;
    ~ListLock();
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

    /// Takes the folder's lock file, letting go of the one held before. False when the file cannot be made, such as
    /// in a read-only folder; the list still opens then.
    bool Acquire(const QString& folder);
    void Release();
    bool Held() const { return m_fd >= 0; }
    QString FileName() const { return m_fileName; }

private:
    int m_fd = -1;
    QString m_fileName;
};
