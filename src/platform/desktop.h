#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What the desktop does for the program: opening documents and addresses, the trash, and child processes.
// A child process is started with its arguments as a list and never through a shell, so no argument can become a
// command of its own.

class QUrl;

class SystemDesktopOpener;

/// The desktop's side of opening. The program opens through SystemDesktopOpener; a test provides one that records
/// what it was given.
class DesktopOpener {
public:
    using Standby = SystemDesktopOpener;

    virtual ~DesktopOpener() = default;
    virtual bool Open(const QUrl& url) = 0;
};

/// Opens through the desktop's own associations.
class SystemDesktopOpener : public DesktopOpener {
public:
    bool Open(const QUrl& url) override;
};

/// Opens a file or folder with the program that the desktop associates with it, or an address such as
/// "https://..." or "mailto:..." with the user's browser or mail program.
bool OpenWithDesktop(const QString& fileOrAddress);

/// Moves a file or folder to the user's trash, where the file manager can restore it from.
bool MoveToTrash(const QString& path);

/// Starts a program and does not wait for it.
bool StartProgram(const QString& program, const QStringList& arguments);

struct ProgramRun {
    QString Program;  ///< A name found on the search path, or a full path.
    QStringList Arguments;
    QString WorkingFolder;  ///< Empty gives the program's current folder.
    int TimeoutMs = -1;     ///< -1 waits for as long as the program runs.
    /// Written to the program's standard input, which is closed after it. Without it the program reads ours.
    std::optional<QByteArray> Input;
};
/// Runs a program to its end while events go on, and gives its exit code; -1 when it cannot be started, crashes or
/// runs past the time-out, in which case it is killed.
int RunAndWait(const ProgramRun& run);

/// Adds a file to the desktop's list of recently used documents.
bool AddToRecentDocuments(const QString& fileName);

/// The program runs under a debugger.
bool RunningUnderDebugger();
