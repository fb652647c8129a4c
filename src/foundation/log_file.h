#pragma once

#include <QFile>
#include <QString>

#include <functional>

/// Called before a line is written: it may change the line, or clear addToLog to drop it.
using TLogEvent = std::function<void(QString& line, bool& addToLog)>;

/// Appends lines to a text file that stays open between lines. The file is flushed once more than FlushFrequency
/// lines were written since the last flush; a file that has then grown past MaxLogSize is moved aside under a dated
/// name and the next line begins a new one. Writing a line never raises: a line that cannot be written is lost.
class TVtLogFile {
public:
    TVtLogFile();
    ~TVtLogFile();
    Q_DISABLE_COPY_MOVE(TVtLogFile)

    QString Filename() const { return m_filename; }
    /// A new name closes the file; it opens again at the next line.
    void SetFilename(const QString& fileName);
    bool Active() const { return m_file.isOpen(); }
    /// Opens (appending) or closes the file.
    void SetActive(bool active);
    bool Enabled() const { return m_enabled; }
    /// Enabling makes sure that the folder of the file exists; disabling closes the file.
    void SetEnabled(bool enabled);

    bool AppendDate = false;        ///< Each line begins with the date and time.
    bool AppendSeconds = false;     ///< Each line begins with the seconds since this object was made.
    bool ExceptionOnError = false;  ///< Opening, closing and clearing raise their errors.
    int FlushFrequency = 30;
    int MaxLogSize = 0;  ///< In kilobytes; 0 is no limit.
    TLogEvent OnLog;

    void Add(const QString& text) noexcept;
    /// "[name] text", or the text alone when the name is empty.
    void AddWithName(const QString& name, const QString& text) noexcept;
    void AddBlankLine() noexcept;
    /// The text between two star lines; withSystemInfo adds the system's name and the date and time.
    void AddSection(const QString& text, bool withSystemInfo) noexcept;
    /// A section naming the program and its version.
    void AddHeader(bool withSystemInfo) noexcept;

    /// Raises EError only with raiseErrors.
    void Open(bool raiseErrors, bool overwrite);
    void OpenFile(const QString& fileName, bool overwrite);
    void Close();
    void Flush() noexcept;
    /// Closes the file and deletes it.
    void Clear();

private:
    void CloseFile(bool raiseErrors);
    void WriteLine(QString line);
    void MoveAsideWhenFull();

    QFile m_file;
    QString m_filename;
    bool m_enabled = true;
    int m_linesSinceFlush = 0;
    qint64 m_createdTick;
};
