/*
 * Saves and loads vector objects as a binary block: a "PVV" mark with a version byte, a length, a
 * scale factor, a table of pictures and then the object records, compressed with zlib. WriteObject
 * writes the newest layout and Reader::ReadEntry reads the same fields in the same order, with
 * version tests for the layouts before it. Loading parses a whole block into a ReadBlock before
 * the store changes, then AddBlockObjects shifts the picture indexes past the entries already
 * there. The layers functions put a four-byte offset and the layers in front of such a block.
 * Saving a block needs a stream that can seek, since its length is filled in afterwards.
 */
#include "imaging/vector_stream.h"

#include "imaging/bitmap.h"
#include "imaging/library_context.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"
#include "imaging/view_layers.h"
#include "imaging/zlib_streams.h"

#include <QBuffer>

#include <cstring>
#include <limits>

namespace {

/// The most plain bytes the objects part of a block may inflate to.
constexpr qint64 kObjectsDataLimit = qint64{256} << 20;
// The writer takes this many bytes from each format record and the reader steps by the same
// number, so the two must agree.
constexpr int kFormatRecordSize = kCharFormatRecordSize;

// ---- Writing ----

class Writer {
public:
    explicit Writer(TPVStream& stream) : stream_(stream) {}
    // All writes of one Writer pass through here with the same failed_ flag, so a failure can be
    // asked for once at the end instead of after each field.
    void Bytes(const void* data, qint64 count) { SafeStreamWrite(stream_, failed_, data, count); }
    // Writes the value's bytes as they lie in memory, so size and byte order come from the type
    // and the machine. Use it only with types of fixed size.
    template <typename T>
    void Value(T value)
    {
        Bytes(&value, sizeof value);
    }
    void Int(std::int32_t value) { Value(value); }
    void Byte(std::uint8_t value) { Value(value); }
    void Bool(bool value) { Value(static_cast<std::uint8_t>(value ? 1 : 0)); }
    void Double(double value) { Value(value); }
    void Wide(const QString& text)
    {
        // The length counts UTF-16 units, not characters, and no terminator follows: "Ab" takes 4
        // + 4 bytes, and a character outside the basic plane counts as two.
        Int(static_cast<std::int32_t>(text.size()));
        Bytes(text.utf16(), text.size() * 2);
    }
    // An absent font takes one byte. A present one takes 93: the flag, five integers, eight single
    // bytes and 64 bytes of face name.
    void Font(const std::optional<LogFontW>& font)
    {
        Bool(font.has_value());
        if (!font)
            return;
        const LogFontW& f = *font;
        Int(f.Height);
        Int(f.Width);
        Int(f.Escapement);
        Int(f.Orientation);
        Int(f.Weight);
        const std::uint8_t flags[8] = {f.Italic,       f.Underline,     f.StrikeOut, f.CharSet,
                                       f.OutPrecision, f.ClipPrecision, f.Quality,   f.PitchAndFamily};
        Bytes(flags, 8);
        Bytes(f.FaceName, 64);
    }
    bool Failed() const { return failed_; }

private:
    TPVStream& stream_;
    bool failed_ = false;
};

// Writes one record in the newest layout. The order of the calls is the file format, so a change
// here needs the same change in ReadEntry, behind a version test. The handle must name an object
// of the store, since the result of GetObj is dereferenced at once.
void WriteObject(Writer& w, const TPVVectorObjects& objects, int handle)
{
    const TPVVObject& o = *objects.GetObj(handle);
    // The reader takes the handle only to get past it; a loaded object gets its place from
    // AddNewObject.
    w.Int(handle);
    w.Int(o.X1);
    w.Int(o.Y1);
    w.Int(o.X2);
    w.Int(o.Y2);
    w.Byte(o.Kind);
    w.Bool(o.KeepAspect);
    w.Byte(o.BlendOperation);
    w.Int(static_cast<std::int32_t>(o.Layer));
    w.Bool(o.SoftShadow.Enabled);
    w.Double(o.SoftShadow.Radius);
    w.Int(o.SoftShadow.OffsetX);
    w.Int(o.SoftShadow.OffsetY);
    w.Int(o.SoftShadow.Intensity);
    // Three bytes, highest first: 0x112233 is written as 11, 22, 33, and ReadEntry puts them back
    // with the opposite shifts.
    w.Byte(static_cast<std::uint8_t>(o.SoftShadow.ShadowColor >> 16));
    w.Byte(static_cast<std::uint8_t>(o.SoftShadow.ShadowColor >> 8));
    w.Byte(static_cast<std::uint8_t>(o.SoftShadow.ShadowColor));
    w.Int(static_cast<std::int32_t>(o.Name.size()));
    w.Bytes(o.Name.constData(), o.Name.size());
    w.Int(o.Tag);
    w.Int(static_cast<std::int32_t>(o.PenColor));
    w.Byte(o.PenStyle);
    w.Int(o.PenWidth);
    w.Int(static_cast<std::int32_t>(o.BrushColor));
    w.Byte(o.BrushStyle);
    w.Byte(o.Style);
    w.Int(o.Transparency);
    w.Bool(o.Highlight);
    w.Byte(o.FontQuality);
    // The length is written even when it is 0, because the reader expects it for every object.
    const auto userLength = static_cast<std::int32_t>(o.UserBlock.size());
    w.Int(userLength);
    w.Bytes(o.UserBlock.constData(), userLength);

    if (o.Kind == pvokLINELABEL) {
        w.Int(static_cast<std::int32_t>(o.LabelBrushColor));
        w.Byte(o.LabelBrushStyle);
        w.Byte(o.LabelPosition);
        w.Byte(o.LabelBorder);
    }
    if (o.Kind == pvokLINE || o.Kind == pvokLINELABEL) {
        w.Byte(o.BeginShape);
        w.Byte(o.EndShape);
        w.Int(o.ShapeWidth);
        w.Int(o.ShapeLength);
    }
    if (o.Kind == pvokARC) {
        w.Double(o.ArcStartAngle);
        w.Double(o.ArcEndAngle);
    }
    if (o.Kind == pvokBITMAP) {
        w.Int(o.BitmapIndex);
        w.Bool(o.BitmapBorder);
        // An empty text, four zero bytes, fills a place that the reader reads and drops.
        w.Wide(QString());
    }
    if (o.Kind == pvokTEXT || o.Kind == pvokLINELABEL || o.Kind == pvokEXTENDED) {
        w.Byte(o.TextAlign);
        w.Bool(o.AutoSize);
        w.Wide(o.Text.value_or(QString()));
        w.Font(o.Font);
        // The reader takes 16 bytes for each point counted here and expects the character angle
        // only when the count is above 0, so the count must match the list written below.
        w.Int(o.CurvePointCount());
        if (!o.CurvePoints.empty()) {
            for (const QPointF& p : o.CurvePoints) {
                w.Double(p.x());
                w.Double(p.y());
            }
            w.Int(o.CurveCharAngle);
        }
        w.Bool(o.TextFlip180);
    }
    if (o.Kind == pvokMEMO) {
        const QString text = o.Text.value_or(QString());
        w.Wide(text);
        w.Font(o.Font);
        const bool indexes = o.FormatIndexes.has_value();
        w.Bool(indexes);
        // One index for each UTF-16 unit of the text, without a count of its own, because the
        // reader takes the number from the text. A list shorter than the text is filled up with 0.
        if (indexes)
            for (qsizetype i = 0; i < text.size(); ++i)
                w.Int(i < static_cast<qsizetype>(o.FormatIndexes->size())
                          ? (*o.FormatIndexes)[static_cast<std::size_t>(i)]
                          : 0);
        w.Int(static_cast<std::int32_t>(o.Formats.size()));
        for (const TPVCharFormat& format : o.Formats) {
            const QByteArray record = CharFormatRecord(format);
            w.Bytes(record.constData(), kFormatRecordSize);
        }
        w.Bool(o.MemoSingleFormat);
        w.Bool(o.AutoSize);
        w.Int(o.MemoLineSpacing);
        w.Int(static_cast<std::int32_t>(o.MemoBorderColor));
        w.Byte(o.MemoBorderStyle);
        w.Byte(o.TextAlign);
        w.Int(o.MemoFixedLineHeight);
        w.Bool(o.MemoHasBitmap);
        // The picture fields follow only a set flag; writing them otherwise would shift everything
        // after them for the reader.
        if (o.MemoHasBitmap) {
            w.Int(o.BitmapIndex);
            w.Bool(o.BitmapBorder);
        }
        for (double margin : o.MemoMargins)
            w.Double(margin);
        w.Byte(o.MemoTextBrushStyle);
    }
    // Written for every kind, and its place between the memo fields and the ruler fields is part
    // of the layout.
    w.Bool(o.TextEditable);
    if (o.Kind == pvokRULER) {
        w.Byte(o.RulerUnit);
        w.Byte(o.RulerType);
        w.Font(o.Font);
    }
    if (o.Kind == pvokPOLYLINE) {
        w.Int(o.PointCount());
        for (const QPoint& p : o.Points) {
            w.Int(p.x());
            w.Int(p.y());
        }
        w.Int(o.PointsLeft);
        w.Int(o.PointsTop);
        w.Int(o.PointsRight);
        w.Int(o.PointsBottom);
        w.Bool(o.Closed);
    }
    if (o.Kind == pvokANGLE) {
        for (const QPoint& p : o.AnglePoints) {
            w.Int(p.x());
            w.Int(p.y());
        }
        w.Font(o.Font);
    }
    if (o.Kind == pvokEXTENDED) {
        const QString name =
            o.ExtendedObject ? TPVVectorObjects::GetExtendedObjectClassName(*o.ExtendedObject) : QString();
        // An object whose class name comes back empty is saved as no instance, since loading
        // creates the object from that name.
        const bool instance = o.ExtendedObject && !name.isEmpty();
        w.Bool(instance);
        if (instance) {
            QByteArray data;
            {
                // The inner scope ends the stream and closes the buffer before data is used.
                QBuffer buffer(&data);
                buffer.open(QIODevice::WriteOnly);
                TPVDeviceStream stream(buffer);
                WriteStringToStream(stream, name.toUtf8());
                o.ExtendedObject->SaveToStream(stream);
            }
            // No length goes in front of these bytes. The object's LoadFromStream must therefore
            // consume exactly what its SaveToStream wrote, or the next record starts at the wrong
            // place.
            w.Bytes(data.constData(), data.size());
        }
    }
}

// ---- Reading ----

/// What a block holds once it is read whole: the records in painting order, with picture indexes into the block's
/// own pictures, and the pictures.
struct ReadBlock {
    double ScaleFactor = 1.0;
    // An entry may be null: a picture without uses still takes its place here, so that the indexes
    // in the records stay right.
    std::vector<std::unique_ptr<TPVBitmap>> Pictures;
    std::vector<TPVVObject> Objects;
};

// A cursor over the uncompressed records. Lengths and counts are checked against the bytes left
// before they are used, and false means the data cannot be followed further, so the caller must
// give up the whole read. It holds references to the data and the default object, which both have
// to outlive it.
class Reader {
public:
    Reader(const QByteArray& data, int version, int pictureCount, const TPVVObject& defaults)
        : data_(data), version_(version), pictureCount_(pictureCount), defaults_(defaults)
    {
    }

