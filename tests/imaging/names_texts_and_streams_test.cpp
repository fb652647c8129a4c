/*
 * Checks the helpers for file names, packed file times, locale-bound number texts, one-based byte
 * strings, and the copying, searching and opening of streams. Tables of inputs and expected
 * results run through loops that name the failing row. Stream tests work on memory buffers, and
 * one source hides its size to show how copying then behaves. The default locale and the current
 * folder belong to the whole process, so a test that changes one puts it back.
 */
#include "imaging/copy_and_search.h"
#include "imaging/file_names_and_times.h"
#include "imaging/text_helpers.h"
#include "imaging/wide_file_stream.h"
#include "imaging/wide_strings.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Sets the default locale for one test.
class DefaultLocale {
public:
    // The member before is built ahead of this body, and a default-built QLocale equals the
    // default of that moment, so the old setting is captured before it is replaced.
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    // Nested guards end in reverse order: in SizeTexts the German one puts English back, then the
    // English one restores the first locale.
    ~DefaultLocale() { QLocale::setDefault(before); }

private:
    QLocale before;
};

// A stream over bytes that tells neither its size nor its position, as a decompressing stream does.
class UnsizedStream : public TPVStream {
public:
    explicit UnsizedStream(QByteArray bytes) : Bytes(std::move(bytes)) {}
    qint64 Read(void* buffer, qint64 count) override
    {
        const qint64 taken = std::min<qint64>(count, Bytes.size() - At);
        std::memcpy(buffer, Bytes.constData() + At, static_cast<std::size_t>(taken));
        At += taken;
        return taken;
    }
    qint64 Write(const void*, qint64) override { return 0; }
    qint64 Seek(qint64, SeekOrigin) override { return -1; }

    QByteArray Bytes;
    qint64 At = 0;
};

// The member order matters: Device points at Bytes and Stream refers to Device, and members are
// destroyed in reverse, so nothing outlives what it uses. Data written through Stream can be read
// straight from Bytes.
struct BufferStream {
    explicit BufferStream(const QByteArray& bytes = {}) : Bytes(bytes)
    {
        Device.setBuffer(&Bytes);
        Device.open(QIODevice::ReadWrite);
    }
    QByteArray Bytes;
    QBuffer Device;
    TPVDeviceStream Stream{Device};
};

}  // namespace

// A dot counts only in the last part of the path: in "dir.d/name" it belongs to the folder, so the
// extension is empty.
TEST(FileNames, ExtensionsArePointedLowerCasedAndFoundAsSubstrings)
{
    EXPECT_EQ(ExtractFileExtEx("Photo.JPG", true), ".jpg");
    EXPECT_EQ(ExtractFileExtEx("Photo.JPG", false), "jpg");
    EXPECT_EQ(ExtractFileExtEx("dir.d/name", true), "");
    EXPECT_EQ(ExtractFileExtW(u"Ärger.TIFF"_qs, false), u"tiff");
    EXPECT_EQ(ExtractFileExtW(u"Bild.ÄRG"_qs, true), u".Ärg"_qs) << "only ASCII letters fold";

    const struct {
        const char* extension;
        const char* list;
        bool found;
    } cases[] = {
        {"JPG", "*.bmp;*.jpg", true}, {".jpg", "*.JPG", true}, {"gz", "*.tar.gz", true}, {"tar", "*.tar.gz", false},
        {"jp", "*.jpg", false},       {"", "*.;*.jpg", false}, {".", "*.;*.jpg", false}, {"png", "*.bmp;*.jpg", false},
    };
    // The last extension of a mask is compared whole: "gz" fits "*.tar.gz" but "tar" does not. An
    // empty extension or a bare point finds nothing, even against the mask "*.".
    for (const auto& [extension, list, found] : cases)
        EXPECT_EQ(ExtensionInList(extension, list), found) << extension << " in " << list;
    EXPECT_TRUE(FileExtensionInList("/pictures/Scan.TIF", "*.tif;*.tiff"));
    EXPECT_FALSE(FileExtensionInList("/pictures.tif/Scan", "*.tif"));
}

