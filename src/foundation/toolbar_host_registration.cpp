#include "foundation/toolbar_host_registration.h"

#include "foundation/errors.h"
#include "foundation/product_registry.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

/// A desktop entry's Exec key takes the program in double quotes, with these four characters escaped inside them,
/// and a percent sign doubled, as it starts a field code.
QString QuotedExecArgument(const QString& program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
        if (c == u'%')
            quoted += c;
    }
    // The Exec key is itself a string value, whose escapes come first: each backslash is written twice.
    return u'"' + quoted.replace(u'\\', QStringLiteral("\\\\")) + u'"';
}

void WriteDesktopEntry(const QString& fileName, const QString& hostProgram)
{
    if (hostProgram.contains(u'\n') || hostProgram.contains(u'\r'))
        throw EError("The toolbar program's path cannot be written into a desktop entry: " + hostProgram);
    if (!QDir().mkpath(QFileInfo(fileName).path()))
        throw EError("The folder of the desktop entry cannot be made: " + QFileInfo(fileName).path());
    const QString text = "[Desktop Entry]\n"
                         "Type=Application\n"
                         "Name=Quorvane Toolbar\n"
                         "Comment=The Quorvane toolbar beside your mail folders\n"
                         "Exec=" +
                         QuotedExecArgument(hostProgram) +
                         "\n"
                         "Categories=Office;Email;\n"
                         "Terminal=false\n";
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw EError(file.errorString() + ": " + fileName);
}

}  // namespace

QString ToolbarHostProgram()
{
    return ProgramFolder() + ToolbarHost::kProgramName;
}

QString ToolbarHostDesktopEntry()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           "/applications/quorvane-addin-host.desktop";
}

void RegisterToolbarHost(const QString& hostProgram)
{
    const QString entry = ToolbarHostDesktopEntry();
    WriteDesktopEntry(entry, hostProgram);
    try {
        ProductRegWrite(ToolbarHost::kRegisteredValue, "True");
        ProductRegWrite(ToolbarHost::kVersionValue, ToolbarHost::kVersion);
    } catch (const EError&) {
        QFile::remove(entry);
        try {
            ProductRegWrite(ToolbarHost::kRegisteredValue, "False");
        } catch (const EError&) {
        }
        throw;
    }
}

void UnregisterToolbarHost()
{
    ProductRegWrite(ToolbarHost::kRegisteredValue, "False");
    const QString entry = ToolbarHostDesktopEntry();
    QFile file(entry);
    if (file.exists() && !file.remove())
        throw EError(file.errorString() + ": " + entry);
}
