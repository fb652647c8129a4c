/*
 * Exercises the store of vector objects through its public calls, with no drawing involved. A
 * fixture gives each test a new store and a host that counts the store's notifications, so a test
 * can check both the resulting records and how often the host was told. Objects are mostly built
 * as plain boxes, adjusted field by field, then added; the handle that comes back is used for
 * every later lookup. The tests cover handle numbering, reference-counted pictures, copying,
 * selection, geometry, layers, fonts and extended objects. The last group depends on a registry in
 * the global settings, which its test creates and takes down itself.
 */
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/library_errors.h"
#include "imaging/unit_startups.h"
#include "imaging/vector_objects.h"
#include "tests/imaging/support/library_context_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

/// Records what the store tells its holder.
class RecordingHost : public TPVVectorObjectsHost {
public:
    void BeforeRemoveObjects() override { ++beforeRemove; }
    void ObjectsChanged() override { ++changed; }
    void SelectionChanged() override { ++selection; }
    void RepaintObjects() override { ++repaints; }
    int beforeRemove = 0, changed = 0, selection = 0, repaints = 0;
};

// Stores the corners exactly as given, even when they are reversed, so that tests can see what
// AddNewObject itself does with them. Callers change Kind afterwards when they need something
// other than a box.
TPVVObject Box(int x1, int y1, int x2, int y2)
{
    TPVVObject o;
    o.Kind = pvokBOX;
    o.X1 = x1;
    o.Y1 = y1;
    o.X2 = x2;
    o.Y2 = y2;
    return o;
}

// The colour goes to Fill unchanged, with red in the low byte: 0x0000FF is red and 0xFF0000 is
// blue. The caller owns the result and passes the store only a plain pointer.
std::unique_ptr<TPVBitmap> Picture(int width, int height, std::uint32_t colour)
{
    auto bitmap = std::make_unique<TPVBitmap>(width, height, pv24RGB);
    bitmap->Fill(colour);
    return bitmap;
}

class VectorObjectsTest : public LibraryContextTest {
protected:
    // The host is attached before the test body runs, so its counters start from zero and include
    // everything the body does.
    void SetUp() override { objects.SetHost(&host); }
    TPVVectorObjects objects;
    RecordingHost host;
};

TEST_F(VectorObjectsTest, HandlesStayAcrossRemovalsAndTheStoreShrinksOnlyAtItsEnd)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(objects.AddNewObject(Box(i, i, i + 10, i + 10)), i);
    // Taking an object out of the middle empties its slot without closing the gap. Four slots
    // remain for three objects, and handles 2 and 3 still find the objects whose X1 is 2 and 3.
    objects.RemoveObject(1);
    EXPECT_EQ(objects.StoreCount(), 4);
    EXPECT_EQ(objects.ObjectCount(), 3);
    EXPECT_EQ(objects.GetObj(2)->X1, 2);
    EXPECT_EQ(objects.GetObj(3)->X1, 3);
    EXPECT_EQ(objects.PaintingOrder(), (std::vector<int>{0, 2, 3}));
    // Handle 3 is the last slot, so this time the store does shrink, from 4 to 3. The empty slot 1
    // stays, because object 2 still lies above it.
    objects.RemoveObject(3);
    EXPECT_EQ(objects.StoreCount(), 3);
    EXPECT_EQ(objects.GetObj(kLastObject)->X1, 2);
    EXPECT_EQ(host.beforeRemove, 2);
    objects.RemoveAllObjects();
    EXPECT_EQ(objects.ObjectCount(), 0);
    // Once everything has been removed, numbering begins again at 0, so a handle kept from before
    // could now name a different object.
    EXPECT_EQ(objects.AddNewObject(Box(0, 0, 1, 1)), 0);

    EXPECT_EQ(objects.GetObj(kDefaultObject), &objects.DefaultObject());
    // The special handles for all objects and for no object give null, while an ordinary handle
    // out of range throws. Code that looks up a handle has to expect both outcomes.
    EXPECT_EQ(objects.GetObj(kAllObjects), nullptr);
    EXPECT_EQ(objects.GetObj(kNoObject), nullptr);
    EXPECT_THROW(objects.GetObj(5), EPVException);
    EXPECT_EQ(objects.GetObjFromIndex(1), -1);
    objects.RemoveAllObjects();
    // With an empty store there is no last object to resolve to, and this handle throws instead of
    // giving null.
    EXPECT_THROW(objects.GetObj(kLastObject), EPVException);
}

