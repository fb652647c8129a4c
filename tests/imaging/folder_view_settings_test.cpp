#include "imaging/folder_view_settings.h"

#include <QBuffer>

#include <gmock/gmock.h>

namespace {

QByteArray Written(const TPVFolderViewSettings& settings)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    EXPECT_TRUE(WriteFolderViewSettings(stream, settings));
    return bytes;
}

bool Read(const QByteArray& bytes, TPVFolderViewSettings& settings)
{
    TPVMemStream stream(bytes.constData(), bytes.size());
    return ReadFolderViewSettings(stream, settings);
}

const TPVFolderViewSettings kSettings{.ExclusionMask = "tif,bmp",
                                      .FileTypes = pvfCustom,
                                      .FileTypesMask = "jpg,png",
                                      .Folder = QString::fromUtf8("/photos/Été|/more"),
                                      .SortAscending = false,
                                      .SortCaseSensitive = true,
                                      .SortOrder = 7,
                                      .ShowFolders = false,
                                      .ShowHiddenFiles = true};

TEST(FolderViewSettings, TheRecordHasItsLayoutAndReadsBack)
{
    const QByteArray bytes = Written(kSettings);
    const QByteArray folder = kSettings.Folder.toUtf8();
    QByteArray expected = QByteArray("\x07\0\0\0tif,bmp", 11) + '\x03' + QByteArray("\x07\0\0\0jpg,png", 11) +
                          char(folder.size()) + QByteArray(3, '\0') + folder + QByteArray("\0\1\7\0\1", 5);
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));

    TPVFolderViewSettings read;
    ASSERT_TRUE(Read(bytes, read));
    EXPECT_EQ(read, kSettings);
}

TEST(FolderViewSettings, AShortOrDamagedRecordChangesNothing)
{
    const QByteArray bytes = Written(kSettings);
    for (qsizetype size = 0; size < bytes.size(); ++size) {
        TPVFolderViewSettings read;
        EXPECT_FALSE(Read(bytes.left(size), read)) << size;
        EXPECT_EQ(read, TPVFolderViewSettings{}) << size;
    }
    const qsizetype fileTypes = 11;
    const qsizetype lastSwitch = bytes.size() - 1;
    const struct {
        qsizetype at;
        char value;
    } damage[] = {{fileTypes, '\x04'}, {lastSwitch, '\x02'}, {0, '\x7f'}, {3, '\x80'}, {4, '\xff'}};
    for (const auto& [at, value] : damage) {
        QByteArray damaged = bytes;
        damaged[at] = value;
        TPVFolderViewSettings read;
        EXPECT_FALSE(Read(damaged, read)) << at;
        EXPECT_EQ(read, TPVFolderViewSettings{}) << at;
    }
}

}  // namespace
