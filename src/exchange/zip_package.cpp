#include "exchange/zip_package.h"

#include "foundation/errors.h"

#include <QDir>
#include <QFile>

#include <zip.h>

namespace {

/// One part of the package, unpacked as it is read.
class ZipPartDevice : public QIODevice {
public:
    explicit ZipPartDevice(zip_file_t* file) : m_file(file) { open(QIODevice::ReadOnly); }
    ~ZipPartDevice() override
    {
        if (m_file)
            zip_fclose(m_file);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (!m_file || maxSize <= 0)
            return 0;
        const zip_int64_t read = zip_fread(m_file, data, static_cast<zip_uint64_t>(maxSize));
        if (read < 0) {
            setErrorString(QString::fromUtf8(zip_file_strerror(m_file)));
            return -1;
        }
        return read;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* m_file;
};

QString LibraryError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

}  // namespace

ZipPackage::ZipPackage(const QString& fileName, const QString& kindText) : m_fileName(fileName), m_kindText(kindText)
{
    const QString name = QDir::toNativeSeparators(fileName);
    if (!QFile::exists(fileName))
        throw EError(QString("The file %1 cannot be opened").arg(name));
    int code = 0;
    m_archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code);
    if (!m_archive) {
        if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS)
            throw EError(QString("The file %1 is damaged or is not %2").arg(name, kindText));
        throw EError(QString("The file %1 cannot be opened: %2").arg(name, LibraryError(code)));
    }
}

ZipPackage::~ZipPackage()
{
    if (m_archive)
        zip_discard(m_archive);
}

bool ZipPackage::Contains(const QString& part) const
{
    return zip_name_locate(m_archive, part.toUtf8().constData(), 0) >= 0;
}

void ZipPackage::RaiseDamaged(const QString& part, const QString& detail) const
{
    QString message =
        QString("The file %1 is damaged or is not %2").arg(QDir::toNativeSeparators(m_fileName), m_kindText);
    if (!detail.isEmpty())
        message += QString(" (%1: %2)").arg(part, detail);
    else
        message += QString(" (%1)").arg(part);
    throw EError(message);
}

QByteArray ZipPackage::ReadAll(const QString& part, qint64 limit) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(m_archive, part.toUtf8().constData(), 0, &stat) != 0)
        RaiseDamaged(part, "missing");
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > static_cast<zip_uint64_t>(limit))
        throw EError(
            QString("The file %1 is too large to be read (%2)").arg(QDir::toNativeSeparators(m_fileName), part));
    const std::unique_ptr<QIODevice> device = Open(part);
    QByteArray bytes;
    char chunk[1 << 16];
    for (;;) {
        const qint64 read = device->read(chunk, sizeof chunk);
        if (read < 0)
            RaiseDamaged(part, device->errorString());
        if (read == 0)
            break;
        if (bytes.size() + read > limit)
            throw EError(
                QString("The file %1 is too large to be read (%2)").arg(QDir::toNativeSeparators(m_fileName), part));
        bytes.append(chunk, read);
    }
    return bytes;
}

std::unique_ptr<QIODevice> ZipPackage::Open(const QString& part) const
{
    zip_file_t* file = zip_fopen(m_archive, part.toUtf8().constData(), 0);
    if (!file)
        RaiseDamaged(part, QString::fromUtf8(zip_error_strerror(zip_get_error(m_archive))));
    return std::make_unique<ZipPartDevice>(file);
}