    bool ReadAll(std::vector<TPVVObject>& out)
    {
        std::int32_t count = 0;
        // Each entry takes at least one byte, so a count above the bytes left cannot be true and
        // is refused before the loop. The count is of entries, and a group can add several objects
        // to out.
        if (!Int(count) || count < 0 || count > Remaining())
            return false;
        for (std::int32_t i = 0; i < count; ++i)
            if (!ReadEntry(out, 0))
                return false;
        return true;
    }

    /// One entry (a group gives its members), and the bytes it took.
    bool ReadOne(std::vector<TPVVObject>& out) { return ReadEntry(out, 0); }
    // Tells where the entry ended only after ReadOne has returned true; after a failure it is just
    // the place where reading stopped.
    qint64 Used() const { return pos_; }

private:
    qint64 Remaining() const { return data_.size() - pos_; }
    bool Bytes(void* target, qint64 count)
    {
        // A refused read leaves pos_ and the target as they were.
        if (count < 0 || count > Remaining())
            return false;
        std::memcpy(target, data_.constData() + pos_, static_cast<std::size_t>(count));
        pos_ += count;
        return true;
    }
    template <typename T>
    bool Value(T& value)
    {
        return Bytes(&value, sizeof value);
    }
    bool Int(std::int32_t& value) { return Value(value); }
    bool Byte(std::uint8_t& value) { return Value(value); }
    bool Bool(bool& value)
    {
        std::uint8_t b = 0;
        if (!Byte(b))
            return false;
        value = b != 0;
        return true;
    }
    bool Colour(TColor& value)
    {
        std::int32_t v = 0;
        if (!Int(v))
            return false;
        value = static_cast<TColor>(v);
        return true;
    }
    bool Double(double& value) { return Value(value); }
    bool Text(QString& text)
    {
        std::int32_t count = 0;
        if (!Int(count) || count < 0)
            return false;
        // From version 85 the count is of UTF-16 units, before that of UTF-8 bytes. The product is
        // taken in 64 bits, because a count of 2^30 doubled no longer fits in 32.
        if (version_ >= 85) {
            if (qint64{count} * 2 > Remaining())
                return false;
            text.resize(count);
            return Bytes(text.data(), qint64{count} * 2);
        }
        if (count > Remaining())
            return false;
        text = QString::fromUtf8(data_.constData() + pos_, count);
        pos_ += count;
        return true;
    }
    bool Font(std::optional<LogFontW>& font)
    {
        bool has = false;
        if (!Bool(has))
            return false;
        if (!has) {
            font.reset();
            return true;
        }
        LogFontW f;
        // The five integers lie next to each other in the file, in the order Font writes them, so
        // one read fetches them all.
        std::int32_t head[5];
        if (!Bytes(head, sizeof head))
            return false;
        f.Height = head[0];
        f.Width = head[1];
        f.Escapement = head[2];
        f.Orientation = head[3];
        f.Weight = head[4];
        std::uint8_t flags[8];
        if (!Bytes(flags, 8))
            return false;
        f.Italic = flags[0];
        f.Underline = flags[1];
        f.StrikeOut = flags[2];
        f.CharSet = flags[3];
        f.OutPrecision = flags[4];
        f.ClipPrecision = flags[5];
        f.Quality = flags[6];
        f.PitchAndFamily = flags[7];
        if (version_ >= 85) {
            if (!Bytes(f.FaceName, 64))
                return false;
            // The file may hold 32 units without a terminator, so the last one is forced to zero.
            f.FaceName[31] = 0;
            font = f;
            return true;
        }
        // Before version 85 the face name is 32 single-byte characters. The numbers are copied
        // too, because the record is converted as a whole.
        LogFontA a;
        a.Height = f.Height;
        a.Width = f.Width;
        a.Escapement = f.Escapement;
        a.Orientation = f.Orientation;
        a.Weight = f.Weight;
        a.Italic = f.Italic;
        a.Underline = f.Underline;
        a.StrikeOut = f.StrikeOut;
        a.CharSet = f.CharSet;
        a.OutPrecision = f.OutPrecision;
        a.ClipPrecision = f.ClipPrecision;
        a.Quality = f.Quality;
        a.PitchAndFamily = f.PitchAndFamily;
        if (!Bytes(a.FaceName, 32))
            return false;
        a.FaceName[31] = 0;
        LogFontAToLogFontW(a, f);
        font = f;
        return true;
    }
    bool PictureIndex(std::int32_t& index)
    {
        if (!Int(index))
            return false;
        // -1 stands for no picture. With three pictures, -1 to 2 pass and anything else makes the
        // read fail.
        return index >= -1 && index < pictureCount_;
    }
    LogFontW DefaultFontOfHeight(int height) const
    {
        LogFontW font = defaults_.Font.value_or(LogFontW{});
        font.Height = height;
        // Clearing the whole name first removes the rest of a longer face name and leaves zeros
        // after the five letters copied in.
        std::fill(std::begin(font.FaceName), std::end(font.FaceName), char16_t{0});
        const std::u16string face = u"Arial";
        std::copy(face.begin(), face.end(), font.FaceName);
        return font;
    }

