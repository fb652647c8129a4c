/*
 * Runs msmtp once for one message file and turns the way the run ends into an outcome. The file is
 * read whole before the process is started, so an unreadable file costs no run. The message then
 * goes through standard input while a wait with a time limit lets events through, and afterwards
 * the exit status and code decide between success and a text for the user.
 */
#include "mailstore/msmtp_delivery.h"

#include "foundation/format.h"
#include "platform/events.h"

#include <QFile>
#include <QProcess>

namespace {

/// What msmtp said: its error output, else its standard output, one line for each of its lines.
QString WordsOf(QProcess& process)
{
    QString words = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (words.isEmpty())
        words = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    words.replace("\r\n", "\n");
    return words;
}

}  // namespace

MsmtpOutcome DeliverWithMsmtp(const MsmtpDelivery& delivery)
{
    QFile file(delivery.MessageFile);
    if (!file.open(QIODevice::ReadOnly))
        return {.Message = Format("The message file %s cannot be read: %s", delivery.MessageFile, file.errorString())};
    const QByteArray message = file.readAll();
    file.close();

    QStringList arguments;
    // Without "-a" msmtp picks its own default account.
    if (!delivery.Account.isEmpty())
        arguments << "-a" << delivery.Account;
    arguments << "-t";

    QProcess process;
    process.start(kMsmtpProgram, arguments);
    if (!process.waitForStarted())
        return {.Message = Format("%s could not be started: %s", kMsmtpProgram, process.errorString())};
    // Written while the events go on; closing the channel ends the message.
    process.write(message);
    process.closeWriteChannel();

    const bool ended = WaitUntil([&process] { return process.state() == QProcess::NotRunning; }, delivery.TimeOut);
    // The killed process is given up to 5 s to end, so that what it wrote before can still be read
    // into the message.
    if (!ended) {
        process.kill();
        process.waitForFinished(5000);
        const QString words = WordsOf(process);
        return {.Message = Format("%s did not finish within %d seconds and was stopped.", kMsmtpProgram,
                                  int(std::chrono::duration_cast<std::chrono::seconds>(delivery.TimeOut).count())) +
                           (words.isEmpty() ? QString() : "\n" + words)};
    }
    // A crash is sorted out first, because the exit code means something only after a normal exit.
    if (process.exitStatus() != QProcess::NormalExit)
        return {.Message = Format("%s stopped: %s", kMsmtpProgram, process.errorString())};
    if (process.exitCode() == 0)
        return {.Delivered = true};
    const QString words = WordsOf(process);
    return {.Message =
                words.isEmpty() ? Format("%s ended with exit code %d.", kMsmtpProgram, process.exitCode()) : words};
}
