/*
 * Writes log lines to a file that is opened by the first line and then kept open. A line passes
 * the OnLog handler and the enabled and filename checks, gets its time stamps and is written;
 * after enough lines the file is flushed and its size checked. Opening and closing take a flag
 * that decides between raising and silence, so the line path can raise inside and swallow
 * everything at its outer edge.
 */
#include "foundation/log_file.h"

#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/text.h"
#include "foundation/version_info.h"
#include "platform/clock.h"

#include <QFileInfo>

namespace {

const QString kStarLine(87, '*');

QString DefaultDateTimeText()
{
    return DateTimeText(DateTextKind::ShortDateTime, 0, u" ", Now(), true);
}

/// The folder and name with "-yyyy-mm-dd" before the extension, made free with a number.
QString DatedName(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    // For logs/app.old.txt the date lands between app.old and .txt, as completeBaseName() cuts at
    // the last dot only.
    QString dated = info.path() + '/' + info.completeBaseName() + '-' + Today().Date().toString("yyyy-MM-dd");
    if (!suffix.isEmpty() || fileName.endsWith('.'))
        dated += '.' + suffix;
    return UniqueFileName(dated, "_");
}

}  // namespace

TVtLogFile::TVtLogFile() : m_createdTick(TickCount()) {}

TVtLogFile::~TVtLogFile()
{
    try {
        CloseFile(ExceptionOnError);
    } catch (const EError&) {
        // Nobody is left to tell.
    }
}

void TVtLogFile::SetFilename(const QString& fileName)
{
    if (fileName == m_filename)
        return;
    CloseFile(false);
    m_filename = fileName;
}

void TVtLogFile::SetActive(bool active)
{
    if (active)
        Open(ExceptionOnError, false);
    else
        Close();
}

void TVtLogFile::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled)
        CloseFile(false);
    else if (!m_filename.isEmpty())
        ForceFolder(QFileInfo(m_filename).path() + '/');
}

void TVtLogFile::Add(const QString& text) noexcept
{
    try {
        QString line = text;
        // The handler works on a copy and runs even when the log is disabled or has no filename,
        // so it can serve as the only output.
        if (OnLog) {
            bool addToLog = true;
            OnLog(line, addToLog);
            if (!addToLog)
                return;
        }
        if (!m_enabled || m_filename.isEmpty())
            return;
        WriteLine(std::move(line));
    } catch (...) {
        // A log must never stop the work that it records.
    }
}

void TVtLogFile::AddWithName(const QString& name, const QString& text) noexcept
{
    Add(name.isEmpty() ? text : '[' + name + "] " + text);
}

void TVtLogFile::AddBlankLine() noexcept
{
    Add({});
}

void TVtLogFile::AddSection(const QString& text, bool withSystemInfo) noexcept
{
    const auto starLine = [this] {
        AddBlankLine();
        Add(kStarLine);
        AddBlankLine();
    };
    starLine();
    Add(text);
    if (withSystemInfo) {
        Add(WindowsVersionName());
        Add(DefaultDateTimeText());
    }
    starLine();
}

void TVtLogFile::AddHeader(bool withSystemInfo) noexcept
{
    AddSection(Format("%s (%s)", ProductVersionText(ModuleFileName(), true), AppFileVersionText()), withSystemInfo);
}

void TVtLogFile::Open(bool raiseErrors, bool overwrite)
{
    // An open file stays as it is, even with overwrite; OpenFile therefore closes it first.
    if (m_file.isOpen())
        return;
    if (m_filename.isEmpty()) {
        if (raiseErrors)
            throw EError("Log filename is not specified");
        return;
    }
    m_file.setFileName(m_filename);
    const bool rewrite = overwrite || !m_file.exists();
    if (!m_file.open(QIODevice::WriteOnly | (rewrite ? QIODevice::Truncate : QIODevice::Append))) {
        if (raiseErrors)
            throw EError("Error creating log file");
        return;
    }
    m_linesSinceFlush = 0;
}

void TVtLogFile::OpenFile(const QString& fileName, bool overwrite)
{
    Close();
    m_filename = fileName;
    Open(ExceptionOnError, overwrite);
}

void TVtLogFile::Close()
{
    CloseFile(ExceptionOnError);
}

void TVtLogFile::CloseFile(bool raiseErrors)
{
    if (!m_file.isOpen())
        return;
    const bool written = m_file.flush();
    m_file.close();
    if (!written && raiseErrors)
        throw EError("Error closing log file");
}

void TVtLogFile::Flush() noexcept
{
    if (!m_file.isOpen())
        return;
    m_file.flush();
    m_linesSinceFlush = 0;
}

void TVtLogFile::Clear()
{
    try {
        CloseFile(true);
        if (QFile::exists(m_filename) && !QFile::remove(m_filename))
            throw EError("Error clearing the log file");
    } catch (const EError&) {
        if (ExceptionOnError)
            throw EError("Error clearing the log file");
    }
}

void TVtLogFile::WriteLine(QString line)
{
    // Raising is asked for so that a failed open skips the write; Add swallows the error.
    Open(true, false);
    // The seconds go in front first and the date after, so with both a line reads "date: seconds:
    // text". The division drops fractions: 2500 gives 2.
    if (AppendSeconds)
        line = QString::number((TickCount() - m_createdTick) / 1000) + ": " + line;
    if (AppendDate)
        line = DefaultDateTimeText() + ": " + line;
    line += '\n';
    m_file.write(line.toUtf8());
    // With 30, the 31st line since the last flush is the first to get past this test, and the size
    // check runs only then.
    if (++m_linesSinceFlush <= FlushFrequency)
        return;
    Flush();
    MoveAsideWhenFull();
}

void TVtLogFile::MoveAsideWhenFull()
{
    // qint64 keeps the product from overflowing an int, which would happen from 2097152 kilobytes
    // on.
    if (MaxLogSize <= 0 || m_file.size() <= qint64(MaxLogSize) * 1024)
        return;
    // m_filename keeps its value, so after the rename the next line finds no file and creates a
    // new one. When the rename fails, the next line is appended to the old file.
    CloseFile(false);
    QFile::rename(m_filename, DatedName(m_filename));
}
