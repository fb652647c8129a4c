/*
 * Claims names for temporary files by creating the files. The overloads of NewTempFileName settle
 * the folder and pass it to MakeTempFileName, which draws numbers until a file is created or a
 * failure rules out trying again.
 */
#include "imaging/temp_file_names.h"

#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "platform/folders.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace {

// Names drawn before giving up: a folder that keeps refusing is not a run of bad luck.
constexpr int kNameTries = 1000;

uint32_t SystemRandom()
{
    std::random_device source;
    return source() % 2147483647u;
}

}  // namespace

QString MakeTempFileName(const QString& prefix, const QString& folder, const TempNameSource& numbers)
{
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        // The remainder is at most 7FFFFFFE, so eight digits suffice; 255 becomes 000000FF.
        const uint32_t number = (numbers ? numbers() : SystemRandom()) % 2147483647u;
        const QString name =
            folder + prefix + "-" + QString::number(number, 16).toUpper().rightJustified(8, '0') + ".tmp";
        const int handle = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (handle >= 0) {
            ::close(handle);
            return name;
        }
        // A taken name is worth another draw; any other error would meet the next name as well.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

QString NewTempFileName()
{
    return NewTempFileName(CurrentLibraryContext().Settings());
}

QString NewTempFileName(const TPVPictavoGlobalSettings& settings)
{
    QString folder = settings.TemporaryFolder;
    if (folder.isEmpty())
        folder = SystemTempFolder();
    // MakeTempFileName puts no separator between folder and prefix.
    if (!folder.endsWith('/'))
        folder += '/';
    return MakeTempFileName("pvtemp", folder);
}