TEST_F(VectorObjectsTest, PicturesAreSharedByContentAndCountedByTheirUsers)
{
    const auto red = Picture(8, 6, 0x0000FF);
    TPVVObject picture = Box(0, 0, 20, 20);
    picture.Kind = pvokBITMAP;
    const int a = objects.AddNewObject(picture);
    const int b = objects.AddNewObject(picture);
    objects.SetObjBitmap(a, red.get());
    objects.SetObjBitmap(b, red.get());
    // The two calls pass the same picture, and the store keeps one entry with a use count of 2.
    // Removing one user lowers the count to 1 and the entry survives for the other.
    EXPECT_EQ(objects.GetObj(a)->BitmapIndex, objects.GetObj(b)->BitmapIndex);
    const int shared = objects.GetObj(a)->BitmapIndex;
    EXPECT_EQ(objects.Bitmaps()[static_cast<std::size_t>(shared)].UseCount, 2);
    objects.RemoveObject(a);
    ASSERT_NE(objects.GetBitmapByIndex(shared), nullptr);
    EXPECT_EQ(objects.Bitmaps()[static_cast<std::size_t>(shared)].UseCount, 1);

    // With sharing off, the same content gets an entry of its own, although an equal one is
    // already stored.
    objects.ShareBitmaps = false;
    const int c = objects.AddNewObject(picture);
    objects.SetObjBitmap(c, red.get());
    EXPECT_NE(objects.GetObj(c)->BitmapIndex, shared);
    EXPECT_EQ(objects.Bitmaps()[static_cast<std::size_t>(objects.GetObj(c)->BitmapIndex)].UseCount, 1);

    // A picture of the same size but one other pixel is not the same picture.
    objects.ShareBitmaps = true;
    auto other = Picture(8, 6, 0x0000FF);
    // Pixel (7, 5) is the last one of an 8 by 6 picture, so a comparison that stopped early would
    // wrongly report a match.
    other->SetPixel24(7, 5, 0x00FF00);
    EXPECT_EQ(objects.FindSharedBitmap(*other), -1);
    // Two entries hold the red picture by now, one used by b and one by c, so any valid index is
    // accepted.
    EXPECT_GE(objects.FindSharedBitmap(*red), 0);

    // Removing every object keeps the default object's picture as entry 0.
    TPVBitmap* icon = objects.GetBitmapByIndex(objects.DefaultObject().BitmapIndex);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetWidth(), 64);
    objects.RemoveAllObjects();
    EXPECT_EQ(objects.DefaultObject().BitmapIndex, 0);
    ASSERT_EQ(objects.Bitmaps().size(), 1u);
    EXPECT_EQ(objects.GetBitmapByIndex(0)->GetWidth(), 64);
}

