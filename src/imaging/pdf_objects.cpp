/*
 * Turns a tree of PDF objects into the bytes of a document. Each kind of object writes its own
 * syntax, and containers write the objects they hold in turn. Objects in the document's list are
 * owned by it and referred to by number, whereas unlisted ones belong to the array or dictionary
 * that holds them. The catalog is created first, then pages, then the page tree that links both.
 * Writing the objects notes where each begins, and the cross-reference table is made from those
 * positions. A stream that takes too few bytes ends the work with an exception.
 */
#include "imaging/pdf_objects.h"

#include "imaging/file_buffer.h"
#include "imaging/library_errors.h"
#include "imaging/number_helpers.h"
#include "imaging/temp_file_names.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Data moved between a stream's temporary file and the document in pieces of this size.
constexpr qint64 kCopyPiece = 64 * 1024;
// The largest position a cross-reference entry's ten digits hold.
constexpr qint64 kLargestOffset = 9999999999;

// A count of zero or less writes nothing and never looks at the pointer, so a stream object
// without data may pass null.
void WriteBytes(TPVStream& stream, const char* bytes, qint64 count)
{
    if (count > 0 && stream.Write(bytes, count) != count)
        throw EStreamWriteError();
}

// Only the low four bits count, so a caller may pass a whole byte for its second digit.
char HexDigit(int value)
{
    return "0123456789ABCDEF"[value & 15];
}

// FloatToStrDot's text with its exponent spelt out: 1.5E-6 becomes 0.0000015, 1E20 a one and twenty zeros.
QByteArray WithoutExponent(const QByteArray& text)
{
    const qsizetype e = text.indexOf('E');
    if (e < 0)
        return text;
    // The digits are kept and only the point is placed anew. For 2.5E3 the digits 25 are filled up
    // to 3 + 1 = 4 places, 2500; for 1.2345E2 the point goes after the third digit, 123.45. This
    // is needed because PDF numbers have no exponent form.
    const int exponent = text.mid(e + 1).toInt();
    QByteArray mantissa = text.left(e);
    const bool negative = mantissa.startsWith('-');
    if (negative)
        mantissa.remove(0, 1);
    mantissa.replace(".", "");  // one digit before the point, so the digits stand for d.ddd
    QByteArray plain;
    if (exponent < 0)
        plain = "0." + QByteArray(-exponent - 1, '0') + mantissa;
    else if (mantissa.size() <= exponent + 1)
        plain = mantissa + QByteArray(exponent + 1 - mantissa.size(), '0');
    else
        plain = mantissa.left(exponent + 1) + '.' + mantissa.mid(exponent + 1);
    return negative ? '-' + plain : plain;
}

// Every container frees its contents through this, which leaves listed objects to the document's
// list. An unlisted object may therefore sit in one container only, or it would be deleted twice.
void FreeUnlisted(TPVPDFObject* object)
{
    if (object != nullptr && !object->Listed)
        delete object;
}

}  // namespace

// ---- Writing text ----

void WriteStrToStream(TPVStream& stream, const QByteArray& text)
{
    WriteBytes(stream, text.constData(), text.size());
}

void WriteLineLF(TPVStream& stream, const QByteArray& text)
{
    WriteBytes(stream, text.constData(), text.size());
    WriteBytes(stream, "\n", 1);
}

QByteArray PadLeft(const QByteArray& text, int length, char character)
{
    // Longer text is returned whole, never cut, so a caller that needs a fixed width must limit
    // the value itself. PadLeft("742", 10, '0') gives 0000000742.
    if (text.size() >= length)
        return text;
    return QByteArray(length - text.size(), character) + text;
}

QByteArray PDFNumberText(double value)
{
    // PDF has no way to write infinity or a NaN, so these become 0, as do values too small to
    // matter, such as 0.000004.
    if (!std::isfinite(value) || std::fabs(value) < 0.000005)
        return "0";
    return WithoutExponent(FloatToStrDot(value));
}

// ---- The kinds of object ----

