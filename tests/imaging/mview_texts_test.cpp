// The multi-image view's texts without a window: macros, sizes, dates and hints of one image, the snapshot record of
// a text, which folder entries a fill admits, and the sort keys with their tie rules.
#include "imaging/mview_texts.h"
#include "imaging/number_helpers.h"
#include "imaging/stream.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Replaces Qt's default locale for the lifetime of one object, so leaving a test early through a
// failed ASSERT restores it too. The setting is process-wide; left changed, it would alter the
// number and date texts of later tests.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(before); }

private:
    // Members are initialised before the constructor body runs, so this picks up the old default
    // before setDefault replaces it.
    QLocale before;
};

// An image whose facts are given; FileInfoReads counts the times the file information was asked for.
struct FakeImage : TPVMImageFacts {
    QString SourceText;
    bool Folder = false;
    int Width = 0, Height = 0, Bits = 0;
    TPVMFileInfo Info;
    QString Type;
    // Indexed directly by TPVMTextPos, so the positions used with it have to lie between 0 and 2.
    QString Captions[3];
    int FileInfoReads = 0;

    QString Source() override { return SourceText; }
    bool IsFolder() override { return Folder; }
    int SourceWidth() override { return Width; }
    int SourceHeight() override { return Height; }
    int BitCount() override { return Bits; }
    const TPVMFileInfo& FileInfo() override
    {
        // Counts requests, not disk reads, because the information is already in Info. That lets a
        // test tell whether a key or macro asked for it at all.
        ++FileInfoReads;
        return Info;
    }
    QString FileType() override { return Type; }
    // Expands the caption against this same image, so a macro that needs the file information
    // raises FileInfoReads as well.
    QString ExpandedCaption(TPVMTextPos position) override { return ExpandTextMacro(Captions[position], *this); }
};

FakeImage Photo()
{
    FakeImage image;
    image.SourceText = "/photos/2024/Beach Day.JPG";
    image.Width = 640;
    image.Height = 480;
    image.Bits = 24;
    // 1.5 times 2 to the power of 30, which gives the even "1.5 GB" in the expected texts.
    image.Info = {.Size = 1'610'612'736,
                  .CreateDate = DateTime(2024, 7, 1, 9, 30, 0),
                  .EditDate = DateTime(2024, 7, 2, 18, 5, 10)};
    image.Type = "JPEG image";
    return image;
}

// A macro counts only when it is the entire caption. Text before it, a trailing blank or a missing
// dollar sign leaves the caption as it was typed, and so does an unknown name.
TEST(MViewTexts, MacrosMatchWholeAndInAnyCase)
{
    const struct {
        const char* caption;
        const char* expected;
    } cases[] = {
        {"$PVM_FILENAME$", "Beach Day.JPG"},    {"$pvm_filename$", "Beach Day.JPG"},
        {"$Pvm_FileName$", "Beach Day.JPG"},    {"Name: $PVM_FILENAME$", "Name: $PVM_FILENAME$"},
        {"$PVM_FILENAME$ ", "$PVM_FILENAME$ "}, {"PVM_FILENAME$", "PVM_FILENAME$"},
        {"$PVM_FILE$", "$PVM_FILE$"},           {"", ""},
    };
    FakeImage image = Photo();
    for (const auto& [caption, expected] : cases)
        EXPECT_EQ(ExpandTextMacro(caption, image), expected) << caption;
}

