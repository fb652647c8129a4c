#include "compose/letter_pages.h"

#include "compose/letter_document.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>

// Interim: the body alone, laid out by QTextDocument's own pagination, until the page layout of its own lands.

namespace {
constexpr qreal kTwipsPerInch = 1440.0;
}

int LetterPageCount(const LetterDocument& letter)
{
    std::unique_ptr<QTextDocument> copy(letter.Body().clone());
    const LetterPageSetup& page = letter.Page;
    copy->setPageSize(QSizeF((page.PaperWidth - page.MarginLeft - page.MarginRight) / 20.0,
                             (page.PaperHeight - page.MarginTop - page.MarginBottom) / 20.0));
    return std::max(1, copy->pageCount());
}

void PrintLetterPages(const LetterDocument& letter, QPagedPaintDevice& device, QPainter& painter, bool& firstPage)
{
    const LetterPageSetup& page = letter.Page;
    const qreal dpi = device.logicalDpiX();
    const qreal scale = dpi / kTwipsPerInch;
    std::unique_ptr<QTextDocument> copy(letter.Body().clone());
    const QSizeF content((page.PaperWidth - page.MarginLeft - page.MarginRight) * scale,
                         (page.PaperHeight - page.MarginTop - page.MarginBottom) * scale);
    copy->documentLayout()->setPaintDevice(&device);
    copy->setPageSize(content);
    for (int index = 0; index < std::max(1, copy->pageCount()); ++index) {
        if (!firstPage)
            device.newPage();
        firstPage = false;
        painter.save();
        painter.translate(page.MarginLeft * scale, page.MarginTop * scale - index * content.height());
        copy->drawContents(&painter, QRectF(0, index * content.height(), content.width(), content.height()));
        painter.restore();
    }
}

void PaintLetterInto(const LetterDocument& letter, QPainter& painter, const QRectF& rectangle)
{
    std::unique_ptr<QTextDocument> copy(letter.Body().clone());
    if (painter.device())
        copy->documentLayout()->setPaintDevice(painter.device());
    copy->setTextWidth(rectangle.width());
    painter.save();
    painter.setClipRect(rectangle);
    painter.translate(rectangle.topLeft());
    copy->drawContents(&painter, QRectF(QPointF(0, 0), rectangle.size()));
    painter.restore();
}
