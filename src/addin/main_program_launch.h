#pragma once

#include "platform/desktop.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

// How the add-in starts the main program: with one switch and the EntryIDs of the items that a command concerns, or
// with the path of a saved message. The program is started by its path with its arguments as a list, never through
// a shell, so an EntryID or a path is always one argument of its own, whatever characters it holds.
//
// Two or more EntryIDs, and a saved message, go over in a file in the user's own temporary folder. The add-in never
// deletes a file that it handed over: the main program does once it has read it. Each file is made new, readable by
// the user alone, under the first free name of its series, so that no file of another program or user is ever
// written into and two clicks never share a file.

/// The processes that the add-in starts. The add-in uses this default; a test provides one that records what it was
/// given.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    /// Starts a program and does not wait for it; an empty working folder keeps ours. False, with the system's
    /// reason, when it cannot be started.
    virtual bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder,
                               QString& error);
    /// As RunAndWait of the platform.
    virtual int RunAndWait(const ProgramRun& run);
};

/// The EntryIDs that an item can be found by: a text with at least one character that is not a digit, a blank, a
/// no-break space, a backspace, a line break, a comma, a hyphen, a full stop or a colon.
bool IsAcceptableEntryID(const QString& entryID);

/// A file made for the main program, open for writing.
struct HandOverFile {
    QString Path;
    std::unique_ptr<QFile> File;
};
/// Makes the first free file of a series in the user's temporary folder: the name itself, then the name with "_2",
/// "_3" and so on before its extension, up to 20000000. Raises EError when none can be made.
HandOverFile NewHandOverFile(const QString& name);
/// Writes the EntryIDs into a new "~EIDTEMP.eid", one a line, every line ended by CR LF, in UTF-8 without a
/// byte-order mark, and gives its path. Raises EError when it cannot.
QString SaveEntryIDList(const QStringList& entryIDs);

/// The main program's file: the registry's "EXEPath" when that names a file, else the installed program when that
/// exists, else the registry's text as it is (possibly empty).
QString MainProgramPath();
/// Where the main program is installed.
QString InstalledMainProgram();

/// Starts the main program with the non-empty ones of the two arguments. When the first attempt fails it tries once
/// more from the program's own folder; when that fails too, or no program is found, it shows "An error was
/// encountered launching Quorvane: " with the reason and, in brackets, the code of the first attempt (969 when
/// there was none).
void LaunchMainProgram(const QString& first, const QString& second = {});

/// Starts the main program with "/" and the letter, and with the EntryIDs when there are any: one as it is, two or
/// more in a list file. A list file that cannot be written raises EError before anything starts.
void RunMainProgramCommand(QChar letter, const QStringList* entryIDs = nullptr);