    // Reads one entry and appends what it yields to out: one object, or for a group its members
    // without the group itself. Each version test must match the layout of that version exactly,
    // since one field too many or too few shifts all that follows.
    bool ReadEntry(std::vector<TPVVObject>& out, int depth)
    {
        // Groups can lie inside groups, and the limit keeps damaged data from driving the
        // recursion until the stack runs out.
        if (depth >= kObjectsBlockMaxNesting)
            return false;
        const int v = version_;
        // A field that the version does not have keeps the value it gets here.
        TPVVObject o;
        std::int32_t handle = 0;
        if (v > 59 && !Int(handle))
            return false;
        std::uint8_t kind = 0;
        // The kind follows the handle and four coordinates. LoadObjectFromStream computes its
        // place from that, so fields added before it must be counted there too.
        if (!Int(o.X1) || !Int(o.Y1) || !Int(o.X2) || !Int(o.Y2) || !Byte(kind))
            return false;
        o.Kind = static_cast<TPVVObjectKind>(kind);
        if (v > 76 && !Bool(o.KeepAspect))
            return false;
        if (v > 81 && !Byte(o.BlendOperation))
            return false;
        if (v > 82) {
            std::int32_t layer = 0;
            // The layer is stored signed, and a negative number would turn into a huge one in the
            // unsigned field.
            if (!Int(layer) || layer < 0)
                return false;
            o.Layer = static_cast<std::uint32_t>(layer);
        }
        if (v >= 61) {
            if (!Bool(o.SoftShadow.Enabled) || !Double(o.SoftShadow.Radius) || !Int(o.SoftShadow.OffsetX) ||
                !Int(o.SoftShadow.OffsetY))
                return false;
        } else {
            o.SoftShadow.OffsetX = 2;
            o.SoftShadow.OffsetY = 2;
        }
        if (v >= 79) {
            std::uint8_t bgr[3];
            if (!Int(o.SoftShadow.Intensity) || !Bytes(bgr, 3))
                return false;
            o.SoftShadow.ShadowColor = TColor{bgr[2]} | TColor{bgr[1]} << 8 | TColor{bgr[0]} << 16;
        }
        std::int32_t nameLength = 0;
        // mid returns fewer bytes when the data ends early while pos_ would still move by the full
        // length, so the length is checked first.
        if (!Int(nameLength) || nameLength < 0 || nameLength > Remaining())
            return false;
        o.Name = data_.mid(pos_, nameLength);
        pos_ += nameLength;
        if (!Int(o.Tag) || !Colour(o.PenColor) || !Byte(o.PenStyle) || !Int(o.PenWidth) || !Colour(o.BrushColor) ||
            !Byte(o.BrushStyle) || !Byte(o.Style))
            return false;
        if (v >= 61 && !Int(o.Transparency))
            return false;
        if (v > 63 && !Bool(o.Highlight))
            return false;
        if (v > 80 && (!Byte(o.FontQuality) || o.FontQuality > 6))
            return false;
        if (v > 72) {
            std::int32_t length = 0;
            if (!Int(length) || length < 0 || length > Remaining())
                return false;
            o.UserBlock = data_.mid(pos_, length);
            // UserData is not set here; AddBlockObjects points it at the bytes once the object is
            // in the store.
            o.UserDataLength = length;
            pos_ += length;
        }

        // The fields read so far are dropped for a group. Its members go straight into out, one
        // level deeper, so nested groups end up as one flat list in reading order.
        if (o.Kind == pvokNONE) {
            std::int32_t count = 0;
            if (!Int(count) || count < 0 || count > Remaining())
                return false;
            for (std::int32_t i = 0; i < count; ++i)
                if (!ReadEntry(out, depth + 1))
                    return false;
            return true;
        }
        if (o.Kind == pvokLINELABEL) {
            if (!Colour(o.LabelBrushColor) || !Byte(o.LabelBrushStyle) || !Byte(o.LabelPosition))
                return false;
            // Versions up to 79 have no border byte, and their labels get 0.
            o.LabelBorder = 0;
            if (v > 79 && !Byte(o.LabelBorder))
                return false;
        }
        if (o.Kind == pvokLINE || o.Kind == pvokLINELABEL)
            if (!Byte(o.BeginShape) || !Byte(o.EndShape) || !Int(o.ShapeWidth) || !Int(o.ShapeLength))
                return false;
        if (o.Kind == pvokARC && (!Double(o.ArcStartAngle) || !Double(o.ArcEndAngle)))
            return false;
        if (o.Kind == pvokBITMAP) {
            if (!PictureIndex(o.BitmapIndex))
                return false;
            if (v > 65 && !Bool(o.BitmapBorder))
                return false;
            QString discarded;
            // The text has to be read although nothing uses it, because the next field starts
            // after it.
            if (v >= 70 && !Text(discarded))
                return false;
        }
        if (o.Kind == pvokTEXT || o.Kind == pvokLINELABEL || o.Kind == pvokEXTENDED) {
            if (v > 51 && !Byte(o.TextAlign))
                return false;
            if (v > 56 && !Bool(o.AutoSize))
                return false;
            QString text;
            if (!Text(text) || !Font(o.Font))
                return false;
            o.Text = text;
            if (v > 62) {
                std::int32_t count = 0;
                // A point is two doubles, 16 bytes. Testing the count before the resize keeps a
                // damaged one from asking for a huge allocation.
                if (!Int(count) || count < 0 || qint64{count} * 16 > Remaining())
                    return false;
                if (count > 0) {
                    o.CurvePoints.resize(static_cast<std::size_t>(count));
                    for (QPointF& p : o.CurvePoints) {
                        double x = 0, y = 0;
                        if (!Double(x) || !Double(y))
                            return false;
                        p = {x, y};
                    }
                    if (!Int(o.CurveCharAngle))
                        return false;
                }
            }
            if (v > 83 && !Bool(o.TextFlip180))
                return false;
        }
        if (o.Kind == pvokMEMO && !ReadMemo(o))
            return false;
        if (v >= 74 && !Bool(o.TextEditable))
            return false;
        if (o.Kind == pvokRULER) {
            if (v > 52) {
                if (!Byte(o.RulerUnit) || !Byte(o.RulerType) || o.RulerUnit >= kMeasureUnitCount)
                    return false;
                if (v > 64 && !Font(o.Font))
                    return false;
                // Reached when the version has no ruler font, 53 to 64, or when the font's flag
                // was not set. Rulers of versions up to 52 keep no font at all.
                if (!o.Font)
                    o.Font = DefaultFontOfHeight(12);
            } else {
                o.RulerUnit = 0;
                o.RulerType = 0;
                o.Font.reset();
            }
        }
        if (o.Kind == pvokPOLYLINE) {
            // Polylines of versions before 56 carry no points in their record and stay empty. From
            // then on a point takes two integers, 8 bytes.
            if (v >= 56) {
                std::int32_t count = 0;
                if (!Int(count) || count < 0 || qint64{count} * 8 > Remaining())
                    return false;
                o.Points.resize(static_cast<std::size_t>(count));
                for (QPoint& p : o.Points) {
                    std::int32_t x = 0, y = 0;
                    if (!Int(x) || !Int(y))
                        return false;
                    p = {x, y};
                }
                if (!Int(o.PointsLeft) || !Int(o.PointsTop) || !Int(o.PointsRight) || !Int(o.PointsBottom))
                    return false;
            }
            if (v >= 59 && !Bool(o.Closed))
                return false;
        }
        if (o.Kind == pvokANGLE) {
            if (v > 57)
                for (QPoint& p : o.AnglePoints) {
                    std::int32_t x = 0, y = 0;
                    if (!Int(x) || !Int(y))
                        return false;
                    p = {x, y};
                }
            if (v > 74 && !Font(o.Font))
                return false;
            // As with rulers, an angle without a font in its record gets the default one, here
            // with height 10.
            if (!o.Font)
                o.Font = DefaultFontOfHeight(10);
        }
        if (o.Kind == pvokEXTENDED && v > 77) {
            bool instance = false;
            if (!Bool(instance))
                return false;
            if (instance) {
                // The object reads from a stream over all the bytes left, as its own length is not
                // stored. Where that stream stands afterwards tells how far to move pos_.
                TPVMemStream stream(data_.constData() + pos_, Remaining());
                QByteArray name;
                if (!ReadStringFromStream(stream, name))
                    return false;
                std::unique_ptr<TPVExtendedObject> object =
                    TPVVectorObjects::CreateExtendedObject(QString::fromUtf8(name));
                // Without an object to read them, nothing tells how many bytes to skip, so a class
                // name that yields none fails the whole read.
                if (!object)
                    return false;
                object->Init();
                if (!object->LoadFromStream(stream))
                    return false;
                const qint64 used = stream.Position();
                // The position comes from a loader outside this class, so it is checked before
                // pos_ moves.
                if (used < 0 || used > Remaining())
                    return false;
                pos_ += used;
                o.ExtendedObject = std::move(object);
            }
        }
        // An object is added once its record has been read whole. After a later failure out still
        // holds the earlier ones, so a caller must discard the list when the read returns false.
        out.push_back(std::move(o));
        return true;
    }

