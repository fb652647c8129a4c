#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/font_records.h"
#include "imaging/text_control.h"

#include <QByteArray>
#include <QFont>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TPVBitmap;
class TPVStream;
class TPVVectorObjects;
struct TPVVObject;

// The vector objects that float over a picture: lines, boxes, ellipses, arcs, pictures, texts, rulers, polylines,
// angles, memos, lines with a label and objects drawn by registered classes. TPVVectorObjects holds them as plain
// data (no widget): the store of records whose index is the object's handle, the painting order, the selection, the
// default object that objects created with the mouse are copied from, and the table of pictures that picture objects
// and memo backgrounds share by index. The vector view holds one; the input/output component makes its own to render a
// vector file without a view.
//
// Handles stay valid for the life of an object: removing one clears its record and moves no other; only when it is the
// last record does the store shrink by one. A cleared record has kind pvokNONE and is in neither list.
//
// Decisions:
// - The records own their texts, fonts, formats and points as values (optional where "none" differs from "empty"),
//   so that a copy of a record is a deep copy; AddNewObject still builds each new object from the template by the
//   stated rules (no user data, a copied shadow, the picture entry shared or copied).
// - UserData is the application's pointer and is never owned. A block of bytes that the store owns and saves with the
//   object is UserBlock; UserDataLength is its length.
// - An extended object's instance is shared between copies of a record; AddNewObject gives the new object a clone.
// - Two pictures are compared by a hash of their size, alpha presence and bytes first, and byte for byte only when
//   the hashes agree.
// - What the store tells its holder (changes, the selection, repaints, the snapshot before a removal) goes through
//   TPVVectorObjectsHost; a store without a host tells nobody.

/// The kinds of objects; values from 13 on are not objects (not drawn, never hit).
enum TPVVObjectKind : std::uint8_t {
    pvokNONE = 0,
    pvokLINE = 1,
    pvokBOX = 2,
    pvokELLIPSE = 3,
    pvokARC = 4,
    pvokBITMAP = 5,
    pvokTEXT = 6,
    pvokRULER = 7,
    pvokPOLYLINE = 8,
    pvokANGLE = 9,
    pvokMEMO = 10,
    pvokLINELABEL = 11,
    pvokEXTENDED = 12,
};
inline constexpr int kVectorObjectKindCount = 13;

/// The bits of an object's Style.
enum TPVVObjectStyleItem : std::uint8_t {
    pvosSelectable = 1,
    pvosMovable = 2,
    pvosSizeable = 4,
    pvosVisible = 8,
    pvosNoGrips = 16,
};
using TPVVObjectStyle = std::uint8_t;

/// The measurement units, in their stored order; the names are the settings' MeasureUnitNames.
enum TPVUnits : std::uint8_t {
    pvuPIXELS = 0,
    pvuINCHES,
    pvuKM,
    pvuMETERS,
    pvuCENTIMETERS,
    pvuMILLIMETERS,
    pvuMICRONS,
    pvuNANOMETERS,
    pvuFEET,
    pvuYARDS,
    pvuMILES,
};
inline constexpr int kMeasureUnitCount = 11;

/// The special handles.
inline constexpr int kDefaultObject = -1;
inline constexpr int kLastObject = -2;
inline constexpr int kAllObjects = -3;  ///< Also "no object" as the result of a hit test.
inline constexpr int kNoObject = -4;
inline constexpr int kSelectedObjects = -9;

/// An X of an angle's point that is not placed yet.
inline constexpr int kAnglePointUnset = -1000000;

/// A rectangle by its four edges, as the records store it.
struct TPVVRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TPVVRect&) const = default;
};

/// An object's soft shadow.
struct TPVVSoftShadow {
    bool Enabled = false;
    double Radius = 3.0;
    std::int32_t OffsetX = 0;
    std::int32_t OffsetY = 0;
    std::int32_t Intensity = 100;
    TColor ShadowColor = 0;  ///< A TColor; stored as blue, green, red.
    bool operator==(const TPVVSoftShadow&) const = default;
};

/// The base of the classes that draw extended objects. The store calls these on an instance; classes are found by
/// name in the registry that the library's start-up makes (TPVExtendedObjectClasses).
class TPVExtendedObject {
public:
    virtual ~TPVExtendedObject() = default;

