/*
 * Works out the folders for the program's data, settings and temporary files, and makes the
 * private ones on demand. The per-user folders go through ProductFolder, which joins the maker and
 * product names to a base location and leaves the making to MakePrivateFolder. Failure travels up
 * as an empty text, so a caller has to test for it before appending a file name.
 */
#include "platform/folders.h"

#include "platform/program_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto kMaker = "Vantorel";
constexpr auto kProduct = "Quorvane";
constexpr QFile::Permissions kPrivate = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// An empty folder stays empty, since a lone "/" would turn a failure into the root folder.
QString WithSlash(const QString& folder)
{
    return folder.isEmpty() || folder.endsWith('/') ? folder : folder + '/';
}

/// The folder of a product below a base location, or an empty text when the base is unknown or cannot be made.
QString ProductFolder(QStandardPaths::StandardLocation base, const QString& product, bool create)
{
    const QString root = QStandardPaths::writableLocation(base);
    if (root.isEmpty() || product.isEmpty())
        return {};
    const QString folder = WithSlash(root) + kMaker + '/' + product + '/';
    // Without create the path is given even when no such folder exists.
    if (create && !MakePrivateFolder(folder))
        return {};
    return folder;
}

/// This run's temporary folder. QTemporaryDir makes it with mode 0700 and removes it with its contents.
class RunTemporaryFiles {
public:
    RunTemporaryFiles() : m_folder(QDir::tempPath() + "/quorvane-XXXXXX") {}

    QString Folder() const { return m_folder.isValid() ? WithSlash(m_folder.path()) : QString(); }

private:
    // ProgramState owns this object through Instance, so the folder goes when that state is
    // destroyed.
    QTemporaryDir m_folder;
};

}  // namespace

bool MakePrivateFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString target = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    if (QFileInfo(target).isDir())
        return true;
    // Each missing level is made by itself, so that none of them is left open to other users.
    QStringList missing;
    // Climbs to the nearest folder that exists. With only /home/u there, /home/u/a/b leaves
    // /home/u/a and /home/u/a/b in the list, outermost first, the order in which mkdir can make
    // them.
    QString path = target;
    while (!QFileInfo::exists(path)) {
        missing.prepend(path);
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    const QDir dir;
    // A failed mkdir is no error when the folder is there by now, made by another process in the
    // meantime.
    for (const QString& level : std::as_const(missing))
        if (!dir.mkdir(level, kPrivate) && !QFileInfo(level).isDir())
            return false;
    return QFileInfo(target).isDir();
}

QString UserDataFolder()
{
    return MakerDataFolder(kProduct, true);
}

QString MakerDataFolder(const QString& product, bool create)
{
    return ProductFolder(QStandardPaths::GenericDataLocation, product, create);
}

QString UserConfigFolder()
{
    return ProductFolder(QStandardPaths::GenericConfigLocation, kProduct, true);
}

QString ProgramFolder()
{
    return WithSlash(QCoreApplication::applicationDirPath());
}

QString SharedDataFolder()
{
    return WithSlash(QDir::cleanPath(ProgramFolder() + "../share/quorvane"));
}

QString UserTempFolder()
{
    const QString cache = ProductFolder(QStandardPaths::GenericCacheLocation, kProduct, true);
    if (cache.isEmpty())
        return {};
    const QString folder = cache + "Temp/";
    return MakePrivateFolder(folder) ? folder : QString();
}

QString SystemTempFolder()
{
    return WithSlash(QDir::tempPath());
}

QString RunTempFolder()
{
    return Instance<RunTemporaryFiles>().Folder();
}

QString DocumentsFolder()
{
    return WithSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void PrepareRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray folder = QFile::encodeName(QDir::tempPath() + "/runtime-" + QString::number(::getuid()));
    ::mkdir(folder.constData(), 0700);
    // The result of mkdir is not needed: a folder from an earlier run makes it fail, and these
    // checks decide. lstat looks at a link itself, where stat would report its target.
    struct stat status {};
    if (::lstat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid() ||
        (status.st_mode & 0777) != 0700)
        return;
    qputenv("XDG_RUNTIME_DIR", folder);
}