    // The counterpart of the memo branch in WriteObject, apart from TextEditable, which ReadEntry
    // reads for every kind.
    bool ReadMemo(TPVVObject& o)
    {
        const int v = version_;
        QString text;
        if (!Text(text) || !Font(o.Font))
            return false;
        o.Text = text;
        // Versions up to 66 have no flag and always carry the indexes, hence the start value of
        // true.
        bool hasIndexes = true;
        if (v > 66 && !Bool(hasIndexes))
            return false;
        if (hasIndexes) {
            if (qint64{text.size()} * 4 > Remaining())
                return false;
            std::vector<std::int32_t> indexes(static_cast<std::size_t>(text.size()));
            for (std::int32_t& index : indexes)
                if (!Int(index) || index < 0)
                    return false;
            o.FormatIndexes = std::move(indexes);
        }
        std::int32_t formatCount = 0;
        // This test also covers the loop below, which hands out pointers into the data without
        // checking each record.
        if (!Int(formatCount) || formatCount < 0 || qint64{formatCount} * kFormatRecordSize > Remaining())
            return false;
        o.Formats.reserve(static_cast<std::size_t>(formatCount));
        for (std::int32_t i = 0; i < formatCount; ++i) {
            o.Formats.push_back(CharFormatFromRecord(data_.constData() + pos_));
            pos_ += kFormatRecordSize;
        }
        // The indexes come before the number of formats in the file, so their upper bound can be
        // checked only here. With two formats, 0 and 1 are accepted.
        if (o.FormatIndexes)
            for (std::int32_t index : *o.FormatIndexes)
                if (index >= formatCount)
                    return false;
        if (!Bool(o.MemoSingleFormat) || !Bool(o.AutoSize) || !Int(o.MemoLineSpacing) || !Colour(o.MemoBorderColor) ||
            !Byte(o.MemoBorderStyle) || !Byte(o.TextAlign) || !Int(o.MemoFixedLineHeight))
            return false;
        if (v > 72) {
            if (!Bool(o.MemoHasBitmap))
                return false;
            if (o.MemoHasBitmap) {
                if (!PictureIndex(o.BitmapIndex))
                    return false;
                if (v > 65 && !Bool(o.BitmapBorder))
                    return false;
            }
        }
        if (v > 71)
            for (double& margin : o.MemoMargins)
                if (!Double(margin))
                    return false;
        if (v > 75 && !Byte(o.MemoTextBrushStyle))
            return false;
        return true;
    }