    /// After creation, with Owner set.
    virtual void Init() = 0;
    /// A new instance of the same class with the same state (owner, record and handle left for the caller).
    virtual std::unique_ptr<TPVExtendedObject> Clone() const = 0;
    /// The object was added under the handle.
    virtual void Added(int handle) = 0;
    virtual void SaveToStream(TPVStream& stream) = 0;
    /// False when the data are damaged or cut short.
    virtual bool LoadFromStream(TPVStream& stream) = 0;
    /// Draws the object onto the bitmap in the rectangle (drawing pixels) at the zoom factors; with drawingAlpha the
    /// bitmap is the 8-bit grey mask of the shape.
    virtual void Draw(TPVBitmap& bitmap, const TPVVRect& rect, double zoomX, double zoomY, bool drawingAlpha) = 0;
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint client) = 0;
    virtual void MouseMove(Qt::KeyboardModifiers modifiers, QPoint client) = 0;
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint client) = 0;
    virtual void MouseEnter() = 0;
    virtual void MouseLeave() = 0;
    virtual void KeyPress(char16_t key, Qt::KeyboardModifiers modifiers) = 0;

    /// Set by the store.
    TPVVectorObjects* Owner = nullptr;
    TPVVObject* OwnerRecord = nullptr;
    int Handle = -1;
};

/// The registry of extended object classes by name ("ExtendedObjectClasses"). The library's start-up makes it empty
/// and its shutdown frees it; it lives in the global settings.
class TPVExtendedObjectClasses {
public:
    using Factory = std::function<std::unique_ptr<TPVExtendedObject>()>;
    /// Registers a class under the name, replacing one of the same name.
    void Register(const QString& name, Factory factory);
    /// A new instance of the class of that name (no owner, no record, handle -1), null when none has it.
    std::unique_ptr<TPVExtendedObject> Create(const QString& name) const;
    /// The name a class was registered under, found by the typeid of an instance; empty when none.
    QString ClassName(const TPVExtendedObject& instance) const;
    bool IsRegistered(const QString& name) const { return classes_.count(name) != 0; }
    int Count() const { return static_cast<int>(classes_.size()); }

private:
    std::map<QString, Factory> classes_;
    std::map<QString, QString> namesByType_;
};

/// The object record.
struct TPVVObject {
    std::int32_t X1 = 0, Y1 = 0, X2 = 63, Y2 = 63;
    TPVVObjectKind Kind = pvokNONE;
    std::int32_t Transparency = 255;
    void* UserData = nullptr;         ///< The application's, never owned nor saved.
    std::int32_t UserDataLength = 0;  ///< The length of UserBlock.
    QByteArray UserBlock;             ///< Owned user data, saved with the object.
    bool KeepAspect = false;
    std::uint8_t BlendOperation = 0;
    std::uint32_t Layer = 0;
    std::uint8_t BeginShape = 0, EndShape = 0;
    std::int32_t ShapeWidth = 10, ShapeLength = 20;
    TColor LabelBrushColor = 0xFFFFFF;
    std::uint8_t LabelBrushStyle = 0;
    std::uint8_t LabelPosition = 1;
    std::uint8_t LabelBorder = 1;
    TPVVRect LabelRect;
    TColor PenColor = 0;
    std::uint8_t PenStyle = 0;
    std::int32_t PenWidth = 1;
    TColor BrushColor = 0xFFFFFF;
    std::uint8_t BrushStyle = 1;
    bool Highlight = false;
    double ArcStartAngle = 0;
    double ArcEndAngle = 6.283185307179586;
    std::int32_t BitmapIndex = -1;
    bool BitmapBorder = false;
    std::optional<QString> Text;
    std::optional<LogFontW> Font;
    std::uint8_t FontQuality = 0;
    std::uint8_t TextAlign = 0;
    bool AutoSize = false;
    bool MemoSingleFormat = true;
    std::vector<QPointF> CurvePoints;  ///< Fractions of the box; empty for none.
    std::int32_t CurveCharAngle = -10;
    bool TextEditable = true;
    bool TextFlip180 = false;
    std::optional<std::vector<std::int32_t>> FormatIndexes;
    std::vector<TPVCharFormat> Formats;
    std::int32_t MemoLineSpacing = 0;
    TColor MemoBorderColor = 0xFFFFFF;
    std::uint8_t MemoBorderStyle = 0;
    std::int32_t MemoFixedLineHeight = 0;
    bool MemoHasBitmap = false;
    double MemoMargins[4] = {0, 0, 0, 0};  ///< Left, top, right, bottom, in percent of the box.
    std::uint8_t MemoTextBrushStyle = 0;
    QByteArray Name;
    std::int32_t Tag = 0;
    TPVVObjectStyle Style = pvosSelectable | pvosMovable | pvosSizeable | pvosVisible;
    std::uint8_t RulerUnit = pvuPIXELS;
    std::uint8_t RulerType = 2;
    std::vector<QPoint> Points;  ///< Polylines: the points as stored (PointCount is their number).
    std::int32_t PointsLeft = 0, PointsTop = 0, PointsRight = 0, PointsBottom = 0;
    bool Closed = false;
    std::vector<QPoint> ScreenPoints;  ///< The polyline's points in client pixels as last drawn.
    QPoint AnglePoints[3] = {{kAnglePointUnset, 0}, {kAnglePointUnset, 0}, {kAnglePointUnset, 0}};
    TPVVRect DragStartRect;
    TPVVRect PaintedRect;
    std::int32_t PaintedPenWidth = 0;
    TPVVSoftShadow SoftShadow;
    std::shared_ptr<TPVExtendedObject> ExtendedObject;

