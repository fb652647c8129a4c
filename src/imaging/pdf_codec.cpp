/*
 * Writes a bitmap as a one-page PDF document. The samples are compressed row by row into a
 * collector that moves from memory to a temporary file as it grows, and the result becomes an
 * image object. The page, its resources and its drawing commands are then built around that object
 * in a list that owns them, linked by object number. Only when the list is complete is anything
 * written to the target stream: header, objects, then the cross-reference table, which needs the
 * positions noted while the objects were written.
 */
#include "imaging/pdf_codec.h"

#include "imaging/file_buffer.h"
#include "imaging/library_context.h"
#include "imaging/library_errors.h"
#include "imaging/page_image_samples.h"
#include "imaging/pdf_objects.h"
#include "imaging/picture_codecs.h"
#include "imaging/stream.h"
#include "imaging/temp_file_names.h"
#include "imaging/zlib_streams.h"

#include <QByteArray>

#include <cstring>
#include <memory>

namespace {

// The compressed samples that stay in memory; beyond this they go to a temporary file.
constexpr qint64 kMemoryLimit = 4 * 1024 * 1024;

// A view of a stream whose position 0 is where the document starts in it.
class DocumentStream final : public TPVStream {
public:
    // Takes the stream's current position as the document's start, so it must be made before the
    // first byte of the document is written. The stream is borrowed.
    explicit DocumentStream(TPVStream& stream) : stream_(stream), base_(stream.Position()) {}
    qint64 Read(void* buffer, qint64 count) override { return stream_.Read(buffer, count); }
    qint64 Write(const void* buffer, qint64 count) override { return stream_.Write(buffer, count); }
    qint64 Seek(qint64 offset, SeekOrigin origin) override
    {
        // Only a seek from the beginning is shifted; the other origins are relative already. With
        // a base of 1000, seeking to 50 goes to 1050 in the stream and returns 50. A result before
        // the base, a failed seek's -1 included, is reported as -1.
        const qint64 at = stream_.Seek(origin == SeekOrigin::Beginning ? offset + base_ : offset, origin);
        return at < base_ ? -1 : at - base_;
    }

private:
    TPVStream& stream_;
    qint64 base_;
};

// Collects the data of a stream object: in memory while it is small, then in a temporary file. When no temporary
// file can be made the data stays in memory.
class StreamData final : public TPVStream {
public:
    /// The temporary file goes into the folder of the settings, those of the written picture's context.
    explicit StreamData(const TPVPictavoGlobalSettings& settings) : settings_(settings) {}

    qint64 Read(void*, qint64) override { return 0; }
    qint64 Write(const void* buffer, qint64 count) override
    {
        if (count <= 0)
            return 0;
        // The limit is tested before the bytes are added, so a write that would cross it goes to
        // the file together with all that came before. If the move fails, file_ stays null, the
        // bytes are appended to memory and the next write tries again.
        if (!file_ && memory_.size() + count > kMemoryLimit)
            MoveToFile();
        if (file_) {
            const qint64 written = file_->Write(buffer, count);
            if (written < 0)
                return 0;
            size_ += written;
            return written;
        }
        memory_.append(static_cast<const char*>(buffer), static_cast<qsizetype>(count));
        size_ += count;
        return count;
    }
    qint64 Seek(qint64 offset, SeekOrigin origin) override
    {
        // The collector only grows at its end, so the one thing a seek can do is ask for the
        // position or size, which are the same number. Any real move is refused.
        return offset == 0 && origin != SeekOrigin::Beginning ? size_ : -1;
    }

    /// Gives the data to the stream object.
    void MoveInto(TPVPDFStreamObject& object)
    {
        if (file_) {
            object.TempStream = std::move(file_);
        } else if (size_ > 0) {
            object.Data = std::make_unique<char[]>(static_cast<std::size_t>(size_));
            std::memcpy(object.Data.get(), memory_.constData(), static_cast<std::size_t>(size_));
        }
        object.DataSize = size_;
        memory_.clear();
        size_ = 0;
    }

private:
    void MoveToFile()
    {
        int error = 0;
        const QString name = NewTempFileName(settings_);
        std::unique_ptr<TPVTemporaryFileStream> file;
        if (!name.isEmpty())
            file = TPVTemporaryFileStream::OpenClaimed(name, error);
        // The memory is given up only once the file has taken all of it. On any failure the
        // function returns with the data still in memory, and a half-written file is closed as its
        // local owner goes away.
        if (!file || file->Write(memory_.constData(), memory_.size()) != memory_.size())
            return;
        file_ = std::move(file);
        memory_.clear();
        memory_.squeeze();
    }