    const QByteArray& data_;
    qint64 pos_ = 0;
    int version_;
    int pictureCount_;
    const TPVVObject& defaults_;
};

bool ReadInt(TPVStream& stream, std::int32_t& value)
{
    // A short read counts as a failure, so value is to be used only after true.
    return stream.Read(&value, 4) == 4;
}

/// One picture of the block's table: PNG (BMP before version 51), with the alpha rows of versions 55 to 60.
std::unique_ptr<TPVBitmap> ReadPicture(TPVStream& stream, int version)
{
    auto bitmap = std::make_unique<TPVBitmap>();
    {
        auto io = TPictavoIO::CreateForBitmap(*bitmap);
        // The inner block ends the reader object before the bitmap gets its alpha channel or is
        // returned.
        const bool read = version <= 50 ? io->LoadFromStreamBMP(stream) : io->LoadFromStreamPNG(stream);
        if (!read || bitmap->IsEmpty())
            return nullptr;
    }
    if (version >= 55 && version <= 60) {
        std::int32_t length = 0;
        if (!ReadInt(stream, length) || length < 0)
            return nullptr;
        const qint64 remaining = stream.Remaining();
        // A negative remainder means that the stream does not know its length. ReadExactly then
        // has to find out whether the bytes are there.
        if (remaining >= 0 && length > remaining)
            return nullptr;
        QByteArray packed;
        if (!ReadExactly(stream, length, packed))
            return nullptr;
        auto alpha = TPVBitmap::CreateAlpha(bitmap->LibraryContext(), bitmap->GetWidth(), bitmap->GetHeight(),
                                            bitmap->Location());
        if (!alpha)
            return nullptr;
        const qint64 rowLen = alpha->RowLen64();
        TPVMemStream source(packed.constData(), packed.size());
        TZDecompressionStream inflate(source);
        // The rows need exactly this many bytes, so packed data cannot inflate beyond the size of
        // the channel.
        inflate.OutputLimit = rowLen * alpha->GetHeight();
        // The rows are stored from the bottom up: for a height of 3 they arrive as 2, 1, 0.
        for (int row = alpha->GetHeight() - 1; row >= 0; --row)
            if (inflate.Read(alpha->Scanline(row), rowLen) != rowLen)
                return nullptr;
        // The channel is attached only after all its rows were read, so a half-filled one never
        // reaches the picture.
        bitmap->SetAlphaChannelObject(std::move(alpha));
    }
    return bitmap;
}

// Reads the header, the pictures and the records in that order and touches nothing but block and
// version. After false, block may be partly filled and must not be used.
bool ReadBlockFrom(TPVStream& stream, const TPVVObject& defaults, ReadBlock& block, int& version)
{
    char head[4];
    if (stream.Read(head, 4) != 4 || std::memcmp(head, "PVV", 3) != 0)
        return false;
    // The cast keeps a byte of 128 or more from becoming a negative version where char is signed.
    version = static_cast<unsigned char>(head[3]);
    if (version < kObjectsBlockOldestVersion || version > kObjectsBlockVersion)
        return false;
    // The length is read only to get past it; the records end where their compressed data ends.
    std::int32_t blockLength = 0;
    if (!ReadInt(stream, blockLength))
        return false;
    // Version 49 stores the scale as a 4-byte integer, later ones as an 8-byte double.
    if (version == 49) {
        std::int32_t scale = 0;
        if (!ReadInt(stream, scale))
            return false;
        block.ScaleFactor = scale;
    } else if (stream.Read(&block.ScaleFactor, 8) != 8) {
        return false;
    }
    std::int32_t pictureCount = 0;
    if (!ReadInt(stream, pictureCount) || pictureCount < 0)
        return false;
    const qint64 remaining = stream.Remaining();
    // Each picture takes at least its 4-byte use count, which bounds a damaged table size when the
    // length of the stream is known.
    if (remaining >= 0 && qint64{pictureCount} * 4 > remaining)
        return false;
    for (std::int32_t i = 0; i < pictureCount; ++i) {
        std::int32_t useCount = 0;
        if (!ReadInt(stream, useCount))
            return false;
        std::unique_ptr<TPVBitmap> picture;
        // Picture data follows only a use count above 0. For others a null entry is added, so that
        // entry 2 of the file stays entry 2 here.
        if (useCount > 0) {
            picture = ReadPicture(stream, version);
            if (!picture)
                return false;
        }
        block.Pictures.push_back(std::move(picture));
    }
    QByteArray data;
    {
        TZDecompressionStream inflate(stream);
        inflate.OutputLimit = kObjectsDataLimit;
        data = ReadStreamRest(inflate);
        // Records that are damaged, or cut short by the stream's end or the limit, are refused
        // before any of them is parsed.
        if (inflate.Damaged() || !inflate.Ended())
            return false;
    }
    Reader reader(data, version, pictureCount, defaults);
    return reader.ReadAll(block.Objects);
}

/// Adds the records read to the store; picture indexes of the block become indexes past offset.
void AddBlockObjects(TPVVectorObjects& objects, std::vector<TPVVObject>& records, int offset)
{
    // The records already name entries of the store's own table, so sharing is switched on while
    // they are added, and the caller's setting is put back afterwards.
    const bool share = objects.ShareBitmaps;
    objects.ShareBitmaps = true;
    for (TPVVObject& record : records) {
        // With offset 3 the block's picture 1 becomes 4, while -1, no picture, stays as it is.
        if (record.BitmapIndex >= 0)
            record.BitmapIndex += offset;
        // The bytes are taken out before the object is added and moved into the stored object
        // afterwards. UserData has to be set last, because it points into the buffer that the
        // stored object then owns.
        QByteArray userBlock = std::move(record.UserBlock);
        record.UserBlock.clear();
        record.UserDataLength = 0;
        const int n = objects.AddNewObject(record);
        TPVVObject& added = *objects.GetObj(n);
        if (!userBlock.isEmpty()) {
            added.UserBlock = std::move(userBlock);
            added.UserDataLength = static_cast<std::int32_t>(added.UserBlock.size());
            added.UserData = added.UserBlock.data();
        }
    }
    objects.ShareBitmaps = share;
}

}  // namespace

