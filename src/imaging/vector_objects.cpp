/*
 * Keeps the vector objects of a view or file, together with the pictures they show and the current
 * selection. An object's handle is its index in store_; order_ lists the handles in use, and
 * selection_ holds handles too. Pictures sit in bitmaps_ with use counts, objects refer to them by
 * index, and a slot without a bitmap is free. The default object lives outside store_ but holds a
 * picture reference like the others. An optional host is told of changes, and the font and content
 * hash helpers serve the store.
 */
#include "imaging/vector_objects.h"

#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/library_errors.h"
#include "imaging/picture_codecs.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

namespace {

/// The store and its lists grow in blocks of this many entries (and ten more).
constexpr std::size_t kGrowthBlock = 512;

// Call it before a push_back. It reserves whenever the size is a multiple of the block: 522
// entries at size 0, 1034 at size 512.
void GrowInBlocks(std::vector<int>& list)
{
    if (list.size() % kGrowthBlock == 0)
        list.reserve(list.size() + kGrowthBlock + 10);
}

// The copy writes no terminator, so the rest of FaceName must already be zero from LogFontW's own
// initialisation.
LogFontW ArialFont(int height)
{
    LogFontW font;
    font.Height = height;
    font.Weight = 400;
    const std::u16string face = u"Arial";
    std::copy(face.begin(), face.end(), font.FaceName);
    return font;
}

/// Icons need the application of a desktop program; a tool without one draws its own.
bool HasIconTheme()
{
    // The cast gives null both without an application object and with a console one, so either
    // case counts as having no theme.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

/// The error icon at 64 x 64 on a 24-bit picture: the theme's, else a red disc with a white cross of our own.
std::unique_ptr<TPVBitmap> ErrorIconBitmap()
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read below; painting must be
        // finished by then.
        QPainter painter(&image);
        const QIcon icon = HasIconTheme() ? QIcon::fromTheme(QStringLiteral("dialog-error")) : QIcon();
        if (!icon.isNull()) {
            icon.paint(&painter, QRect(0, 0, 64, 64));
        } else {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xD0, 0x20, 0x20));
            painter.drawEllipse(QRectF(4, 4, 56, 56));
            painter.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(22, 22), QPointF(42, 42));
            painter.drawLine(QPointF(42, 22), QPointF(22, 42));
        }
    }
    auto bitmap = std::make_unique<TPVBitmap>();
    // If the conversion fails, a blank bitmap of the same size takes the icon's place, so the
    // pointer returned is not null.
    if (!ColourImageToBitmap(image, *bitmap))
        bitmap->Allocate(64, 64, pv24RGB);
    return bitmap;
}

// Swaps each axis by itself: (30,5)-(10,20) becomes (10,5)-(30,20). The box covered stays the same
// but the direction of a line would be lost, hence the KeepsCornerOrder test in AddNewObject.
void SortCorners(TPVVObject& object)
{
    if (object.X1 > object.X2)
        std::swap(object.X1, object.X2);
    if (object.Y1 > object.Y2)
        std::swap(object.Y1, object.Y2);
}

}  // namespace

// ---- The registry of extended object classes ----

void TPVExtendedObjectClasses::Register(const QString& name, Factory factory)
{
    // An empty factory is refused, because calling it would throw.
    if (!factory)
        return;
    // One instance is made just to learn its dynamic type, which ClassName later uses to find the
    // name again. A factory that returns null is still registered, but has no way back from type
    // to name. Registering a name again replaces its factory.
    const std::unique_ptr<TPVExtendedObject> sample = factory();
    if (const TPVExtendedObject* instance = sample.get())
        namesByType_[QString::fromLatin1(typeid(*instance).name())] = name;
    // Moved last, since the factory is called above and would be empty after the move.
    classes_[name] = std::move(factory);
}

std::unique_ptr<TPVExtendedObject> TPVExtendedObjectClasses::Create(const QString& name) const
{
    const auto found = classes_.find(name);
    if (found == classes_.end())
        return nullptr;
    std::unique_ptr<TPVExtendedObject> instance = found->second();
    if (instance) {
        // A new instance belongs to no store yet; AddNewObject sets these on the clone it keeps.
        instance->Owner = nullptr;
        instance->OwnerRecord = nullptr;
        instance->Handle = -1;
    }
    return instance;
}

// Looks up the dynamic type, so an instance passed as its base class is still found under its own
// name. An unregistered type gives an empty string.
QString TPVExtendedObjectClasses::ClassName(const TPVExtendedObject& instance) const
{
    const auto found = namesByType_.find(QString::fromLatin1(typeid(instance).name()));
    return found == namesByType_.end() ? QString() : found->second;
}

std::unique_ptr<TPVExtendedObject> TPVVectorObjects::CreateExtendedObject(const QString& name)
{
    // The registry comes from the current library context and may be absent, in which case no
    // class can be created.
    const TPVExtendedObjectClasses* classes = CurrentLibraryContext().Settings().ExtendedObjectClasses.get();
    return classes ? classes->Create(name) : nullptr;
}

