#pragma once

#include "foundation/errors.h"
#include "imaging/stream.h"

#include <QString>

#include <cstdint>

// The stream through which picture files are read and written, opened by name and mode.
//
// The mode keeps the stored values of the classic file-mode word: the whole value 0xFFFF creates (or empties) the
// file for reading and writing; any other value opens an existing file, its low two bits giving the access (0 read,
// 1 write, 2 both) and bits 4 to 7 the sharing (0 to 4). Sharing has no counterpart on this system, so it is checked
// for a valid value and otherwise ignored. An invalid access or sharing value fails without touching the file.

inline constexpr std::uint16_t kFileModeCreate = 0xFFFF;
inline constexpr std::uint16_t kFileModeRead = 0x0000;
inline constexpr std::uint16_t kFileModeWrite = 0x0001;
inline constexpr std::uint16_t kFileModeReadWrite = 0x0002;
inline constexpr std::uint16_t kFileShareCompatible = 0x0000;
inline constexpr std::uint16_t kFileShareExclusive = 0x0010;
inline constexpr std::uint16_t kFileShareDenyWrite = 0x0020;
inline constexpr std::uint16_t kFileShareDenyRead = 0x0030;
inline constexpr std::uint16_t kFileShareDenyNone = 0x0040;

/// The file could not be created: "Cannot create file "<full path>". <system message>".
class EFCreateError : public EError {
public:
    using EError::EError;
};

/// The file could not be opened, or the mode was invalid: "Cannot open file "<full path>". <system message>".
class EFOpenError : public EError {
public:
    using EError::EError;
};

class TPVWideFileStream : public TPVStream {
public:
    /// Opens or creates the file, positioned at 0; throws EFCreateError or EFOpenError with no handle left open.
    TPVWideFileStream(const QString& fileName, std::uint16_t mode);
    ~TPVWideFileStream() override;
    TPVWideFileStream(const TPVWideFileStream&) = delete;
    TPVWideFileStream& operator=(const TPVWideFileStream&) = delete;

    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, SeekOrigin origin) override;
    bool SetSize(qint64 size) override;

    int Handle() const { return handle_; }

    /// The name given to the constructor.
    const QString FileName;

private:
    int handle_ = -1;
};
