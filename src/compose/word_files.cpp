#include "compose/word_files.h"

#include "foundation/files.h"
#include "foundation/format.h"
#include "platform/events.h"
#include "platform/program_state.h"

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

const QString kOfficeProgram = QStringLiteral("soffice");
const QString kErrorPrefix = QStringLiteral("An error was encountered converting your Word file: ");
/// The variable of the environment that marks every process of one conversion.
const char kRunMark[] = "QUORVANE_WORD_CONVERSION";

/// The hourglass for as long as a conversion runs, where there is a screen to show it on.
class BusyCursor {
public:
    BusyCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_shown;
};

/// The processes of this user that carry the run's mark in their environment, the ended ones aside.
QList<pid_t> MarkedProcesses(const QByteArray& mark)
{
    QList<pid_t> found;
    const pid_t self = ::getpid();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number || pid == self)
            continue;
        QFile environment("/proc/" + entry + "/environ");
        if (!environment.open(QIODevice::ReadOnly) || !('\0' + environment.readAll()).contains('\0' + mark + '\0'))
            continue;
        QFile status("/proc/" + entry + "/stat");
        if (status.open(QIODevice::ReadOnly)) {
            const QByteArray stat = status.readAll();
            const qsizetype name = stat.lastIndexOf(')');
            if (name >= 0 && stat.mid(name + 2, 1) == "Z")
                continue;  // it has ended; only its parent's wait is missing
        }
        found.append(pid);
    }
    return found;
}

/// Ends the suite and everything it started. The suite leaves its launcher for a process of its own, and a process
/// may leave the group for a session of its own, so the group goes first and then every process that carries the
/// run's mark, which any child inherits wherever it moves. The launcher is reaped at once, or it would stay in the
/// group as a zombie; the rest are waited for briefly, so that nothing writes into the private folder while it is
/// removed.
void EndConversion(QProcess& process, pid_t group, const QByteArray& mark)
{
    if (group > 0)
        ::kill(-group, SIGKILL);
    process.waitForFinished(3000);
    QElapsedTimer waited;
    waited.start();
    for (QList<pid_t> left = MarkedProcesses(mark); !left.isEmpty() && !waited.hasExpired(3000);
         left = MarkedProcesses(mark)) {
        for (const pid_t pid : left)
            ::kill(pid, SIGKILL);
        ::usleep(10 * 1000);
    }
}

