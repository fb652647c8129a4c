// Pictures of the vector view to look at: objects of every kind over a photograph, some selected with their grips,
// some with soft shadows and a highlighter; the measurement hint; a text and a memo being edited in place; a ruler
// dragged out, and a box dragged past the edge while the view scrolls. Each is saved as a PNG in
// QUORVANE_SCREENSHOTS (or a scratch folder); run with QT_SCALE_FACTOR=2 for the doubled screen.
#include "imaging/bitmap.h"
#include "imaging/colour_helpers.h"
#include "ui/imaging/pictavo_vect.h"
#include "ui/imaging/text_control_widget.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fills the bitmap with a computed landscape: a bluish upper half and a greenish lower half, both
// roughened by one texture. No random source is used, so each run gives the same background and
// two sets of pictures can be compared by eye.
void Photograph(TPVBitmap& bitmap, int width, int height)
{
    // The rows below are written through a TRGB pointer, so the bitmap has to be allocated in the
    // 24-bit format first. Another format would make the cast address the wrong bytes.
    bitmap.Allocate(width, height, pv24RGB);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<TRGB*>(bitmap.Scanline(y));
        for (int x = 0; x < width; ++x) {
            // The waves swing between -18 and 18 and the grain adds 0 to 16, so the texture stays
            // within -18 and 34. At x = 1, y = 1 the grain is (7 + 13) % 17 = 3.
            const double texture = 18 * std::sin(x * 0.37) * std::cos(y * 0.23) + ((x * 7 + y * 13) % 17);
            // Converting a double outside 0 to 255 to a byte is undefined in C++, and such values
            // do occur: at the top the blue starts at 230, so a texture above 25 passes 255.
            auto clamp = [](double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); };
            // The horizon lies at half the height. With 520 rows the upper part is rows 0 to 259,
            // where the blue falls by 0.2 a row, from 230 to about 178 before the texture. The
            // lower part adds x % 50 and x % 30, which gives it upright stripes.
            if (y < height / 2)
                row[x] = CreateRGB(clamp(90 + y * 0.4 + texture), clamp(140 + y * 0.3 + texture),
                                   clamp(230 - y * 0.2 + texture));
            else
                row[x] = CreateRGB(clamp(110 - (y - height / 2) * 0.3 + texture + (x % 50)),
                                   clamp(120 + texture - (x % 30)), clamp(40 + texture * 0.5));
        }
    }
}

// Goes through a QFont to obtain a complete record, then overwrites the two values that matter
// here. The size is set in pixels, not points, so it does not vary with the resolution of the
// screen.
LogFontW Font(int pixels, bool bold = false, int escapement = 0)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    LogFontW record = LogFontFromQFont(font);
    // In a Windows font record a negative height means the height of the characters without their
    // internal leading, while a positive one means the whole cell. The minus sign therefore keeps
    // the requested pixel size.
    record.Height = -pixels;
    record.Escapement = escapement;
    return record;
}

// Stores the corners as given, without ordering them: the sloping ruler and the line label pass a
// Y1 below their Y2, and that direction is wanted. Colours carry red in the lowest byte, so
// 0x0000C0 is a dark red.
TPVVObject Object(TPVVObjectKind kind, int x1, int y1, int x2, int y2, TColor pen = 0x202020)
{
    TPVVObject o;
    o.Kind = kind;
    o.X1 = x1;
    o.Y1 = y1;
    o.X2 = x2;
    o.Y2 = y2;
    o.PenColor = pen;
    o.PenWidth = 2;
    return o;
}

// Any scale above 1 gets the @2x suffix, so pictures of a normal and of a scaled run can lie in
// one folder without overwriting each other. An unreadable scale converts to 0 and gives the plain
// name. The folder is not created here: if it is missing, saving returns false and the test fails.
QString Shot(const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath());
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
    return folder + '/' + name + (scale > 1 ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
}