QString TPVVectorObjects::GetExtendedObjectClassName(const TPVExtendedObject& instance)
{
    const TPVExtendedObjectClasses* classes = CurrentLibraryContext().Settings().ExtendedObjectClasses.get();
    return classes ? classes->ClassName(instance) : QString();
}

// ---- Pictures ----

std::uint64_t BitmapContentHash(TPVBitmap& bitmap)
{
    QCryptographicHash hash(QCryptographicHash::Blake2b_160);
    // Size, format and the alpha flag go in first, so that pictures with equal bytes but another
    // shape do not hash alike: 2 x 8 and 8 x 2 differ.
    const std::int32_t head[4] = {bitmap.GetWidth(), bitmap.GetHeight(),
                                  static_cast<std::int32_t>(bitmap.GetPixelFormat()), bitmap.HasAlphaChannel() ? 1 : 0};
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(head), sizeof head));
    const auto addRows = [&hash](TPVBitmap& b) {
        // Bytes that hold pixels, rounded up, without the padding at the end of a row: 10 pixels
        // of 1 bit need (10 + 7) / 8 = 2 bytes. The product is taken in 64 bits because width
        // times bit count can exceed an int.
        const int rowBytes = static_cast<int>((static_cast<std::int64_t>(b.GetWidth()) * b.GetBitCount() + 7) / 8);
        for (int y = 0; y < b.GetHeight(); ++y)
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(b.Scanline(y)), rowBytes));
    };
    if (!bitmap.IsEmpty())
        addRows(bitmap);
    if (TPVBitmap* alpha = bitmap.HasAlphaChannel() ? bitmap.GetAlphaChannel() : nullptr; alpha && !alpha->IsEmpty())
        addRows(*alpha);
    const QByteArray digest = hash.result();
    std::uint64_t value = 0;
    // The first 8 of the digest's 20 bytes are kept. Equal hashes are therefore a hint, which
    // FindSharedBitmap confirms with SameBitmapContent.
    std::memcpy(&value, digest.constData(), sizeof value);
    return value;
}

bool SameBitmapContent(TPVBitmap& a, TPVBitmap& b)
{
    // Equal size and format are needed before the rows are compared, because the row length and
    // count are taken from the first bitmap alone.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetPixelFormat() != b.GetPixelFormat() ||
        a.HasAlphaChannel() != b.HasAlphaChannel())
        return false;
    const auto sameRows = [](TPVBitmap& x, TPVBitmap& y) {
        // Empty bitmaps have no rows to read; two of them are equal, one of them is not equal to a
        // filled one.
        if (x.IsEmpty() || y.IsEmpty())
            return x.IsEmpty() == y.IsEmpty();
        const auto rowBytes =
            static_cast<std::size_t>((static_cast<std::int64_t>(x.GetWidth()) * x.GetBitCount() + 7) / 8);
        for (int row = 0; row < x.GetHeight(); ++row)
            if (std::memcmp(x.Scanline(row), y.Scanline(row), rowBytes) != 0)
                return false;
        return true;
    };
    if (!sameRows(a, b))
        return false;
    // The comparison at the top has shown that both have an alpha channel or neither has.
    if (a.HasAlphaChannel())
        return sameRows(*a.GetAlphaChannel(), *b.GetAlphaChannel());
    return true;
}

// ---- Fonts ----

QFont LogFontToQFont(const LogFontW& record, double zoom)
{
    QFont font;
    std::size_t length = 0;
    // A name that fills all 32 places has no terminator, so the search stops at the array's end.
    while (length < 32 && record.FaceName[length] != 0)
        ++length;
    const QString face = QString::fromUtf16(record.FaceName, static_cast<qsizetype>(length));
    font.setFamily(face.isEmpty() ? QStringLiteral("Arial") : face);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    // A negative height is the character height and needs just its sign removed. A positive one is
    // corrected below.
    double pixels = std::abs(static_cast<double>(record.Height)) * zoom;
    if (record.Height > 0) {
        // A cell height: the pixel size whose line height is that.
        QFont probe = font;
        probe.setPixelSize(100);
        // The line height at 100 pixels gives the ratio: if it is 115, a cell height of 20 becomes
        // 20 * 100 / 115 = 17.4, which is cut to 17.
        const double cell = QFontMetricsF(probe).height();
        if (cell > 0)
            pixels = pixels * 100.0 / cell;
    }
    // A height of 0 asks for a default size, taken here as 13 pixels before zoom.
    if (record.Height == 0)
        pixels = 13 * zoom;
    // Qt needs a pixel size above 0, and a small zoom can bring the cut value down to 0.
    font.setPixelSize(std::max(1, static_cast<int>(pixels)));
    // Weight 0 means no preference and becomes Normal, as do 400 to 699.
    font.setWeight(record.Weight >= 700                       ? QFont::Bold
                   : record.Weight > 0 && record.Weight < 400 ? QFont::Light
                                                              : QFont::Normal);
    font.setItalic(record.Italic != 0);
    font.setUnderline(record.Underline != 0);
    font.setStrikeOut(record.StrikeOut != 0);
    return font;
}