    int PointCount() const { return static_cast<int>(Points.size()); }
    int CurvePointCount() const { return static_cast<int>(CurvePoints.size()); }
    /// Kinds whose corners are a start and an end point, kept in their order.
    bool KeepsCornerOrder() const
    {
        return Kind == pvokLINE || Kind == pvokRULER || Kind == pvokPOLYLINE || Kind == pvokLINELABEL;
    }
};

/// An entry of the picture table.
struct TPVVBitmap {
    std::unique_ptr<TPVBitmap> Bitmap;
    std::int32_t UseCount = 0;
    std::uint64_t Hash = 0;  ///< Of the picture as it was put in.
};

/// What the store tells the one who holds it. Implemented by the vector view; a store without a host tells nobody.
class TPVVectorObjectsHost {
public:
    /// Before objects are removed by RemoveObject or RemoveAllObjects: end any interaction and take the undo snapshot.
    virtual void BeforeRemoveObjects() = 0;
    /// Objects changed (OnVectorialChanged).
    virtual void ObjectsChanged() = 0;
    /// The selection list changed (OnSelectObject).
    virtual void SelectionChanged() = 0;
    /// The objects should be drawn again.
    virtual void RepaintObjects() = 0;

protected:
    ~TPVVectorObjectsHost() = default;
};

/// The object store, its lists, the default object and the picture table.
class TPVVectorObjects {
public:
    /// Makes the default object: the error icon at 64 x 64 as its picture (entry 0), a font of "Arial" at the
    /// default height, PenColor black.
    TPVVectorObjects();
    ~TPVVectorObjects();
    TPVVectorObjects(const TPVVectorObjects&) = delete;
    TPVVectorObjects& operator=(const TPVVectorObjects&) = delete;

    void SetHost(TPVVectorObjectsHost* host) { host_ = host; }
    TPVVectorObjectsHost* Host() const { return host_; }

    /// Identical pictures share one table entry.
    bool ShareBitmaps = true;
    /// Multiplies every measured length; saved with the objects.
    double ScaleFactor = 1.0;

    // The store
    /// The record of a handle: -1 the default object, -2 the last record; null for -3 and -4. Raises EPVException
    /// "Invalid object index" for any other handle that is not a record of the store.
    TPVVObject* GetObj(int hobj);
    const TPVVObject* GetObj(int hobj) const;
    TPVVObject& DefaultObject() { return default_; }
    const TPVVObject& DefaultObject() const { return default_; }
    /// The number of records, holes included.
    int StoreCount() const { return static_cast<int>(store_.size()); }
    /// Appends a new object built from the template at the top of the painting order; fires nothing.
    int AddNewObject(const TPVVObject& templ);
    /// -9 removes every selected object, first of the selection first; another handle that one object.
    void RemoveObject(int hobj);
    void RemoveAllObjects();
    /// Empties the store, its lists and the picture table but for the default object's picture, telling nobody.
    void Clear();
    /// The number of objects (the length of the painting order).
    int ObjectCount() const { return static_cast<int>(order_.size()); }
    /// The handle at that place of the painting order, -1 outside it.
    int GetObjFromIndex(int index) const;
    const std::vector<int>& PaintingOrder() const { return order_; }
    /// (0, 0, R, B) with R and B one more than the largest X and Y of the corners; all 0 without objects.
    TPVVRect GetObjectsExtent() const;
    std::uint32_t GetObjLayer(int hobj) const;
    void SetObjUserData(int hobj, void* data);
    /// Makes the store own a copy of length bytes at the object's UserData (length 0 or less drops the block).
    void SetObjUserDataLength(int hobj, int length);
    void SetObjPolylineClosed(int hobj, bool closed);
    int GetObjPolylinePointCount(int hobj) const;
    /// The point scaled into the box, (-1, -1) for an index outside the points.
    QPoint GetObjPolylinePoint(int hobj, int index) const;
    /// The font's face, size and styles and the colour; the record keeps its character set (a font names none).
    void SetObjFont(int hobj, const QFont& font, TColor color);
    /// FontStyleBits of the object's font; 0 without one.
    int GetObjFontStyles(int hobj) const;
    /// Layers removed from first on, count of them: their objects go, and those above move down by count.
    void LayersRemoved(int first, int count);

