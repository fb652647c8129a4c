#include "ui/main/about_box.h"

#include "ui/main/splash_window.h"

#include <QFrame>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>

namespace {

// The room below the picture for the Close button.
constexpr int kButtonRowHeight = 53;
constexpr QRect kCloseButtonPlace(369, 206, 83, 28);

}  // namespace

TdlgAboutBox::TdlgAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName("dlgAboutBox");
    setWindowTitle("About");
    const QPixmap picture = GetSplashPicture(devicePixelRatioF());
    const QSize pictureSize = picture.deviceIndependentSize().toSize();
    const QSize clientSize(pictureSize.width(), pictureSize.height() + kButtonRowHeight);

    auto* bevel = new QFrame(this);
    bevel->setObjectName("Bevel1");
    bevel->setFrameShape(QFrame::Box);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(QRect(QPoint(0, 0), clientSize));

    auto* image = new QLabel(this);
    image->setObjectName("imgSplash");
    image->setPixmap(picture);
    image->setGeometry(QRect(QPoint(0, 0), pictureSize));
    AddVersionLabels(*image);

    auto* close = new QPushButton("Close", this);
    close->setObjectName("btnClose");
    close->setGeometry(kCloseButtonPlace);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(clientSize);
}

TdlgAboutBox::~TdlgAboutBox() = default;

void TdlgAboutBox::done(int result)
{
    if (m_fade)
        return;
    if (!isVisible()) {
        QDialog::done(result);
        return;
    }
    m_fade = new QPropertyAnimation(this, "windowOpacity", this);
    m_fade->setDuration(kFadeMs);
    m_fade->setStartValue(windowOpacity());
    m_fade->setEndValue(0.0);
    connect(m_fade, &QPropertyAnimation::finished, this, [this, result] {
        QDialog::done(result);
        // Ready to be shown again as it was.
        setWindowOpacity(1.0);
        m_fade->deleteLater();
        m_fade = nullptr;
    });
    m_fade->start();
}

void ShowAboutBox(QWidget* parent)
{
    TdlgAboutBox box(parent);
    box.exec();
}