LogFontW LogFontFromQFont(const QFont& font)
{
    LogFontW record;
    // The height is stored negative, as a character height, which LogFontToQFont turns back
    // without measuring. A font set in points has a pixel size of -1 and is converted at 96 dpi:
    // 12 points become -16.
    record.Height =
        font.pixelSize() > 0 ? -font.pixelSize() : -static_cast<int>(std::lround(font.pointSizeF() * 96 / 72));
    record.Weight = font.bold() ? 700 : 400;
    record.Italic = font.italic() ? 1 : 0;
    record.Underline = font.underline() ? 1 : 0;
    record.StrikeOut = font.strikeOut() ? 1 : 0;
    const QString family = font.family();
    // At most 31 characters, which leaves the last place for the terminating zero.
    const int n = std::min<int>(31, static_cast<int>(family.size()));
    for (int i = 0; i < n; ++i)
        record.FaceName[i] = family.at(i).unicode();
    return record;
}

// ---- The store ----

TPVVectorObjects::TPVVectorObjects()
{
    default_.Font = ArialFont(-13);
    default_.PenColor = 0;
    default_.RulerUnit = pvuPIXELS;
    // The default object holds a counted reference to the error icon, so the slot is not handed
    // out again while it does.
    const int slot = AllocBitmapSlot();
    bitmaps_[static_cast<std::size_t>(slot)].Bitmap = ErrorIconBitmap();
    bitmaps_[static_cast<std::size_t>(slot)].Hash = BitmapContentHash(*bitmaps_[static_cast<std::size_t>(slot)].Bitmap);
    bitmaps_[static_cast<std::size_t>(slot)].UseCount = 1;
    default_.BitmapIndex = slot;
}

TPVVectorObjects::~TPVVectorObjects() = default;

// Turns kLastObject into a real index and throws for anything outside the store, which includes
// kLastObject on an empty store. It checks the range only: a handle whose object was removed from
// the middle still passes.
int TPVVectorObjects::Resolve(int hobj) const
{
    if (hobj == kLastObject)
        hobj = static_cast<int>(store_.size()) - 1;
    if (hobj < 0 || hobj >= static_cast<int>(store_.size()))
        throw EPVException(QStringLiteral("Invalid object index"));
    return hobj;
}

// Null stands for the handles that name no single object, while a bad index throws from Resolve.
// The pointer leads into store_ and must not be kept across a call that adds objects, since
// growing moves the records.
TPVVObject* TPVVectorObjects::GetObj(int hobj)
{
    if (hobj == kDefaultObject)
        return &default_;
    if (hobj == kAllObjects || hobj == kNoObject)
        return nullptr;
    return &store_[static_cast<std::size_t>(Resolve(hobj))];
}

const TPVVObject* TPVVectorObjects::GetObj(int hobj) const
{
    return const_cast<TPVVectorObjects*>(this)->GetObj(hobj);
}

// Appends a copy of the template and returns its handle. The copy first loses what the template
// owns, then gets its own clone and picture reference, and last drops the fields its kind does not
// use.
int TPVVectorObjects::AddNewObject(const TPVVObject& given)
{
    // A template that is a record of this store would move when the store grows.
    std::optional<TPVVObject> own;
    if (!store_.empty() && &given >= store_.data() && &given < store_.data() + store_.size())
        own = given;
    const TPVVObject& templ = own ? *own : given;
    if (store_.size() % kGrowthBlock == 0)
        store_.reserve(store_.size() + kGrowthBlock + 10);
    GrowInBlocks(order_);
    const int n = static_cast<int>(store_.size());
    store_.push_back(templ);
    order_.push_back(n);
    TPVVObject& object = store_.back();
    // What the template owned is not shared.
    object.BitmapIndex = -1;
    object.ScreenPoints.clear();
    object.UserData = nullptr;
    object.UserDataLength = 0;
    object.UserBlock.clear();
    object.ExtendedObject.reset();
    object.SoftShadow = templ.SoftShadow;
    if (templ.Kind == pvokEXTENDED && templ.ExtendedObject) {
        std::shared_ptr<TPVExtendedObject> clone(templ.ExtendedObject->Clone());
        if (clone) {
            // Owner, record and handle are set before Added, so the clone already knows its place
            // when it is called.
            clone->Owner = this;
            clone->OwnerRecord = &object;
            clone->Handle = n;
            object.ExtendedObject = clone;
            clone->Added(n);
        }
    }
    // Takes the new object's own hold on the picture, either one more use of the slot or a copy in
    // another slot, depending on ShareBitmaps.
    if (templ.Kind == pvokBITMAP || (templ.Kind == pvokMEMO && templ.MemoHasBitmap))
        SetObjBitmapIndex(n, templ.BitmapIndex);
    switch (templ.Kind) {
    case pvokTEXT:
    case pvokLINELABEL:
    case pvokEXTENDED:
        if (!object.Text)
            object.Text = QString();
        break;
    case pvokMEMO:
        // One format index belongs to one character: a text of 5 with 3 indexes gets two more of
        // 0, and surplus indexes are cut off. A memo without text keeps none.
        if (object.FormatIndexes && object.Text)
            object.FormatIndexes->resize(static_cast<std::size_t>(object.Text->size()), 0);
        else if (!object.Text)
            object.FormatIndexes.reset();
        break;
    default:
        // Only texts, labels, memos, rulers, angles and extended objects carry these.
        if (templ.Kind != pvokRULER && templ.Kind != pvokANGLE)
            object.Font.reset();
        object.Text.reset();
        object.CurvePoints.clear();
        object.FormatIndexes.reset();
        object.Formats.clear();
        break;
    }
    if (templ.Kind != pvokTEXT && templ.Kind != pvokLINELABEL && templ.Kind != pvokEXTENDED)
        object.CurvePoints.clear();
    if (templ.Kind != pvokMEMO) {
        object.FormatIndexes.reset();
        object.Formats.clear();
    }
    // Kinds whose corner order carries no meaning are stored with X1 <= X2 and Y1 <= Y2.
    if (!object.KeepsCornerOrder())
        SortCorners(object);
    if (templ.Kind != pvokPOLYLINE) {
        object.Points.clear();
        object.PointsLeft = object.PointsTop = object.PointsRight = object.PointsBottom = 0;
    } else {
        object.Points.shrink_to_fit();
    }
    return n;
}

