/*
 * Paints red zigzags and a picture frame with eight handles over whatever lies beneath, and holds
 * the small conversions between variants, colours, command values and the plain text or numbers
 * that stand for them. The layer keeps rectangles in unzoomed units and scales them only while
 * painting, so a zoom change needs no new rectangles. Its fields are plain data: whoever sets them
 * must also call update(), since assignment alone schedules no repaint. The free functions keep no
 * state.
 */
#pragma once
// What the HTML control draws over its document. Only the control includes this.

#include <QList>
#include <QPainter>
#include <QPolygon>
#include <QRectF>
#include <QWidget>

#include <cmath>

// The marks that lie over the document and never enter it: spelling marks and the frame of the selected picture.
class MarkLayer : public QWidget {
public:
    explicit MarkLayer(QWidget* parent) : QWidget(parent)
    {
        // Clicks and drags fall through to the widget beneath, which would otherwise get none
        // where the layer covers it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Qt fills no background first, so the document stays visible wherever nothing is painted.
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    QList<QRectF> Marks;
    // Empty, that is without a positive width and height, means no frame.
    QRectF Picture;
    qreal Zoom = 1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (Marks.isEmpty() && Picture.isEmpty())
            return;
        QPainter painter(this);
        painter.setPen(QPen(QColor(220, 0, 0), 1));
        for (const QRectF& mark : Marks) {
            // A mark at x 40 and 30 wide covers 60 to 105 when Zoom is 1.5.
            const QRectF r(mark.x() * Zoom, mark.y() * Zoom, mark.width() * Zoom, mark.height() * Zoom);
            // A crisp zigzag on whole pixels, three rows high, with no row drawn through: blended strokes at
            // half-pixel rows filled the middle row solid, which read as a dark underline beside the wave.
            const int bottom = int(std::floor(r.bottom())) - 1;
            QPolygon wave;
            bool up = false;
            // With left 10, right 16 and bottom 21.4 the base row is 20, and the points are
            // (10,20), (12,18), (14,20) and (16,18).
            for (int x = int(std::floor(r.left())); x <= int(std::ceil(r.right())); x += 2, up = !up)
                wave << QPoint(x, up ? bottom - 2 : bottom);
            painter.drawPolyline(wave);
        }
        if (!Picture.isEmpty()) {
            const QRectF r(Picture.x() * Zoom, Picture.y() * Zoom, Picture.width() * Zoom, Picture.height() * Zoom);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(QColor(40, 40, 40), 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            // The outline lies just outside the picture: for one at x 10 and 100 wide, the sides
            // fall on columns 9 and 110, while its pixels fill 10 to 109.
            painter.drawRect(r.adjusted(-1, -1, 0, 0));
            painter.setPen(QColor(40, 40, 40));
            // Set only after the frame is drawn, as a filled frame would cover the picture.
            painter.setBrush(Qt::white);
            for (const QPointF& p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(),
                                     QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()),
                                     QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y())})
                painter.drawRect(QRectF(p.x() - 3, p.y() - 3, 6, 6));
        }
    }
};

// Reads x, y, width and height in that order, so 10, 20, 100, 50 ends at x 110. Anything but
// exactly four items gives an empty rectangle, which draws no frame.
QRectF RectFrom(const QVariant& value)
{
    const QVariantList list = value.toList();
    if (list.size() != 4)
        return {};
    return {list[0].toDouble(), list[1].toDouble(), list[2].toDouble(), list[3].toDouble()};
}

// QColor(220, 0, 0) becomes "#dc0000"; name() drops any alpha. An invalid colour becomes an empty
// text, which ColorFrom turns back into an invalid colour.
QString ColorText(const QColor& color)
{
    return color.isValid() ? color.name() : QString();
}

QColor ColorFrom(const QVariant& value)
{
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    const QColor color = HtmlToColor(text);
    return color.isValid() ? color : QColor::fromString(text);  // a colour name, as documents write them too
}

const char* CommandName(HtmlCommand command)
{
    // Without a default label, compilers that check enum switches can warn when a new command has
    // no name here.
    switch (command) {
    case HtmlCommand::Bold: return "bold";
    case HtmlCommand::Italic: return "italic";
    case HtmlCommand::Underline: return "underline";
    case HtmlCommand::AlignLeft: return "alignLeft";
    case HtmlCommand::AlignCenter: return "alignCenter";
    case HtmlCommand::AlignRight: return "alignRight";
    case HtmlCommand::AlignJustify: return "alignJustify";
    case HtmlCommand::Bullets: return "bullets";
    case HtmlCommand::Numbering: return "numbering";
    case HtmlCommand::Indent: return "indent";
    case HtmlCommand::Unindent: return "unindent";
    case HtmlCommand::FontName: return "fontName";
    case HtmlCommand::FontSize: return "fontSize";
    case HtmlCommand::ForeColor: return "foreColor";
    case HtmlCommand::BackColor: return "backColor";
    case HtmlCommand::RemoveFormat: return "removeFormat";
    case HtmlCommand::CreateLink: return "createLink";
    case HtmlCommand::Unlink: return "unlink";
    case HtmlCommand::InsertRule: return "insertRule";
    case HtmlCommand::StripBlankLines: return "stripBlankLines";
    case HtmlCommand::SelectAll: return "selectAll";
    }
    return "";
}

const char* TableCommandName(TableCommand command)
{
    switch (command) {
    case TableCommand::InsertRowAbove: return "insertRowAbove";
    case TableCommand::InsertRowBelow: return "insertRowBelow";
    case TableCommand::InsertColumnLeft: return "insertColumnLeft";
    case TableCommand::InsertColumnRight: return "insertColumnRight";
    case TableCommand::DeleteRow: return "deleteRow";
    case TableCommand::DeleteColumn: return "deleteColumn";
    case TableCommand::DeleteTable: return "deleteTable";
    case TableCommand::MergeRight: return "mergeRight";
    case TableCommand::MergeDown: return "mergeDown";
    case TableCommand::SplitCell: return "splitCell";
    case TableCommand::InsertCell: return "insertCell";
    case TableCommand::DeleteCell: return "deleteCell";
    }
    return "";
}