TEST(FileNames, PathsSplitAtTheLastSlash)
{
    EXPECT_EQ(ExtractFilePathW("/home/a/b.png"), "/home/a/");
    EXPECT_EQ(ExtractFileNameW("/home/a/b.png"), "b.png");
    EXPECT_EQ(ExtractFilePathW("b.png"), "");
    EXPECT_EQ(ExtractFileNameW("b.png"), "b.png");
    EXPECT_EQ(ExtractFileNameW("C:name"), "C:name") << "a colon is part of a name here";
}

TEST(FileNames, UrlSchemesAreTheFirstCharactersInAnyCase)
{
    const struct {
        const char* text;
        TURLScheme scheme;
    } cases[] = {{"http://a", TURLScheme::Http}, {"HTTPS://a", TURLScheme::Https}, {"Ftp://a", TURLScheme::Ftp},
                 {"ftp:/a", TURLScheme::None},   {"file:///a", TURLScheme::None},  {"", TURLScheme::None}};
    for (const auto& [text, scheme] : cases) {
        EXPECT_EQ(GetURLScheme(text), scheme) << text;
        EXPECT_EQ(GetURLSchemeW(QString::fromUtf8(text)), scheme) << text;
    }
}

TEST(FileNames, FilesExistButFoldersDoNot)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("ä.png");
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_TRUE(FileExistsW(file));
    EXPECT_TRUE(FileExistsAnsi(QFile::encodeName(file)));
    EXPECT_FALSE(FileExistsW(folder.path()));
    EXPECT_FALSE(FileExistsW(folder.filePath("missing")));
    EXPECT_FALSE(FileExistsAnsi(""));
}

TEST(FileTimes, SizeAndDatesComeToEvenSecondsInLocalTime)
{
    EXPECT_TRUE(FileTimeToDateTime({}).IsZero());
    // 0x80000000 + 0x80000000 is 0x100000000, whose low 32 bits are 0, so this pair counts as no
    // time.
    EXPECT_TRUE(FileTimeToDateTime({0x80000000u, 0x80000000u}).IsZero()) << "halves that add up to 0";
    EXPECT_TRUE(FileTimeToDateTime(UnixTimeToFileTime(0, 0)).IsZero()) << "1970 is before packed file dates";
    // The first argument is the high half. The low half must be widened without its sign, or -1
    // would overwrite the 1 above it.
    EXPECT_EQ(MakeInt64(1, -1), 0x1FFFFFFFFLL);

    QTemporaryDir folder;
    const QString file = folder.filePath("a.bin");
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(QByteArray(1234, 'x'));
    // Closing flushes the bytes before the times are set; a later write would move the
    // modification time again.
    out.close();
    const std::int64_t seconds = QDateTime(QDate(2024, 2, 3), QTime(4, 5, 7), Qt::UTC).toSecsSinceEpoch();
    // Access time comes first, modification time second. The latter is 04:05:07.5 UTC and must
    // come out as 04:05:06, hence the seconds - 1 below.
    const timespec times[2] = {{seconds, 0}, {seconds, 500'000'000}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);

    // Starting at -1 shows that both outcomes store a size: 1234 on success and 0 when the file is
    // missing.
    std::int64_t size = -1;
    DateTime created, written;
    ASSERT_TRUE(GetFileSizeAndDates(QFile::encodeName(file), size, created, written));
    EXPECT_EQ(size, 1234);
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds - 1, Qt::UTC).toLocalTime();
    EXPECT_EQ(written, DateTime(local.date(), local.time()));
    EXPECT_FALSE(created.IsZero());

    EXPECT_FALSE(GetFileSizeAndDates(QFile::encodeName(folder.filePath("none")), size, created, written));
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(written.IsZero());
}

