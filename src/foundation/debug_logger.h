#pragma once

#include "foundation/log_file.h"

#include <QAnyStringView>
#include <QString>

#include <optional>

/// The program-wide trace behind AddToDebugLog, reached by Instance<DebugLogger>(). Lines go to "Debuglog.txt" in the
/// debug folder, each after the seconds since start-up; with direct logging they go instead to "BetaDebugLog.txt",
/// which is opened and closed for every line so that nothing is lost when the process dies.
class DebugLogger {
public:
    DebugLogger();

    /// Whether a line would be written: the one test that a call makes while the log is off.
    bool IsWriting() const { return m_writing; }

    bool Enabled() const { return m_log.Enabled(); }
    void SetEnabled(bool enabled);
    bool DirectDebug() const { return m_directDebug; }
    void SetDirectDebug(bool direct);

    /// The per-user data folder + "Debug/".
    QString Folder();
    QString LogFileName() const { return m_log.Filename(); }
    /// Writes the lines held in memory to the file, so that the file is complete for whoever reads it now.
    void Flush() noexcept { m_log.Flush(); }
    QString DirectLogFileName();

    /// Never raises. Passwords given in the text ("PW:secret", "Password:secret") are masked.
    void Write(QAnyStringView routineName, QAnyStringView text) noexcept;
    /// The block that names the program, the system and the time.
    void WriteHeader() noexcept;

private:
    void UpdateWriting() { m_writing = m_directDebug || m_log.Enabled(); }
    void WriteDirect(const QString& routineName, const QString& text);

    TVtLogFile m_log;
    QString m_folder;
    bool m_directDebug = false;
    bool m_writing = false;
    bool m_inWrite = false;
};

/// The folder of the debug logs: the per-user data folder + "Debug/".
QString GetDebugFolder();

/// The error log: "Errorlog.txt" in the debug folder. It keeps what a run that nobody watched could not show, so that
/// the owner of an unattended list learns of it; unlike the debug log it is always written.
QString ErrorLogFileName();
/// Appends a dated line to the error log, the text on one line and its passwords masked; never raises.
void WriteErrorLogLine(const QString& text) noexcept;

/// Where the settings file keeps whether the normal log stays on across runs.
inline constexpr char kDebugLoggingSection[] = "Toolbox";
inline constexpr char kDebugLoggingKey[] = "DebugLogging";

/// Text in which every word that holds "PW:" or "PASSWORD:" (in any case) shows asterisks after its first colon:
/// whatever the command parser could take as a password. A word ends at a blank or a line break.
QString MaskPasswords(const QString& text);

/// At start-up, once the command line is known: names the log file and reads "/DEBUG" and "/DIRECTDEBUG".
void StartDebugLog();

/// For the settings load, with the stored setting: a log that "/DEBUG" did not switch on is switched on by the
/// setting, after the user agreed to go on logging; an enabled log then begins with its header.
void ApplyDebugLoggingSetting(bool debugLogging);
/// For the settings save: the value to store as DebugLogging, or nothing, so that a log switched on by "/DEBUG" for
/// one run is not remembered.
std::optional<bool> DebugLoggingToSave();

/// The commands that switch the logs during a run: each asks the user.
void AskToEnableDebugLogging();
void AskToEnableDirectDebugLogging();
