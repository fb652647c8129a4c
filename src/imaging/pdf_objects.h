#pragma once

#include "imaging/stream.h"

#include <QByteArray>

#include <memory>
#include <utility>
#include <vector>

class TPVTemporaryFileStream;

// The objects of a PDF 1.4 document, each writing its own text, and the helpers that number them, write them as
// indirect objects and end the file with its cross-reference table and trailer.
//
// Text is written as single bytes, as it stands, and every line ends with a single line feed. The cross-reference
// table records stream positions, so a document is written from position 0 of its stream, and each of its entries is
// exactly 20 bytes. Positions are 64-bit, so a document larger than 2 GiB still gets true offsets; one whose offsets
// no longer fit the table's ten digits is refused rather than written with entries a reader would misplace.
//
// Numbers are written in plain decimal, never with an exponent, which the format does not know: the text that
// FloatToStrDot gives, spelt out in full where it would take an exponent, and 0 for magnitudes below 0.000005 and
// for values that are not finite.
//
// A stream that the target takes only in part raises EStreamWriteError, so that a document cut short is never
// counted as written.

/// One object of a document. Its number is 0 until AddPDFObject gives it one.
class TPVPDFObject {
public:
    virtual ~TPVPDFObject() = default;
    TPVPDFObject(const TPVPDFObject&) = delete;
    TPVPDFObject& operator=(const TPVPDFObject&) = delete;

    /// Writes the object's text at the stream's position, which it first records in Position.
    virtual void Write(TPVStream& stream) = 0;

    qint32 ObjectNumber = 0;
    /// The stream position where the object's text last began.
    qint64 Position = 0;
    /// The document's object list frees this object, so no array or dictionary that holds it does.
    bool Listed = false;

protected:
    TPVPDFObject() = default;
};

/// An indirect reference: 5 0 R.
class TPVPDFRefObject : public TPVPDFObject {
public:
    TPVPDFRefObject(qint32 number, qint32 generation) : RefNumber(number), RefGeneration(generation) {}
    void Write(TPVStream& stream) override;

    qint32 RefNumber;
    qint32 RefGeneration;
};

class TPVPDFBooleanObject : public TPVPDFObject {
public:
    explicit TPVPDFBooleanObject(bool value) : Value(value) {}
    void Write(TPVStream& stream) override;

    bool Value;
};

class TPVPDFNumericObject : public TPVPDFObject {
public:
    explicit TPVPDFNumericObject(double value) : Value(value) {}
    void Write(TPVStream& stream) override;

    double Value;
};

/// A literal string: the line-control bytes, the parentheses and the backslash are escaped, every other byte is
/// written as it is.
class TPVPDFStringObject : public TPVPDFObject {
public:
    explicit TPVPDFStringObject(QByteArray text) : Value(std::move(text)) {}
    void Write(TPVStream& stream) override;

    QByteArray Value;
};

/// A name, held without its slash. Bytes outside 33 to 126 are written as # and two capital hexadecimal digits;
/// every other byte, the number sign among them, as it is.
class TPVPDFNameObject : public TPVPDFObject {
public:
    explicit TPVPDFNameObject(QByteArray name) : Value(std::move(name)) {}
    void Write(TPVStream& stream) override;

    QByteArray Value;
};

/// Written as [, each element followed by a space, and ]. It frees its elements, last first, except listed ones.
class TPVPDFArrayObject : public TPVPDFObject {
public:
    TPVPDFArrayObject() = default;
    ~TPVPDFArrayObject() override;
    void Write(TPVStream& stream) override;

    /// Appends the element, which the array frees unless it is listed.
    void Add(TPVPDFObject* element) { Elements.push_back(element); }

    std::vector<TPVPDFObject*> Elements;
};

/// Written as "<< ", each entry as "/" + key + " " + value and a line feed, and ">>". The keys are written as they
/// stand and may repeat. It frees its values, last first, except listed ones.
class TPVPDFDictionaryObject : public TPVPDFObject {
public:
    using Entry = std::pair<QByteArray, TPVPDFObject*>;

    TPVPDFDictionaryObject() = default;
    ~TPVPDFDictionaryObject() override;
    void Write(TPVStream& stream) override;

