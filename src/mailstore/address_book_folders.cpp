#include "mailstore/address_book_folders.h"

#include "foundation/files.h"
#include "foundation/ini_file.h"
#include "foundation/registry.h"

#include <QFileInfo>
#include <QProcessEnvironment>

namespace {

constexpr qsizetype kLongestExpandedPath = 1024;

QString StoreKey()
{
    return QStringLiteral("\\Software\\Microsoft\\Outlook Express");
}

QString StoreRootName()
{
    return QStringLiteral("Store Root");
}

/// The registry writes its paths with back slashes; the files here are reached with forward ones.
QString RegistryPath(const QString& path)
{
    return QString(path).replace(u'\\', u'/');
}

}  // namespace

QString ExpandEnvironmentText(const QString& text)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString expanded;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'%', at);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'%', open + 1);
        if (close < 0) {
            expanded += text.sliced(at);
            break;
        }
        const QString name = text.sliced(open + 1, close - open - 1);
        expanded += text.sliced(at, open - at);
        if (!name.isEmpty() && environment.contains(name)) {
            expanded += environment.value(name);
            at = close + 1;
        } else {
            // Not a variable: the first "%" stands, and the second may open one.
            expanded += u'%';
            at = open + 1;
        }
    }
    return expanded.left(kLongestExpandedPath);
}

QString DbxStoreFolder()
{
    QString root = RegReadValue(StoreKey(), StoreRootName());
    if (root.isEmpty()) {
        const QString identity = RegReadValue("\\Identities", "Default User ID");
        if (!identity.isEmpty())
            root = RegReadValue("\\Identities\\" + identity + StoreKey() + "\\5.0", StoreRootName());
    }
    return root.isEmpty() ? QString() : RemoveSlash(RegistryPath(ExpandEnvironmentText(root)));
}

QString EudoraDataFolder()
{
    const QString commandLine = RegReadValue("Software\\Qualcomm\\Eudora\\CommandLine", "current").trimmed();
    if (commandLine.isEmpty())
        return {};
    const QString program = RegistryPath(commandLine.section(u' ', 0, 0));
    const IniFile settings(QFileInfo(program).path() + "/deudora.ini");
    const QString folder = settings.ReadString("Settings", "DataFolder");
    return folder.isEmpty() ? QString() : RemoveSlash(RegistryPath(folder));
}
