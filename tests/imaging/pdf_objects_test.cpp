/*
 * Checks the objects a PDF file is built from, the writer that puts them into a file, and the
 * reader that finds a page count. Objects added with AddPDFObject belong to the list and are
 * numbered from 1; others belong to the array or dictionary that holds them. A document is written
 * in a fixed order: header, objects, then the cross-reference table, which relies on the Position
 * of each object. Small tests compare exact text, and the last one builds a whole document and has
 * qpdf and pdfinfo read it.
 */
#include "imaging/global_settings.h"
#include "imaging/library_errors.h"
#include "imaging/pdf_objects.h"
#include "imaging/pdf_page_count.h"
#include "imaging/print_encoders.h"
#include "imaging/wide_file_stream.h"
#include "tests/imaging/support/library_context_test.h"
#include "tools_and_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace tools_and_files;

// The text an object writes, from position 0 of a stream of its own.
QByteArray TextOf(TPVPDFObject& object)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TPVDeviceStream stream(buffer);
    object.Write(stream);
    return buffer.data();
}

// Counts its destructions, in order, so that ownership shows.
class CountedObject : public TPVPDFNumericObject {
public:
    CountedObject(int id, std::vector<int>& freed) : TPVPDFNumericObject(id), freed_(freed) {}
    // Value belongs to the base class, which is destroyed after this body, so it can still be read
    // here.
    ~CountedObject() override { freed_.push_back(static_cast<int>(Value)); }

private:
    // Held by reference: the vector must outlive each object that reports to it.
    std::vector<int>& freed_;
};

class PdfObjectsTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(folder.isValid());
        // Points the library at this test's own folder, so that a test can look for files left in
        // it.
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

}  // namespace

TEST_F(PdfObjectsTest, EachKindWritesItsText)
{
    TPVPDFStringObject parentheses("a(b)\\c");
    // Five control characters become two-character escapes and the other two bytes stay raw: with
    // the parentheses, 5 × 2 + 2 + 2 = 14 bytes.
    TPVPDFStringObject controls(QByteArray("\b\t\n\f\r\x01\xE9", 7));
    TPVPDFNameObject spaced("A B#");
    TPVPDFNameObject high(QByteArray("x\xE9\x7F", 3));
    TPVPDFRefObject reference(5, 0);
    TPVPDFBooleanObject yes(true), no(false);
    // Each element is followed by a space, the last one too, hence the space before the closing
    // bracket. An empty array has none.
    TPVPDFArrayObject box;
    for (const double value : {0.0, 0.0, 612.5, 792.0})
        box.Add(new TPVPDFNumericObject(value));
    TPVPDFDictionaryObject catalog;
    catalog.Add("Type", new TPVPDFNameObject("Catalog"));
    TPVPDFDictionaryObject nested;
    nested.Add("Kids", new TPVPDFArrayObject);
    nested.Add("Sub", new TPVPDFDictionaryObject);

    // The objects are held by reference, so they must be declared before the table and live as
    // long as it.
    const struct {
        TPVPDFObject& object;
        QByteArray text;
    } cases[] = {
        {parentheses, "(a\\(b\\)\\\\c)"},
        {controls, QByteArray("(\\b\\t\\n\\f\\r\x01\xE9)", 14)},
        {spaced, "/A#20B#"},
        {high, "/x#E9#7F"},
        {reference, "5 0 R"},
        {yes, "true"},
        {no, "false"},
        {box, "[0 0 612.5 792 ]"},
        {catalog, "<< /Type /Catalog\n>>"},
        {nested, "<< /Kids []\n/Sub << >>\n>>"},
    };
    for (const auto& [object, text] : cases)
        EXPECT_EQ(TextOf(object), text);
}

