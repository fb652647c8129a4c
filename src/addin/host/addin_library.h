#pragma once

#include "addin/addin_host.h"

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <optional>

// The add-in's library as the host finds, loads and registers it.
//
// The library is opened at run time with QLibrary rather than linked: the host must start and show the store without
// it while it is not registered, it loads whichever library the desktop entry names (the installed one, or a build
// of its own), and it unloads the library before it ends, as the add-in's life in the host requires.

/// The library that the host's desktop entry names; empty when there is no entry (the add-in is not registered) or it
/// names none.
QString RegisteredAddInLibrary();

/// One loaded library and its module.
class LoadedAddIn {
public:
    /// Opens the library and makes its module for the host; Module() is null when that failed, and Error() says why.
    LoadedAddIn(const QString& fileName, AddInHostInterface::AddInHost& host);
    /// A module made by functions of this program, as a library's would be.
    LoadedAddIn(AddInHostInterface::CreateFunction create, AddInHostInterface::DestroyFunction destroy,
                AddInHostInterface::AddInHost& host);
    /// Destroys the module (when Finish did not) and unloads the library.
    ~LoadedAddIn();
    LoadedAddIn(const LoadedAddIn&) = delete;
    LoadedAddIn& operator=(const LoadedAddIn&) = delete;

    AddInHostInterface::AddInModule* Module() const { return m_module; }
    QString Error() const { return m_error; }
    /// Destroys the module; the library stays open until the object goes.
    void DestroyModule();

private:
    void Create(AddInHostInterface::CreateFunction create, AddInHostInterface::AddInHost& host);

    QLibrary m_library;
    AddInHostInterface::DestroyFunction m_destroy = nullptr;
    AddInHostInterface::AddInModule* m_module = nullptr;
    QString m_error;
};

/// The registration run: "/s LIBRARY" registers, "/s /u LIBRARY" unregisters, both without a window. Gives the
/// program's exit code (0 when the library's export succeeded, 1 otherwise), or none when the arguments (without
/// the program's name) are no registration.
std::optional<int> RunRegistration(const QStringList& arguments, const QString& hostProgram);
