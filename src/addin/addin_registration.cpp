#include "addin/addin_registration.h"

#include "addin/addin_controls.h"
#include "addin/addin_host.h"
#include "addin/toolbar_values.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// A value of a desktop entry: its escapes for the backslash and the control characters.
QString EntryValue(const QString& text)
{
    QString value;
    for (const QChar c : text) {
        if (c == u'\\')
            value += "\\\\";
        else if (c == u'\n')
            value += "\\n";
        else if (c == u'\t')
            value += "\\t";
        else if (c == u'\r')
            value += "\\r";
        else
            value += c;
    }
    return value;
}

// One argument of the Exec key, quoted so that no character of a path is read as anything else. The quoting is the
// key's own; the value's escapes come on top of it.
QString ExecArgument(const QString& text)
{
    QString quoted = "\"";
    for (const QChar c : text) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return EntryValue(quoted + '"');
}

}  // namespace

QString AddInDesktopEntryPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        return {};
    return folder + "/applications/" + AddInHostInterface::kDesktopEntryName;
}

bool RegisterAddIn(const QString& hostProgram, const QString& libraryPath)
{
    const QString path = AddInDesktopEntryPath();
    // The field codes of the Exec key begin with a percent sign, so a path that holds one cannot stand there.
    if (path.isEmpty() || hostProgram.contains(u'%')) {
        AddToDebugLog("RegisterAddIn", "No desktop entry for %s", hostProgram);
        return false;
    }
    const QString entry = QString("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Mail with the Quorvane toolbar\n"
                                  "Comment=%1\n"
                                  "Exec=%2\n"
                                  "Icon=quorvane\n"
                                  "Terminal=false\n"
                                  "Categories=Office;Email;\n"
                                  "%3=%4\n")
                              .arg(kAddInName, ExecArgument(hostProgram), AddInHostInterface::kDesktopEntryLibraryKey,
                                   EntryValue(libraryPath));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry.toUtf8()) < 0 || !file.commit()) {
        AddToDebugLog("RegisterAddIn", "An error was encountered registering the Quorvane toolbar: %s",
                      file.errorString());
        return false;
    }
    try {
        ToolbarRegWrite(ToolbarValues::kRegistered, "True");
        VendorRegWriteInt(ToolbarValues::kVersion, ToolbarValues::kToolbarVersionNumber);
    } catch (const EError& error) {
        AddToDebugLog("RegisterAddIn", "An error was encountered registering the Quorvane toolbar: %s",
                      error.Message());
        return false;
    }
    return true;
}

bool UnregisterAddIn()
{
    try {
        ToolbarRegWrite(ToolbarValues::kRegistered, "False");
    } catch (const EError& error) {
        AddToDebugLog("UnregisterAddIn", "An error was encountered unregistering the Quorvane toolbar: %s",
                      error.Message());
        return false;
    }
    const QString path = AddInDesktopEntryPath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;
    if (!QFile::remove(path)) {
        AddToDebugLog("UnregisterAddIn", "The desktop entry %s cannot be removed", path);
        return false;
    }
    return true;
}
