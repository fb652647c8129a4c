// The text control's own layout and drawing of a long memo, against the painter's text layout of the same text at the
// same width; and a paste of the whole memo as one block, against the layout alone.
//
//     bench_text_control [characters]     100000 unless given

#include "imaging/text_control.h"

#include "bench/support/bench.h"
#include "imaging/drawing_canvas.h"
#include "imaging/raster_image.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 600;
constexpr int kFormats = 20;

/// Words of several lengths with a paragraph every 60 words.
QString MemoText(int length)
{
    static const char* words[] = {"members", "of", "the", "list", "receive", "a", "letter", "laid", "out", "by"};
    QString text;
    text.reserve(length);
    for (int i = 0; text.size() < length; ++i) {
        text += QLatin1String(words[(i * 7 + i / 3) % 10]);
        text += i % 60 == 59 ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    text.truncate(length);
    return text;
}

TPVCharFormat Format(int k)
{
    TPVCharFormat format;
    format.FontName = QStringLiteral("Arial");
    format.FontHeight = -(11 + k % 5);
    format.FontStyle = static_cast<std::uint8_t>(k % 4);
    format.FontColor = static_cast<TColor>(0x101010 * (k % 8));
    format.BackColor = 0xFFFFFF;
    format.BackStyle = k % 3 ? bsClear : bsSolid;
    return format;
}

}  // namespace

int main(int argc, char* argv[])
{
    const BenchHome home;
    QGuiApplication application(argc, argv);
    const int length = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString text = MemoText(length);
    // Runs of 50 characters in turn take each of the 20 formats.
    std::vector<TPVCharFormat> formats;
    std::vector<std::int32_t> indexes(static_cast<std::size_t>(length));
    for (int k = 0; k < kFormats; ++k)
        formats.push_back(Format(k));
    for (int i = 0; i < length; ++i)
        indexes[static_cast<std::size_t>(i)] = (i / 50) % kFormats;
    std::vector<TPVCharFormat> perCharacter;
    for (std::int32_t index : indexes)
        perCharacter.push_back(formats[static_cast<std::size_t>(index)]);

    const int height = length / 4;
    RasterImage picture;
    picture.SetBits(24);
    picture.SetSize(kWidth + 2, height);

    // The reference: one layout per paragraph, its lines at the width, drawn.
    QImage reference(kWidth + 2, height, QImage::Format_RGB888);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    const double peer = BestSeconds(3, [&] {
        reference.fill(Qt::white);
        QPainter painter(&reference);
        double y = 0;
        int start = 0;
        for (const QString& paragraph : paragraphs) {
            QTextLayout layout(paragraph);
            QList<QTextLayout::FormatRange> ranges;
            for (int i = 0; i < paragraph.size(); i += 50 - (start + i) % 50) {
                const TPVCharFormat& format = formats[static_cast<std::size_t>(indexes[start + i])];
                QTextLayout::FormatRange range;
                range.start = i;
                range.length = 50 - (start + i) % 50;
                range.format.setFont(CharFormatFont(format));
                range.format.setForeground(QColor(QRgb(format.FontColor)));
                ranges.append(range);
            }
            layout.setFormats(ranges);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(kWidth - 2);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            layout.endLayout();
            layout.draw(&painter, QPointF(1, 1));
            start += paragraph.size() + 1;
        }
    });

    TPVTextControl control;
    const double own = BestSeconds(3, [&] {
        picture.Image().fill(Qt::white);
        control.Lend({text, formats, indexes});
        control.Prepare();
        TPVCanvas canvas(picture.Canvas(), false, true);
        control.PaintTo(canvas, 0, 0, kWidth, height);
        control.TakeBack();
    });

    // The memo in a window of 600 x 400: laid out whole, then a key typed in the middle of the shown lines, where
    // the layout starts again at the key's paragraph.
    RasterImage window;
    window.SetBits(24);
    window.SetSize(kWidth + 2, 400);
    const int middle = length / 2;
    const double shown = BestSeconds(3, [&] {
        control.Lend({text, formats, indexes});
        control.Prepare();
        control.CaretPos = middle;
        TPVCanvas canvas(window.Canvas(), false, true);
        control.PaintTo(canvas, 0, 0, kWidth, height);
    });
    const double typed = BestSeconds(3, [&] {
        control.InsertChar(QLatin1Char('k'));
        TPVCanvas canvas(window.Canvas(), false, true);
        control.PaintTo(canvas, 0, 0, kWidth, height);
    });

    const double paste = BestSeconds(3, [&] {
        TPVTextControl pasted;
        pasted.Lend({QStringLiteral("x"), {}, {}});
        pasted.Prepare();
        pasted.InsertText(text, &perCharacter);
        if (pasted.TextLength() != length + 1)
            std::abort();
    });
    if (reference.pixel(1, 1) == 0x5A && picture.Image().pixel(1, 1) == 0x5A)
        std::puts("");  // keeps the work from being optimised away

    const QString name = QStringLiteral("A memo of %1 characters in %2 formats laid out and drawn at a width of %3, "
                                        "against the painter's text layout")
                             .arg(length)
                             .arg(kFormats)
                             .arg(kWidth);
    Report({.Name = name, .Seconds = own, .ReferenceSeconds = peer, .AtMost = 3});
    Report({.Name = "The same characters pasted at once, against the layout and drawing alone",
            .Seconds = paste,
            .ReferenceSeconds = own,
            .AtMost = 2});
    // The key stands half-way: about half of the memo is laid out again.
    Report(
        {.Name = "A key typed half-way into the memo in a window of 600 x 400, against the memo's whole layout there",
         .Seconds = typed,
         .ReferenceSeconds = shown,
         .AtMost = 0.75});
    return 0;
}
