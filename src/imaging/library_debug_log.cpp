/*
 * Builds one timestamped line, then opens the log, appends the line and closes the file again
 * within a single call, with a mutex around the file work.
 */
#include "imaging/library_debug_log.h"

#include "foundation/text.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/library_errors.h"
#include "platform/clock.h"

#include <QFile>

#include <mutex>

namespace {

std::mutex& LogLock()
{
    static std::mutex mutex;
    return mutex;
}

}  // namespace

void WriteDebugLog(const QString& message)
{
    const QString fileName = CurrentLibraryContext().Settings().DebugLogFileName;
    if (fileName.isEmpty())
        return;
    const DateTime now = Now();
    const QString line = DateTimeText(DateTextKind::ShortDate, 0, {}, now, false) + u' ' +
                         DateTimeText(DateTextKind::Time, 0, {}, now, true) + QStringLiteral(" : ") + message + u'\n';
    const QByteArray bytes = line.toUtf8();
    // Taken after the time is read, so with several threads a line may follow one that bears a
    // slightly later time.
    const std::lock_guard<std::mutex> hold(LogLock());
    QFile file(fileName);
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size() || !file.flush())
        throw EInOutError(QStringLiteral("The debug log %1 cannot be written: %2").arg(fileName, file.errorString()));
}