TEST(MViewTexts, TheThirteenMacrosOfOneFile)
{
    // Dates and the decimal separator follow the default locale, so the expected texts hold only
    // while this object lives.
    const DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    FakeImage image = Photo();
    const struct {
        const char* macro;
        QString expected;
    } cases[] = {
        {"$PVM_FILENAME$", "Beach Day.JPG"},
        {"$PVM_FILENAMENOEXT$", "Beach Day"},
        {"$PVM_FILEPATH$", "/photos/2024/"},
        {"$PVM_IMAGE_DIMENSIONS$", "640 x 480 x 24bit"},
        {"$PVM_IMAGE_DIM_AND_SIZE$", "640 x 480, 1.5 GB"},
        {"$PVM_FILESIZE$", "1.5 GB"},
        {"$PVM_FILECREATEDATE$", "7/1/2024"},
        {"$PVM_FILECREATEDATETIME$", "7/1/2024 9:30:00 AM"},
        {"$PVM_FILECREATEDATE_AND_SIZE$", "7/1/2024, 1.5 GB"},
        {"$PVM_FILEEDITDATE$", "7/2/2024"},
        {"$PVM_FILEEDITDATETIME$", "7/2/2024 6:05:10 PM"},
        {"$PVM_FILEEDITDATE_AND_SIZE$", "7/2/2024, 1.5 GB"},
        {"$PVM_FILETYPE$", "JPEG image"},
    };
    for (const auto& [macro, expected] : cases) {
        // Checked separately because an unknown macro comes back unchanged from ExpandTextMacro;
        // this names the lookup as the cause when a macro is not recognised.
        EXPECT_NE(FindTextMacro(macro), TPVMTextMacro::None) << macro;
        EXPECT_EQ(ExpandTextMacro(macro, image), expected) << macro;
    }

    // What is not known leaves its part out, and the separator with it.
    FakeImage unknown;
    unknown.SourceText = "/photos/new.png";
    for (const char* macro : {"$PVM_IMAGE_DIMENSIONS$", "$PVM_IMAGE_DIM_AND_SIZE$", "$PVM_FILESIZE$",
                              "$PVM_FILECREATEDATE$", "$PVM_FILEEDITDATETIME$", "$PVM_FILEEDITDATE_AND_SIZE$"})
        EXPECT_EQ(ExpandTextMacro(macro, unknown), "") << macro;
    // A size of -1 is what ReadFileInfo leaves after a failure. The bit count is still 0, and this
    // macro shows only width, height and size, so "20 x 10" remains without a comma.
    unknown.Info.Size = -1;
    unknown.Width = 20;
    unknown.Height = 10;
    EXPECT_EQ(ExpandTextMacro("$PVM_IMAGE_DIM_AND_SIZE$", unknown), "20 x 10");
    unknown.Info = {.Size = 5, .EditDate = DateTime(2025, 1, 31)};
    // One zero side is enough to drop the dimensions, although Height is still 10.
    unknown.Width = 0;
    EXPECT_EQ(ExpandTextMacro("$PVM_FILEEDITDATE_AND_SIZE$", unknown), "1/31/2025, 5 bytes");
    EXPECT_EQ(ExpandTextMacro("$PVM_IMAGE_DIM_AND_SIZE$", unknown), "5 bytes");
}

// Zero and negative sizes give no text. Kilobytes are cut, not rounded: 10,485,759 bytes are just
// under 10,240 KB and show as 10,239. One byte more reaches 10 MB, where the unit changes. For MB
// and GB the English texts drop trailing zeros, while the German ones keep two decimals.
TEST(MViewTexts, SizeTextsTakeTheLocalesSeparators)
{
    const struct {
        std::int64_t size;
        const char* english;
        const char* german;
    } cases[] = {
        {0, "", ""},
        {-1, "", ""},
        {1023, "1,023 bytes", "1.023 bytes"},
        {1024, "1 KB", "1 KB"},
        {10'485'759, "10,239 KB", "10.239 KB"},
        {10'485'760, "10 MB", "10,00 MB"},
        {1'610'612'736, "1.5 GB", "1,50 GB"},
    };
    for (const auto& [size, english, german] : cases) {
        {
            // The inner scope ends before the German locale is set, so both objects save and
            // restore the same earlier default.
            const DefaultLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
            EXPECT_EQ(FileSizeText(size), english) << size;
        }
        const DefaultLocale locale(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(FileSizeText(size), german) << size;
    }
}

TEST(MViewTexts, DefaultTextsGiveTheNameOrTheirMacro)
{
    EXPECT_EQ(DefaultTextToMacro(pvdtNone, "/a/b.jpg"), "");
    EXPECT_EQ(DefaultTextToMacro(pvdtFilename, "/a/b.jpg"), "b.jpg");
    // The shortcut extension is dropped in any case, but only at the very end of the name:
    // "Holiday.lnk.png" keeps all of it.
    EXPECT_EQ(DefaultTextToMacro(pvdtFilename, "/a/Holiday.lnk"), "Holiday");
    EXPECT_EQ(DefaultTextToMacro(pvdtFilename, "/a/Holiday.LNK"), "Holiday");
    EXPECT_EQ(DefaultTextToMacro(pvdtFilename, "/a/Holiday.lnk.png"), "Holiday.lnk.png");
    EXPECT_EQ(DefaultTextToMacro(pvdtFileType, "/a/b.jpg"), "$PVM_FILETYPE$");
    EXPECT_EQ(DefaultTextToMacro(pvdtFileEditDateAndSize, "/a/b.jpg"), "$PVM_FILEEDITDATE_AND_SIZE$");
    // Every kind but the first two is one of the macros, each a different one.
    std::vector<TPVMTextMacro> seen;
    // Counting through the kinds relies on their enumerators being consecutive, with these two at
    // the ends. A kind added after pvdtFileType is not covered until the limit moves.
    for (int kind = pvdtFilenameNoExt; kind <= pvdtFileType; ++kind) {
        const TPVMTextMacro macro =
            FindTextMacro(DefaultTextToMacro(static_cast<TPVPictavoMViewDefaultText>(kind), "/a/b.jpg"));
        EXPECT_NE(macro, TPVMTextMacro::None) << kind;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), macro), 0) << kind;
        seen.push_back(macro);
    }
    FakeImage link;
    link.SourceText = "/a/Holiday.lnk";
    EXPECT_EQ(ExpandTextMacro("$PVM_FILENAME$", link), "Holiday");
    EXPECT_EQ(ExpandTextMacro("$PVM_FILENAMENOEXT$", link), "Holiday");
    link.SourceText = "/a/.hidden";
    EXPECT_EQ(ExpandTextMacro("$PVM_FILENAMENOEXT$", link), ".hidden") << "a leading point starts no extension";
}

