// The image control with the processing component attached: the component changes the control's picture in place and
// the control repaints; the attachment ends with the control, with a null control and with any other attachment.
#include "imaging/bitmap.h"
#include "imaging/processing_component.h"
#include "tests/imaging/support/test_processing_view.h"
#include "ui/imaging/image_control_widget.h"

#include <QEvent>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr std::uint32_t kRed = 0xFF0000;  // RGB order

/// Counts the paint events that a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

/// A shown control with a 40 x 30 picture of 24 bits, blue.
std::unique_ptr<TPVImageWidget> ShownControl()
{
    auto control = std::make_unique<TPVImageWidget>();
    RasterImage& picture = control->GetPictureBitmap();
    EXPECT_TRUE(picture.SetBits(24));
    EXPECT_TRUE(picture.SetSize(40, 30));
    picture.Image().fill(QColor(0, 0, 255));
    control->PictureModified();
    control->resize(60, 50);
    control->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(control.get()));
    return control;
}

/// The colour shown at a point of the control, in logical pixels: the grab has the screen's own pixels at any scale.
QRgb Shown(TPVImageWidget& control, int x, int y)
{
    const QImage shot = control.grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    return shot.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
}

TEST(ImageControlTest, TheComponentProcessesTheControlsPictureAndTheControlRepaints)
{
    auto control = ShownControl();
    EXPECT_EQ(control->sizeHint(), QSize(40, 30));
    PaintCounter paints(*control);
    TPictavoProc proc;
    proc.SetAttachedTImage(control.get());
    EXPECT_EQ(proc.AttachedTImage(), control.get());
    ASSERT_NE(proc.WorkBitmap(), nullptr);
    EXPECT_EQ(proc.WorkBitmap()->GetWidth(), 40);
    EXPECT_EQ(proc.WorkBitmap()->GetHeight(), 30);

    proc.Fill(kRed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.Count > 0; })) << "the control repaints";
    EXPECT_EQ(control->GetPictureBitmap().Image().pixel(39, 29), qRgb(255, 0, 0)) << "in place";
    EXPECT_EQ(Shown(*control, 20, 15), qRgb(255, 0, 0));
    EXPECT_EQ(Shown(*control, 50, 40), control->palette().window().color().rgb()) << "beside the picture";
    if (const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS"); !folder.isEmpty()) {
        EXPECT_TRUE(control->grab().save(folder + "/image_control.png"));
    }

    // A step of the picture goes back into the control's pixels, and a change of size reaches the control too.
    ASSERT_EQ(proc.UndoCount(), 1);
    const int before = paints.Count;
    proc.Undo();
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.Count > before; }));
    EXPECT_EQ(Shown(*control, 20, 15), qRgb(0, 0, 255));
    proc.ImageResize(50, 40);
    EXPECT_EQ(control->GetPictureBitmap().Width(), 50);
    EXPECT_EQ(control->sizeHint(), QSize(50, 40));
}

TEST(ImageControlTest, TheAttachmentEndsWithTheControlANullControlAndAnyOtherAttachment)
{
    auto bitmap = PatternBitmap(8, 6);
    RasterImage raster;
    ASSERT_TRUE(raster.SetBits(24) && raster.SetSize(5, 4));
    TestProcessingView view;
    struct Case {
        const char* what;
        std::function<void(TPictavoProc&)> detach;
        TPVBitmap* expectedWork;  // null: a bitmap of the component's own, as wide as given
        int ownWidth = 0;
    };
    const Case cases[] = {
        {"a null control", [](TPictavoProc& p) { p.SetAttachedTImage(nullptr); }, nullptr},
        {"a bitmap", [&](TPictavoProc& p) { p.SetAttachedBitmap(bitmap.get()); }, bitmap.get()},
        {"a raster image", [&](TPictavoProc& p) { p.SetAttachedTBitmap(&raster); }, nullptr, 5},
        {"a view", [&](TPictavoProc& p) { p.SetAttachedPictavo(&view); }, &view.Picture()},
    };
    for (const Case& c : cases) {
        auto control = ShownControl();
        TPictavoProc proc;
        proc.SetAttachedTImage(control.get());
        c.detach(proc);
        EXPECT_EQ(proc.AttachedTImage(), nullptr) << c.what;
        TPVBitmap* work = proc.WorkBitmap();
        ASSERT_NE(work, nullptr) << c.what;
        if (c.expectedWork)
            EXPECT_EQ(work, c.expectedWork) << c.what;
        else
            EXPECT_EQ(work->GetWidth(), c.ownWidth) << c.what;
        // The control keeps its picture and is no longer changed; its end no longer reaches the component.
        proc.Fill(kRed);
        EXPECT_EQ(control->GetPictureBitmap().Image().pixel(0, 0), qRgb(0, 0, 255)) << c.what;
        control.reset();
        EXPECT_EQ(proc.WorkBitmap(), work) << c.what;
    }

    // A null bitmap or raster image while the control is attached changes nothing.
    auto control = ShownControl();
    TPictavoProc proc;
    proc.SetAttachedTImage(control.get());
    proc.SetAttachedBitmap(nullptr);
    proc.SetAttachedTBitmap(nullptr);
    EXPECT_EQ(proc.AttachedTImage(), control.get());
    EXPECT_EQ(proc.WorkBitmap()->GetWidth(), 40);

    // The control's end: the component forgets it and works on an empty bitmap of its own, never on the freed pixels.
    control.reset();
    EXPECT_EQ(proc.AttachedTImage(), nullptr);
    ASSERT_NE(proc.WorkBitmap(), nullptr);
    EXPECT_EQ(proc.WorkBitmap()->GetWidth(), 0);
    proc.Fill(kRed);
    proc.Clear();
}

TEST(ImageControlTest, AttachingTheControlLetsAViewGoAndLeavesItsPicture)
{
    TestProcessingView view;
    view.Picture().Fill(0);
    TPictavoProc proc;
    proc.SetAttachedPictavo(&view);
    auto control = ShownControl();
    proc.SetAttachedTImage(control.get());
    EXPECT_EQ(proc.AttachedPictavo(), nullptr);
    proc.Fill(kRed);
    EXPECT_EQ(view.Picture().GetPixelAsRGB(0, 0).r, 0) << "the view's picture is not touched";
    EXPECT_EQ(control->GetPictureBitmap().Image().pixel(0, 0), qRgb(255, 0, 0));

    // With a view attached, a null control lets the view go and leaves its picture whole.
    proc.SetAttachedPictavo(&view);
    proc.SetAttachedTImage(nullptr);
    EXPECT_EQ(proc.AttachedPictavo(), nullptr);
    EXPECT_EQ(view.Picture().GetWidth(), 40);
    EXPECT_NE(proc.WorkBitmap(), &view.Picture());
}

}  // namespace
