#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// The container of the older office files (workbooks ".xls", Word documents ".doc") and of saved mail messages
// (".msg"): a file of 512-byte sectors holding named streams, which may lie in storages. Streams are written in one
// piece each; the writer keeps only the sector tables in memory and the streams' bytes on disk, so that a large
// workbook is written in memory that does not grow with it.

class CompoundFileWriter {
public:
    CompoundFileWriter();
    ~CompoundFileWriter();
    CompoundFileWriter(const CompoundFileWriter&) = delete;
    CompoundFileWriter& operator=(const CompoundFileWriter&) = delete;

    /// Creates the file anew; false with the reason in Error().
    bool Open(const QString& fileName);
    /// Starts a stream of the root storage ("Workbook", "WordDocument", "1Table" ...), or of a storage below it when
    /// the name is a path of names joined by "/" (the storages are made as they are first named); the previous stream
    /// ends.
    bool BeginStream(const QString& name);
    bool Write(const QByteArray& bytes);
    /// Ends the last stream, writes the directory and the sector tables and closes the file; false when anything
    /// failed. An unclosed writer removes its unfinished file.
    bool Close();
    QString Error() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
