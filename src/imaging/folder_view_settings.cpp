/*
 * Writes the folder view's settings as one flat record and reads them back in the same order. The
 * record carries no field names or version, so a change to one function needs the same change in
 * the other.
 */
#include "imaging/folder_view_settings.h"

#include "imaging/stream_helpers.h"

#include <QStringDecoder>
#include <QtEndian>

namespace {

bool ReadByte(TPVStream& stream, int& value)
{
    quint8 byte = 0;
    if (stream.Read(&byte, 1) != 1)
        return false;
    value = byte;
    return true;
}

bool ReadSwitch(TPVStream& stream, bool& value)
{
    int byte = 0;
    // Any byte other than 0 or 1 fails the whole record instead of counting as true.
    if (!ReadByte(stream, byte) || byte > 1)
        return false;
    value = byte == 1;
    return true;
}

bool ReadText(TPVStream& stream, QString& text)
{
    QByteArray bytes;
    if (!ReadStringFromStream(stream, bytes))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

}  // namespace

bool WriteFolderViewSettings(TPVStream& stream, const TPVFolderViewSettings& settings)
{
    bool failed = false;
    const auto text = [&](const QString& value) {
        // The length counts UTF-8 bytes, not characters: "é" is written as a length of 2 and two
        // bytes.
        const QByteArray bytes = value.toUtf8();
        const qint32 length = qToLittleEndian(qint32(bytes.size()));
        SafeStreamWrite(stream, failed, &length, 4);
        SafeStreamWrite(stream, failed, bytes.constData(), bytes.size());
    };
    const auto byte = [&](int value) {
        // One byte is kept, so a sort order must stay within 0 to 255; 256 would be stored as 0.
        const quint8 b = quint8(value);
        SafeStreamWrite(stream, failed, &b, 1);
    };
    text(settings.ExclusionMask);
    byte(settings.FileTypes);
    text(settings.FileTypesMask);
    text(settings.Folder);
    byte(settings.SortAscending);
    byte(settings.SortCaseSensitive);
    byte(settings.SortOrder);
    byte(settings.ShowFolders);
    byte(settings.ShowHiddenFiles);
    return !failed;
}

bool ReadFolderViewSettings(TPVStream& stream, TPVFolderViewSettings& settings)
{
    TPVFolderViewSettings read;
    int fileTypes = 0;
    // The chain runs left to right and stops at the first failure, so its order is the record's
    // order. The file types stay a plain number until they have passed the range check.
    if (!ReadText(stream, read.ExclusionMask) || !ReadByte(stream, fileTypes) || fileTypes > pvfCustom ||
        !ReadText(stream, read.FileTypesMask) || !ReadText(stream, read.Folder) ||
        !ReadSwitch(stream, read.SortAscending) || !ReadSwitch(stream, read.SortCaseSensitive) ||
        !ReadByte(stream, read.SortOrder) || !ReadSwitch(stream, read.ShowFolders) ||
        !ReadSwitch(stream, read.ShowHiddenFiles))
        return false;
    read.FileTypes = TPVFolderFileTypes(fileTypes);
    settings = read;
    return true;
}