TEST_F(VectorObjectsTest, NewObjectsAreDeepCopiesOfTheTemplateWithoutItsUserData)
{
    // The box runs from (30, 40) to (10, 20) and is stored as (10, 20) to (30, 40). The line below
    // has the same corners but keeps them as given, since its two ends are not interchangeable.
    const int swapped = objects.AddNewObject(Box(30, 40, 10, 20));
    EXPECT_EQ(objects.GetObj(swapped)->X1, 10);
    EXPECT_EQ(objects.GetObj(swapped)->Y2, 40);
    TPVVObject line = Box(30, 40, 10, 20);
    line.Kind = pvokLINE;
    const int kept = objects.AddNewObject(line);
    EXPECT_EQ(objects.GetObj(kept)->X1, 30);
    EXPECT_EQ(objects.GetObj(kept)->Y2, 20);

    int data = 7;
    TPVVObject memo = Box(0, 0, 50, 50);
    memo.Kind = pvokMEMO;
    memo.UserData = &data;
    memo.UserBlock = "abc";
    memo.UserDataLength = 3;
    memo.Text = QStringLiteral("ab");
    memo.Font = LogFontW{};
    memo.FormatIndexes = std::vector<std::int32_t>{0, 0};
    memo.Formats = {TPVCharFormat{}};
    memo.SoftShadow.Enabled = true;
    memo.Name = "memo";
    const int m = objects.AddNewObject(memo);
    // This reference points into the store's own record. It is read only before the loop below
    // adds 600 objects; after that the test asks GetObj again.
    TPVVObject& added = *objects.GetObj(m);
    EXPECT_EQ(added.UserData, nullptr);
    EXPECT_EQ(added.UserDataLength, 0);
    EXPECT_TRUE(added.UserBlock.isEmpty());
    // Changing the template after the add shows whether any text, format, shadow or index list is
    // still shared between it and the stored object.
    memo.Text = QStringLiteral("changed");
    memo.Formats[0].FontHeight = 99;
    memo.SoftShadow.Radius = 9;
    (*memo.FormatIndexes)[0] = 5;
    EXPECT_EQ(added.Text, QStringLiteral("ab"));
    EXPECT_EQ(added.Formats[0].FontHeight, 0);
    EXPECT_EQ((*added.FormatIndexes)[0], 0);
    EXPECT_TRUE(added.SoftShadow.Enabled);
    // The template's radius was not set until after the add, so the stored object has the default
    // of 3.
    EXPECT_EQ(added.SoftShadow.Radius, 3.0);
    EXPECT_EQ(added.Name, "memo");

    // A record of the store itself may be the template, however the store grows.
    for (int i = 0; i < 600; ++i)
        objects.AddNewObject(*objects.GetObj(m));
    EXPECT_EQ(objects.GetObj(kLastObject)->Text, QStringLiteral("ab"));

    TPVVObject text = Box(0, 0, 10, 10);
    text.Kind = pvokTEXT;
    text.CurvePoints = {{0, 0.5}, {1, 0.5}};
    const int t = objects.AddNewObject(text);
    text.CurvePoints[0] = {0.25, 0.25};
    EXPECT_EQ(objects.GetObj(t)->CurvePoints[0], QPointF(0, 0.5));
    EXPECT_EQ(objects.GetObj(t)->Text, QString());  // a text without one gets an empty text
}

TEST_F(VectorObjectsTest, CopiesToAnotherStoreTakeTheirPicturesAlong)
{
    const auto blue = Picture(4, 4, 0xFF0000);
    TPVVObject picture = Box(1, 2, 30, 40);
    picture.Kind = pvokBITMAP;
    picture.Layer = 2;
    const int p = objects.AddNewObject(picture);
    objects.SetObjBitmap(p, blue.get());
    const int index = objects.GetObj(p)->BitmapIndex;
    objects.AddNewObject(Box(5, 5, 9, 9));

    TPVVectorObjects dest;
    objects.CopyObjectsTo(dest);
    objects.CopyObjectsTo(dest);
    // The source holds two objects and is copied twice, which gives handles 0 to 3, with the
    // pictures at 0 and 2.
    ASSERT_EQ(dest.ObjectCount(), 4);
    EXPECT_EQ(dest.GetObj(0)->Layer, 2u);
    EXPECT_EQ(objects.GetObj(p)->BitmapIndex, index);
    // Each copy brings its own entry, which its object alone uses.
    for (int copy : {0, 2}) {
        const int entry = dest.GetObj(copy)->BitmapIndex;
        EXPECT_EQ(dest.Bitmaps()[static_cast<std::size_t>(entry)].UseCount, 1);
        EXPECT_TRUE(SameBitmapContent(*dest.GetBitmapByIndex(entry), *blue));
    }
    EXPECT_NE(dest.GetObj(0)->BitmapIndex, dest.GetObj(2)->BitmapIndex);
    // Copying out leaves the source's own count alone: its picture still has one user.
    EXPECT_EQ(objects.Bitmaps()[static_cast<std::size_t>(index)].UseCount, 1);
}