// Writes bare records without header, count, version or pictures, so whoever loads them must know
// the version and supply the pictures. Both kAllObjects and kNoObject write everything in painting
// order, and a handle out of range or of an object of kind pvokNONE writes nothing.
void SaveObjectToStream(TPVVectorObjects& objects, TPVStream& stream, int hobj)
{
    Writer w(stream);
    if (hobj == kAllObjects || hobj == kNoObject) {
        for (int handle : objects.PaintingOrder())
            WriteObject(w, objects, handle);
    } else if (hobj >= 0 && hobj < objects.StoreCount() && objects.GetObj(hobj)->Kind != pvokNONE) {
        WriteObject(w, objects, hobj);
    }
}

// Reads one entry written without a block around it and leaves the stream just behind it, so that
// repeated calls walk through several. On failure the store is unchanged and the stream goes back
// to where it stood. The result is the handle of the new object, or kNoObject for a failure or a
// group.
int LoadObjectFromStream(TPVVectorObjects& objects, TPVStream& stream, int version, int bitmapOffset, bool loadBitmaps)
{
    if (version < kObjectsBlockOldestVersion || version > kObjectsBlockVersion)
        return kNoObject;
    const qint64 start = stream.Position();
    // The reader works in memory and the entry's length is not known beforehand, so the rest of
    // the stream is fetched and the position corrected afterwards.
    const QByteArray data = ReadStreamRest(stream);
    // The picture limit given to the reader below is the largest int less the offset, which keeps
    // an index from overflowing when the offset is added to it.
    std::vector<TPVVObject> records;
    // The entry's picture indexes are taken as they stand: any entry of the table may be named.
    Reader reader(data, version, std::numeric_limits<int>::max() - std::max(bitmapOffset, 0), objects.DefaultObject());
    bool read = false;
    // Exceptions, such as one from a failed allocation, are turned into the same failure as bad
    // data.
    try {
        read = reader.ReadOne(records);
    } catch (const std::exception&) {
        read = false;
    }
    if (!read || start < 0) {
        if (start >= 0)
            stream.Seek(start, SeekOrigin::Beginning);
        return kNoObject;
    }
    stream.Seek(start + reader.Used(), SeekOrigin::Beginning);
    for (TPVVObject& record : records)
        if (!loadBitmaps)
            record.BitmapIndex = -1;
    // The kind lies behind the handle, 4 bytes from version 60 on, and four coordinates: byte 20
    // in version 85, byte 16 in version 59. It is looked up in the data because a group leaves no
    // record of its own.
    const qsizetype kindAt = (version > 59 ? 4 : 0) + 16;
    const bool group = data.size() > kindAt && data[kindAt] == static_cast<char>(pvokNONE);
    // The indexes were set to -1 above when pictures are not wanted, so the offset has nothing to
    // act on then.
    AddBlockObjects(objects, records, loadBitmaps ? bitmapOffset : 0);
    // A group adds its members and answers no object.
    return group || records.empty() ? kNoObject : objects.StoreCount() - 1;
}