TEST(MViewTexts, FileInformationIsReadOnceAndAFailureIsNotRetried)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("picture.png");
    {
        // The file closes at the end of this block, which flushes its 1500 bytes to disk before
        // ReadFileInfo asks for the size.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1500, 'x'));
    }
    TPVMFileInfo info;
    EXPECT_FALSE(info.IsRead());
    ReadFileInfo(path, info);
    EXPECT_EQ(info.Size, 1500);
    EXPECT_FALSE(info.EditDate.IsZero());
    EXPECT_FALSE(info.CreateDate.IsZero());
    // The remainder of 0 shows that the edit time is kept in whole two-second steps, so it may
    // differ slightly from the time the file system reports.
    EXPECT_EQ(info.EditDate.MSecs() % 2000, 0) << "two-second steps";
    EXPECT_TRUE(info.IsRead());

    TPVMFileInfo missing;
    // Nothing exists at this path yet. The failure is remembered as size -1 with zero dates, and
    // the second call below keeps it even though the file is there by then. A fresh TPVMFileInfo
    // is needed to ask again.
    ReadFileInfo(folder.filePath("later.png"), missing);
    EXPECT_EQ(missing.Size, -1);
    EXPECT_TRUE(missing.CreateDate.IsZero());
    EXPECT_TRUE(missing.EditDate.IsZero());
    QFile::copy(path, folder.filePath("later.png"));
    ReadFileInfo(folder.filePath("later.png"), missing);
    EXPECT_EQ(missing.Size, -1) << "not asked again";

    // The file holds nothing but the letter x, so "PNG image" comes from its name and not from its
    // content.
    EXPECT_EQ(FileTypeName(path), "PNG image");
    EXPECT_EQ(FileTypeName(folder.path()), "folder");
    EXPECT_EQ(FileTypeName(""), "");
}

TEST(MViewTexts, TheHintListsWhatIsKnown)
{
    const DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    FakeImage image = Photo();
    image.Info.Size = 2048;
    EXPECT_EQ(ImageHintText(image), "File: Beach Day.JPG\nFolder: /photos/2024/\nDimensions: 640 x 480 x 24bit\n"
                                    "Type: JPEG image\nSize: 2 KB\nCreated: 7/1/2024\nModified: 7/2/2024");
    // Takes away dimensions, type, size and both dates; each missing fact takes its whole line
    // with it, so no empty label or blank line is left.
    image.Width = 0;
    image.Type.clear();
    image.Info = {.Size = -1};
    EXPECT_EQ(ImageHintText(image), "File: Beach Day.JPG\nFolder: /photos/2024/");

    // A folder has no "File:" line and gives its full path after "Folder:", where a file gives the
    // path of the folder it is in.
    FakeImage folder;
    folder.SourceText = "/photos/2024";
    folder.Folder = true;
    folder.Info.EditDate = DateTime(2024, 12, 24);
    EXPECT_EQ(ImageHintText(folder), "Folder: /photos/2024\nModified: 12/24/2024");
    // Dereferencing the pointer gives an lvalue that lives until the end of the statement, which a
    // plain temporary would not be.
    EXPECT_EQ(ImageHintText(*std::make_unique<FakeImage>()), "");
}