void TPVPDFRefObject::Write(TPVStream& stream)
{
    // As in the other kinds, this is where the object's own text begins. For a listed object
    // WritePDFObjects later replaces it with the start of its "obj" line.
    Position = stream.Position();
    WriteStrToStream(stream, QByteArray::number(RefNumber) + ' ' + QByteArray::number(RefGeneration) + " R");
}

void TPVPDFBooleanObject::Write(TPVStream& stream)
{
    Position = stream.Position();
    WriteStrToStream(stream, Value ? "true" : "false");
}

void TPVPDFNumericObject::Write(TPVStream& stream)
{
    Position = stream.Position();
    WriteStrToStream(stream, PDFNumberText(Value));
}

void TPVPDFStringObject::Write(TPVStream& stream)
{
    Position = stream.Position();
    QByteArray text;
    text.reserve(Value.size() + 2);
    text += '(';
    // Other bytes, zeros included, go out as they are, so a binary colour table fits in a string.
    // Line ends must be escaped: a PDF reader turns a bare carriage return in a string into a line
    // feed, which would alter a table's byte 13.
    for (const char byte : Value) {
        switch (byte) {
        case '\b': text += "\\b"; break;
        case '\t': text += "\\t"; break;
        case '\n': text += "\\n"; break;
        case '\f': text += "\\f"; break;
        case '\r': text += "\\r"; break;
        case '(':
        case ')':
        case '\\':
            text += '\\';
            text += byte;
            break;
        default: text += byte;
        }
    }
    text += ')';
    WriteStrToStream(stream, text);
}

void TPVPDFNameObject::Write(TPVStream& stream)
{
    Position = stream.Position();
    QByteArray text;
    text.reserve(Value.size() + 1);
    text += '/';
    for (const char byte : Value) {
        const auto code = static_cast<unsigned char>(byte);
        // Bytes outside the visible ASCII range become a number sign and two hexadecimal digits,
        // so "A B" is written as /A#20B. The cast to unsigned keeps bytes above 127 from being
        // negative.
        if (code < 33 || code > 126) {
            text += '#';
            text += HexDigit(code >> 4);
            text += HexDigit(code);
        } else {
            text += byte;
        }
    }
    WriteStrToStream(stream, text);
}

TPVPDFArrayObject::~TPVPDFArrayObject()
{
    for (auto element = Elements.rbegin(); element != Elements.rend(); ++element)
        FreeUnlisted(*element);
}

void TPVPDFArrayObject::Write(TPVStream& stream)
{
    Position = stream.Position();
    WriteStrToStream(stream, "[");
    for (TPVPDFObject* element : Elements) {
        element->Write(stream);
        WriteStrToStream(stream, " ");
    }
    WriteStrToStream(stream, "]");
}

TPVPDFDictionaryObject::~TPVPDFDictionaryObject()
{
    for (auto entry = Entries.rbegin(); entry != Entries.rend(); ++entry)
        FreeUnlisted(entry->second);
}

// Compares entries in the order they were added and returns the first match, or null. The value
// still belongs to the dictionary or the document.
TPVPDFObject* TPVPDFDictionaryObject::Find(const QByteArray& key) const
{
    const auto found =
        std::find_if(Entries.begin(), Entries.end(), [&](const Entry& entry) { return entry.first == key; });
    return found == Entries.end() ? nullptr : found->second;
}

void TPVPDFDictionaryObject::Replace(const QByteArray& key, TPVPDFObject* value)
{
    const auto found =
        std::find_if(Entries.begin(), Entries.end(), [&](const Entry& entry) { return entry.first == key; });
    if (found == Entries.end()) {
        Add(key, value);
        return;
    }
    // The old value is freed unless it is listed, so pointers to it are no longer valid. Putting
    // back the same object must not free it, hence the comparison. The entry keeps its place in
    // the order.
    if (found->second != value)
        FreeUnlisted(found->second);
    found->second = value;
}

