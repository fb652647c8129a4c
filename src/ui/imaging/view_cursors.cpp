#include "ui/imaging/view_cursors.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

constexpr int kSize = 32;

/// 1797 to 1810 name another cursor of the table; they end at one below 1797.
int ResolvedNumber(int number)
{
    static constexpr int kAliases[] = {1795, 1796, 1797, 1798, 1799, 1800, 1801,
                                       1802, 1803, 1803, 1805, 1806, 1807, 1808};
    while (number >= 1797 && number <= 1810)
        number = kAliases[number - 1797];
    return number;
}

enum class Sign { Plus, Minus };

// Draws each stroke twice, wide in white and narrow in black, so that the cursor shows on any picture.
void StrokeOutlined(QPainter& painter, const QPainterPath& path)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPath(path);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPath(path);
}

QImage NewPicture(qreal ratio)
{
    QImage image(QSize(kSize, kSize) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// A crosshair with its hot spot at (10, 10) and a small plus or minus at its lower right.
QImage CrossWithSign(Sign sign, qreal ratio)
{
    QImage image = NewPicture(ratio);
    QPainter painter(&image);
    QPainterPath cross;
    cross.moveTo(10.5, 1.5);
    cross.lineTo(10.5, 19.5);
    cross.moveTo(1.5, 10.5);
    cross.lineTo(19.5, 10.5);
    StrokeOutlined(painter, cross);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(16.5, 16.5, 12, 12));
    painter.fillRect(QRectF(19, 22, 7, 1.5), Qt::black);
    if (sign == Sign::Plus)
        painter.fillRect(QRectF(21.75, 19.25, 1.5, 7), Qt::black);
    return image;
}

// A quarter-circle arrow about the hot spot in the middle, opened towards the quadrant where the mouse lies:
// quadrant 0 left and below the centre, 1 right and above, 2 right and below, 3 left and above.
QImage RotateArrow(int quadrant, qreal ratio)
{
    QImage image = NewPicture(ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(kSize / 2.0, kSize / 2.0);
    static constexpr double kTurns[] = {90, 270, 0, 180};
    painter.rotate(kTurns[quadrant]);
    // The arc runs from the upper left to the lower right around the lower-left corner of a 24-pixel square.
    QPainterPath arc;
    arc.moveTo(-10, -10);
    arc.arcTo(QRectF(-30, -10, 40, 40), 90, -90);
    StrokeOutlined(painter, arc);
    const auto head = [&](QPointF tip, QPointF back1, QPointF back2) {
        QPainterPath path;
        path.moveTo(tip);
        path.lineTo(back1);
        path.lineTo(back2);
        path.closeSubpath();
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::black);
        painter.drawPath(path);
    };
    head(QPointF(-14, -10), QPointF(-8, -14.5), QPointF(-8, -5.5));
    head(QPointF(10, 14), QPointF(5.5, 8), QPointF(14.5, 8));
    return image;
}

Qt::CursorShape ShapeOf(int number)
{
    switch (number) {
    case crViewHand: return Qt::ClosedHandCursor;
    case crViewMove2: return Qt::SizeFDiagCursor;
    case crViewMoveY: return Qt::SizeVerCursor;
    case crViewMove1: return Qt::SizeBDiagCursor;
    case crViewMoveX: return Qt::SizeHorCursor;
    case crViewMove: return Qt::SizeAllCursor;
    case crViewPen: return Qt::PointingHandCursor;
    case crViewEraser: return Qt::ForbiddenCursor;
    default: return Qt::CrossCursor;
    }
}

/// The drawn cursors by their resolved numbers; the others are Qt shapes and need no entry.
QHash<int, QCursor>& RegisteredCursors()
{
    static QHash<int, QCursor> cursors;
    return cursors;
}

}  // namespace

void RegisterViewCursors()
{
    // The drawn ones are made once, at the pixel ratio of the screen when first registered.
    QHash<int, QCursor>& registered = RegisteredCursors();
    if (!registered.isEmpty())
        return;
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    for (int number = kFirstViewCursor; number <= kLastViewCursor; ++number) {
        if (ResolvedNumber(number) != number)
            continue;
        const QImage picture = ViewCursorPicture(number, ratio);
        if (picture.isNull())
            continue;
        const bool rotate = number >= crViewRotate1;
        registered.insert(number,
                          QCursor(QPixmap::fromImage(picture), rotate ? kSize / 2 : 10, rotate ? kSize / 2 : 10));
    }
}

bool IsViewCursor(int number)
{
    return number >= kFirstViewCursor && number <= kLastViewCursor;
}

QImage ViewCursorPicture(int number, qreal devicePixelRatio)
{
    switch (ResolvedNumber(number)) {
    case crViewZoomIn:
    case crViewCross3Plus:
    case crViewCross2Plus: return CrossWithSign(Sign::Plus, devicePixelRatio);
    case crViewZoomOut:
    case crViewCross3Minus:
    case crViewCross2Minus:
    case 1796: return CrossWithSign(Sign::Minus, devicePixelRatio);
    case crViewRotate1: return RotateArrow(0, devicePixelRatio);
    case crViewRotate2: return RotateArrow(1, devicePixelRatio);
    case crViewRotate3: return RotateArrow(2, devicePixelRatio);
    case crViewRotate4: return RotateArrow(3, devicePixelRatio);
    default: return {};
    }
}

QCursor ViewCursor(int number)
{
    if (!IsViewCursor(number))
        return QCursor(Qt::ArrowCursor);
    number = ResolvedNumber(number);
    RegisterViewCursors();
    const QHash<int, QCursor>& registered = RegisteredCursors();
    if (auto found = registered.constFind(number); found != registered.constEnd())
        return *found;
    return QCursor(ShapeOf(number));
}
