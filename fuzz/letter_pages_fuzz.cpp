// A letter from outside laid out and painted page by page as the editor shows it and as it prints, and painted into a
// label cell. An input that starts as RTF is read as a letter file (or a send-log row) is; any other is read as a
// letter described byte by byte (see DescribedLetter), so that the page, the pictures' sizes and placements and the
// paragraph borders reach the layout whatever the RTF reader makes of them.
#include "compose/letter_document.h"
#include "compose/letter_pages.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

/// A screen-less program with fonts: the layout needs a GUI application.
struct LayoutProgram {
    QTemporaryDir Home;
    int Argc = 1;
    char Name[5] = "fuzz";
    char* Argv[2] = {Name, nullptr};
    std::unique_ptr<QGuiApplication> Application;

    LayoutProgram()
    {
        qputenv("HOME", Home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (Home.path() + "/.local/share").toUtf8());
        qputenv("XDG_CONFIG_HOME", (Home.path() + "/.config").toUtf8());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        Application = std::make_unique<QGuiApplication>(Argc, Argv);
    }
};

constexpr int kPagesPainted = 8;

/// Reads a 16-bit number, signed, from the input; 0 past its end.
int TakeNumber(const std::uint8_t*& data, const std::uint8_t* end)
{
    if (end - data < 2)
        return data = end, 0;
    const auto value = static_cast<std::int16_t>(data[0] | (data[1] << 8));
    data += 2;
    return value;
}

/// The page as eight numbers in twips (a zero paper keeps the default), then text in which byte 1 starts a picture
/// (position, wrap, fixed, offsets and size from the next bytes), 2 gives the paragraph borders (sides, width, colour,
/// spacing), 3 starts a paragraph on a new page and a line end starts a paragraph.
void DescribedLetter(const std::uint8_t* data, std::size_t size, LetterDocument& letter)
{
    const std::uint8_t* end = data + size;
    LetterPageSetup& page = letter.Page;
    for (int* value : {&page.PaperWidth, &page.PaperHeight, &page.MarginLeft, &page.MarginRight, &page.MarginTop,
                       &page.MarginBottom, &page.HeaderDistance, &page.FooterDistance})
        if (const int number = TakeNumber(data, end); number != 0 || value == &page.MarginLeft)
            *value = number;
    QTextCursor cursor(&letter.Body());
    QTextCursor(&letter.Header()).insertText("Header");
    QTextCursor(&letter.Footer()).insertText("Footer");
    QImage picture(9, 7, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    letter.Body().addResource(QTextDocument::ImageResource, QUrl("letterimage:fuzz"), picture);
    while (data < end) {
        const std::uint8_t byte = *data++;
        if (byte == 1) {
            QTextImageFormat format;
            format.setName("letterimage:fuzz");
            format.setProperty(LetterFormat::ObjectPositionMode, TakeNumber(data, end) % 4);
            format.setProperty(LetterFormat::ObjectWrapMode, TakeNumber(data, end) % 6);
            format.setProperty(LetterFormat::ObjectFixed, TakeNumber(data, end) != 0);
            format.setProperty(LetterFormat::ObjectOffsetX, TakeNumber(data, end) * 7);
            format.setProperty(LetterFormat::ObjectOffsetY, TakeNumber(data, end) * 7);
            format.setWidth(TakeNumber(data, end) % 2000);
            format.setHeight(TakeNumber(data, end) % 2000);
            cursor.insertImage(format);
        } else if (byte == 2) {
            QTextBlockFormat format;
            format.setProperty(LetterFormat::BorderSides, TakeNumber(data, end));
            format.setProperty(LetterFormat::BorderWidth, TakeNumber(data, end));
            format.setProperty(LetterFormat::BorderColor, QColor(QRgb(TakeNumber(data, end) * 977)));
            format.setProperty(LetterFormat::BorderSpacing, TakeNumber(data, end));
            format.setLeftMargin(TakeNumber(data, end) % 3000);
            format.setTextIndent(TakeNumber(data, end) % 3000);
            cursor.mergeBlockFormat(format);
        } else if (byte == 3) {
            QTextBlockFormat format;
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.insertBlock(format);
        } else if (byte == '\n') {
            cursor.insertBlock();
        } else {
            cursor.insertText(QString(QChar(byte)));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Never destroyed: the font caches stay reachable to the end, where the leak check would count them.
    static const LayoutProgram* program = new LayoutProgram;
    Q_UNUSED(program);
    LetterDocument letter;
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    if (text.startsWith("{\\rtf")) {
        if (!letter.FromRtf(text))
            return 0;
    } else {
        DescribedLetter(data, size, letter);
    }
    LetterPageCount(letter);

    // The editor's view at a small resolution, so that a page is a small picture.
    constexpr qreal dpi = 24;
    const LetterPageMetrics metrics = MeasureLetterPage(letter.Page, dpi);
    std::unique_ptr<QTextDocument> body(letter.Body().clone());
    PrepareLetterLayout(*body, metrics.Body.size(), dpi);
    PrepareLetterLayout(letter.Header(), QSizeF(metrics.Body.width(), -1), dpi);
    PrepareLetterLayout(letter.Footer(), QSizeF(metrics.Body.width(), -1), dpi);
    LetterPageView view;
    view.Margins = view.SpecialCharacters = view.FoldMark = true;
    view.Pictures = PlacedPictures(*body, metrics);
    const int pages = std::min(LaidOutPageCount(*body, metrics), kPagesPainted);
    QImage image(metrics.Paper.toSize().boundedTo(QSize(400, 400)).expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    for (int page = 0; page < pages; ++page) {
        QPainter painter(&image);
        PaintLetterPage(painter, letter.Page, *body, letter.Header(), letter.Footer(), metrics, page, view);
    }
    for (const PlacedPicture& picture : view.Pictures)
        PlacedPictureOffset(*body, metrics, picture.Position, picture.Rect.topLeft());

    QPainter painter(&image);
    PaintLetterInto(letter, painter, QRectF(5, 5, 120, 60));
    return 0;
}