TEST_F(VectorObjectsTest, SelectionRulesAndTheirEvents)
{
    const int a = objects.AddNewObject(Box(10, 10, 20, 20));
    TPVVObject fixed = Box(12, 12, 18, 18);
    // This style has the visible flag alone, which leaves the object unselectable: neither
    // AddSelObject nor the rectangle below picks it up.
    fixed.Style = pvosVisible;
    const int b = objects.AddNewObject(fixed);
    TPVVObject line = Box(50, 50, 30, 30);
    line.Kind = pvokLINE;
    const int c = objects.AddNewObject(line);

    // Deselecting an object that is not selected raises no event, whereas clearing the whole
    // selection raises one even when it is already empty.
    objects.RemoveSelObject(a);
    EXPECT_EQ(host.selection, 0);
    objects.UnSelAllObjects();
    EXPECT_EQ(host.selection, 1);
    objects.AddSelObject(b);
    EXPECT_EQ(objects.SelObjectCount(), 0);
    EXPECT_EQ(host.selection, 1);

    // An object must lie wholly inside the rectangle. The line spans 30 to 50 and only crosses the
    // edge at 40, so it is left out.
    objects.SelectObjectsInRect(kAllObjects, 0, 0, 40, 40);
    EXPECT_EQ(objects.Selection(), (std::vector<int>{a}));
    // The new rectangle adds to the selection: a stays although it lies outside, and c joins it.
    // Repeating the call does not list c twice.
    objects.SelectObjectsInRect(kAllObjects, 25, 25, 55, 55);
    EXPECT_EQ(objects.Selection(), (std::vector<int>{a, c}));
    objects.SelectObjectsInRect(kAllObjects, 25, 25, 55, 55);
    EXPECT_EQ(objects.SelObjectCount(), 2);
    EXPECT_EQ(objects.GetSelObject(5), -1);

    // Removing a selected object takes it out of the selection and says so.
    objects.RemoveObject(c);
    EXPECT_EQ(objects.Selection(), (std::vector<int>{a}));
    // The count was 1 before the rectangle selections and the removal accounts for the second, so
    // selecting by rectangle raised no event.
    EXPECT_EQ(host.selection, 2);
}

TEST_F(VectorObjectsTest, ExtentAndPolylinePoints)
{
    EXPECT_EQ(objects.GetObjectsExtent(), (TPVVRect{0, 0, 0, 0}));
    objects.AddNewObject(Box(10, 10, 20, 30));
    // The extent starts at the origin, not at the box's corner, and its right and bottom are one
    // past the box: 20 gives 21 and 30 gives 31.
    EXPECT_EQ(objects.GetObjectsExtent(), (TPVVRect{0, 0, 21, 31}));

    TPVVObject polyline = Box(100, 100, 200, 150);
    polyline.Kind = pvokPOLYLINE;
    polyline.Points = {{0, 0}, {10, 5}, {5, 10}};
    polyline.PointsRight = 10;
    polyline.PointsBottom = 10;
    const int p = objects.AddNewObject(polyline);
    EXPECT_EQ(objects.GetObjPolylinePointCount(p), 3);
    // Points are kept in a space of their own, here 10 by 10, and stretched to the object's
    // rectangle. Point (10, 5) becomes x = 100 + 10 * 100 / 10 = 200 and y = 100 + 5 * 50 / 10 =
    // 125.
    EXPECT_EQ(objects.GetObjPolylinePoint(p, 1), QPoint(200, 125));
    EXPECT_EQ(objects.GetObjPolylinePoint(p, 3), QPoint(-1, -1));
    EXPECT_EQ(objects.GetObjPolylinePoint(p, -1), QPoint(-1, -1));
}

TEST_F(VectorObjectsTest, RemovedLayersTakeTheirObjectsAndThoseAboveMoveDown)
{
    std::vector<int> handles;
    for (std::uint32_t layer : {0u, 1u, 2u, 3u, 4u, 2u}) {
        TPVVObject o = Box(0, 0, 5, 5);
        o.Layer = layer;
        // The tag remembers the layer the object started on, so it can still be recognised after
        // Layer has been renumbered.
        o.Tag = static_cast<int>(layer);
        handles.push_back(objects.AddNewObject(o));
    }
    // Layer 2 went with the mask layer 3 above it.
    objects.LayersRemoved(2, 2);
    ASSERT_EQ(objects.ObjectCount(), 3);
    EXPECT_EQ(objects.GetObj(handles[0])->Layer, 0u);
    EXPECT_EQ(objects.GetObj(handles[1])->Layer, 1u);
    // Handles 2, 3 and 5 were on the removed layers 2 and 3. The object on layer 4 drops by two to
    // layer 2, but its handle stays 4.
    EXPECT_EQ(objects.GetObj(handles[4])->Layer, 2u);
    EXPECT_EQ(objects.GetObj(handles[4])->Tag, 4);
}