TEST(MViewTexts, ATextRecordRoundTripsAndACutOneChangesNothing)
{
    // Declared before the text that points to it, so it outlives that text. The texts read back
    // below have a null owner, which SetCaption also accepts.
    struct Owner : TPVMTextOwner {
        int Changes = 0;
        void TextCaptionChanged(const TPVMText&) override { ++Changes; }
    } owner;
    TPVMText text(&owner, pvmtpBottom);
    text.SetCaption(QString::fromUtf8("$PVM_FILENAME$ \xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(owner.Changes, 1);
    text.Font = QFont("Liberation Sans");
    text.Font.setPixelSize(13);
    text.Font.setBold(true);
    text.Font.setUnderline(true);
    text.FontColor = 0x123456;
    text.Background = 0xFCEADA;
    text.Transparent = true;
    text.TruncationSide = 1;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream stream(buffer);
        text.SaveToStream(stream);
    }
    // 78 bytes in all. The caption has 18 characters, 14 for the macro, a blank and three for the
    // last word, at two bytes each; 15 is the length of "Liberation Sans". A change to the record
    // layout shows up here first.
    ASSERT_EQ(bytes.size(), 1 + 4 + 2 * 18 + 1 + 4 + 4 + 4 + 15 + 1 + 1 + 4 + 1 + 1 + 1);
    EXPECT_EQ(bytes[0], 1) << "version";

    // QBuffer needs an array it can modify, so the constant bytes are copied first.
    const auto read = [&bytes](const QByteArray& data, TPVMText& into) {
        QByteArray copy = data;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        TPVDeviceStream stream(buffer);
        return into.LoadFromStream(stream);
    };
    // Starts at another position than the saved text, so the check for pvmtpBottom shows that the
    // position is part of the record.
    TPVMText back(nullptr, pvmtpTop);
    ASSERT_TRUE(read(bytes, back));
    EXPECT_EQ(back.Caption(), text.Caption());
    EXPECT_EQ(back.Position(), pvmtpBottom);
    EXPECT_EQ(back.Font.family(), "Liberation Sans");
    EXPECT_EQ(back.Font.pixelSize(), 13);
    EXPECT_TRUE(back.Font.bold());
    EXPECT_TRUE(back.Font.underline());
    EXPECT_FALSE(back.Font.italic());
    EXPECT_EQ(back.FontColor, 0x123456u);
    EXPECT_EQ(back.Background, 0xFCEADAu);
    EXPECT_TRUE(back.Transparent);
    EXPECT_EQ(back.TruncationSide, 1);

    // Caption, position and transparency all differ from the saved text, so a load that set fields
    // before reaching the end of the record would be noticed at one of the cuts.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        TPVMText untouched(nullptr, pvmtpInfo);
        untouched.SetCaption("kept");
        EXPECT_FALSE(read(bytes.left(cut), untouched)) << cut;
        EXPECT_EQ(untouched.Caption(), "kept");
        EXPECT_EQ(untouched.Position(), pvmtpInfo);
        EXPECT_FALSE(untouched.Transparent);
    }
    QByteArray longCaption = bytes;
    // Changes the first byte of the length. The result is at least 127, while only 73 of the 78
    // bytes follow the length field.
    longCaption[1] = '\x7f';  // a caption length beyond the record
    TPVMText untouched(nullptr, pvmtpInfo);
    EXPECT_FALSE(read(longCaption, untouched));
}