/// The suite's own settings in the private profile: a document may link pictures and other documents on the
/// network, and converting it must not fetch them (which would tell the sender that it was opened, and where).
/// Links are never updated (0), and links from a document outside the trusted places are blocked.
bool WriteProfileSettings(const QDir& profile)
{
    if (!profile.mkpath("user"))
        return false;
    QSaveFile file(profile.filePath("user/registrymodifications.xcu"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Writer/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
</oor:items>
)");
    return file.commit();
}

QString LastLines(const QByteArray& output)
{
    QStringList lines;
    for (const QString& line : QString::fromLocal8Bit(output).split(u'\n', Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        // The suite's launcher complains of a missing Java on every start; it means nothing here.
        if (!trimmed.isEmpty() && !trimmed.contains("javaldx") && !trimmed.startsWith("convert "))
            lines.append(trimmed.startsWith("Error: ") ? trimmed.mid(7) : trimmed);
    }
    return lines.join(u' ');
}

/// Moves the converted files from the private folder to the target's: the document under the target's name, the
/// pictures that an HTML document names under their own.
bool MoveResults(const QDir& output, const QString& convertedName, const QString& target, QString& reason)
{
    const QFileInfo targetInfo(target);
    const QDir targetFolder = targetInfo.absoluteDir();
    for (const QFileInfo& file : output.entryInfoList(QDir::Files)) {
        if (file.fileName() == convertedName)
            continue;
        const QString destination = targetFolder.filePath(file.fileName());
        QFile::remove(destination);
        if (!QFile::rename(file.absoluteFilePath(), destination)) {
            reason = Format("the picture %s could not be written to %s.", file.fileName(), targetFolder.path());
            return false;
        }
    }
    const QString temporary = targetFolder.filePath(targetInfo.fileName() + ".part");
    QFile::remove(temporary);
    if (!QFile::rename(output.filePath(convertedName), temporary)) {
        reason = Format("%s could not be written.", target);
        return false;
    }
    QFile::remove(target);
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        reason = Format("%s could not be written.", target);
        return false;
    }
    return true;
}

bool StartsAsZip(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("PK\x03\x04", 4);
}

bool Convert(const QString& office, const QString& document, const QString& target, std::chrono::milliseconds timeOut,
             QString& reason)
{
    if (!QFileInfo(document).isFile()) {
        reason = Format("the file %s does not exist.", document);
        return false;
    }
    // The suite reads a file that it cannot place as plain text; a ".docx" is always a zip package, and anything
    // else under that name would come out as its raw bytes.
    if (document.endsWith(".docx", Qt::CaseInsensitive) && !StartsAsZip(document)) {
        reason = Format("the file %s is not a Word document.", document);
        return false;
    }
    QTemporaryDir work(TempFolder() + "wordfile-XXXXXX");
    if (!work.isValid()) {
        reason = "no private folder could be made for the conversion.";
        return false;
    }
    const QDir folder(work.path());
    folder.mkpath("profile");
    folder.mkpath("input");
    folder.mkpath("output");
    if (!WriteProfileSettings(QDir(folder.filePath("profile")))) {
        reason = "no private folder could be made for the conversion.";
        return false;
    }

    // The copy is named for the target, so that the pictures of an HTML document carry the target's name.
    const bool rtf = target.endsWith(".rtf", Qt::CaseInsensitive);
    QString base = QFileInfo(target).completeBaseName();
    if (base.isEmpty())
        base = "document";
    const QString input = folder.filePath("input/" + base + "." + QFileInfo(document).suffix().toLower());
    if (!QFile::copy(document, input)) {
        reason = Format("the file %s could not be read.", document);
        return false;
    }

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QByteArray mark = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRunMark), QString::fromLatin1(mark));
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.setWorkingDirectory(folder.path());
    const QStringList arguments = {"-env:UserInstallation=" +
                                       QString::fromUtf8(QUrl::fromLocalFile(folder.filePath("profile")).toEncoded()),
                                   "--headless",
                                   "--norestore",
                                   "--nologo",
                                   "--nodefault",
                                   "--convert-to",
                                   rtf ? "rtf:Rich Text Format" : "html:HTML (StarWriter)",
                                   "--outdir",
                                   folder.filePath("output"),
                                   input};
    process.start(office, arguments);
    if (!process.waitForStarted()) {
        reason = Format("%s could not be started: %s", kOfficeProgram, process.errorString());
        return false;
    }
    const pid_t group = pid_t(process.processId());
    const bool ended = WaitUntil([&process] { return process.state() == QProcess::NotRunning; }, timeOut);
    // Whatever the launcher left behind goes with it.
    EndConversion(process, group, QByteArray(kRunMark) + '=' + mark);
    if (!ended) {
        reason = "the conversion did not finish in time and was stopped.";
        return false;
    }

    const QString convertedName = base + (rtf ? ".rtf" : ".html");
    const QDir output(folder.filePath("output"));
    if (QFileInfo(output.filePath(convertedName)).size() <= 0) {
        const QString said = LastLines(process.readAll());
        reason = said.isEmpty() ? QString("the document could not be read.") : said;
        if (!reason.endsWith(u'.'))
            reason += u'.';
        return false;
    }
    return MoveResults(output, convertedName, target, reason);
}

}  // namespace

bool IsWordFile(const QString& fileName)
{
    return fileName.endsWith(".doc", Qt::CaseInsensitive) || fileName.endsWith(".docx", Qt::CaseInsensitive);
}

bool WordFileConverter::Available() const
{
    return !QStandardPaths::findExecutable(kOfficeProgram).isEmpty();
}

bool WordFileConverter::ConvertWordFile(const QString& document, const QString& target, QString& error)
{
    const BusyCursor busy;
    const QString office = QStandardPaths::findExecutable(kOfficeProgram);
    QString reason;
    if (office.isEmpty())
        reason = "no office suite is installed to read it (the program soffice was not found).";
    else if (Convert(office, document, target, TimeOut, reason))
        return true;
    error = kErrorPrefix + reason;
    return false;
}

WordFileConverter& WordFiles()
{
    return Instance<WordFileConverter>();
}