TEST_F(VectorObjectsTest, FontRecordsMapToFontsOfTheirPixelHeight)
{
    LogFontW record;
    record.Height = -20;
    record.Weight = 700;
    record.Italic = 1;
    record.Underline = 1;
    const std::u16string face = u"Liberation Serif";
    std::copy(face.begin(), face.end(), record.FaceName);
    const QFont font = LogFontToQFont(record, 2.0);
    // A negative height is the character height itself, so -20 at a scale of 2 gives 40 pixels.
    EXPECT_EQ(font.pixelSize(), 40);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_EQ(font.family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(font.hintingPreference(), QFont::PreferNoHinting);
    // A positive height is the cell: the character height is smaller.
    record.Height = 20;
    EXPECT_LT(LogFontToQFont(record).pixelSize(), 20);

    const LogFontW back = LogFontFromQFont(font);
    EXPECT_EQ(back.Height, -40);
    EXPECT_EQ(back.Weight, 700);
    EXPECT_EQ(LogFontToFontStyle(&back), FontStyleBold | FontStyleItalic | FontStyleUnderline);
    EXPECT_EQ(QString::fromUtf16(back.FaceName), QStringLiteral("Liberation Serif"));

    // A new font for an object takes the face, size and styles; the record's character set stays.
    TPVVObject text;
    text.Kind = pvokTEXT;
    text.Font = record;
    text.Font->CharSet = 204;
    const int h = objects.AddNewObject(text);
    objects.SetObjFont(h, font, 0x00FF00);
    EXPECT_EQ(objects.GetObj(h)->Font->CharSet, 204);
    // The record's height was 20 when the object was added, so -40 can only come from the new
    // font.
    EXPECT_EQ(objects.GetObj(h)->Font->Height, -40);
    EXPECT_EQ(objects.GetObj(h)->PenColor, 0x00FF00u);
}

class SampleExtended : public TPVExtendedObject {
public:
    void Init() override {}
    // The clone is a copy of an instance whose Handle is -1, so the store has to give it the
    // handle of the object it was added to.
    std::unique_ptr<TPVExtendedObject> Clone() const override { return std::make_unique<SampleExtended>(*this); }
    void Added(int) override {}
    void SaveToStream(TPVStream&) override {}
    bool LoadFromStream(TPVStream&) override { return true; }
    void Draw(TPVBitmap&, const TPVVRect&, double, double, bool) override {}
    void MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPoint) override {}
    void MouseMove(Qt::KeyboardModifiers, QPoint) override {}
    void MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, QPoint) override {}
    void MouseEnter() override {}
    void MouseLeave() override {}
    void KeyPress(char16_t, Qt::KeyboardModifiers) override {}
};

TEST_F(VectorObjectsTest, TheStartUpMakesAnEmptyRegistryThatClassesJoinByName)
{
    // Before the start-up call, asking for a class by name gives null instead of throwing.
    EXPECT_EQ(TPVVectorObjects::CreateExtendedObject(QStringLiteral("Sample")), nullptr);
    PictavoVectInit();
    ASSERT_NE(Settings().ExtendedObjectClasses, nullptr);
    EXPECT_EQ(Settings().ExtendedObjectClasses->Count(), 0);
    Settings().ExtendedObjectClasses->Register(QStringLiteral("Sample"),
                                               [] { return std::make_unique<SampleExtended>(); });
    const auto instance = TPVVectorObjects::CreateExtendedObject(QStringLiteral("Sample"));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->Handle, -1);
    EXPECT_EQ(TPVVectorObjects::GetExtendedObjectClassName(*instance), QStringLiteral("Sample"));

    // An object added from a template with an instance gets a clone that knows its handle.
    TPVVObject templ = Box(0, 0, 4, 4);
    templ.Kind = pvokEXTENDED;
    templ.ExtendedObject = TPVVectorObjects::CreateExtendedObject(QStringLiteral("Sample"));
    const int n = objects.AddNewObject(templ);
    ASSERT_NE(objects.GetObj(n)->ExtendedObject, nullptr);
    // The stored object has an instance of its own, and the template keeps the one it came with.
    EXPECT_NE(objects.GetObj(n)->ExtendedObject, templ.ExtendedObject);
    EXPECT_EQ(objects.GetObj(n)->ExtendedObject->Handle, n);

    // Undoes the start-up call above and sets the global registry back to null, so the Sample
    // class does not remain registered for later tests.
    PictavoVectDone();
    EXPECT_EQ(Settings().ExtendedObjectClasses, nullptr);
}

}  // namespace