// The picture is released first, because the assignment wipes the index needed to find it. The
// blank record can stay in the store, and its index of -1 makes a second release harmless.
void TPVVectorObjects::FreeObjectData(TPVVObject& object)
{
    ReleaseBitmap(object.BitmapIndex);
    object = TPVVObject{};
    object.BitmapIndex = -1;
}

void TPVVectorObjects::Changed()
{
    if (host_)
        host_->ObjectsChanged();
}

void TPVVectorObjects::Repaint()
{
    if (host_)
        host_->RepaintObjects();
}

void TPVVectorObjects::RemoveOne(int hobj)
{
    hobj = Resolve(hobj);
    // Done before the record goes, so the selection does not keep the handle of a removed object
    // and the host hears of the change.
    RemoveSelObject(hobj);
    FreeObjectData(store_[static_cast<std::size_t>(hobj)]);
    const auto found = std::find(order_.begin(), order_.end(), hobj);
    if (found != order_.end())
        order_.erase(found);
    // Only the last record is really taken out. Others stay as blanks, so that remaining handles
    // keep their meaning: removing 1 from 0, 1, 2 leaves 0 and 2 valid.
    if (hobj == static_cast<int>(store_.size()) - 1)
        store_.pop_back();
    Changed();
}

void TPVVectorObjects::RemoveObject(int hobj)
{
    // A bad handle throws here, before the host is told that a removal is coming.
    if (hobj != kSelectedObjects)
        Resolve(hobj);
    if (host_)
        host_->BeforeRemoveObjects();
    if (hobj == kSelectedObjects) {
        // RemoveOne takes the handle out of the selection, so the front is a new one on the next
        // round and the loop ends.
        while (!selection_.empty())
            RemoveOne(selection_.front());
    } else {
        RemoveOne(hobj);
    }
    Repaint();
}

void TPVVectorObjects::RemoveAllObjects()
{
    if (host_)
        host_->BeforeRemoveObjects();
    Clear();
    Changed();
    Repaint();
}

// Empties the store without telling the host; RemoveAllObjects adds the notifications.
void TPVVectorObjects::Clear()
{
    order_.clear();
    selection_.clear();
    store_.clear();
    // The default object's picture is in the table that is about to be cleared, so it is taken out
    // first and put back into the new table, where its index may differ.
    std::unique_ptr<TPVBitmap> kept = DetachDefaultBitmap();
    bitmaps_.clear();
    AttachDefaultBitmap(std::move(kept));
}

// Takes the default object's picture out of the table and hands ownership to the caller. The
// default object has no picture until AttachDefaultBitmap is called.
std::unique_ptr<TPVBitmap> TPVVectorObjects::DetachDefaultBitmap()
{
    const int index = default_.BitmapIndex;
    default_.BitmapIndex = -1;
    if (index < 0 || index >= static_cast<int>(bitmaps_.size()))
        return nullptr;
    TPVVBitmap& entry = bitmaps_[static_cast<std::size_t>(index)];
    // Other objects still show this picture, so they keep the entry with one use less and the
    // caller gets a copy.
    if (entry.UseCount > 1) {
        --entry.UseCount;
        return entry.Bitmap ? TPVBitmap::CreateCopy(*entry.Bitmap) : nullptr;
    }
    entry.UseCount = 0;
    // As the sole user the default object gives the bitmap itself away; the entry left without a
    // bitmap counts as free.
    return std::move(entry.Bitmap);
}