// Writes a complete block. The whole picture table is written even for a single object, because
// the record's picture index counts through that table.
void SaveObjectsToStream(TPVVectorObjects& objects, TPVStream& stream, int hobj)
{
    // Packing comes before anything is written, so that the table and the indexes in the records
    // describe the same entries.
    objects.PackBitmaps();
    const qint64 start = stream.Position();
    Writer w(stream);
    w.Bytes("PVV", 3);
    w.Byte(static_cast<std::uint8_t>(kObjectsBlockVersion));
    // Holds the place of the block's length, which is known only at the end.
    w.Int(0);
    w.Double(objects.ScaleFactor);
    const auto& pictures = objects.Bitmaps();
    w.Int(static_cast<std::int32_t>(pictures.size()));
    const int defaultIndex = objects.DefaultObject().BitmapIndex;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const TPVVBitmap& entry = pictures[i];
        // The default object's own use does not count, as that object is not saved. A picture used
        // by it alone gets 0 and no image data.
        const std::int32_t count = entry.UseCount - (static_cast<int>(i) == defaultIndex ? 1 : 0);
        // The count must be 0 whenever no image follows, since the reader expects one after every
        // count above 0.
        w.Int(entry.Bitmap ? count : 0);
        if (entry.Bitmap && count > 0) {
            auto io = TPictavoIO::CreateForBitmap(*entry.Bitmap);
            io->SaveToStreamPNG(stream);
        }
    }
    {
        TZCompressionStream deflate(stream);
        // A second writer sends the records through the compressor, while the header and the
        // pictures went to the stream directly.
        Writer z(deflate);
        // The handles are collected first because their number stands in front of the records.
        std::vector<int> handles;
        if (hobj == kAllObjects || hobj == kNoObject)
            handles = objects.PaintingOrder();
        else if (hobj >= 0 && hobj < objects.StoreCount() && objects.GetObj(hobj)->Kind != pvokNONE)
            handles.push_back(hobj);
        z.Int(static_cast<std::int32_t>(handles.size()));
        for (int handle : handles)
            WriteObject(z, objects, handle);
        // Finishing writes out what the compressor still holds, so it has to come before the end
        // position is taken.
        deflate.Finish();
    }
    const qint64 end = stream.Position();
    // The length belongs behind the three letters and the version byte. It counts from the start
    // of the block, header included.
    stream.Seek(start + 4, SeekOrigin::Beginning);
    const auto length = static_cast<std::int32_t>(end - start);
    stream.Write(&length, 4);
    // Back to the end, so that a caller can go on writing behind the block.
    stream.Seek(end, SeekOrigin::Beginning);
}

