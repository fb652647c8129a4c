/*
 * Finds the add-in's library through the host's desktop entry, loads it, and holds the module it
 * makes until that is destroyed. The same library can instead be opened briefly by a registration
 * run, which calls one export and turns its result into an exit code. A module must be destroyed
 * before its library is unloaded, because its code lives there.
 */
#include "addin/host/addin_library.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

using namespace AddInHostInterface;

QString RegisteredAddInLibrary()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    QFile entry(folder + '/' + kDesktopEntryName);
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // The key is read from the entry's main group alone; a value is the rest of its line, as desktop entries have it.
    bool mainGroup = false;
    const QString key = QString::fromLatin1(kDesktopEntryLibraryKey);
    for (const QString& raw : QString::fromUtf8(entry.readAll()).split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith('[')) {
            // Set anew at each group header, so the same key under a later group such as "[Desktop
            // Action New]" is passed over.
            mainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!mainGroup)
            continue;
        const qsizetype equals = line.indexOf('=');
        // Splits at the first equals sign, so "key=a=b" gives "a=b"; a line that starts with the
        // sign has no key and is skipped.
        if (equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

LoadedAddIn::LoadedAddIn(const QString& fileName, AddInHost& host) : m_library(fileName)
{
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return;
    }
    auto create = reinterpret_cast<CreateFunction>(m_library.resolve(kCreateSymbol));
    m_destroy = reinterpret_cast<DestroyFunction>(m_library.resolve(kDestroySymbol));
    if (!create || !m_destroy) {
        m_error = QStringLiteral("%1 is no add-in: it lacks %2 or %3.").arg(fileName, kCreateSymbol, kDestroySymbol);
        // m_module is still null here, so DestroyModule will not call m_destroy after the unload.
        m_library.unload();
        return;
    }
    Create(create, host);
    if (!m_module)
        m_library.unload();
}

LoadedAddIn::LoadedAddIn(CreateFunction create, DestroyFunction destroy, AddInHost& host) : m_destroy(destroy)
{
    Create(create, host);
}

// A null result is taken as the module's refusal of kHostInterfaceVersion. The file name is empty
// when the functions came from this program.
void LoadedAddIn::Create(CreateFunction create, AddInHost& host)
{
    m_module = create(kHostInterfaceVersion, &host);
    if (!m_module)
        m_error = QStringLiteral("The add-in %1 is made for another version of the host.")
                      .arg(m_library.fileName().isEmpty() ? QStringLiteral("of this program") : m_library.fileName());
}

LoadedAddIn::~LoadedAddIn()
{
    DestroyModule();
    if (m_library.isLoaded())
        m_library.unload();
}

void LoadedAddIn::DestroyModule()
{
    if (m_module && m_destroy)
        m_destroy(m_module);
    // Makes a second call do nothing: HostSession::Finish calls this before the destructor does.
    m_module = nullptr;
}

std::optional<int> RunRegistration(const QStringList& arguments, const QString& hostProgram)
{
    if (arguments.value(0).compare(QLatin1String("/s"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const bool unregister = arguments.value(1).compare(QLatin1String("/u"), Qt::CaseInsensitive) == 0;
    const QString fileName = arguments.value(unregister ? 2 : 1);
    // The count must match exactly: "/s /u" has no file name and "/s a b" has one argument too
    // many, so both give 1.
    if (fileName.isEmpty() || arguments.size() != (unregister ? 3 : 2))
        return 1;
    QLibrary library(fileName);
    if (!library.load())
        return 1;
    int result = 1;
    if (unregister) {
        if (auto run = reinterpret_cast<UnregisterFunction>(library.resolve(kUnregisterSymbol)))
            result = run() == 0 ? 0 : 1;
    } else if (auto run = reinterpret_cast<RegisterFunction>(library.resolve(kRegisterSymbol))) {
        // A named variable keeps the bytes alive while the export reads the pointer.
        const QByteArray program = QDir::cleanPath(QDir(hostProgram).absolutePath()).toUtf8();
        result = run(program.constData()) == 0 ? 0 : 1;
    }
    library.unload();
    return result;
}