void TPVVectorObjects::AttachDefaultBitmap(std::unique_ptr<TPVBitmap> bitmap)
{
    if (!bitmap)
        return;
    const int slot = AllocBitmapSlot();
    TPVVBitmap& entry = bitmaps_[static_cast<std::size_t>(slot)];
    // The hash has to be taken before the move on the next line, which leaves the pointer null.
    entry.Hash = BitmapContentHash(*bitmap);
    entry.Bitmap = std::move(bitmap);
    entry.UseCount = 1;
    default_.BitmapIndex = slot;
}

int TPVVectorObjects::GetObjFromIndex(int index) const
{
    return index >= 0 && index < static_cast<int>(order_.size()) ? order_[static_cast<std::size_t>(index)] : -1;
}

// Walks order_, not store_, so blank records of removed objects do not count. Coordinates are
// inclusive, hence the 1 added at the end. The maxima start at 0, so objects lying wholly at
// negative coordinates still give an extent of 1 x 1.
TPVVRect TPVVectorObjects::GetObjectsExtent() const
{
    if (order_.empty())
        return {};
    int right = 0;
    int bottom = 0;
    for (int hobj : order_) {
        const TPVVObject& o = store_[static_cast<std::size_t>(hobj)];
        right = std::max({right, o.X1, o.X2});
        bottom = std::max({bottom, o.Y1, o.Y2});
    }
    return {0, 0, right + 1, bottom + 1};
}

std::uint32_t TPVVectorObjects::GetObjLayer(int hobj) const
{
    const TPVVObject* object = GetObj(hobj);
    return object ? object->Layer : 0;
}

void TPVVectorObjects::SetObjUserData(int hobj, void* data)
{
    if (TPVVObject* object = GetObj(hobj)) {
        // The pointer is stored as given and stays the caller's. A block copied earlier is
        // dropped, and a length of 0 marks the data as not owned.
        object->UserBlock.clear();
        object->UserDataLength = 0;
        object->UserData = data;
    }
    if (hobj != kDefaultObject)
        Repaint();
}

// Turns a pointer set by SetObjUserData into data the object owns, by copying length bytes, all of
// which must be readable. Set the pointer first: without one a length has no effect.
void TPVVectorObjects::SetObjUserDataLength(int hobj, int length)
{
    if (TPVVObject* object = GetObj(hobj)) {
        if (length > 0 && object->UserData) {
            // The new copy is complete before the old block is replaced, so UserData may already
            // point into that block.
            object->UserBlock = QByteArray(static_cast<const char*>(object->UserData), length);
            object->UserData = object->UserBlock.data();
            object->UserDataLength = length;
        } else {
            // A length above 0 means UserData points into UserBlock, which is cleared next, so the
            // pointer must go too. A pointer owned by the caller is left alone.
            if (object->UserDataLength > 0)
                object->UserData = nullptr;
            object->UserBlock.clear();
            object->UserDataLength = 0;
        }
    }
    if (hobj != kDefaultObject)
        Repaint();
}

void TPVVectorObjects::SetObjPolylineClosed(int hobj, bool closed)
{
    if (TPVVObject* object = GetObj(hobj))
        object->Closed = closed;
    if (hobj != kDefaultObject)
        Repaint();
}

int TPVVectorObjects::GetObjPolylinePointCount(int hobj) const
{
    const TPVVObject* object = GetObj(hobj);
    return object ? object->PointCount() : 0;
}

// Maps the stored point into the object's box. With points spanning 10 to 30 and a box from X 100
// to 150 the scale is 2.5, so the stored X 20 becomes 100 + 25 = 125. A bad index gives (-1, -1),
// and a span of 0 uses scale 1.
QPoint TPVVectorObjects::GetObjPolylinePoint(int hobj, int index) const
{
    const TPVVObject* object = GetObj(hobj);
    if (!object || index < 0 || index >= object->PointCount())
        return {-1, -1};
    const QPoint p = object->Points[static_cast<std::size_t>(index)];
    const int dx = object->PointsRight - object->PointsLeft;
    const int dy = object->PointsBottom - object->PointsTop;
    const double sx = dx == 0 ? 1.0 : static_cast<double>(object->X2 - object->X1) / dx;
    const double sy = dy == 0 ? 1.0 : static_cast<double>(object->Y2 - object->Y1) / dy;
    return {object->X1 + static_cast<int>(std::nearbyint((p.x() - object->PointsLeft) * sx)),
            object->Y1 + static_cast<int>(std::nearbyint((p.y() - object->PointsTop) * sy))};
}

void TPVVectorObjects::SetObjFont(int hobj, const QFont& font, TColor color)
{
    if (TPVVObject* object = GetObj(hobj)) {
        // A font of the platform names no character set: the record keeps the one it had.
        const std::uint8_t charSet = object->Font ? object->Font->CharSet : 0;
        object->Font = LogFontFromQFont(font);
        object->Font->CharSet = charSet;
        // The font record has no colour, so the text colour is kept as the object's pen colour.
        object->PenColor = color;
    }
    if (hobj != kDefaultObject)
        Repaint();
}