    const TPVPictavoGlobalSettings& settings_;
    QByteArray memory_;
    std::unique_ptr<TPVTemporaryFileStream> file_;
    qint64 size_ = 0;
};

// The returned object belongs to the caller, who passes it on to a dictionary; the array in turn
// frees its four elements. The 255 is the highest index, not the number of colours, so the format
// expects a table of 256 * 3 = 768 bytes.
TPVPDFObject* ColourSpace(const TPVPageImageSamples& samples)
{
    switch (samples.ColourSpace()) {
    case TPVPageColourSpace::Grey: return new TPVPDFNameObject("DeviceGray");
    case TPVPageColourSpace::RGB: return new TPVPDFNameObject("DeviceRGB");
    case TPVPageColourSpace::Indexed: break;
    }
    auto* indexed = new TPVPDFArrayObject;
    indexed->Add(new TPVPDFNameObject("Indexed"));
    indexed->Add(new TPVPDFNameObject("DeviceRGB"));
    indexed->Add(new TPVPDFNumericObject(255));
    indexed->Add(new TPVPDFStringObject(samples.Palette()));
    return indexed;
}

// The image object with its compressed samples; null when the save was stopped.
std::unique_ptr<TPVPDFStreamObject> ImageObject(TPVPageImageSamples& samples, const TPVPictavoGlobalSettings& settings,
                                                const TPVProgressContext& progress)
{
    auto image = std::make_unique<TPVPDFStreamObject>();
    TPVPDFDictionaryObject& dictionary = *image->Dictionary;
    dictionary.Add("Type", new TPVPDFNameObject("XObject"));
    dictionary.Add("Subtype", new TPVPDFNameObject("Image"));
    dictionary.Add("Width", new TPVPDFNumericObject(samples.Width()));
    dictionary.Add("Height", new TPVPDFNumericObject(samples.Height()));
    dictionary.Add("ColorSpace", ColourSpace(samples));
    dictionary.Add("BitsPerComponent", new TPVPDFNumericObject(samples.BitsPerComponent()));
    // FlateDecode is the PDF name for zlib data, so it must stay in step with the compressor used
    // below.
    dictionary.Add("Filter", new TPVPDFNameObject("FlateDecode"));

    StreamData data(settings);
    {
        TZCompressionStream compressed(data);
        const int height = samples.Height();
        for (int y = 0; y < height; ++y) {
            // The first 90 percent of the progress belongs to compression: after row 100 of 200 it
            // reports 100 * 90 / 200 = 45. A stop leaves through the return with the unfinished
            // data discarded, while a short write is thrown for WritePdf to catch.
            if (compressed.Write(samples.Row(y), samples.RowBytes()) != samples.RowBytes())
                throw EStreamWriteError();
            if (progress.Stopped())
                return nullptr;
            progress.Report(static_cast<int>((y + 1) * 90LL / height));
        }
        // Finishing writes out what the compressor still holds; without it the image data would
        // lack its end. The block closes the compressor before the data is moved away from under
        // it.
        compressed.Finish();
    }
    data.MoveInto(*image);
    return image;
}

}  // namespace

bool WritePdf(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress)
{
    TPVPageImageSamples samples(bitmap);
    if (!samples.IsValid() || progress.Stopped())
        return false;
    progress.Report(0);
    try {
        const TPVPageSize page =
            PageSizeAtResolution(samples.Width(), samples.Height(), params, bitmap.LibraryContext().Settings());
        TPVPDFObjectList objects;
        // The catalog has to be the first object: the trailer names object 1 as the root, and
        // CreatePDFPages looks for it at the front of the list.
        CreatePDFCatalog(objects);
        std::unique_ptr<TPVPDFStreamObject> picture =
            ImageObject(samples, bitmap.LibraryContext().Settings(), progress);
        if (!picture)
            return false;
        const TPVPDFStreamObject* image = AddPDFObject(objects, std::move(picture));

        auto xobjects = std::make_unique<TPVPDFDictionaryObject>();
        // The name Im0 ties the resources to the Do command in the page's contents, so both must
        // be changed together.
        xobjects->Add("Im0", new TPVPDFRefObject(image->ObjectNumber, 0));
        auto procSet = std::make_unique<TPVPDFArrayObject>();
        procSet->Add(new TPVPDFNameObject("PDF"));
        procSet->Add(new TPVPDFNameObject(samples.ColourSpace() == TPVPageColourSpace::Grey      ? "ImageB"
                                          : samples.ColourSpace() == TPVPageColourSpace::Indexed ? "ImageI"
                                                                                                 : "ImageC"));
        auto resources = std::make_unique<TPVPDFDictionaryObject>();
        resources->Add("XObject", xobjects.release());
        resources->Add("ProcSet", procSet.release());
        const TPVPDFDictionaryObject* resourcesObject = AddPDFObject(objects, std::move(resources));

        // A PDF image fills a square of one unit, so the matrix scales it to the page: a page of
        // 144 by 72 units gives 144 0 0 72 0 0. The q and Q keep the matrix from outliving the
        // drawing.
        const QByteArray drawing =
            "q\n" + PDFNumberText(page.Width) + " 0 0 " + PDFNumberText(page.Height) + " 0 0 cm\n/Im0 Do\nQ\n";
        const TPVPDFStreamObject* contents =
            AddPDFObject(objects, std::make_unique<TPVPDFStreamObject>(drawing.constData(), drawing.size()));

        auto mediaBox = std::make_unique<TPVPDFArrayObject>();
        for (const double value : {0.0, 0.0, page.Width, page.Height})
            mediaBox->Add(new TPVPDFNumericObject(value));
        TPVPDFPageList pages;
        CreatePDFPage(objects, pages, resourcesObject, contents->ObjectNumber, mediaBox.release());
        CreatePDFPages(objects, pages);
        // An empty dictionary, present because the trailer always refers to an information object.
        const TPVPDFDictionaryObject* information = AddPDFObject(objects, std::make_unique<TPVPDFDictionaryObject>());

        // Nothing has been written to the target until now, so a stop or a failure during
        // compression leaves it untouched. The three writes must keep this order, as each uses
        // positions that the one before has settled.
        DocumentStream document(stream);
        WritePDFHeader(document);
        WritePDFObjects(document, objects);
        WritePDFXRefAndTrailer(document, objects, *information);
    } catch (const std::exception&) {  // a stream that took fewer bytes, or no memory or temporary file
        return false;
    }
    progress.Report(100);
    return true;
}
