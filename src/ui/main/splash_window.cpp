#include "ui/main/splash_window.h"

#include "foundation/debug_log.h"
#include "foundation/version_info.h"
#include "platform/folders.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QWindow>

namespace {

// Where the picture leaves room for the version: under the end of the name.
constexpr QRect kVersionPlace(375, 83, 60, 0);
constexpr QColor kVersionColor(0x34, 0x50, 0x6c);
// 11908533, the grey of the version's shadow.
constexpr QColor kVersionShadowColor(181, 181, 181);
// The picture's size when its file is missing.
constexpr QSize kPlainPictureSize(460, 190);

/// How long the start-up may wait for the window system to put the splash on the screen.
constexpr int kExposeWaitMs = 500;

QString SplashPictureFile()
{
    return SharedDataFolder() + "pictures/splash.svg";
}

QLabel* VersionLabel(QWidget& picture, const char* name, QPoint offset, const QColor& color)
{
    auto* label = new QLabel(AppProductVersionText(), &picture);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette palette = label->palette();
    // The picture is light whatever the program's palette is.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setGeometry(kVersionPlace.left() + offset.x(), kVersionPlace.top() + offset.y(), kVersionPlace.width(),
                       label->sizeHint().height());
    return label;
}

}  // namespace

QPixmap GetSplashPicture(qreal devicePixelRatio)
{
    QSvgRenderer renderer(SplashPictureFile());
    const QSize size = renderer.isValid() ? renderer.defaultSize() : kPlainPictureSize;
    QPixmap picture(size * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(QColor(0xee, 0xf4, 0xf9));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (renderer.isValid()) {
        renderer.render(&painter, QRectF(QPointF(0, 0), size));
    } else {
        AddToDebugLog("GetSplashPicture", "No picture in %s", SplashPictureFile());
        QFont font = QApplication::font();
        font.setPixelSize(40);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(0x1f, 0x4e, 0x7a));
        painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, "Quorvane");
    }
    return picture;
}

void AddVersionLabels(QWidget& picture)
{
    // The shadow first, so that the version itself lies above it.
    VersionLabel(picture, "lblversion2", QPoint(1, 1), kVersionShadowColor);
    VersionLabel(picture, "lblversion", QPoint(0, 0), kVersionColor);
}

TdlgSplash::TdlgSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName("dlgSplash");
    setWindowTitle("QVN");
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* image = new QLabel(this);
    image->setObjectName("imgSplash");
    const QPixmap picture = GetSplashPicture(devicePixelRatioF());
    image->setPixmap(picture);
    const QSize size = picture.deviceIndependentSize().toSize();
    image->setGeometry(QRect(QPoint(0, 0), size));
    AddVersionLabels(*image);
    setFixedSize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(0, 0), size);
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
}

TdlgSplash::~TdlgSplash() = default;

/// Hides the splash when a dialog or a modal window is about to show, before it reaches the screen.
class SplashWindows::DialogWatch : public QObject {
public:
    explicit DialogWatch(SplashWindows& splash) : m_splash(splash) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        const auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget != m_splash.Window() &&
            (qobject_cast<const QDialog*>(widget) != nullptr || widget->isModal()))
            m_splash.Hide();
        return false;
    }

private:
    SplashWindows& m_splash;
};

SplashWindows::SplashWindows() : m_watch(std::make_unique<DialogWatch>(*this)) {}

SplashWindows::~SplashWindows()
{
    Hide();
}

void SplashWindows::Show()
{
    if (m_window)
        return;
    m_window = std::make_unique<TdlgSplash>();
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(m_watch.get());
    m_window->show();
    // The start-up that follows holds the event loop, so the window is put on the screen and painted now.
    const QDeadlineTimer deadline(kExposeWaitMs);
    while (m_window && m_window->windowHandle() && !m_window->windowHandle()->isExposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    if (m_window)
        m_window->repaint();
}

void SplashWindows::Hide()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(m_watch.get());
    // The watch may be the caller: it stays, only the window goes.
    m_window.reset();
}