void TPVPDFDictionaryObject::Write(TPVStream& stream)
{
    Position = stream.Position();
    WriteStrToStream(stream, "<< ");
    for (const auto& [key, value] : Entries) {
        // Keys are written as they stand, without the escaping a name object gets, so they must be
        // plain PDF names already.
        WriteStrToStream(stream, '/' + key + ' ');
        value->Write(stream);
        WriteStrToStream(stream, "\n");
    }
    WriteStrToStream(stream, ">>");
}

TPVPDFStreamObject::TPVPDFStreamObject() : Dictionary(std::make_unique<TPVPDFDictionaryObject>())
{
    // A placeholder that keeps Length as the first entry; Write puts in the real size, which may
    // not be known until then.
    Dictionary->Add("Length", new TPVPDFNumericObject(0));
}

TPVPDFStreamObject::TPVPDFStreamObject(const void* bytes, qint64 size) : TPVPDFStreamObject()
{
    if (size <= 0)
        return;
    Data = std::make_unique<char[]>(static_cast<std::size_t>(size));
    std::memcpy(Data.get(), bytes, static_cast<std::size_t>(size));
    DataSize = size;
}

TPVPDFStreamObject::~TPVPDFStreamObject() = default;

// The object switches to the file only after all the data is in it. If no file can be made or the
// write falls short, the exception leaves the data in memory as it was.
void TPVPDFStreamObject::MoveDataToTempFile()
{
    if (TempStream)
        return;  // moved already
    const QString name = NewTempFileName();
    int error = 0;
    std::unique_ptr<TPVTemporaryFileStream> file;
    if (!name.isEmpty())
        file = TPVTemporaryFileStream::OpenClaimed(name, error);
    if (!file)
        throw EPVException("Unable to create a temporary file for the stream data");
    if (DataSize > 0 && file->Write(Data.get(), DataSize) != DataSize)
        throw EStreamWriteError();
    TempStream = std::move(file);
    Data.reset();
}

void TPVPDFStreamObject::Write(TPVStream& stream)
{
    Position = stream.Position();
    // Length comes before the data in the document, so it is settled here from DataSize. It counts
    // neither the line feed after "stream" nor the one before "endstream".
    Dictionary->Replace("Length", new TPVPDFNumericObject(static_cast<double>(DataSize)));
    Dictionary->Write(stream);
    WriteStrToStream(stream, "\n");
    WriteLineLF(stream, "stream");
    if (TempStream) {
        // The piece never exceeds 64 KB, and at least one byte keeps the buffer from being empty
        // when there is no data. A file of 150000 bytes is copied as 65536, 65536 and 18928. The
        // seek is needed because the file stands at its end after being filled.
        std::vector<char> piece(static_cast<std::size_t>(std::min(kCopyPiece, std::max<qint64>(DataSize, 1))));
        TempStream->Seek(0);
        for (qint64 done = 0; done < DataSize;) {
            const qint64 wanted = std::min<qint64>(DataSize - done, static_cast<qint64>(piece.size()));
            if (TempStream->Read(piece.data(), wanted) != wanted)
                throw EStreamReadError();
            WriteBytes(stream, piece.data(), wanted);
            done += wanted;
        }
    } else {
        WriteBytes(stream, Data.get(), DataSize);
    }
    WriteStrToStream(stream, "\n");
    WriteStrToStream(stream, "endstream");
}

// ---- The document ----

TPVPDFDictionaryObject* CreatePDFCatalog(TPVPDFObjectList& objects)
{
    auto catalog = std::make_unique<TPVPDFDictionaryObject>();
    catalog->Add("Type", new TPVPDFNameObject("Catalog"));
    return AddPDFObject(objects, std::move(catalog));
}

// Takes ownership of the media box. The contents are named by number, so they must be in the list
// already. The page has no Parent until CreatePDFPages runs.
void CreatePDFPage(TPVPDFObjectList& objects, TPVPDFPageList& pages, const TPVPDFObject* resources,
                   qint32 contentsNumber, TPVPDFArrayObject* mediaBox)
{
    auto page = std::make_unique<TPVPDFDictionaryObject>();
    page->Add("Type", new TPVPDFNameObject("Page"));
    if (resources != nullptr)
        page->Add("Resources", new TPVPDFRefObject(resources->ObjectNumber, 0));
    page->Add("MediaBox", mediaBox);
    page->Add("Contents", new TPVPDFRefObject(contentsNumber, 0));
    pages.push_back(AddPDFObject(objects, std::move(page)));
}