TEST_F(PdfObjectsTest, NumbersAreWrittenInPlainDecimal)
{
    // Values keep 15 significant digits, so 123456789012345678 ends in 6000. A magnitude of
    // 0.000005 is still written, while 0.0000049 becomes 0. Minus zero loses its sign, and NaN and
    // infinity, which PDF cannot express, become 0.
    const struct {
        double value;
        QByteArray text;
    } cases[] = {
        {612, "612"},
        {0.5, "0.5"},
        {-0.25, "-0.25"},
        {1.0 / 3, "0.333333333333333"},
        {0.00001, "0.00001"},
        {0.0000075, "0.0000075"},
        {-0.000005, "-0.000005"},
        {0.0000049, "0"},
        {1e-6, "0"},
        {-0.0, "0"},
        {1e15, "1000000000000000"},
        {-1.5e16, "-15000000000000000"},
        {123456789012345678.0, "123456789012346000"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {std::numeric_limits<double>::infinity(), "0"},
    };
    for (const auto& [value, text] : cases) {
        TPVPDFNumericObject number(value);
        EXPECT_EQ(TextOf(number), text) << value;
    }
}

TEST_F(PdfObjectsTest, AStreamSetsItsLengthInPlaceFromMemoryOrItsTemporaryFile)
{
    // The zero byte and the line feed show that data is copied by its length and not as text; the
    // lone parenthesis must not be escaped.
    const QByteArray data("0123\n\0abc)", 10);
    // Length stands ahead of Filter although the test adds only Filter: the object supplies that
    // entry itself.
    const QByteArray expected = "<< /Length 10\n/Filter /DCTDecode\n>>\nstream\n" + data + "\nendstream";
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "temporary file" : "memory");
        TPVPDFStreamObject stream(data.constData(), data.size());
        stream.Dictionary->Add("Filter", new TPVPDFNameObject("DCTDecode"));
        if (moved) {
            // The data changes place: Data becomes null and TempStream takes over, while the
            // written text must stay the same.
            stream.MoveDataToTempFile();
            EXPECT_EQ(stream.Data, nullptr);
            ASSERT_NE(stream.TempStream, nullptr);
            // The file is private: its name is gone from the folder already.
            EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
        }
        EXPECT_EQ(TextOf(stream), expected);
        EXPECT_EQ(TextOf(stream), expected);  // a second write replaces Length again, not adds to it
        EXPECT_EQ(stream.Dictionary->Entries.size(), 2u);
    }
    // With no data, both line feeds around it are still written.
    TPVPDFStreamObject empty;
    EXPECT_EQ(TextOf(empty), "<< /Length 0\n>>\nstream\n\nendstream");

    // Without a folder to write in, the data stays where it was.
    Settings().TemporaryFolder = folder.path() + "/missing/";
    TPVPDFStreamObject kept(data.constData(), data.size());
    // The failure must come before Data is given up, or the write below would have nothing to
    // send.
    EXPECT_THROW(kept.MoveDataToTempFile(), EPVException);
    EXPECT_EQ(TextOf(kept), "<< /Length 10\n>>\nstream\n" + data + "\nendstream");
}

TEST_F(PdfObjectsTest, ContainersFreeTheirOwnElementsLastFirstButNotListedOnes)
{
    // Declared before the list and the containers, so it is destroyed after them and their
    // destructors can still append to it.
    std::vector<int> freed;
    TPVPDFObjectList objects;
    // The list takes ownership; the pointer returned stays usable until the list is cleared.
    CountedObject* listed = AddPDFObject(objects, std::make_unique<CountedObject>(2, freed));
    EXPECT_TRUE(listed->Listed);
    EXPECT_EQ(listed->ObjectNumber, 1);
    {
        TPVPDFArrayObject array;
        array.Add(new CountedObject(1, freed));
        array.Add(listed);
        array.Add(new CountedObject(3, freed));
        TPVPDFDictionaryObject dictionary;
        dictionary.Add("A", new CountedObject(4, freed));
        dictionary.Add("B", listed);
        // Replace frees the old value at once, so 4 is recorded before any container goes.
        dictionary.Replace("A", new CountedObject(5, freed));
        EXPECT_EQ(freed, (std::vector<int>{4}));
    }
    // The dictionary was declared last and goes first: it passes over the listed B and frees 5.
    // The array then frees 3, passes over the listed element and frees 1.
    EXPECT_EQ(freed, (std::vector<int>{4, 5, 3, 1}));
    objects.clear();
    EXPECT_EQ(freed, (std::vector<int>{4, 5, 3, 1, 2}));
}

