/*
 * Checks the run-length and ASCII85 encoders in two ways: against fixed expected bytes, and by
 * having the qpdf program decode their output. Both encoders append to the buffer they are given,
 * and ASCII85EncodeBuffer also adds to a running total that the caller keeps. The round trip needs
 * qpdf on the search path; when it cannot run, the helper returns a text in parentheses, which
 * differs from the sample and shows the reason in the failed comparison.
 */
#include "imaging/print_encoders.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// An independent PDF reader decodes one stream of the given filter back to its bytes.
QByteArray DecodedByPdfTool(const QByteArray& encoded, const char* filter)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    // Each offset is taken just before its object is appended, because the cross-reference table
    // lists the byte at which every object starts.
    offsets << pdf.size();
    pdf += "1 0 obj\n<< /Length " + QByteArray::number(encoded.size()) + " /Filter /" + filter + " >>\nstream\n" +
           encoded + "\nendstream\nendobj\n";
    offsets << pdf.size();
    pdf += "2 0 obj\n<< /Type /Catalog /Pages 3 0 R >>\nendobj\n";
    offsets << pdf.size();
    // An empty page tree is enough, as only the stream in object 1 is read.
    pdf += "3 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    // A cross-reference entry is exactly 20 bytes long, so the offset is padded to ten digits and
    // a space stands before the line feed.
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 4 /Root 2 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";

    QTemporaryDir dir;
    QFile file(dir.filePath("stream.pdf"));
    if (!file.open(QIODevice::WriteOnly))
        return "(cannot write)";
    file.write(pdf);
    // Closing writes out the buffered bytes before the other process opens the file.
    file.close();
    QProcess qpdf;
    qpdf.start("qpdf", {"--show-object=1", "--filtered-stream-data", file.fileName()});
    if (!qpdf.waitForFinished(30000) || qpdf.exitCode() != 0)
        return "(qpdf failed: " + qpdf.readAllStandardError() + ")";
    return qpdf.readAllStandardOutput();
}

QByteArray Hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper();
}

}  // namespace

TEST(PrintEncoders, RunLengthFollowsTheLiteralRule)
{
    // A length byte up to 7F is followed by that many bytes plus one, a byte from 81 up repeats
    // the next one 257 minus it times, and 80 ends the data. A literal also takes the first byte
    // of the repeat after it: ABCCC gives 02 41 42 43, then FF 43 for the two Cs left. 130 equal
    // bytes split into 128 (81) and 2 (FF).
    const struct {
        QByteArray source;
        QByteArray encoded;
    } cases[] = {{"ABCC", "02 41 42 43 00 43 80"},
                 {"AAAB", "FE 41 00 42 80"},
                 {"", "80"},
                 {"A", "00 41 80"},
                 {"ABCCC", "02 41 42 43 FF 43 80"},
                 {QByteArray(130, 'b'), "81 62 FF 62 80"},
                 {QByteArray(129, 'b'), "81 62 00 62 80"}};
    for (const auto& [source, encoded] : cases) {
        // The x already in the buffer shows that the encoder appends and that its result counts
        // only the new bytes.
        QByteArray output = "x";
        EXPECT_EQ(RunLengthEncode(source, output), encoded.count(' ') + 1) << source.constData();
        EXPECT_EQ(Hex(output.mid(1)), encoded) << source.constData();
    }
    // A literal stops at 128 bytes.
    QByteArray alternating;
    // No two neighbours are equal, so everything is literal: 128 bytes after the length byte 127,
    // then a second length byte at index 129 for the last two.
    for (int i = 0; i < 130; ++i)
        alternating += static_cast<char>(i);
    QByteArray output;
    RunLengthEncode(alternating, output);
    EXPECT_EQ(static_cast<uint8_t>(output[0]), 127);
    EXPECT_EQ(static_cast<uint8_t>(output[129]), 1);
    EXPECT_EQ(output.size(), 1 + 128 + 1 + 2 + 1);
}

TEST(PrintEncoders, Ascii85GivesTheStatedGroupsAndLines)
{
    // The total runs on through the calls and counts only the digits, while the result also
    // includes the four bytes of the end mark and line break. Four zero bytes shorten to z, adding
    // 1; a single zero byte does not and gives two digits, making 3.
    qint64 total = 0;
    QByteArray output;
    EXPECT_EQ(ASCII85EncodeBuffer(QByteArray(4, '\0'), output, total), 5);
    EXPECT_EQ(output, "z~>\r\n");
    EXPECT_EQ(total, 1);
    output.clear();
    EXPECT_EQ(ASCII85EncodeBuffer(QByteArray(1, '\0'), output, total), 6);
    EXPECT_EQ(output, "!!~>\r\n");
    EXPECT_EQ(total, 3);
    output.clear();
    EXPECT_EQ(ASCII85EncodeGroup("Man ", output), 5);
    EXPECT_EQ(output, "9jqo^");

    output.clear();
    // 80 bytes are 20 groups of five digits, so the total grows by 100; the break after 75 digits
    // is not counted in it.
    const qint64 written = ASCII85EncodeBuffer(QByteArray(80, 'a'), output, total);
    EXPECT_EQ(output.count("\r\n"), 2);  // one after the fifteenth group, one at the end
    EXPECT_EQ(output.indexOf("\r\n"), 75);
    EXPECT_EQ(written, output.size());
    EXPECT_EQ(total, 3 + 100);
}

TEST(PrintEncoders, BothEncodingsDecodeBackThroughAnIndependentReader)
{
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(11);
    QByteArray mixed;
    for (int i = 0; i < 3000; ++i) {
        // Zeros are made frequent so that groups shortened to z occur, and runs of up to 300 bytes
        // pass the limit of 128 for one repeat.
        const char byte = static_cast<char>(random() % 4 == 0 ? 0 : random());
        mixed.append(QByteArray(random() % 3 == 0 ? 1 + static_cast<int>(random() % 300) : 1, byte));
    }
    const QByteArray samples[] = {"ABCC", QByteArray(1, '\0'), QByteArray(8, '\0'), "Man is distinguished", mixed};
    for (const QByteArray& sample : samples) {
        QByteArray ascii85;
        qint64 total = 0;
        ASCII85EncodeBuffer(sample, ascii85, total);
        EXPECT_EQ(DecodedByPdfTool(ascii85, "ASCII85Decode"), sample) << sample.size();
        QByteArray runLength;
        RunLengthEncode(sample, runLength);
        EXPECT_EQ(DecodedByPdfTool(runLength, "RunLengthDecode"), sample) << sample.size();
    }
}