int TPVVectorObjects::GetObjFontStyles(int hobj) const
{
    const TPVVObject* object = GetObj(hobj);
    return object && object->Font ? LogFontToFontStyle(&*object->Font) : 0;
}

// Removes the objects of the layers taken away and renumbers those above. With first 2 and count
// 3, layers 2 to 4 lose their objects and an object on layer 5 moves to layer 2.
void TPVVectorObjects::LayersRemoved(int first, int count)
{
    if (first < 0 || count <= 0)
        return;
    const auto last = static_cast<std::uint32_t>(first + count - 1);
    bool removed = false;
    // Runs from the end, because RemoveOne erases from order_ and would shift entries still to be
    // visited in a forward loop.
    for (int i = static_cast<int>(order_.size()) - 1; i >= 0; --i) {
        const int hobj = order_[static_cast<std::size_t>(i)];
        const std::uint32_t layer = store_[static_cast<std::size_t>(hobj)].Layer;
        if (layer >= static_cast<std::uint32_t>(first) && layer <= last) {
            // The host is warned once, before the first removal, and not at all when no object is
            // affected.
            if (!removed && host_)
                host_->BeforeRemoveObjects();
            removed = true;
            RemoveOne(hobj);
            i = std::min(i, static_cast<int>(order_.size()));
        }
    }
    bool moved = false;
    for (int hobj : order_) {
        TPVVObject& object = store_[static_cast<std::size_t>(hobj)];
        if (object.Layer > last) {
            object.Layer -= static_cast<std::uint32_t>(count);
            moved = true;
        }
    }
    // RemoveOne has reported the removals already; this reports a change of layer numbers.
    if (moved)
        Changed();
}

// ---- The picture table ----

TPVBitmap* TPVVectorObjects::GetBitmapByIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(bitmaps_.size()))
        return nullptr;
    return bitmaps_[static_cast<std::size_t>(index)].Bitmap.get();
}

int TPVVectorObjects::FindSharedBitmap(const TPVBitmap& bitmap) const
{
    // The hash and compare helpers take a bitmap that is not const, but they only read from it.
    auto& probe = const_cast<TPVBitmap&>(bitmap);
    const std::uint64_t hash = BitmapContentHash(probe);
    for (int i = static_cast<int>(bitmaps_.size()) - 1; i >= 0; --i) {
        const TPVVBitmap& entry = bitmaps_[static_cast<std::size_t>(i)];
        // The hash sorts out most candidates cheaply, and the full comparison makes sure that two
        // different pictures are not merged over an equal hash.
        if (entry.Bitmap && entry.Hash == hash && SameBitmapContent(*entry.Bitmap, probe))
            return i;
    }
    return -1;
}

// Finds a free slot or adds one, but does not mark it as taken: it stays free until its Bitmap is
// set, so fill it before asking for another. Adding a slot can move the table, so references to
// entries must be taken after this call.
int TPVVectorObjects::AllocBitmapSlot()
{
    for (std::size_t i = 0; i < bitmaps_.size(); ++i)
        if (!bitmaps_[i].Bitmap)
            return static_cast<int>(i);
    bitmaps_.emplace_back();
    return static_cast<int>(bitmaps_.size()) - 1;
}

// Gives back one use and frees the picture with the last one. The slot itself stays, so that the
// indexes held by other objects remain right. An index of -1 is ignored, which lets callers
// release without checking.
void TPVVectorObjects::ReleaseBitmap(int index)
{
    if (index < 0 || index >= static_cast<int>(bitmaps_.size()))
        return;
    TPVVBitmap& entry = bitmaps_[static_cast<std::size_t>(index)];
    if (entry.UseCount <= 1) {
        entry.Bitmap.reset();
        entry.UseCount = 0;
        entry.Hash = 0;
    } else {
        --entry.UseCount;
    }
}

void TPVVectorObjects::SetObjBitmap(int hobj, const TPVBitmap* bitmap)
{
    TPVVObject* object = GetObj(hobj);
    if (!object)
        return;
    ReleaseBitmap(object->BitmapIndex);
    object->BitmapIndex = -1;
    if (!bitmap)
        return;
    // With sharing on, a picture already in the table is used once more instead of being stored
    // twice.
    if (ShareBitmaps) {
        const int shared = FindSharedBitmap(*bitmap);
        if (shared >= 0) {
            ++bitmaps_[static_cast<std::size_t>(shared)].UseCount;
            object->BitmapIndex = shared;
            return;
        }
    }
    // The table keeps a copy of its own, and the caller's bitmap stays the caller's.
    auto copy = TPVBitmap::CreateCopy(const_cast<TPVBitmap&>(*bitmap));
    const int slot = AllocBitmapSlot();
    TPVVBitmap& entry = bitmaps_[static_cast<std::size_t>(slot)];
    entry.Hash = BitmapContentHash(*copy);
    entry.Bitmap = std::move(copy);
    entry.UseCount = 1;
    object->BitmapIndex = slot;
}

