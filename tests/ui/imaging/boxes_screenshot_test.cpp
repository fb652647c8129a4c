/*
 * Builds a host window with a colour box, six histograms and five rulers in different settings,
 * then saves a grab of it for a person to look at. Photograph makes the picture whose counts the
 * histograms draw, reached through one processing component that all six boxes share. The checks
 * cover the graph's offset, the window being exposed and the file being saved, and no drawn pixel
 * is compared. The host is declared before the picture and the component, so the boxes it owns
 * outlive both.
 */
#include "imaging/bitmap.h"
#include "imaging/processing_component.h"
#include "ui/imaging/histogram_box.h"
#include "ui/imaging/hsv_box.h"
#include "ui/imaging/ruler_box.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

/// A photograph-like picture: a sky of blues over a ground of greens and browns, with texture.
std::unique_ptr<TPVBitmap> Photograph(int width, int height)
{
    auto bitmap = std::make_unique<TPVBitmap>(width, height, pv24RGB);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<TRGB*>(bitmap->Scanline(y));
        for (int x = 0; x < width; ++x) {
            // The waves add -18 to 18 and the remainder 0 to 16, from x and y alone, so each run
            // gives the same picture. At x = 0, y = 0 both are 0 and the pixel is 90, 140, 230.
            const double texture = 18 * std::sin(x * 0.37) * std::cos(y * 0.23) + ((x * 7 + y * 13) % 17);
            // Blue in the sky starts at 230 and texture can add up to 34, which passes 255.
            // Converting an out-of-range double to a byte is undefined, so the limit comes before
            // the cast.
            auto clamp = [](double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); };
            if (y < height / 2)
                row[x] = CreateRGB(clamp(90 + y * 0.4 + texture), clamp(140 + y * 0.3 + texture),
                                   clamp(230 - y * 0.2 + texture));
            else
                row[x] = CreateRGB(clamp(110 - (y - height / 2) * 0.3 + texture + (x % 50)),
                                   clamp(120 + texture - (x % 30)), clamp(40 + texture * 0.5));
        }
    }
    return bitmap;
}

/// Each box and the ruler in its forms, in one host window, saved as a picture to look at.
TEST(BoxesScreenshot, EachBoxAndTheRulerInAHostWindow)
{
    QWidget host;
    host.resize(960, 560);
    auto caption = [&](const QString& text, int x, int y) {
        auto* label = new QLabel(text, &host);
        label->move(x, y);
        label->adjustSize();
    };
    auto picture = Photograph(640, 480);
    auto proc = TPictavoProc::CreateForBitmap(picture.get());

    caption("Colour box", 10, 8);
    auto* hsv = new THSVBox(&host);
    hsv->move(10, 28);
    hsv->SetHue(210);
    hsv->SetSat(70);
    hsv->SetVal(80);

    struct Histogram {
        QString title;
        std::uint8_t kind;
        THistogramStyle style;
        TColor gray;
    };
    const Histogram histograms[] = {
        {"Grey, bars", hkGray, hsBars, 0}, {"Red, green and blue, lines", hkRed | hkGreen | hkBlue, hsLines, 0},
        {"Red, bars", hkRed, hsBars, 0},   {"Green, bars", hkGreen, hsBars, 0},
        {"Blue, bars", hkBlue, hsBars, 0}, {"Grey, lines", hkGray, hsLines, 0x808080}};
    for (int i = 0; i < 6; ++i) {
        // Three columns and two rows: i = 4 gives column 1, row 1, so x = 140 + 275 = 415 and y =
        // 8 + 135 = 143.
        const int x = 140 + (i % 3) * 275, y = 8 + (i / 3) * 135;
        caption(histograms[i].title, x, y);
        auto* box = new THistogramBox(&host);
        box->move(x, y + 20);
        box->SetAttachedPictavoProc(proc.get());
        box->SetGrayColor(histograms[i].gray);
        box->SetHistogramKind(histograms[i].kind);
        box->SetHistogramStyle(histograms[i].style);
        box->Update();
        // The position counts from the host's left edge, not the box's, hence the comparison with
        // x. It is greater because the count labels push the graph to the right.
        EXPECT_GT(box->HistogramXPos(), x);
    }

    auto ruler = [&](const QString& title, int x, int y, auto setUp) {
        caption(title, x, y);
        auto* box = new TRulerBox(&host);
        box->move(x, y + 20);
        box->SetViewMin(0);
        box->SetViewMax(255);
        box->SetGripsCount(3);
        const TColor colours[] = {0x000000, 0x808080, 0xFFFFFF};
        const double values[] = {30, 128, 220};
        for (int i = 0; i < 3; ++i) {
            box->SetGripsColor(i, colours[i]);
            box->SetGripsKind(i, static_cast<std::uint8_t>(i == 1 ? 3 : 0));
            box->SetGripsPos(i, values[i]);
        }
        // Runs last, so that a caller can replace what was set above, as the fitted ruler does
        // with the kinds of grips 0 and 2.
        setUp(*box);
        return box;
    };
    ruler("Ruler", 10, 290, [](TRulerBox&) {});
    ruler("Inverted, hexadecimal", 10, 360, [](TRulerBox& r) {
        r.SetInverted(true);
        r.SetHexLabels(true);
        r.SetLabelFreq(32);
        r.SetFrequency(8);
    });
    ruler("Fitted, grips pointing down", 10, 430, [](TRulerBox& r) {
        r.SetGripsDir(gdDown);
        r.SetFitInView(true);
        r.SetGripsKind(0, 1);
        r.SetGripsKind(2, 4);
    });
    ruler("Vertical", 330, 290, [](TRulerBox& r) {
        r.SetRulerDir(rdVertical);
        r.resize(40, 240);
        r.SetFitInView(true);
        r.SetLabelFreq(50);
    });
    ruler("Vertical, grips pointing left", 480, 290, [](TRulerBox& r) {
        r.SetRulerDir(rdVertical);
        r.SetGripsDir(gdDown);
        r.resize(40, 240);
        r.SetFitInView(true);
        r.SetLabelFreq(50);
    });

    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const QPixmap shot = host.grab();
    ASSERT_FALSE(shot.isNull());
    QTemporaryDir scratch;
    // Without the variable the picture goes into the temporary folder, which is deleted with it
    // when the test ends.
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS", scratch.path());
    // The ratio in the name keeps runs at different scales from overwriting one another: 1.5 gives
    // "/boxes-at-1.5x.png".
    const QString name = QStringLiteral("/boxes-at-%1x.png").arg(QString::number(host.devicePixelRatioF(), 'g', 3));
    EXPECT_TRUE(shot.save(folder + name));
}

}  // namespace