    /// Appends the entry; the dictionary frees the value unless it is listed.
    void Add(const QByteArray& key, TPVPDFObject* value) { Entries.emplace_back(key, value); }
    /// The value of the first entry of that key, or null.
    TPVPDFObject* Find(const QByteArray& key) const;
    /// Puts the value in the place of the first entry of that key, freeing the old one unless it is listed, or
    /// appends it when there is none.
    void Replace(const QByteArray& key, TPVPDFObject* value);

    std::vector<Entry> Entries;
};

/// A stream: its dictionary, whose Length is set to the data's size when it is written, then the data bytes between
/// "stream" and "endstream". The data lies in memory, or in a temporary file once MoveDataToTempFile has put it
/// there.
class TPVPDFStreamObject : public TPVPDFObject {
public:
    /// No data, and a dictionary that holds Length 0.
    TPVPDFStreamObject();
    /// A copy of the bytes as its data.
    TPVPDFStreamObject(const void* bytes, qint64 size);
    ~TPVPDFStreamObject() override;
    void Write(TPVStream& stream) override;

    /// Writes the data to a new private temporary file, which goes when the stream is freed, and frees the memory.
    /// Throws EPVException when no file can be made and EStreamWriteError when it takes fewer bytes; the data then
    /// stays in memory.
    void MoveDataToTempFile();

    std::unique_ptr<TPVPDFDictionaryObject> Dictionary;
    std::unique_ptr<char[]> Data;
    qint64 DataSize = 0;
    std::unique_ptr<TPVTemporaryFileStream> TempStream;
};

/// The indirect objects of a document in the order they were added, which frees them.
using TPVPDFObjectList = std::vector<std::unique_ptr<TPVPDFObject>>;
/// The page dictionaries of a document, in page order; the object list owns them.
using TPVPDFPageList = std::vector<TPVPDFDictionaryObject*>;

/// The text's bytes, nothing added.
void WriteStrToStream(TPVStream& stream, const QByteArray& text);
/// The text's bytes and a line feed.
void WriteLineLF(TPVStream& stream, const QByteArray& text);
/// The text with the character put in front until it is at least length long.
QByteArray PadLeft(const QByteArray& text, int length, char character);
/// The number's text as a numeric object writes it.
QByteArray PDFNumberText(double value);

/// Appends the object to the list, which then frees it, marks it listed and numbers it by the new count of the list,
/// so the first object added is number 1.
template <class T>
T* AddPDFObject(TPVPDFObjectList& objects, std::unique_ptr<T> object)
{
    T* added = object.get();
    added->Listed = true;
    objects.push_back(std::move(object));
    added->ObjectNumber = static_cast<qint32>(objects.size());
    return added;
}

/// A dictionary of Type Catalog, added to the list. Called first, it is object 1, which the trailer names as Root.
TPVPDFDictionaryObject* CreatePDFCatalog(TPVPDFObjectList& objects);
/// A page dictionary of Type Page with, in this order, Resources (a reference, only when resources are given),
/// MediaBox (the array, which the page then owns) and Contents (a reference to that object number), added to the
/// list and to the pages.
void CreatePDFPage(TPVPDFObjectList& objects, TPVPDFPageList& pages, const TPVPDFObject* resources,
                   qint32 contentsNumber, TPVPDFArrayObject* mediaBox);
/// The page tree of Type Pages, added to the list: Kids refers to every page, each page gets Parent, Count is the
/// number of pages, and the catalog (the list's first object) gets Pages.
TPVPDFDictionaryObject* CreatePDFPages(TPVPDFObjectList& objects, const TPVPDFPageList& pages);

/// "%PDF-1.4" and a comment line of four bytes above 127, which marks the file as binary.
void WritePDFHeader(TPVStream& stream);
/// Each object as "N 0 obj", its text, and "endobj", recording in Position where its first line began.
void WritePDFObjects(TPVStream& stream, const TPVPDFObjectList& objects);
/// The cross-reference table of the written objects and the trailer, which names object 1 as Root and the
/// information dictionary as Info. Throws EPVException for a position that does not fit the table's ten digits.
void WritePDFXRefAndTrailer(TPVStream& stream, const TPVPDFObjectList& objects, const TPVPDFObject& information);
