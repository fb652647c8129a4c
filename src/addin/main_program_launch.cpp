#include "addin/main_program_launch.h"

#include "addin/toolbar_values.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "platform/folders.h"
#include "platform/program_state.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

// The codes of the first attempt, as the main program's users have always been told them: no program was found, an
// attempt broke off, and the success that needs no second attempt. A failed start gives a code below 32.
constexpr int kNotFoundCode = 969;
constexpr int kBrokenOffCode = 767;
constexpr int kStartedCode = 33;
constexpr int kFileNotFoundCode = 2;
constexpr int kPathNotFoundCode = 3;
constexpr int kBadFormatCode = 11;

constexpr int kLastNumber = 20000000;

QString NumberedName(const QString& name, int number)
{
    if (number == 1)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return name + '_' + QString::number(number);
    return name.first(dot) + '_' + QString::number(number) + name.sliced(dot);
}

QString HandOverFolder()
{
    const QString folder = UserTempFolder();
    if (folder.isEmpty())
        throw EError("The temporary folder cannot be made");
    return folder;
}

int FailureCode(const QString& program)
{
    const QFileInfo file(program);
    if (!file.dir().exists())
        return kPathNotFoundCode;
    if (!file.exists())
        return kFileNotFoundCode;
    return kBadFormatCode;
}

int FirstAttempt(const QString& program, const QStringList& arguments)
{
    QString error;
    if (Instance<ProgramStarter>().StartDetached(program, arguments, {}, error))
        return kStartedCode;
    return FailureCode(program);
}

// The second way: from the program's own folder.
void SecondAttempt(const QString& program, const QStringList& arguments)
{
    QString error;
    if (!Instance<ProgramStarter>().StartDetached(program, arguments, QFileInfo(program).absolutePath(), error))
        throw EError(error);
}

}  // namespace

bool ProgramStarter::StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder,
                                   QString& error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    if (process.startDetached())
        return true;
    error = process.errorString();
    return false;
}

int ProgramStarter::RunAndWait(const ProgramRun& run)
{
    return ::RunAndWait(run);
}

bool IsAcceptableEntryID(const QString& entryID)
{
    constexpr QStringView separators = u"\b\n\r ,-.:\u00A0";
    for (const QChar c : entryID) {
        if (!(c >= u'0' && c <= u'9') && !separators.contains(c))
            return true;
    }
    return false;
}

HandOverFile NewHandOverFile(const QString& name)
{
    const QString folder = HandOverFolder();
    for (int number = 1; number <= kLastNumber; ++number) {
        HandOverFile made{folder + NumberedName(name, number), std::make_unique<QFile>()};
        made.File->setFileName(made.Path);
        if (made.File->open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
            return made;
        // A name that is taken moves on to the next; any other failure would meet every name.
        if (!QFileInfo::exists(made.Path) && !QFileInfo(made.Path).isSymLink())
            throw EError(QString("The file %1 cannot be made: %2").arg(made.Path, made.File->errorString()));
    }
    throw EError(QString("No free name for %1").arg(folder + name));
}

QString SaveEntryIDList(const QStringList& entryIDs)
{
    const HandOverFile list = NewHandOverFile("~EIDTEMP.eid");
    QByteArray content;
    for (const QString& entryID : entryIDs)
        content += entryID.toUtf8() + "\r\n";
    if (list.File->write(content) != content.size() || !list.File->flush())
        throw EError(QString("The file %1 cannot be written: %2").arg(list.Path, list.File->errorString()));
    return list.Path;
}

QString MainProgramPath()
{
    QString path = ToolbarRegRead(ToolbarValues::kExePath);
    if (!QFileInfo(path).isFile() && QFileInfo(InstalledMainProgram()).isFile())
        path = InstalledMainProgram();
    return path;
}

void LaunchMainProgram(const QString& first, const QString& second)
{
    int code = kNotFoundCode;
    try {
        const QString program = MainProgramPath();
        if (program.isEmpty())
            throw EError("Quorvane not found");
        QStringList arguments;
        for (const QString& argument : {first, second}) {
            if (!argument.isEmpty())
                arguments.append(argument);
        }
        try {
            code = FirstAttempt(program, arguments);
        } catch (...) {
            code = kBrokenOffCode;
        }
        if (code < 32 || code == kBrokenOffCode)
            SecondAttempt(program, arguments);
    } catch (const std::exception& error) {
        ShowError(QString("An error was encountered launching Quorvane: %1 (%2)").arg(ErrorText(error)).arg(code));
    }
}

void RunMainProgramCommand(QChar letter, const QStringList* entryIDs)
{
    const QString command = QString("/%1").arg(letter);
    QString argument;
    if (entryIDs)
        argument = entryIDs->size() == 1 ? entryIDs->first() : SaveEntryIDList(*entryIDs);
    LaunchMainProgram(command, argument);
}
