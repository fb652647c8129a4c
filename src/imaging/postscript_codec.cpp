/*
 * Writes a picture as a one-page Encapsulated PostScript file: a text header that sets up the
 * decoding filters and the image operator, the samples as run-length data in ASCII85 text, and a
 * trailer. Rows gather in a buffer until a piece is large enough, then pass through the run-length
 * coder and the ASCII85 coder to the stream. The order in the file matters, since the interpreter
 * reads the samples from the program text itself.
 */
#include "imaging/postscript_codec.h"

#include "imaging/library_context.h"
#include "imaging/page_image_samples.h"
#include "imaging/pdf_objects.h"
#include "imaging/print_encoders.h"
#include "imaging/stream.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

namespace {

// Rows are collected into pieces of about this size before they are coded and written.
constexpr qsizetype kPieceBytes = 64 * 1024;
// ASCII85 text lines end after this many characters.
constexpr int kLineCharacters = 75;

// ASCII85 text of bytes that come in pieces: groups of four, the last one shorter, lines of 75 characters, and the
// end mark "~>".
class Ascii85Text {
public:
    // Bytes short of a group of four wait in group_ for the next call, so pieces may have any
    // length without padding appearing in the middle of the data.
    void Add(QByteArrayView bytes, QByteArray& text)
    {
        for (const char byte : bytes) {
            group_[pending_++] = byte;
            if (pending_ == 4)
                PutGroup(text);
        }
    }

    void End(QByteArray& text)
    {
        if (pending_ > 0)
            PutGroup(text);
        text += "~>\n";
    }

private:
    void PutGroup(QByteArray& text)
    {
        line_ += ASCII85EncodeGroup(QByteArrayView(group_, pending_), text);
        pending_ = 0;
        // The length is checked only after a whole group, so a line may run a few characters past
        // 75. The decoder ignores the line breaks.
        if (line_ >= kLineCharacters) {
            text += '\n';
            line_ = 0;
        }
    }

    char group_[4] = {};
    int pending_ = 0;
    int line_ = 0;
};

QByteArray Number(double value)
{
    return PDFNumberText(value);
}

QByteArray Header(const TPVPageImageSamples& samples, const TPVPageSize& page)
{
    const QByteArray width = QByteArray::number(samples.Width());
    const QByteArray height = QByteArray::number(samples.Height());
    QByteArray colourSpace;
    QByteArray decode;
    switch (samples.ColourSpace()) {
    case TPVPageColourSpace::Grey:
        colourSpace = "/DeviceGray";
        decode = "[0 1]";
        break;
    case TPVPageColourSpace::RGB:
        colourSpace = "/DeviceRGB";
        decode = "[0 1 0 1 0 1]";
        break;
    case TPVPageColourSpace::Indexed:
        // The highest index is 255, so the palette string has to hold 256 x 3 = 768 bytes. The
        // decode range 0 to 255 leaves 8-bit indices as they are.
        colourSpace = "[/Indexed /DeviceRGB 255 <" + samples.Palette().toHex().toUpper() + ">]";
        decode = "[0 255]";
        break;
    }
    QByteArray text;
    text += "%!PS-Adobe-3.0 EPSF-3.0\n";
    // This box takes whole numbers, so the size is rounded up to enclose the page: 595.28 becomes
    // 596. The next comment line keeps the fraction.
    text += "%%BoundingBox: 0 0 " + QByteArray::number(static_cast<qint64>(std::ceil(page.Width))) + ' ' +
            QByteArray::number(static_cast<qint64>(std::ceil(page.Height))) + '\n';
    text += "%%HiResBoundingBox: 0 0 " + Number(page.Width) + ' ' + Number(page.Height) + '\n';
    text += "%%LanguageLevel: 2\n";
    text += "%%Pages: 1\n";
    text += "%%EndComments\n";
    text += "%%Page: 1 1\n";
    text += "save\n";
    text += "4 dict begin\n";
    text += "/RawData currentfile /ASCII85Decode filter def\n";
    text += "/Data RawData /RunLengthDecode filter def\n";
    text += Number(page.Width) + ' ' + Number(page.Height) + " scale\n";
    text += colourSpace + " setcolorspace\n";
    // The scale above stretches the unit square over the page, and this matrix maps that square to
    // the samples with the first row at the top: y = 1 gives row -height + height = 0.
    text += "{ << /ImageType 1 /Width " + width + " /Height " + height + " /BitsPerComponent " +
            QByteArray::number(samples.BitsPerComponent()) + " /Decode " + decode + " /ImageMatrix [" + width +
            " 0 0 -" + height + " 0 " + height + "] /DataSource Data >> image\n";
    // The braces make the interpreter read the whole procedure before running it, so the data
    // starts right after exec. Flushing RawData skips to the ~> mark, and execution goes on at the
    // trailer.
    text += "  Data closefile RawData flushfile } exec\n";
    return text;
}

// Undoes the header's steps in reverse: end closes its dictionary, then restore matches its save.
QByteArray Trailer()
{
    return "end\n"
           "restore\n"
           "showpage\n"
           "%%Trailer\n"
           "%%EOF\n";
}

}  // namespace

bool WritePostScript(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress)
{
    TPVPageImageSamples samples(bitmap);
    if (!samples.IsValid() || progress.Stopped())
        return false;
    const int height = samples.Height();
    const qsizetype rowBytes = static_cast<qsizetype>(samples.RowBytes());
    progress.Report(0);
    const QByteArray header =
        Header(samples, PageSizeAtResolution(samples.Width(), height, params, bitmap.LibraryContext().Settings()));
    if (!WriteAll(stream, header.constData(), header.size()))
        return false;

    // Each piece is run-length coded alone and loses its end byte, so that the pieces make one run-length stream,
    // which the last piece ends.
    Ascii85Text ascii85;
    QByteArray raw;
    QByteArray coded;
    QByteArray text;
    raw.reserve(kPieceBytes + rowBytes);
    for (int y = 0; y < height; ++y) {
        raw.append(reinterpret_cast<const char*>(samples.Row(y)), rowBytes);
        const bool last = y == height - 1;
        // Pieces hold whole rows: with rows of 3000 bytes, 22 rows (66000 bytes) fill one. The
        // last row forces out whatever is left.
        if (raw.size() < kPieceBytes && !last)
            continue;
        coded.clear();
        RunLengthEncode(raw, coded);
        // A run-length decoder stops at the first end byte, so one left here would cut off all
        // later rows.
        if (!last)
            coded.chop(1);
        raw.clear();
        text.clear();
        ascii85.Add(coded, text);
        if (last) {
            ascii85.End(text);
            text += Trailer();
        }
        // After a failed write or a stop, the pieces already written stay in the stream.
        if (!WriteAll(stream, text.constData(), text.size()) || progress.Stopped())
            return false;
        progress.Report(static_cast<int>((y + 1) * 100LL / height));
    }
    return true;
}
