#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

struct zip;

// A zipped package (workbooks of the XML kind, OpenDocument files), read through libzip. A part is read whole or, for
// the large ones, as a stream. Every failure raises EError with a message for the user.

class ZipPackage {
public:
    /// Opens the package; a file that is no zip archive or is damaged raises EError, whose message says that the file
    /// is not kindText ("an Excel workbook", "an OpenDocument file").
    ZipPackage(const QString& fileName, const QString& kindText);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    bool Contains(const QString& part) const;
    /// The whole part. A part that unpacks to more than limit bytes is refused: a small file can unpack to a huge one.
    QByteArray ReadAll(const QString& part, qint64 limit = 256 << 20) const;
    /// The part as a stream that is unpacked as it is read; a damaged part shows as a read error of the device.
    std::unique_ptr<QIODevice> Open(const QString& part) const;
    /// Raises the error of a part that cannot be read.
    [[noreturn]] void RaiseDamaged(const QString& part, const QString& detail = {}) const;

private:
    QString m_fileName;
    QString m_kindText;
    zip* m_archive = nullptr;
};