void TPVVectorObjects::SetObjBitmapIndex(int hobj, int index)
{
    TPVVObject* object = GetObj(hobj);
    if (!object)
        return;
    const int old = object->BitmapIndex;
    // An index without a picture behind it releases the old picture. A negative index is stored as
    // given, while one that is too large or points to a free slot becomes -1.
    if (index < 0 || index >= static_cast<int>(bitmaps_.size()) || !bitmaps_[static_cast<std::size_t>(index)].Bitmap) {
        ReleaseBitmap(old);
        object->BitmapIndex = index < 0 ? index : -1;
        return;
    }
    if (ShareBitmaps) {
        // Counted up before the old index is released: if both are the same slot with a single
        // user, releasing first would free the picture.
        ++bitmaps_[static_cast<std::size_t>(index)].UseCount;
        object->BitmapIndex = index;
        ReleaseBitmap(old);
        return;
    }
    // Copied before the release for the same reason, as the source may be the very picture being
    // given up. The slot search comes after it and can reuse the slot just freed.
    auto copy = TPVBitmap::CreateCopy(*bitmaps_[static_cast<std::size_t>(index)].Bitmap);
    ReleaseBitmap(old);
    const int slot = AllocBitmapSlot();
    TPVVBitmap& entry = bitmaps_[static_cast<std::size_t>(slot)];
    entry.Hash = BitmapContentHash(*copy);
    entry.Bitmap = std::move(copy);
    entry.UseCount = 1;
    object->BitmapIndex = slot;
}

void TPVVectorObjects::SetObjBitmapFromIcon(int hobj, const QString& iconName, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    QImage image(width, height, QImage::Format_RGB32);
    // Without an icon theme nothing is painted, and the object gets a plain white picture.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        if (HasIconTheme())
            QIcon::fromTheme(iconName).paint(&painter, QRect(0, 0, width, height));
    }
    TPVBitmap bitmap;
    if (!ColourImageToBitmap(image, bitmap))
        return;
    bitmap.RemoveAlphaChannel(false, 0xFFFFFF);
    SetObjBitmap(hobj, &bitmap);
    if (hobj != kDefaultObject)
        Repaint();
}

// Adds at the end even when free slots exist, and accepts null, so positions follow the order of
// the calls. No use is counted here.
int TPVVectorObjects::AppendBitmapEntry(std::unique_ptr<TPVBitmap> bitmap)
{
    TPVVBitmap entry;
    if (bitmap)
        entry.Hash = BitmapContentHash(*bitmap);
    entry.Bitmap = std::move(bitmap);
    bitmaps_.push_back(std::move(entry));
    return static_cast<int>(bitmaps_.size()) - 1;
}

// Closes the gaps in the table and corrects the indexes. Slots A, free, C give the map 0, -1, 1,
// so an object that pointed to slot 2 now points to 1. Indexes taken before this call no longer
// hold.
void TPVVectorObjects::PackBitmaps()
{
    std::vector<int> map(bitmaps_.size(), -1);
    std::vector<TPVVBitmap> packed;
    for (std::size_t i = 0; i < bitmaps_.size(); ++i)
        if (bitmaps_[i].Bitmap) {
            map[i] = static_cast<int>(packed.size());
            packed.push_back(std::move(bitmaps_[i]));
        }
    bitmaps_ = std::move(packed);
    const auto remap = [&map](TPVVObject& object) {
        if (object.BitmapIndex >= 0 && object.BitmapIndex < static_cast<int>(map.size()))
            object.BitmapIndex = map[static_cast<std::size_t>(object.BitmapIndex)];
    };
    // The default object is not in order_ and has to be corrected separately.
    remap(default_);
    for (int hobj : order_)
        remap(store_[static_cast<std::size_t>(hobj)]);
}

// ---- Copies ----

int TPVVectorObjects::CopyObjectTo(int hobj, TPVVectorObjects& dest) const
{
    const TPVVObject* source = GetObj(hobj);
    if (!source)
        return -1;
    // A copy of the record, because its picture index refers to this store's table and must be
    // replaced by one that is valid in dest.
    TPVVObject templ = *source;
    int entry = -1;
    const bool hasPicture = source->Kind == pvokBITMAP || (source->Kind == pvokMEMO && source->MemoHasBitmap);
    if (hasPicture) {
        if (TPVBitmap* bitmap = GetBitmapByIndex(source->BitmapIndex)) {
            // The picture enters dest with one use, held by this function. With sharing,
            // AddNewObject raises the count to 2 and the release below brings it back to 1;
            // without sharing the new object has its own copy and the release frees this one.
            entry = dest.AllocBitmapSlot();
            TPVVBitmap& slot = dest.bitmaps_[static_cast<std::size_t>(entry)];
            slot.Bitmap = TPVBitmap::CreateCopy(*bitmap);
            slot.Hash = BitmapContentHash(*slot.Bitmap);
            slot.UseCount = 1;
        }
        templ.BitmapIndex = entry;
    }
    const bool share = dest.ShareBitmaps;
    const int n = dest.AddNewObject(templ);
    (void)share;
    // The temporary entry goes again; the new object holds its own reference (or its own copy).
    if (entry >= 0)
        dest.ReleaseBitmap(entry);
    TPVVObject& added = dest.store_[static_cast<std::size_t>(n)];
    // AddNewObject cleared the user data. A block owned by the source is copied and the pointer
    // set to the new object's block; a pointer that belonged to a caller is not carried over.
    added.UserBlock = source->UserBlock;
    added.UserDataLength = source->UserBlock.isEmpty() ? 0 : source->UserDataLength;
    added.UserData = added.UserBlock.isEmpty() ? nullptr : added.UserBlock.data();
    dest.Repaint();
    return n;
}

