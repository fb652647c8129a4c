#include "foundation/debug_log.h"

#include "foundation/debug_logger.h"
#include "foundation/files.h"
#include "foundation/prompts.h"
#include "foundation/scoped_value.h"
#include "foundation/splash_screen.h"
#include "platform/clock.h"
#include "platform/program_state.h"

namespace {

constexpr int kNormalFlushFrequency = 20;
constexpr int kNormalMaxKB = 2048;
constexpr int kDirectMaxMB = 3;
constexpr int kErrorLogMaxMB = 3;

const QString kMask(8, '*');

}  // namespace

bool DebugLogEnabled()
{
    ProgramState* program = ProgramState::Find();
    return program && program->Get<DebugLogger>().IsWriting();
}

void WriteDebugLine(QAnyStringView routineName, QAnyStringView text) noexcept
{
    if (ProgramState* program = ProgramState::Find())
        program->Get<DebugLogger>().Write(routineName, text);
}

QString MaskPasswords(const QString& text)
{
    if (!text.contains(u':'))
        return text;
    // The words as the command parser reads them: a word ends at a blank only, so a tab or a non-breaking space is
    // part of the password, and the password is all of the word after its first colon.
    const auto isEnd = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; };
    QString masked;
    masked.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (isEnd(text[i])) {
            masked += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !isEnd(text[end]))
            ++end;
        const QStringView word = QStringView(text).mid(i, end - i);
        const qsizetype colon = word.indexOf(u':');
        const bool holdsPassword =
            word.contains(u"PW:", Qt::CaseInsensitive) || word.contains(u"PASSWORD:", Qt::CaseInsensitive);
        if (holdsPassword && colon + 1 < word.size()) {
            // A fixed mask, so that the log does not tell the password's length either.
            masked += word.first(colon + 1);
            masked += kMask;
        } else {
            masked += word;
        }
        i = end;
    }
    return masked;
}

DebugLogger::DebugLogger()
{
    m_log.SetEnabled(false);
    m_log.FlushFrequency = kNormalFlushFrequency;
    m_log.MaxLogSize = kNormalMaxKB;
    m_log.AppendSeconds = true;
}

void DebugLogger::SetEnabled(bool enabled)
{
    if (m_log.Filename().isEmpty())
        m_log.SetFilename(Folder() + "Debuglog.txt");
    m_log.SetEnabled(enabled);
    UpdateWriting();
}

void DebugLogger::SetDirectDebug(bool direct)
{
    m_directDebug = direct;
    UpdateWriting();
}

QString DebugLogger::Folder()
{
    // Worked out on first use rather than when this object is made: finding the folder may itself log.
    if (m_folder.isEmpty())
        m_folder = VendorDataFolder() + "Debug/";
    return m_folder;
}

QString DebugLogger::DirectLogFileName()
{
    return Folder() + "BetaDebugLog.txt";
}

void DebugLogger::Write(QAnyStringView routineName, QAnyStringView text) noexcept
{
    // A routine that the log calls may log in turn; its line is dropped rather than written inside this one.
    if (m_inWrite || !m_writing)
        return;
    const ScopedValue writing(m_inWrite, true);
    try {
        const QString tag = routineName.toString();
        const QString line = MaskPasswords(text.toString());
        if (m_directDebug)
            WriteDirect(tag, line);
        else
            m_log.AddWithName(tag, line);
    } catch (...) {
        // No failure of the trace may reach the work that it traces.
    }
}

void DebugLogger::WriteDirect(const QString& routineName, const QString& text)
{
    // The normal log's buffer reaches its file before this line does; the component reopens it at its next line.
    if (m_log.Enabled())
        m_log.Close();
    ForceFolder(Folder());
    AppendToLogFile(DirectLogFileName(), QString::number(TickCount()) + " [" + routineName + "] " + text,
                    {.MaxMB = kDirectMaxMB});
}

void DebugLogger::WriteHeader() noexcept
{
    if (m_inWrite)
        return;
    const ScopedValue writing(m_inWrite, true);
    m_log.AddHeader(true);
}

QString GetDebugFolder()
{
    return Instance<DebugLogger>().Folder();
}

QString ErrorLogFileName()
{
    return GetDebugFolder() + "Errorlog.txt";
}

void WriteErrorLogLine(const QString& text) noexcept
{
    try {
        QString line = MaskPasswords(text);
        line.replace("\r\n", " ").replace('\n', ' ').replace('\r', ' ');
        ForceFolder(GetDebugFolder());
        AppendToLogFile(ErrorLogFileName(), Now().ToQDateTime().toString(u"yyyy-MM-dd hh:mm:ss") + ' ' + line,
                        {.MaxMB = kErrorLogMaxMB});
    } catch (...) {
        // The error log is the last resort: what cannot be written there is lost.
    }
}

void StartDebugLog()
{
    DebugLogger& logger = Instance<DebugLogger>();
    logger.SetEnabled(HasSwitch(u"/DEBUG"));
    logger.SetDirectDebug(HasSwitch(u"/DIRECTDEBUG"));
}

void ApplyDebugLoggingSetting(bool debugLogging)
{
    DebugLogger& logger = Instance<DebugLogger>();
    if (!HasSwitch(u"/DEBUG") && debugLogging) {
        logger.SetEnabled(true);
        HideSplashScreen();
        // Nobody watching leaves the log on, as the setting wants it.
        const Prompt question{.Text = "Debug logging is Enabled!\r\n\r\nDebug logging is only required when you are "
                                      "working with Vantorel Support to resolve a technical problem. Do you want to "
                                      "continue debug logging?",
                              .Unattended = Answer::Yes};
        if (MessageDialog(question) != Answer::Yes)
            logger.SetEnabled(false);
    }
    if (logger.Enabled())
        logger.WriteHeader();
}

std::optional<bool> DebugLoggingToSave()
{
    if (HasSwitch(u"/DEBUG"))
        return std::nullopt;
    return Instance<DebugLogger>().Enabled();
}

void AskToEnableDebugLogging()
{
    DebugLogger& logger = Instance<DebugLogger>();
    logger.SetEnabled(Confirm("Do you want to enable Debug Logging?"));
    if (logger.Enabled())
        logger.WriteHeader();
}

void AskToEnableDirectDebugLogging()
{
    Instance<DebugLogger>().SetDirectDebug(Confirm("Do you want to enable Direct Debug Logging?"));
}