TEST_F(PdfObjectsTest, TheCrossReferenceTableHoldsTwentyByteEntriesOfTheRecordedPositions)
{
    TPVPDFObjectList objects;
    // Positions are set by hand here, as no object is written to the stream.
    for (const qint64 position : {15, 120, 300})
        AddPDFObject(objects, std::make_unique<TPVPDFBooleanObject>(true))->Position = position;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // Ten bytes ahead of the table make startxref 10, which shows that the offset is taken from
    // the stream's position.
    buffer.write("0123456789");
    TPVDeviceStream stream(buffer);
    WritePDFXRefAndTrailer(stream, objects, *objects.back());
    // Size is 4 for three objects because entry 0, the head of the free list, counts too. Root is
    // object 1 and Info is the object passed in, here number 3.
    EXPECT_EQ(buffer.data().mid(10), "xref\n0 4\n0000000000 65535 f \n"
                                     "0000000015 00000 n \n0000000120 00000 n \n0000000300 00000 n \n"
                                     "trailer\n<< /Size 4\n/Root 1 0 R\n/Info 3 0 R\n>>\nstartxref\n10\n%%EOF\n");

    // Ten billion has eleven digits and an entry has room for ten, so the writer must throw: a
    // longer entry would shift those after it.
    objects[1]->Position = 10'000'000'000;
    EXPECT_THROW(WritePDFXRefAndTrailer(stream, objects, *objects.back()), EPVException);
    EXPECT_EQ(PadLeft("12", 5, '0'), "00012");
    // Text already wider than asked comes back whole, not cut.
    EXPECT_EQ(PadLeft("123456", 5, '0'), "123456");
}

TEST_F(PdfObjectsTest, AWriteTheTargetTakesOnlyInPartFails)
{
    // A memory stream reads and takes nothing.
    const QByteArray bytes(8, '\0');
    TPVMemStream readOnly(bytes.constData(), bytes.size());
    TPVPDFNameObject name("Catalog");
    EXPECT_THROW(name.Write(readOnly), EStreamWriteError);
    EXPECT_THROW(WritePDFHeader(readOnly), EStreamWriteError);
}

TEST_F(PdfObjectsTest, ThePageCountIsReadFromTheRootOfThePageTree)
{
    // Only a closed dictionary of type Pages without a Parent counts. In the fourth case 7 belongs
    // to a Page and 5 to an inner node, which leaves 4. A count that is missing, negative, not a
    // number or above 2147483647 gives 0.
    const struct {
        QByteArray text;
        int count;
    } cases[] = {
        {"%PDF-1.4\n<< /Type /Pages /Count 3 >>", 3},
        {"<< /Type /Pages\n/Kids [3 0 R ]\n/Count 3\n>>", 3},
        {"<< /Type /Pages /Count 12>>", 12},
        {"<< /Type /Page /Parent 9 0 R /Count 7 >>\n<< /Count 5 /Type /Pages /Parent 1 0 R >> "
         "<< /Kids [] /Count 4 /Type /Pages >>",
         4},
        {"<< /Type /Catalog >> << /Type /Pages /Count x >>", 0},
        {"<< /Type /Pages /Count -2 >>", 0},
        {"<< /Type /Pages /Count 99999999999 >>", 0},
        {"<< /Type /Pages /Count 2147483647 >>", 2147483647},
        {"<< /Type /Pages /Count 000000000000006 >>", 6},
        {"<< /Type /Pages /Count 3", 0},
        {"<< /Type /Pages >> /Count 3 >>", 0},
        {"<< /Type /Pages /Count >>", 0},
        {"", 0},
    };
    for (const auto& [text, count] : cases) {
        TPVMemStream stream(text.constData(), text.size());
        EXPECT_EQ(GetPDFPageCount(stream), count) << text.constData();
    }
    // A missing file throws, so it cannot be mistaken for a document with a count of 0.
    EXPECT_THROW(GetPDFPageCountFromFile(folder.path() + "/none.pdf"), EFOpenError);
}