// Each test gets its own window, photograph and objects from SetUp, so a test may change zoom,
// selection or defaults without affecting the next.
class VectorScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<TPictavoVect>();
        // Without border and scroll bars the viewport is as large as the picture, 760 by 520.
        // Until a test zooms, mouse positions and picture coordinates are therefore the same
        // numbers.
        view->SetBorderStyle(TPVView::bsNone);
        view->SetScrollBars(TPictavoView::ssNone);
        view->resize(760, 520);
        Photograph(*view->GetPVBitmap(), 760, 520);
        // The rulers show centimetres and millimetres and so need a fixed resolution. At 96 dots
        // an inch a centimetre is about 37.8 pixels, which makes the 210-pixel ruler about 5.6 cm
        // long.
        view->SetDPIX(96);
        view->SetDPIY(96);
        view->show();
        // A failed assertion in SetUp keeps the test body from running, so no picture is taken of
        // a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->Update();
        Populate();
    }

    // Adds fourteen objects in painting order and keeps the handles of those that are selected,
    // edited or given a picture later. The places are chosen so that the kinds stay apart, except
    // for the marker and its words.
    void Populate()
    {
        TPVVObject box = Object(pvokBOX, 30, 30, 170, 120, 0x203080);
        box.BrushStyle = bsSolid;
        box.BrushColor = 0xE0F0FF;
        box.SoftShadow.Enabled = true;
        box.SoftShadow.OffsetX = 6;
        box.SoftShadow.OffsetY = 6;
        box.SoftShadow.Radius = 4;
        boxHandle = view->AddNewObject(box);

        TPVVObject ellipse = Object(pvokELLIPSE, 200, 30, 320, 120, 0x00A000);
        ellipse.BrushStyle = bsSolid;
        ellipse.BrushColor = 0x80FF80;
        ellipse.Transparency = 170;
        ellipseHandle = view->AddNewObject(ellipse);

        TPVVObject line = Object(pvokLINE, 350, 40, 500, 110, 0x0000C0);
        line.PenWidth = 3;
        line.BeginShape = 1;
        line.EndShape = 2;
        line.BrushStyle = bsSolid;
        line.BrushColor = 0x0000C0;
        view->AddNewObject(line);

        TPVVObject poly = Object(pvokPOLYLINE, 530, 30, 720, 130, 0x8000A0);
        poly.Points = {{530, 120}, {570, 40}, {620, 100}, {670, 30}, {720, 130}};
        // These four values are the bounds of the points above: x runs from 530 to 720 and y from
        // 30 to 130. They equal the object's own corners, so the points appear at their size,
        // neither moved nor stretched.
        poly.PointsLeft = 530;
        poly.PointsTop = 30;
        poly.PointsRight = 720;
        poly.PointsBottom = 130;
        poly.PenWidth = 3;
        polyHandle = view->AddNewObject(poly);

        TPVVObject text = Object(pvokTEXT, 30, 160, 260, 200, 0x000000);
        text.Text = QStringLiteral("A text object");
        text.Font = Font(22, true);
        text.BrushStyle = bsSolid;
        text.BrushColor = 0xF0FFFF;
        text.PenWidth = 1;
        textHandle = view->AddNewObject(text);

        TPVVObject memo = Object(pvokMEMO, 290, 150, 520, 250, 0x000000);
        memo.Text = QStringLiteral("A memo with\nseveral formats: bold, red and large.");
        memo.BrushStyle = bsSolid;
        memo.BrushColor = 0xFFFFFF;
        memo.MemoSingleFormat = false;
        memo.MemoMargins[0] = memo.MemoMargins[1] = memo.MemoMargins[2] = memo.MemoMargins[3] = 3;
        TPVCharFormat plain;
        plain.FontName = QStringLiteral("Liberation Sans");
        plain.FontHeight = -15;
        plain.FontColor = 0;
        plain.BackColor = 0xFFFFFF;
        plain.BackStyle = bsClear;
        TPVCharFormat bold = plain;
        bold.FontStyle = 1;
        TPVCharFormat red = plain;
        red.FontColor = 0x0000D0;
        TPVCharFormat large = plain;
        large.FontHeight = -22;
        memo.Formats = {plain, bold, red, large};
        // One entry for each character of the text, the line break included. Everything starts at
        // 0, the plain format, so only the marked words need touching.
        std::vector<std::int32_t> indexes(static_cast<std::size_t>(memo.Text->size()), 0);
        // Marks the first occurrence of the word. The word has to be in the text: indexOf returns
        // -1 otherwise, and the cast would turn that into an index outside the vector. Here "bold"
        // is found at 29 and fills entries 29 to 32.
        auto mark = [&](const QString& word, int format) {
            const int at = memo.Text->indexOf(word);
            for (int i = 0; i < word.size(); ++i)
                indexes[static_cast<std::size_t>(at + i)] = format;
        };
        mark(QStringLiteral("bold"), 1);
        mark(QStringLiteral("red"), 2);
        mark(QStringLiteral("large"), 3);
        memo.FormatIndexes = indexes;
        // The use counts have to agree with the indexes, so they are counted only after all
        // marking is done: 37 plain characters, 4 bold, 3 red and 5 large, together the 49
        // characters of the text.
        for (std::size_t i = 0; i < memo.Formats.size(); ++i)
            memo.Formats[i].UseCount =
                static_cast<int>(std::count(indexes.begin(), indexes.end(), static_cast<int>(i)));
        memo.Font = Font(15);
        memoHandle = view->AddNewObject(memo);

        TPVVObject ruler = Object(pvokRULER, 40, 260, 250, 260, 0x000000);
        ruler.RulerType = 0;
        ruler.RulerUnit = pvuCENTIMETERS;
        ruler.Font = Font(10);
        ruler.PenWidth = 1;
        view->AddNewObject(ruler);

        // A sloping ruler: 220 pixels across and 30 up give about 222 pixels, or some 58.7 mm at
        // 96 dots an inch.
        TPVVObject length = Object(pvokRULER, 40, 330, 260, 300, 0x00006F);
        length.RulerType = 2;
        length.RulerUnit = pvuMILLIMETERS;
        length.Font = Font(11);
        length.PenWidth = 1;
        view->AddNewObject(length);

        TPVVObject angle = Object(pvokANGLE, 300, 280, 420, 400, 0x004000);
        angle.AnglePoints[0] = {420, 390};
        angle.AnglePoints[1] = {310, 390};
        angle.AnglePoints[2] = {380, 290};
        angle.Font = Font(11);
        angle.PenWidth = 2;
        view->AddNewObject(angle);

        TPVVObject label = Object(pvokLINELABEL, 450, 400, 560, 300, 0x000000);
        label.Text = QStringLiteral("A line label");
        label.Font = Font(14);
        label.LabelBrushColor = 0xC0FFFF;
        label.LabelBorder = 2;
        label.EndShape = 2;
        label.BrushStyle = bsSolid;
        label.BrushColor = 0;
        label.PenWidth = 1;
        view->AddNewObject(label);

        TPVVObject picture = Object(pvokBITMAP, 600, 170, 720, 260);
        picture.BitmapBorder = true;
        picture.PenColor = 0x404040;
        pictureHandle = view->AddNewObject(picture);
        // A chequered tile of 4 by 3 squares, each 15 pixels wide. The object measures 120 by 90,
        // twice the tile in both directions, so the squares keep their shape. The object is added
        // first because the picture is attached through its handle.
        TPVBitmap tile(60, 45, pv24RGB);
        for (int y = 0; y < 45; ++y)
            for (int x = 0; x < 60; ++x)
                tile.SetPixel24(x, y, ((x / 15 + y / 15) % 2) ? 0x3060C0 : 0xF0D040);
        view->SetObjBitmap(pictureHandle, &tile);

        TPVVObject curved = Object(pvokTEXT, 560, 300, 740, 380, 0x802000);
        curved.Text = QStringLiteral("Written along a curve");
        curved.Font = Font(16, true);
        curved.BrushStyle = bsClear;
        curved.PenStyle = psClear;
        // Thirteen points form an arch. Both coordinates stay between 0 and 1 instead of being
        // pixels: y is 0.5 at the ends and 0.1 in the middle, where i = 6 gives t = 0.5.
        for (int i = 0; i <= 12; ++i) {
            const double t = i / 12.0;
            curved.CurvePoints.emplace_back(t, 0.5 - 0.4 * std::sin(t * 3.14159));
        }
        view->AddNewObject(curved);

        // The yellow marker is added before the words, whose box lies inside its own, so the
        // picture shows how a highlight and text behave together.
        TPVVObject marker = Object(pvokBOX, 30, 420, 280, 450);
        marker.Highlight = true;
        marker.BrushStyle = bsSolid;
        marker.BrushColor = 0x00FFFF;
        marker.PenStyle = psClear;
        view->AddNewObject(marker);
        TPVVObject under = Object(pvokTEXT, 34, 422, 280, 448, 0x000000);
        under.Text = QStringLiteral("highlighted words");
        under.Font = Font(20);
        under.BrushStyle = bsClear;
        under.PenStyle = psClear;
        view->AddNewObject(under);

        // A box, a polyline and a bitmap are selected, so the pictures show the grips of three
        // different kinds.
        view->AddSelObject(boxHandle);
        view->AddSelObject(polyHandle);
        view->AddSelObject(pictureHandle);
        view->Update();
    }

    // The events are processed so that a pending repaint or move of an editor is finished before
    // the grab. Grabbing the whole view also renders its child widgets, and on a doubled screen
    // the image has the doubled number of pixels.
    QImage Grab()
    {
        view->Update();
        QCoreApplication::processEvents();
        return view->grab().toImage();
    }

    std::unique_ptr<TPictavoVect> view;
    int boxHandle = -1, ellipseHandle = -1, polyHandle = -1, textHandle = -1, memoHandle = -1, pictureHandle = -1;
};

