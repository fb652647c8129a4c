#include "ui/controls/busy_animation.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTimerEvent>

#include <cmath>
#include <numbers>

namespace {

constexpr int kFrames = 24;
constexpr int kFrameMSecs = 60;

/// A ring of dots that fade behind the brightest one.
void DrawSpinner(QPainter& painter, const QRectF& area, int frame, const QColor& color)
{
    const double radius = std::min(area.width(), area.height()) / 2;
    const double dot = radius / 5;
    constexpr int dots = 12;
    const int lead = frame * dots / kFrames;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < dots; ++i) {
        const double angle = 2 * std::numbers::pi * i / dots - std::numbers::pi / 2;
        QColor shade = color;
        const int age = (lead - i + dots) % dots;  // 0 for the brightest dot, which the others trail
        shade.setAlphaF(1.0 - 0.85 * age / dots);
        painter.setBrush(shade);
        const QPointF centre = area.center() + QPointF(std::cos(angle), std::sin(angle)) * (radius - dot);
        painter.drawEllipse(centre, dot, dot);
    }
}

/// A stack of disks, with a spinner turning in front of it.
void DrawDatabase(QPainter& painter, const QRectF& area, int frame, const QPalette& palette)
{
    const double w = area.width() * 0.62, h = area.height() * 0.78;
    const QRectF body(area.left() + area.width() * 0.04, area.top() + area.height() * 0.08, w, h);
    const double lid = h / 5;
    painter.setPen(QPen(palette.color(QPalette::WindowText), std::max(1.0, w / 30)));
    painter.setBrush(palette.color(QPalette::Button));
    QPainterPath path;
    path.moveTo(body.left(), body.top() + lid / 2);
    path.lineTo(body.left(), body.bottom() - lid / 2);
    path.arcTo(QRectF(body.left(), body.bottom() - lid, w, lid), 180, 180);
    path.lineTo(body.right(), body.top() + lid / 2);
    path.arcTo(QRectF(body.left(), body.top(), w, lid), 0, -180);
    painter.drawPath(path);
    painter.drawEllipse(QRectF(body.left(), body.top(), w, lid));
    for (double y : {body.top() + h / 3, body.top() + 2 * h / 3})
        painter.drawArc(QRectF(body.left(), y, w, lid), 180 * 16, 180 * 16);
    const double s = area.width() * 0.48;
    DrawSpinner(painter, QRectF(area.right() - s, area.bottom() - s, s, s), frame, palette.color(QPalette::Highlight));
}

/// Sheets that move from one folder to the other.
void DrawFiles(QPainter& painter, const QRectF& area, int frame, const QPalette& palette)
{
    const QColor line = palette.color(QPalette::WindowText);
    painter.setPen(QPen(line, std::max(1.0, area.width() / 40)));
    painter.setBrush(palette.color(QPalette::Button));
    const double fw = area.width() * 0.3, fh = area.height() * 0.3;
    painter.drawRect(QRectF(area.left(), area.bottom() - fh, fw, fh));
    painter.drawRect(QRectF(area.right() - fw, area.bottom() - fh, fw, fh));
    const double t = double(frame) / kFrames;
    const double x = area.left() + fw / 2 + t * (area.width() - fw);
    const double y = area.bottom() - fh - std::sin(t * std::numbers::pi) * area.height() * 0.5;
    painter.setBrush(palette.color(QPalette::Base));
    painter.drawRect(QRectF(x - fw / 3, y - fh * 0.9, fw * 2 / 3, fh * 0.9));
}

/// A letter that drops into the tray.
void DrawMail(QPainter& painter, const QRectF& area, int frame, const QPalette& palette)
{
    const QColor line = palette.color(QPalette::WindowText);
    const double pen = std::max(1.0, area.width() / 40);
    painter.setPen(QPen(line, pen));
    const double ew = area.width() * 0.6, eh = area.height() * 0.38;
    const double t = double(frame) / kFrames;
    const double top = area.top() + t * (area.height() * 0.45);
    const QRectF letter(area.center().x() - ew / 2, top, ew, eh);
    painter.setBrush(palette.color(QPalette::Base));
    painter.drawRect(letter);
    painter.drawPolyline(
        QPolygonF({letter.topLeft(), QPointF(letter.center().x(), letter.top() + eh * 0.55), letter.topRight()}));
    const QRectF tray(area.left() + area.width() * 0.08, area.bottom() - area.height() * 0.3, area.width() * 0.84,
                      area.height() * 0.28);
    painter.setBrush(palette.color(QPalette::Highlight));
    painter.drawRect(tray);
}

}  // namespace

BusyAnimation::BusyAnimation(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BusyAnimation::sizeHint() const
{
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    return {size, size};
}

void BusyAnimation::Play(int clip)
{
    m_clip = clip;
    m_frame = 0;
    UpdateTimer();
    update();
}

void BusyAnimation::UpdateTimer()
{
    const bool run = m_clip != AnimationClip::None && isVisible();
    if (run && !m_timer)
        m_timer = startTimer(kFrameMSecs);
    else if (!run && m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void BusyAnimation::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    UpdateTimer();
}

void BusyAnimation::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    UpdateTimer();
}

void BusyAnimation::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer)
        return QWidget::timerEvent(event);
    m_frame = (m_frame + 1) % kFrames;
    update();
}

void BusyAnimation::paintEvent(QPaintEvent*)
{
    if (m_clip == AnimationClip::None)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const QRectF area((width() - side) / 2 + 1, (height() - side) / 2 + 1, side - 2, side - 2);
    switch (m_clip) {
    case AnimationClip::DatabaseWork: DrawDatabase(painter, area, m_frame, palette()); break;
    case AnimationClip::FileWork: DrawFiles(painter, area, m_frame, palette()); break;
    case AnimationClip::MailRetrieval: DrawMail(painter, area, m_frame, palette()); break;
    default: break;
    }
}

bool HasAnimationClip(int clip)
{
    return clip == AnimationClip::DatabaseWork || clip == AnimationClip::FileWork ||
           clip == AnimationClip::MailRetrieval;
}

bool SetAnimateResource(BusyAnimation& animation, int clip)
{
    if (clip != AnimationClip::None && !HasAnimationClip(clip))
        return false;
    animation.Play(clip);
    return true;
}