// Called once, after all the pages exist: the tree gets its number first, then kids and pages
// refer to each other through it. The catalog is taken from the front of the list, so it must have
// been created before any other object.
TPVPDFDictionaryObject* CreatePDFPages(TPVPDFObjectList& objects, const TPVPDFPageList& pages)
{
    TPVPDFDictionaryObject* tree = AddPDFObject(objects, std::make_unique<TPVPDFDictionaryObject>());
    tree->Add("Type", new TPVPDFNameObject("Pages"));
    auto kids = std::make_unique<TPVPDFArrayObject>();
    for (TPVPDFDictionaryObject* page : pages) {
        kids->Add(new TPVPDFRefObject(page->ObjectNumber, 0));
        page->Add("Parent", new TPVPDFRefObject(tree->ObjectNumber, 0));
    }
    tree->Add("Kids", kids.release());
    tree->Add("Count", new TPVPDFNumericObject(static_cast<double>(pages.size())));
    if (auto* catalog = dynamic_cast<TPVPDFDictionaryObject*>(objects.front().get()))
        catalog->Add("Pages", new TPVPDFRefObject(tree->ObjectNumber, 0));
    return tree;
}

void WritePDFHeader(TPVStream& stream)
{
    WriteLineLF(stream, "%PDF-1.4");
    // A comment line with four bytes above 127, by which programs that move files tell that the
    // document is binary and not text.
    WriteLineLF(stream, "%\xC8\xD2\xF0\xFE");
}

void WritePDFObjects(TPVStream& stream, const TPVPDFObjectList& objects)
{
    for (const auto& object : objects) {
        const qint64 start = stream.Position();
        WriteLineLF(stream, QByteArray::number(object->ObjectNumber) + " 0 obj");
        object->Write(stream);
        WriteStrToStream(stream, "\n");
        WriteLineLF(stream, "endobj");
        // Set after the object is written, because its own Write has just stored the position
        // behind the "obj" line, while the table needs the start of that line.
        object->Position = start;
    }
}

void WritePDFXRefAndTrailer(TPVStream& stream, const TPVPDFObjectList& objects, const TPVPDFObject& information)
{
    // Checked before any of the table is written: a larger position would need an eleventh digit,
    // and a negative one cannot be an offset in the document.
    for (const auto& object : objects) {
        if (object->Position < 0 || object->Position > kLargestOffset)
            throw EPVException("The document is too large for its cross-reference table");
    }
    const qint64 start = stream.Position();
    const QByteArray size = QByteArray::number(static_cast<qint64>(objects.size()) + 1);
    QByteArray table;
    table.reserve(static_cast<qsizetype>(objects.size() + 1) * 20 + 64);
    // Entry 0 is the head of the free list, so the size is one more than the objects: 7 objects
    // give "0 8". The entries carry no numbers, so the list must be in the order of the object
    // numbers, from 1 without gaps. Each entry is exactly 20 bytes, the space before the line feed
    // included, since readers find an entry by multiplying.
    table += "xref\n0 " + size + "\n0000000000 65535 f \n";
    for (const auto& object : objects)
        table += PadLeft(QByteArray::number(object->Position), 10, '0') + " 00000 n \n";
    WriteStrToStream(stream, table);
    WriteLineLF(stream, "trailer");
    WriteLineLF(stream, "<< /Size " + size);
    WriteLineLF(stream, "/Root 1 0 R");
    WriteLineLF(stream, "/Info " + QByteArray::number(information.ObjectNumber) + " 0 R");
    WriteLineLF(stream, ">>");
    WriteLineLF(stream, "startxref");
    // The position of the word xref, taken before the table was written; readers start from here,
    // at the document's end.
    WriteLineLF(stream, QByteArray::number(start));
    WriteLineLF(stream, "%%EOF");
}