// KB values are cut, not rounded: 5,000,000 / 1024 is 4882.8 and gives 4,882. MB begins at 10 x
// 1,048,576 bytes, so one byte less still shows as KB. From there two decimals are rounded:
// 15,000,000 bytes are 14.305 MB, shown as 14.31.
TEST(SizeTexts, FollowTheLocale)
{
    // The guard needs a name: an unnamed one would be destroyed at the end of this statement,
    // before the first check.
    const DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ThousandsText(1234567), "1,234,567");
    EXPECT_EQ(FormatByteSize(1023, 1024), "1,023 bytes");
    EXPECT_EQ(FormatByteSize(1024, 1024), "1 KB");
    EXPECT_EQ(FormatByteSize(5'000'000, 1024), "4,882 KB");
    EXPECT_EQ(FormatFileSize(10'485'759), "10,239 KB");
    EXPECT_EQ(FormatFileSize(10'485'760), "10 MB");
    EXPECT_EQ(FormatFileSize(15'000'000), "14.31 MB");
    EXPECT_EQ(FormatFileSize(1'610'612'736), "1.5 GB");
    EXPECT_EQ(FormatFileSize(1LL << 30), "1 GB");
    EXPECT_EQ(FormatFloatDecimals(2, true, 2.5), "2.5");
    EXPECT_EQ(FormatFloatDecimals(2, true, 3), "3");
    EXPECT_EQ(FormatFloatDecimals(2, false, 3), "3.00");
    EXPECT_EQ(FormatFloatDecimals(2, true, 12345.5), "12345.5") << "no grouping";

    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatFloatDecimals(2, true, 3), "3,00") << "only a point lets zeros go";
    EXPECT_EQ(FormatFileSize(1'610'612'736), "1,50 GB");
}

TEST(NumberTexts, ConvertBothWays)
{
    const DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(IntToStrWrap(-42), "-42");
    EXPECT_EQ(IntToHexWrap(255, 4), "00FF");
    EXPECT_EQ(IntToHexWrap(-1, 2), "FFFFFFFF");
    const struct {
        double value;
        TFloatFormat format;
        int precision, digits;
        const char* text;
    } floats[] = {
        {0.5, TFloatFormat::General, 15, 0, "0.5"},
        {1234.5678, TFloatFormat::General, 6, 0, "1234.57"},
        {1.5e20, TFloatFormat::General, 15, 0, "1.5E20"},
        {1e-7, TFloatFormat::General, 15, 0, "1E-7"},
        {1234.6, TFloatFormat::Exponent, 4, 2, "1.235E+03"},
        {-2.0, TFloatFormat::Fixed, 15, 2, "-2.00"},
        {1234567.891, TFloatFormat::Number, 15, 1, "1,234,567.9"},
        {1e-310, TFloatFormat::Fixed, 15, 2, "0.00"},  // below the normal range
    };
    // Precision counts significant digits. For Exponent, 4 and 2 turn 1234.6 into 1.235 with two
    // exponent digits; for Fixed and Number the last argument counts decimals.
    for (const auto& [value, format, precision, digits, text] : floats)
        EXPECT_EQ(FloatToStrFWrap(value, format, precision, digits), text) << value;
    EXPECT_EQ(FloatToStrFWrap(std::nan(""), TFloatFormat::General, 15, 0), "NAN");

    const struct {
        const char* text;
        int value;
    } integers[] = {{"12", 12}, {" -7", -7}, {"$1F", 31},         {"0x10", 16},      {"12 ", 99},
                    {"", 99},   {"1.5", 99}, {"99999999999", 99}, {"$FFFFFFFF", -1}, {"--1", 99}};
    // A result of 99 means the text was refused, as for a trailing blank, a fraction or a value
    // too large. "$FFFFFFFF" is accepted because it fits 32 bits, which read as -1.
    for (const auto& [text, value] : integers)
        EXPECT_EQ(StrToIntDefWrap(text, 99), value) << text;
}

// Positions start at 1, which leaves 0 free for "not found" in PosStr. CopyStr takes a start of 0
// as 1 and clips a count that runs past the end.
TEST(ShortStrings, WorkOnBytesWithOneBasedPositions)
{
    EXPECT_EQ(TrimStr("\t a b \r\n"), "a b");
    // Where char is signed, 0xE4 is negative, so a plain "not above the blank" test would strip
    // it.
    EXPECT_EQ(TrimStr("\xE4 "), "\xE4") << "bytes above 127 are not blanks";
    EXPECT_EQ(UpperCaseStr("abc\xE4"), "ABC\xE4");
    EXPECT_EQ(LowerCaseStr("ABC\xC4"), "abc\xC4");
    EXPECT_EQ(CopyStr("abcdef", 2, 3), "bcd");
    EXPECT_EQ(CopyStr("abcdef", 0, 2), "ab");
    EXPECT_EQ(CopyStr("abcdef", 5, 10), "ef");
    EXPECT_EQ(CopyStr("abcdef", 7, 1), "");
    EXPECT_EQ(PosStr("cd", "abcdcd"), 3);
    EXPECT_EQ(PosStr("x", "abc"), 0);

    EXPECT_EQ(StrNewCopy(nullptr), nullptr);
    EXPECT_STREQ(StrNewCopy("abc").get(), "abc");
    EXPECT_EQ(WideStrNewCopy(nullptr), nullptr);
    const auto wide = WideStrNewCopy(u"äb");
    // The filling of 9s proves that a terminator is written: text and closing 0 take three places,
    // and fromUtf16 reads until it meets a 0.
    char16_t room[4] = {9, 9, 9, 9};
    EXPECT_EQ(WideStrCopy(room, wide.get()), room);
    EXPECT_EQ(QString::fromUtf16(room), u"äb");
}

TEST(WideStrings, KeepCopiesInOrder)
{
    TPVWideStrings strings;
    strings.Add(u"Äpfel"_qs);
    strings.Add(QString());
    ASSERT_EQ(strings.Count(), 2);
    EXPECT_EQ(strings.Get(0), u"Äpfel"_qs);
    EXPECT_EQ(strings.Get(1), "");
    EXPECT_THROW(strings.Get(2), std::out_of_range);
    strings.Clear();
    EXPECT_EQ(strings.Count(), 0);
}

// Count 0 rewinds the source, so the seek to 7 has no effect and 10 bytes arrive. A positive count
// starts at the current position: from 6, asking for 100 gives 4.
TEST(StreamCopies, CountZeroIsTheWholeSourceAndOtherCountsStopAtItsEnd)
{
    BufferStream source("0123456789");
    BufferStream dest;
    source.Stream.Seek(7, SeekOrigin::Beginning);
    EXPECT_EQ(CopyStreamBytes(dest.Stream, source.Stream, 0), 10);
    EXPECT_EQ(dest.Bytes, "0123456789");

    source.Stream.Seek(6, SeekOrigin::Beginning);
    EXPECT_EQ(CopyStreamBytes(dest.Stream, source.Stream, 100), 4);
    EXPECT_EQ(dest.Bytes, "01234567896789");
    EXPECT_EQ(CopyStreamBytes(dest.Stream, source.Stream, 5), 0) << "nothing left";

    // A big copy goes in several blocks.
    QByteArray big(500'000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    BufferStream large(big);
    BufferStream target;
    EXPECT_EQ(CopyStreamBytes(target.Stream, large.Stream, 0), big.size());
    EXPECT_EQ(target.Bytes, big);
}

// Without a known size a shortfall is an error instead of a short count: after 4 of 6 bytes,
// asking for 4 more throws. Count 0 reads until the source runs dry.
TEST(StreamCopies, ASourceThatCannotTellItsSizeMustDeliver)
{
    UnsizedStream source("abcdef");
    BufferStream dest;
    EXPECT_EQ(CopyStreamBytes(dest.Stream, source, 4), 4);
    EXPECT_THROW(CopyStreamBytes(dest.Stream, source, 4), EStreamReadError);

    UnsizedStream whole("abcdef");
    BufferStream all;
    EXPECT_EQ(CopyStreamBytes(all.Stream, whole, 0), 6);
    EXPECT_EQ(all.Bytes, "abcdef");
}

// The limit bounds where a match may begin, not where it ends: in "xxab", "ab" at 2 is found with
// limit 3 but not with limit 2. In "aaab" the search for "aab" must fall back after two matching
// letters and succeed from 1.
TEST(StreamSearch, FindsTheFirstTrueOccurrenceBelowTheLimit)
{
    const struct {
        const char* bytes;
        const char* pattern;
        qint64 start, limit, found;
    } cases[] = {
        {"a<<", "<<", 0, 100, 1},  {"aab", "ab", 0, 100, 1}, {"aaab", "aab", 0, 100, 1}, {"xyz", "ab", 0, 100, -1},
        {"abab", "ab", 1, 100, 2}, {"xxab", "ab", 0, 3, 2},  {"xxab", "ab", 0, 2, -1},   {"ab", "ab", 2, 2, -1},
        {"ab", "ab", 3, 1, -1},    {"ab", "", 1, 100, 1},
    };
    for (const auto& [bytes, pattern, start, limit, found] : cases) {
        BufferStream stream(bytes);
        stream.Stream.Seek(start, SeekOrigin::Beginning);
        EXPECT_EQ(FindBytesInStream(stream.Stream, pattern, limit), found) << bytes << " " << pattern;
        if (found >= 0) {
            EXPECT_EQ(stream.Stream.Position(), found + qstrlen(pattern)) << "stands after the match";
        }
    }

    // A match that straddles the blocks in which the stream is read.
    QByteArray big(200'000, 'a');
    big.replace(65'534, 4, "<<>>");
    BufferStream large(big);
    EXPECT_EQ(FindBytesInStream(large.Stream, "<<>>", big.size()), 65'534);
}

TEST(WideFileStream, CreatesReadsAndReportsFailuresWithTheFullPath)
{
    QTemporaryDir folder;
    const QString name = folder.filePath("Bild ä.tif");
    {
        TPVWideFileStream out(name, kFileModeCreate);
        EXPECT_EQ(out.FileName, name);
        EXPECT_EQ(out.Write("abcdef", 6), 6);
    }
    {
        TPVWideFileStream in(name, kFileModeRead | kFileShareDenyWrite);
        // Zeroed and longer than the file, so the 6 bytes read are followed by a 0 and compare as
        // text.
        char bytes[8] = {};
        EXPECT_EQ(in.Position(), 0);
        EXPECT_EQ(in.Size(), 6);
        EXPECT_EQ(in.Read(bytes, 8), 6);
        EXPECT_STREQ(bytes, "abcdef");
        EXPECT_EQ(in.Write("x", 1), 0) << "opened for reading";
    }
    {
        TPVWideFileStream both(name, kFileModeReadWrite);
        both.Seek(0, SeekOrigin::End);
        both.Write("g", 1);
        // The write left 7 bytes and the position at 7; cutting to 3 must pull the position back
        // too.
        EXPECT_TRUE(both.SetSize(3));
        EXPECT_EQ(both.Position(), 3);
    }
    {
        TPVWideFileStream again(name, kFileModeCreate);
        EXPECT_EQ(again.Size(), 0) << "create empties the file";
    }

    // The relative name is resolved from the folder made current below, yet the message must carry
    // the full path. Both modes must fail although the file exists.
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());
    for (const std::uint16_t mode : {std::uint16_t{3}, std::uint16_t{0x50}}) {
        try {
            TPVWideFileStream invalid("Bild ä.tif", mode);
            ADD_FAILURE() << "mode " << mode << " opened";
        } catch (const EFOpenError& error) {
            EXPECT_TRUE(error.Message().startsWith("Cannot open file \"" + name + "\". ")) << error.what();
        }
    }
    QDir::setCurrent(before);
    EXPECT_THROW(TPVWideFileStream(folder.filePath("missing"), kFileModeRead), EFOpenError);
    EXPECT_THROW(TPVWideFileStream(folder.path(), kFileModeRead), EFOpenError);
    try {
        TPVWideFileStream(folder.filePath("no/such.tif"), kFileModeCreate);
        ADD_FAILURE() << "created in a missing folder";
    } catch (const EFCreateError& error) {
        EXPECT_TRUE(error.Message().startsWith("Cannot create file \"" + folder.filePath("no/such.tif") + "\". "));
    }
}