// Replaces the store's objects with those of a block, or adds them when merge is set. Until the
// block has been read whole the store is untouched, so false leaves the objects as they were; the
// stream's position is not put back.
bool LoadObjectsFromStream(TPVVectorObjects& objects, TPVStream& stream, bool merge)
{
    ReadBlock block;
    int version = 0;
    try {
        if (!ReadBlockFrom(stream, objects.DefaultObject(), block, version))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    if (!merge)
        objects.Clear();
    // The default object's picture is taken out before the offset is measured and put back after
    // the new entries are in, so it does not mix with the block's numbering.
    std::unique_ptr<TPVBitmap> kept = objects.DetachDefaultBitmap();
    const int offset = static_cast<int>(objects.Bitmaps().size());
    // Null pictures are appended too, since leaving one out would shift the indexes of all that
    // follow.
    for (auto& picture : block.Pictures)
        objects.AppendBitmapEntry(std::move(picture));
    // The pictures must already be in the table, because the records refer to them by index. The
    // loop below empties unused entries but does not remove them, so the indexes stay valid.
    AddBlockObjects(objects, block.Objects, offset);
    // Pictures that no object refers to are not kept.
    for (int i = offset; i < static_cast<int>(objects.Bitmaps().size()); ++i)
        if (objects.Bitmaps()[static_cast<std::size_t>(i)].UseCount == 0)
            objects.Bitmaps()[static_cast<std::size_t>(i)].Bitmap.reset();
    objects.AttachDefaultBitmap(std::move(kept));
    // The scale factor is taken from the block even when merging.
    objects.ScaleFactor = block.ScaleFactor;
    return true;
}

// Looks at four bytes only, so true means that the mark and version fit, not that the block can be
// read whole.
bool IsPVVStream(TPVStream& stream)
{
    const qint64 start = stream.Position();
    char head[4];
    const bool read = stream.Read(head, 4) == 4;
    // The position is restored before the result is known, so every way out leaves the stream
    // where it was.
    stream.Seek(start, SeekOrigin::Beginning);
    if (!read || std::memcmp(head, "PVV", 3) != 0)
        return false;
    const int version = static_cast<unsigned char>(head[3]);
    return version >= kObjectsBlockOldestVersion && version <= kObjectsBlockVersion;
}

void SaveLayersAndObjectsToStream(TPVVectorObjects& objects, TPVStream& stream,
                                  const std::function<void(TPVStream& layersStream)>& writeLayers)
{
    const qint64 start = stream.Position();
    const std::int32_t zero = 0;
    stream.Write(&zero, 4);
    writeLayers(stream);
    const qint64 blockStart = stream.Position();
    // The offset counts from the start and includes its own four bytes: 100 bytes of layers give
    // 104.
    const auto offset = static_cast<std::int32_t>(blockStart - start);
    stream.Seek(start, SeekOrigin::Beginning);
    stream.Write(&offset, 4);
    // writeLayers determines where the block starts, so the stream returns there after the offset
    // has been filled in.
    stream.Seek(blockStart, SeekOrigin::Beginning);
    SaveObjectsToStream(objects, stream, kAllObjects);
}

bool LoadLayersAndObjectsFromStream(TPVVectorObjects& objects, TPVStream& stream,
                                    const std::function<bool(TPVStream& layersStream)>& replaceLayers)
{
    const qint64 start = stream.Position();
    std::int32_t offset = 0;
    // An offset below 4 would point into the offset itself.
    if (!ReadInt(stream, offset) || offset < 4)
        return false;
    const qint64 size = stream.Size();
    if (size >= 0 && start + offset > size)
        return false;
    // The objects block is read first, into a store of its own, so that neither the layers nor the objects change
    // unless both are good.
    TPVVectorObjects read;
    read.ShareBitmaps = objects.ShareBitmaps;
    if (stream.Seek(start + offset, SeekOrigin::Beginning) != start + offset ||
        !LoadObjectsFromStream(read, stream, false))
        return false;
    // Reading the layers moves the stream back, so the end of the block is remembered here for the
    // final seek.
    const qint64 end = stream.Position();
    // The layers start right behind the offset. When replaceLayers returns false it must have
    // changed nothing itself, as this function cannot undo its work.
    if (stream.Seek(start + 4, SeekOrigin::Beginning) != start + 4 || !replaceLayers(stream))
        return false;
    // No step from here on reports a failure, so the objects change only after the layers have
    // been replaced.
    objects.Clear();
    objects.TakeObjectsFrom(read);
    if (end >= 0)
        stream.Seek(end, SeekOrigin::Beginning);
    return true;
}

// Checks that the offset, the layers behind it and the block it points to are all recognised,
// without loading anything.
bool IsAllStream(TPVStream& stream)
{
    const qint64 start = stream.Position();
    std::int32_t offset = 0;
    bool result = false;
    if (ReadInt(stream, offset) && offset >= 4) {
        const qint64 size = stream.Size();
        // The layers test starts right after the offset, where ReadInt left the stream. The seek
        // that follows is absolute, so it does not matter where that test stops.
        if ((size < 0 || start + offset <= size) && TPVLayerList::IsLayersStream(stream) &&
            stream.Seek(start + offset, SeekOrigin::Beginning) == start + offset)
            result = IsPVVStream(stream);
    }
    // Reached on every path, so the caller can load from the same position.
    stream.Seek(start, SeekOrigin::Beginning);
    return result;
}
