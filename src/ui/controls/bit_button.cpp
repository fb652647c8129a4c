#include "ui/controls/bit_button.h"

#include "platform/program_state.h"
#include "ui/controls/help_viewer.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QShortcut>

namespace {

struct KindInfo {
    const char* Caption;
    int ModalResult;
    bool Default;
    bool Cancel;
};

// Indexed by the kind.
const KindInfo kKinds[] = {
    {"", 0, false, false},      {"OK", 1, true, false},      {"Cancel", 2, false, true}, {"Help", 0, false, false},
    {"Yes", 6, true, false},    {"No", 7, false, true},      {"Close", 1, false, false}, {"Abort", 3, false, false},
    {"Retry", 4, false, false}, {"Ignore", 5, false, false}, {"All", 8, false, false},
};

const KindInfo& Info(TBitBtnKind kind)
{
    return kKinds[static_cast<int>(kind)];
}

QString WithoutMnemonic(QString text)
{
    return text.remove('&');
}

}  // namespace

TVtBitBtn::TVtBitBtn(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &TVtBitBtn::Clicked);
}

TVtBitBtn::TVtBitBtn(TBitBtnKind kind, QWidget* parent) : TVtBitBtn(parent)
{
    SetKind(kind);
}

QString TVtBitBtn::KindCaption(TBitBtnKind kind)
{
    return Info(kind).Caption;
}

int TVtBitBtn::KindModalResult(TBitBtnKind kind)
{
    return Info(kind).ModalResult;
}

TBitBtnKind TVtBitBtn::Kind() const
{
    if (m_kind != TBitBtnKind::bkCustom && (WithoutMnemonic(text()) != KindCaption(m_kind) || m_pictureByHand))
        m_kind = TBitBtnKind::bkCustom;
    return m_kind;
}

void TVtBitBtn::SetKind(TBitBtnKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    if (kind == TBitBtnKind::bkCustom)
        return;
    m_changingKind = true;
    const KindInfo& info = Info(kind);
    setDefault(info.Default);
    SetCancel(info.Cancel);
    setText(info.Caption);
    m_modalResult = info.ModalResult;
    m_numGlyphs = 2;
    SetImageIndex(static_cast<int>(kind) - 1);
    if (icon().isNull())
        setIcon(ListIcon(ImageList::Buttons, static_cast<int>(kind) - 1));
    m_changingKind = false;
    m_pictureByHand = false;
}

void TVtBitBtn::SetCancel(bool cancel)
{
    if (cancel == Cancel())
        return;
    if (cancel) {
        m_cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        m_cancel->setContext(Qt::WindowShortcut);
        connect(m_cancel, &QShortcut::activated, this, [this] {
            if (isEnabled() && isVisible())
                animateClick();
        });
    } else {
        delete m_cancel;
        m_cancel = nullptr;
    }
}

void TVtBitBtn::SetImages(std::optional<ImageList> images)
{
    m_images = images;
    RebuildPicture();
}

void TVtBitBtn::SetImageIndex(int index)
{
    if (index == m_imageIndex && !m_changingKind)
        return;
    m_imageIndex = index;
    RebuildPicture();
}

void TVtBitBtn::RebuildPicture()
{
    setIcon({});
    if (!m_images || m_imageIndex < 0)
        return;
    SetPictureByHand(ListIcon(*m_images, m_imageIndex));
}

void TVtBitBtn::SetPictureByHand(const QIcon& icon)
{
    setIcon(icon);
    if (!m_changingKind)
        m_pictureByHand = true;
}

void TVtBitBtn::SetGlyph(const QPixmap& strip)
{
    if (!strip.isNull() && strip.height() > 0 && strip.width() % strip.height() == 0) {
        const int count = strip.width() / strip.height();
        m_numGlyphs = count >= 5 ? 1 : count;
    }
    const int width = strip.width() / qMax(1, m_numGlyphs);
    QIcon picture;
    if (!strip.isNull()) {
        picture.addPixmap(strip.copy(0, 0, width, strip.height()), QIcon::Normal);
        if (m_numGlyphs >= 2)
            picture.addPixmap(strip.copy(width, 0, width, strip.height()), QIcon::Disabled);
        setIconSize(QSize(width, strip.height()));
    }
    setIcon(picture);
    m_pictureByHand = true;
}

void TVtBitBtn::SetLayout(TButtonLayout layout)
{
    m_layout = layout;
    // The style puts the picture before the caption; a right-to-left button puts it after.
    setLayoutDirection(layout == TButtonLayout::blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
}

void TVtBitBtn::SetMargin(int margin)
{
    if (margin >= -1)
        m_margin = margin;
}

void TVtBitBtn::Clicked()
{
    switch (Kind()) {
    case TBitBtnKind::bkHelp: {
        for (QWidget* widget = this; widget; widget = widget->parentWidget()) {
            const int context = widget->property(kHelpContextProperty).toInt();
            if (context != 0) {
                ShowHelpTopic(QApplication::activeWindow(), HelpContextTopic(context));
                return;
            }
        }
        break;
    }
    case TBitBtnKind::bkClose:
        // A dialog closes with the kind's result, OK, so that its caller takes what was done in it.
        if (auto* dialog = qobject_cast<QDialog*>(window())) {
            dialog->done(m_modalResult);
            return;
        }
        if (window() != this) {
            window()->close();
            return;
        }
        break;
    default: break;
    }
    if (m_modalResult != 0) {
        if (auto* dialog = qobject_cast<QDialog*>(window()))
            dialog->done(m_modalResult);
    }
}

TVtBevel::TVtBevel(TBevelShape shape, QWidget* parent) : QWidget(parent), m_shape(shape)
{
    SetShape(shape);
}

void TVtBevel::SetShape(TBevelShape shape)
{
    m_shape = shape;
    switch (shape) {
    case TBevelShape::bsTopLine:
    case TBevelShape::bsBottomLine: setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); break;
    case TBevelShape::bsLeftLine:
    case TBevelShape::bsRightLine: setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding); break;
    default: setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred); break;
    }
    updateGeometry();
    update();
}

QSize TVtBevel::sizeHint() const
{
    switch (m_shape) {
    case TBevelShape::bsTopLine:
    case TBevelShape::bsBottomLine: return {50, 2};
    case TBevelShape::bsLeftLine:
    case TBevelShape::bsRightLine: return {2, 50};
    default: return {50, 50};
    }
}

void TVtBevel::paintEvent(QPaintEvent*)
{
    if (m_shape == TBevelShape::bsSpacer)
        return;
    QPainter painter(this);
    painter.setPen(QPen(Color.isValid() ? Color : palette().color(QPalette::Mid), 0));
    const int w = width(), h = height();
    switch (m_shape) {
    case TBevelShape::bsBox:
    case TBevelShape::bsFrame: painter.drawRect(0, 0, w - 1, h - 1); break;
    case TBevelShape::bsTopLine: painter.drawLine(0, 0, w, 0); break;
    case TBevelShape::bsBottomLine: painter.drawLine(0, h - 2, w, h - 2); break;
    case TBevelShape::bsLeftLine: painter.drawLine(0, 0, 0, h); break;
    case TBevelShape::bsRightLine: painter.drawLine(w - 2, 0, w - 2, h); break;
    case TBevelShape::bsSpacer: break;
    }
}