void TPVVectorObjects::CopyObjectsTo(TPVVectorObjects& dest) const
{
    for (int hobj : order_)
        CopyObjectTo(hobj, dest);
    dest.Repaint();
}

// Moves the contents of another store into this one, with handles and picture indexes unchanged,
// and leaves the source empty. This store keeps its own default picture.
void TPVVectorObjects::TakeObjectsFrom(TPVVectorObjects& source)
{
    std::unique_ptr<TPVBitmap> kept = DetachDefaultBitmap();
    // The result is dropped on purpose of the count: the source's default object gives up its use,
    // so the table taken over holds no reference that nobody would release.
    source.DetachDefaultBitmap();
    store_ = std::move(source.store_);
    order_ = std::move(source.order_);
    selection_ = std::move(source.selection_);
    bitmaps_ = std::move(source.bitmaps_);
    ScaleFactor = source.ScaleFactor;
    source.store_.clear();
    source.order_.clear();
    source.selection_.clear();
    source.bitmaps_.clear();
    // Extended objects still point to the source store and its records, so both links are set
    // anew. Their handles stay right because the indexes did not change.
    for (std::size_t i = 0; i < store_.size(); ++i)
        if (store_[i].ExtendedObject) {
            store_[i].ExtendedObject->Owner = this;
            store_[i].ExtendedObject->OwnerRecord = &store_[i];
        }
    // Must follow the move of bitmaps_, since the slot it picks belongs to the table now in place.
    AttachDefaultBitmap(std::move(kept));
}

// ---- The selection ----

void TPVVectorObjects::AddSelObject(int hobj)
{
    // The real index is stored, because the meaning of kLastObject changes as objects are added.
    if (hobj == kLastObject)
        hobj = Resolve(hobj);
    const TPVVObject* object = GetObj(hobj);
    // Handles below 0 stay out of the selection, and so do objects without the selectable style.
    // The host is not told; AddSelObjectNotify does that.
    if (object && hobj >= 0 && (object->Style & pvosSelectable) != 0)
        selection_.push_back(hobj);
}

void TPVVectorObjects::AddSelObjectNotify(int hobj)
{
    AddSelObject(hobj);
    if (host_)
        host_->SelectionChanged();
}

bool TPVVectorObjects::IsSelObject(int hobj) const
{
    // Worked out without Resolve, so an invalid handle or an empty store answers false instead of
    // throwing.
    if (hobj == kLastObject)
        hobj = static_cast<int>(store_.size()) - 1;
    return std::find(selection_.begin(), selection_.end(), hobj) != selection_.end();
}

void TPVVectorObjects::RemoveSelObject(int hobj)
{
    if (hobj == kLastObject)
        hobj = static_cast<int>(store_.size()) - 1;
    const auto found = std::find(selection_.begin(), selection_.end(), hobj);
    // The host hears of a change just when the handle was really selected.
    if (found == selection_.end())
        return;
    selection_.erase(found);
    if (host_)
        host_->SelectionChanged();
}

void TPVVectorObjects::UnSelAllObjects()
{
    selection_.clear();
    if (host_)
        host_->SelectionChanged();
}

int TPVVectorObjects::GetSelObject(int index) const
{
    return index >= 0 && index < static_cast<int>(selection_.size()) ? selection_[static_cast<std::size_t>(index)] : -1;
}

// Adds objects that lie completely within the rectangle, borders included, to the existing
// selection: up to right 100, an object ending at X 100 is taken and one ending at 101 is not. The
// host is not notified, so a caller that needs it must see to that.
void TPVVectorObjects::SelectObjectsInRect(int hobj, int left, int top, int right, int bottom)
{
    const auto consider = [&](int handle) {
        // AddSelObject appends without looking for duplicates, so objects already selected are
        // skipped here.
        if (IsSelObject(handle))
            return;
        const TPVVObject& object = store_[static_cast<std::size_t>(handle)];
        if (std::min(object.X1, object.X2) >= left && std::max(object.X1, object.X2) <= right &&
            std::min(object.Y1, object.Y2) >= top && std::max(object.Y1, object.Y2) <= bottom)
            AddSelObject(handle);
    };
    if (hobj == kAllObjects) {
        for (int handle : order_)
            consider(handle);
    } else if (hobj >= 0 || hobj == kLastObject) {
        consider(Resolve(hobj));
    }
}