TEST_F(VectorScreens, ObjectsOfEveryKindOverAPhotograph)
{
    const QImage shot = Grab();
    ASSERT_TRUE(shot.save(Shot("vector_view_objects")));
    // The counter belongs to the last painting, so it is read after the grab. Fourteen objects
    // were added, and at least thirteen have to have been drawn.
    EXPECT_GT(view->Drawer().ObjectsDrawn, 12);
}

TEST_F(VectorScreens, TheMeasurementHint)
{
    // The polygon is set before the area item is switched on, so there is something to measure at
    // once. Its corners enclose 34500 square pixels.
    view->Selection().Polygon.Points = {{300, 280}, {520, 300}, {480, 470}, {280, 430}};
    view->SetMouseInteractVt(miArea);
    // The hint follows the mouse, so a move without buttons is sent to a point near the lower
    // right corner. sendEvent returns only after the view has handled it, which is why the text
    // can be checked directly.
    QMouseEvent move(QEvent::MouseMove, QPointF(690, 480), view->viewport()->mapToGlobal(QPointF(690, 480)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    EXPECT_FALSE(view->MeasureHintText().isEmpty());
    ASSERT_TRUE(Grab().save(Shot("vector_view_measure_hint")));
}

TEST_F(VectorScreens, ATextAndAMemoEditedInPlace)
{
    view->EditObject(textHandle);
    ASSERT_TRUE(view->IsTextEditing());
    // Places the caret behind "A text", six characters in, so the picture shows it inside the text
    // and not at an end.
    view->TextEditor().setCursorPosition(6);
    ASSERT_TRUE(Grab().save(Shot("vector_view_text_editing")));
    // The text's editor is still open here, so this call also covers changing from one editor to
    // the other.
    view->EditObject(memoHandle);
    ASSERT_TRUE(view->IsTextEditing());
    ASSERT_TRUE(Grab().save(Shot("vector_view_memo_editing")));
}

TEST_F(VectorScreens, ARulerBeingDraggedOut)
{
    view->UnSelAllObjects();
    // New objects take their properties from the default object, so unit, type and colour are set
    // before the press creates the ruler.
    TPVVObject& d = view->Objects().DefaultObject();
    d.RulerUnit = pvuCENTIMETERS;
    d.RulerType = 2;
    d.PenColor = 0x0000A0;
    view->SetMouseInteractVt(miPutRuler);
    QWidget* target = view->viewport();
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, {300, 470});
    // Each step goes 100 pixels right and 10 up, so the fourth move ends at (700, 430), the point
    // of the release below.
    for (int step = 1; step <= 4; ++step) {
        const QPointF p(300 + 100 * step, 470 - 10 * step);
        QMouseEvent move(QEvent::MouseMove, p, target->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
    }
    // Taken before the release, while the ruler is still being dragged and not yet an object of
    // the view.
    ASSERT_TRUE(Grab().save(Shot("vector_view_ruler_drag")));
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, {700, 430});
    // A new object is appended, so the last index is the ruler. Its X2 equals the release position
    // because the view is neither zoomed nor scrolled.
    const int h = view->GetObjFromIndex(view->ObjectCount() - 1);
    EXPECT_EQ(view->GetObj(h)->Kind, pvokRULER);
    EXPECT_EQ(view->GetObj(h)->X2, 700);
}

TEST_F(VectorScreens, ABoxDraggedPastTheEdgeWhileTheViewScrolls)
{
    view->UnSelAllObjects();
    const int objects = view->ObjectCount();
    view->SetZoom(200);
    // Starts the scroll position at a known 0, so that reaching 200 below is the work of the drag
    // alone.
    view->SetViewXY(0, 0);
    view->SetMouseInteractVt(miPutBox);
    QWidget* target = view->viewport();
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, {500, 200});
    // The mouse rests past the right edge with the button held: the view scrolls and the box grows with it.
    const QPointF outside(800, 300);
    QMouseEvent move(QEvent::MouseMove, outside, target->mapToGlobal(outside), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    // Only one move was sent, so the rest of the way has to come from the view's own scrolling.
    // The wait keeps the event loop running, without which no timer would fire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->ViewX() >= 200; }));
    ASSERT_TRUE(Grab().save(Shot("vector_view_box_drag_scrolling")));
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, {800, 300});
    EXPECT_EQ(view->ObjectCount(), objects + 1);
}

}  // namespace