TEST(MViewTexts, AFillAdmitsFoldersAndFilesByFormatAndWholeExtensions)
{
    QTemporaryDir folder;
    const auto make = [&folder](const QString& name, const QByteArray& content) {
        // The file closes on return. That matters for the content cases, because a file still open
        // in this process is judged by its name.
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return folder.filePath(name);
    };
    const QByteArray png =
        QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108020000009077"
                            "53de0000000c4944415408d763f8ffff3f0005fe02fea7d6a4f10000000049454e44ae426082");
    // The content is no picture, so the default filter can admit this file only by its extension.
    const QString jpg = make("a.jpg", "not really");
    const QString jpeg = make("b.jpeg", "not really");
    const QString text = make("notes.txt", "text");
    const QString disguised = make("picture.dat", png);
    const QString video = make("clip.avi", "video");
    const struct {
        const char* what;
        TPVMFolderFilter filter;
        QString path;
        bool isFolder;
        bool admitted;
    } cases[] = {
        {"a folder", {.ExcludeExtensions = "jpg"}, folder.path(), true, true},
        {"a readable format", {}, jpg, false, true},
        {"another file", {}, text, false, false},
        {"every file", {.AllFiles = true}, text, false, true},
        {"by content", {.CheckContent = true}, disguised, false, true},
        {"by content, not a picture", {.CheckContent = true}, text, false, false},
        {"a video, not asked for", {}, video, false, false},
        {"a video, asked for", {.IncludeVideos = true}, video, false, true},
        {"excluded", {.ExcludeExtensions = "png, JPG"}, jpg, false, false},
        {"not excluded", {.ExcludeExtensions = "png,peg"}, jpeg, false, true},
        {"included", {.IncludeExtensions = "png,jpg"}, jpg, false, true},
        {"not included: whole items", {.IncludeExtensions = "peg"}, jpeg, false, false},
        {"not included: whole items", {.IncludeExtensions = "jpeg,png"}, jpg, false, false},
        {"included every file", {.AllFiles = true, .IncludeExtensions = "txt"}, text, false, true},
    };
    // Folders pass even with extensions excluded. List items are compared whole and without case:
    // "peg" neither excludes nor includes b.jpeg, while "JPG" does exclude a.jpg. The include list
    // narrows the choice even when AllFiles is set.
    for (const auto& [what, filter, path, isFolder, admitted] : cases)
        EXPECT_EQ(filter.Admits(path, isFolder), admitted) << what;
    // Items are trimmed and lowered, and empty ones are dropped. An empty item that stayed in the
    // list could match a file without an extension.
    EXPECT_EQ(ExtensionListItems(" JPG, ,png,"), QStringList({"jpg", "png"}));

    // A file that this process holds open is told by its name alone, so its content is never read.
    QFile held(disguised);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    // The table above admits the same path with the same filter, so the open handle alone makes
    // the difference.
    EXPECT_FALSE(TPVMFolderFilter{.CheckContent = true}.Admits(disguised, false));
}