    // The picture table
    void SetObjBitmap(int hobj, const TPVBitmap* bitmap);
    void SetObjBitmapIndex(int hobj, int index);
    void SetObjBitmapFromIcon(int hobj, const QString& iconName, int width, int height);
    /// The entry's bitmap; null for a negative index or an empty entry.
    TPVBitmap* GetBitmapByIndex(int index) const;
    int FindSharedBitmap(const TPVBitmap& bitmap) const;
    int AllocBitmapSlot();
    void ReleaseBitmap(int index);
    /// Renumbers the entries that hold a bitmap 0, 1, 2… and maps every BitmapIndex.
    void PackBitmaps();
    std::vector<TPVVBitmap>& Bitmaps() { return bitmaps_; }
    const std::vector<TPVVBitmap>& Bitmaps() const { return bitmaps_; }
    /// Appends an entry holding the bitmap with use count 0 (the objects block's reader).
    int AppendBitmapEntry(std::unique_ptr<TPVBitmap> bitmap);
    /// Takes the default object's picture out of the table (its entry freed) and gives it back.
    std::unique_ptr<TPVBitmap> DetachDefaultBitmap();
    void AttachDefaultBitmap(std::unique_ptr<TPVBitmap> bitmap);

    // Copies
    /// Copies the object into dest (its picture into a new entry of dest, shared or copied by dest's ShareBitmaps).
    int CopyObjectTo(int hobj, TPVVectorObjects& dest) const;
    void CopyObjectsTo(TPVVectorObjects& dest) const;
    /// Moves every object, the picture table and the scale factor of source into this store (which is emptied
    /// first); the default object stays. The source is left empty.
    void TakeObjectsFrom(TPVVectorObjects& source);

    // The selection
    void AddSelObject(int hobj);
    void AddSelObjectNotify(int hobj);
    bool IsSelObject(int hobj) const;
    void RemoveSelObject(int hobj);
    void UnSelAllObjects();
    int SelObjectCount() const { return static_cast<int>(selection_.size()); }
    int GetSelObject(int index) const;
    const std::vector<int>& Selection() const { return selection_; }
    void SelectObjectsInRect(int hobj, int left, int top, int right, int bottom);

    // Extended objects
    /// An instance of the class registered under the name, null when none is.
    static std::unique_ptr<TPVExtendedObject> CreateExtendedObject(const QString& name);
    static QString GetExtendedObjectClassName(const TPVExtendedObject& instance);

private:
    int Resolve(int hobj) const;
    void FreeObjectData(TPVVObject& object);
    void RemoveOne(int hobj);
    void Changed();
    void Repaint();
    TPVVectorObjectsHost* host_ = nullptr;
    std::vector<TPVVObject> store_;
    std::vector<int> order_;
    std::vector<int> selection_;
    TPVVObject default_;
    std::vector<TPVVBitmap> bitmaps_;
};

/// The hash by which two pictures are compared before their bytes.
std::uint64_t BitmapContentHash(TPVBitmap& bitmap);
/// Same width, height and alpha presence, and the same bytes in every pixel and alpha row.
bool SameBitmapContent(TPVBitmap& a, TPVBitmap& b);

/// The font that draws the record at the zoom (its height in pixels: negative the character height, positive the
/// cell height), turned by nothing (the escapement is the drawer's), without hinting.
QFont LogFontToQFont(const LogFontW& font, double zoom = 1.0);
/// The record of a font of that pixel height (negative, the character height), weight and flags.
LogFontW LogFontFromQFont(const QFont& font);