TEST_F(PdfObjectsTest, ABuiltDocumentIsReadByIndependentToolsWithTrueOffsets)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("qpdf").isEmpty()) << "qpdf is needed";
    ASSERT_FALSE(QStandardPaths::findExecutable("pdfinfo").isEmpty()) << "pdfinfo is needed";

    // A grey picture large enough that the page tree lies far beyond the reader's first buffer, once run-length
    // encoded and once in ASCII85, each on its own pages.
    QByteArray pixels;
    // Each row holds runs of ten equal bytes, which suits run-length encoding. The largest value
    // is 19 + 199 = 218, so the remainder changes nothing at this size.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            pixels += static_cast<char>((x / 10 + y) % 256);
    QByteArray runLength, ascii85;
    RunLengthEncode(pixels, runLength);
    qint64 total = 0;
    ASCII85EncodeBuffer(pixels, ascii85, total);

    TPVPDFObjectList objects;
    TPVPDFPageList pages;
    // The catalog goes in first because the trailer names object 1 as Root.
    CreatePDFCatalog(objects);
    std::vector<qint32> pictureNumbers;
    for (const auto& [encoded, filter] : {std::pair{runLength, "RunLengthDecode"}, {ascii85, "ASCII85Decode"}}) {
        auto picture = std::make_unique<TPVPDFStreamObject>(encoded.constData(), encoded.size());
        TPVPDFDictionaryObject& entries = *picture->Dictionary;
        entries.Add("Type", new TPVPDFNameObject("XObject"));
        entries.Add("Subtype", new TPVPDFNameObject("Image"));
        entries.Add("Width", new TPVPDFNumericObject(200));
        entries.Add("Height", new TPVPDFNumericObject(200));
        entries.Add("ColorSpace", new TPVPDFNameObject("DeviceGray"));
        entries.Add("BitsPerComponent", new TPVPDFNumericObject(8));
        entries.Add("Filter", new TPVPDFNameObject(filter));
        // Numbers that the general form would write with an exponent.
        auto* decode = new TPVPDFArrayObject;
        decode->Add(new TPVPDFNumericObject(0.0000075));
        decode->Add(new TPVPDFNumericObject(1 - 1e-7));
        entries.Add("Decode", decode);
        // From here the data lies in a temporary file, so writing the document also covers streams
        // that are not in memory.
        picture->MoveDataToTempFile();
        // The move leaves picture empty; later steps must use the returned pointer, which the list
        // keeps valid.
        TPVPDFStreamObject* added = AddPDFObject(objects, std::move(picture));
        pictureNumbers.push_back(added->ObjectNumber);

        auto* resources = AddPDFObject(objects, std::make_unique<TPVPDFDictionaryObject>());
        auto* xObjects = new TPVPDFDictionaryObject;
        // A listed object is named by its number, so the dictionary holds a reference of its own
        // instead of the picture.
        xObjects->Add("Im1", new TPVPDFRefObject(added->ObjectNumber, 0));
        resources->Add("XObject", xObjects);
        // Scales the picture to 500 points a side. Margins of 56 on both sides centre it: 56 + 500
        // + 56 = 612, the page width.
        const QByteArray drawing = "q 500 0 0 500 56 146 cm /Im1 Do Q\n";
        auto* contents =
            AddPDFObject(objects, std::make_unique<TPVPDFStreamObject>(drawing.constData(), drawing.size()));
        // Two pages for the first picture and one for the second make the three expected below.
        // The cast to QByteArray compares the text, not the pointers.
        for (int copy = 0; copy < (filter == QByteArray("RunLengthDecode") ? 2 : 1); ++copy) {
            // Made anew for each page: a container frees the unlisted objects it holds, so a
            // shared box would be freed twice. The resources and contents are listed and can be
            // shared.
            auto* box = new TPVPDFArrayObject;
            for (const double value : {0.0, 0.0, 612.0, 792.5})
                box->Add(new TPVPDFNumericObject(value));
            CreatePDFPage(objects, pages, resources, contents->ObjectNumber, box);
        }
    }
    // Runs after the loop, when the page list is complete.
    CreatePDFPages(objects, pages);
    auto* information = AddPDFObject(objects, std::make_unique<TPVPDFDictionaryObject>());
    information->Add("Title", new TPVPDFStringObject("Grey (ramp)\\steps"));

    const QString path = folder.path() + "/built.pdf";
    {
        // The inner block closes the file before it is read back.
        TPVWideFileStream file(path, kFileModeCreate);
        WritePDFHeader(file);
        // Must come before the table, which copies the positions of the objects.
        WritePDFObjects(file, objects);
        WritePDFXRefAndTrailer(file, objects, *information);
    }
    QFile read(path);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QByteArray pdf = read.readAll();
    // The four bytes above 127 in the second line mark the file as binary for programs that pass
    // it on.
    ASSERT_TRUE(pdf.startsWith("%PDF-1.4\n%\xC8\xD2\xF0\xFE\n"));

    const ToolRun check = RunTool("qpdf", {"--check", path}, {.MergeErrors = true});
    EXPECT_EQ(check.ExitCode, 0) << check.Out.constData();
    EXPECT_TRUE(check.Out.contains("No syntax or stream encoding errors found")) << check.Out.constData();

    const ToolRun info = RunTool("pdfinfo", {path}, {.MergeErrors = true});
    ASSERT_EQ(info.ExitCode, 0) << info.Out.constData();
    const QRegularExpressionMatch pagesLine = QRegularExpression("Pages:\\s+(\\d+)").match(QString(info.Out));
    ASSERT_TRUE(pagesLine.hasMatch()) << info.Out.constData();
    EXPECT_EQ(pagesLine.captured(1).toInt(), 3);
    // The library's own reader must agree with pdfinfo on the same file.
    EXPECT_EQ(GetPDFPageCountFromFile(path), 3);
    EXPECT_TRUE(info.Out.contains("Grey (ramp)\\steps")) << info.Out.constData();

    // Every entry of the table points at its object's first line, and startxref at the table.
    const qsizetype xref = pdf.lastIndexOf("\nxref\n") + 1;
    EXPECT_TRUE(pdf.endsWith("startxref\n" + QByteArray::number(xref) + "\n%%EOF\n"));
    const QByteArrayList lines = pdf.mid(xref).split('\n');
    ASSERT_EQ(lines[1], "0 " + QByteArray::number(objects.size() + 1));
    for (std::size_t i = 1; i <= objects.size(); ++i) {
        const QByteArray entry = lines[2 + i];
        ASSERT_EQ(entry.size(), 19) << entry.constData();  // 20 bytes with its line feed
        const qint64 offset = entry.left(10).toLongLong();
        EXPECT_EQ(offset, objects[i - 1]->Position);
        // The text " 0 obj" with its line feed is 7 characters, to which the digits of the number
        // are added.
        EXPECT_EQ(pdf.mid(offset, QByteArray::number(i).size() + 7), QByteArray::number(i) + " 0 obj\n");
    }

    // The pictures decode back to their pixels, and no number outside the stream data has an exponent.
    for (const qint32 number : pictureNumbers) {
        const ToolRun decoded =
            RunTool("qpdf", {"--show-object=" + QString::number(number), "--filtered-stream-data", path},
                    {.MergeErrors = true});
        // Error output is merged in, so even a warning from qpdf would make this comparison fail.
        EXPECT_EQ(decoded.Out, pixels);
    }
    QByteArray outsideStreams = pdf;
    // Stream data can hold a digit followed by E by chance, so it is cut out first. The cut starts
    // after ">>", which then no longer matches, so the search moves on. The 11 is the length of
    // "endstream" with its two line feeds.
    for (qsizetype at = outsideStreams.indexOf(">>\nstream\n"); at >= 0;
         at = outsideStreams.indexOf(">>\nstream\n", at)) {
        const qsizetype end = outsideStreams.indexOf("\nendstream\n", at);
        // Stops the test if the end marker is not found, since −1 would make the length to remove
        // meaningless.
        ASSERT_GT(end, at);
        outsideStreams.remove(at + 2, end + 11 - (at + 2));
    }
    EXPECT_FALSE(QString::fromLatin1(outsideStreams).contains(QRegularExpression("[0-9.][eE][-+]?[0-9]")));
    EXPECT_TRUE(outsideStreams.contains("/Decode [0.0000075 0.9999999 ]"));
}