TEST(MViewTexts, TheSortPutsFoldersFirstAndBreaksTiesBySource)
{
    struct Entry {
        const char* source;
        bool folder;
        std::int64_t size;
        int day;
    };
    // The sizes and days contain ties on purpose of the source rule: A.jpg and c.png share 100
    // bytes and day 2, and both folders have size 0.
    const std::vector<Entry> entries = {
        {"/p/b.PNG", false, 300, 3}, {"/p/zoo", true, 0, 9},   {"/p/A.jpg", false, 100, 2},
        {"/p/c.png", false, 100, 2}, {"/p/alpha", true, 0, 1}, {"/p/a.jpg", false, 200, 1},
    };
    const auto sorted = [&entries](TPVPictavoMViewSortBy by, bool ascending, bool caseSensitive) {
        std::vector<TPVMSortKey> keys;
        for (const Entry& entry : entries) {
            FakeImage image;
            image.SourceText = entry.source;
            image.Folder = entry.folder;
            image.Info = {.Size = entry.size, .EditDate = DateTime(2024, 1, entry.day)};
            image.Type = entry.folder ? "folder" : (QString(entry.source).endsWith("jpg") ? "JPEG image" : "PNG image");
            keys.push_back(MakeSortKey(by, image));
        }
        // The sort sees only indices; these two lambdas compare and swap the keys in place, so
        // keys must keep its size while it runs.
        SortIndexed(
            static_cast<int>(keys.size()),
            [&](int i, int j) { return CompareSortKeys(keys[i], keys[j], by, ascending, caseSensitive); },
            [&](int i, int j) { std::swap(keys[i], keys[j]); });
        QStringList order;
        // Cuts off the leading "/p/", which is three characters long.
        for (const TPVMSortKey& key : keys)
            order.append(QString(key.Source).mid(3));
        return order.join(' ');
    };
    const struct {
        TPVPictavoMViewSortBy by;
        bool ascending;
        bool caseSensitive;
        const char* expected;
    } cases[] = {
        {pvsbFilename, true, true, "alpha zoo A.jpg a.jpg b.PNG c.png"},
        {pvsbFilenameWithoutPath, true, true, "alpha zoo A.jpg a.jpg b.PNG c.png"},
        {pvsbFilename, false, true, "c.png b.PNG a.jpg A.jpg zoo alpha"},
        {pvsbFileSize, true, false, "alpha zoo A.jpg c.png a.jpg b.PNG"},
        {pvsbFileSize, false, false, "b.PNG a.jpg c.png A.jpg zoo alpha"},
        {pvsbFileSize, true, true, "alpha zoo A.jpg c.png a.jpg b.PNG"},
        {pvsbEditDate, true, true, "alpha zoo a.jpg A.jpg c.png b.PNG"},
        {pvsbFileExtension, true, true, "alpha zoo A.jpg a.jpg b.PNG c.png"},
        {pvsbFileType, true, true, "alpha zoo A.jpg a.jpg b.PNG c.png"},
        {pvsbFileType, false, true, "c.png b.PNG a.jpg A.jpg zoo alpha"},
    };
    // Descending is the exact mirror of ascending, ties and folders included. By extension, "PNG"
    // follows "jpg" even with case on, although P comes before j by character code. The rows
    // without case sort by size, where A.jpg and a.jpg differ (100 and 200), so their order does
    // not hang on how equal keys are left.
    for (const auto& [by, ascending, caseSensitive, expected] : cases)
        EXPECT_EQ(sorted(by, ascending, caseSensitive), expected) << int(by) << ascending << caseSensitive;

    // Without case, "A.jpg" and "a.jpg" tie under the name, and the dates of two folders decide their order.
    const TPVMSortKey upper{.Source = "/p/A.jpg", .Text = "A.jpg"}, lower{.Source = "/p/a.jpg", .Text = "a.jpg"};
    // The result is 0 although the sources differ in case, so the tie rule by source follows the
    // same case setting as the key itself.
    EXPECT_EQ(CompareSortKeys(upper, lower, pvsbFilenameWithoutPath, true, false), 0);
    EXPECT_LT(CompareSortKeys(upper, lower, pvsbFilenameWithoutPath, true, true), 0);
    EXPECT_EQ(sorted(pvsbEditDate, false, true).section(' ', -2), "zoo alpha") << "descending puts folders last";
    // Custom and none give 0 even for keys whose texts differ, so the comparison leaves their
    // order open.
    EXPECT_EQ(CompareSortKeys(upper, lower, pvsbCustom, true, true), 0);
    EXPECT_EQ(CompareSortKeys(upper, lower, pvsbNone, true, true), 0);
    // Only ASCII letters fold: "É" and "é" stay apart.
    EXPECT_NE(CompareOrdinal(QString::fromUtf8("\xc3\x89"), QString::fromUtf8("\xc3\xa9"), false), 0);
    EXPECT_EQ(CompareOrdinal("ABC", "abc", false), 0);
    // A text that is the start of a longer one comes before it.
    EXPECT_LT(CompareOrdinal("ab", "abc", false), 0);
}

TEST(MViewTexts, SortKeysReadTheFileInformationOnlyForTheKeysThatNeedIt)
{
    FakeImage image = Photo();
    // The keys themselves are discarded; only the request count after the loop matters. Reading
    // file information here would cost a disk access per image for sorts that do not use it.
    for (TPVPictavoMViewSortBy by : {pvsbFilename, pvsbFilenameWithoutPath, pvsbImageSize, pvsbFileExtension})
        MakeSortKey(by, image);
    EXPECT_EQ(image.FileInfoReads, 0);
    // The image size key is the pixel count, 640 * 480 = 307200, and not a number of bytes.
    EXPECT_EQ(MakeSortKey(pvsbImageSize, image).Number, 640 * 480);
    EXPECT_EQ(MakeSortKey(pvsbFileSize, image).Number, 1'610'612'736);
    EXPECT_EQ(image.FileInfoReads, 1);
    // The key for a caption uses the expanded text, so it goes through ExpandedCaption and asks
    // for the file information again. That is why the count is checked before this step.
    image.Captions[pvmtpTop] = "$PVM_FILESIZE$";
    // Needed for the point in "1.5 GB"; the numeric keys above do not depend on the locale.
    const DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(MakeSortKey(pvsbTopText, image).Text, "1.5 GB");
}

}  // namespace
