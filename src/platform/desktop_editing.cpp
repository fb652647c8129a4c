/*
 * Finds the desktop's plain-text editor and builds the command line that opens a file in it.
 * DefaultTextEditor picks a desktop file from the association lists, DesktopEditorCommand turns
 * its Exec line into a program and arguments, and EditWithDesktop starts them. A stage that finds
 * nothing returns an empty result, which passes up to EditWithDesktop and sends the file to
 * OpenWithDesktop instead.
 */
#include "platform/desktop_editing.h"

#include "platform/desktop.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>

namespace {

constexpr auto kTextType = "text/plain";

/// The values of a key in a section of a desktop-style file, split at ";".
QStringList ReadListEntry(const QString& fileName, const QString& section, const QString& key)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream stream(&file);
    bool inSection = false;
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.startsWith(u'[')) {
            // The flag changes at each header, so an Exec line in a section other than "Desktop
            // Entry" is not read.
            inSection = line == u'[' + section + u']';
            continue;
        }
        if (!inSection || !line.startsWith(key + u'='))
            continue;
        // The first matching line decides: "text/plain=a.desktop;b.desktop;" gives two values, the
        // empty one at the end dropped.
        QStringList values = line.mid(key.size() + 1).split(u';', Qt::SkipEmptyParts);
        for (QString& value : values)
            value = value.trimmed();
        return values;
    }
    return {};
}

/// The desktop file of the default text editor.
QString DefaultTextEditor()
{
    // The order is the precedence: an earlier list wins.
    QStringList lists = QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation, "mimeapps.list");
    lists += QStandardPaths::locateAll(QStandardPaths::ApplicationsLocation, "mimeapps.list");
    lists += QStandardPaths::locateAll(QStandardPaths::ApplicationsLocation, "defaults.list");
    const auto firstExisting = [](const QStringList& names) {
        for (const QString& name : names) {
            const QString found = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, name);
            if (!found.isEmpty())
                return found;
        }
        return QString();
    };
    for (const QString& list : lists)
        if (const QString found = firstExisting(ReadListEntry(list, "Default Applications", kTextType));
            !found.isEmpty())
            return found;
    // Consulted last, as the cache names programs that can open the type and not the chosen one.
    for (const QString& cache : QStandardPaths::locateAll(QStandardPaths::ApplicationsLocation, "mimeinfo.cache"))
        if (const QString found = firstExisting(ReadListEntry(cache, "MIME Cache", kTextType)); !found.isEmpty())
            return found;
    return {};
}

}  // namespace

QStringList DesktopEditorCommand(const QString& file)
{
    const QString desktopFile = DefaultTextEditor();
    if (desktopFile.isEmpty())
        return {};
    const QStringList exec = ReadListEntry(desktopFile, "Desktop Entry", "Exec");
    if (exec.isEmpty())
        return {};
    QStringList command;
    bool fileGiven = false;
    // Split before the file goes in, so a name with spaces stays one argument: "editor --wait %U"
    // gives "editor", "--wait" and the whole name. The join puts semicolons back where
    // ReadListEntry split.
    for (QString argument : QProcess::splitCommand(exec.join(u';'))) {
        if (argument == u"%f" || argument == u"%F" || argument == u"%u" || argument == u"%U") {
            command.append(file);
            fileGiven = true;
            continue;
        }
        // The other field codes (icon, name, location) stand for nothing here.
        if (argument.size() == 2 && argument.startsWith(u'%') && argument != u"%%")
            continue;
        // Done after the tests for field codes, since "%%f" stands for the plain text "%f".
        argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
        command.append(argument);
    }
    if (command.isEmpty())
        return {};
    if (!fileGiven)
        command.append(file);
    return command;
}

bool EditWithDesktop(const QString& file)
{
    QStringList command = DesktopEditorCommand(file);
    if (command.isEmpty())
        return OpenWithDesktop(file);
    const QString program = command.takeFirst();
    return StartProgram(program, command);
}
