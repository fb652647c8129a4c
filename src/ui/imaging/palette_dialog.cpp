#include "ui/imaging/palette_dialog.h"

#include "foundation/errors.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr int kColumns = 32;
constexpr int kCell = 16;  // a 15 x 15 square and a gap of one pixel

std::int32_t ColourValue(const TPVRGB& entry)
{
    return entry.r | entry.g << 8 | entry.b << 16;
}

QSize PaletteSize(int count)
{
    const int rows = std::max((count + kColumns - 1) / kColumns, 1);
    return {kColumns * kCell + 1, rows * kCell + 1};
}

}  // namespace

TPictavoPaletteDialog::TPictavoPaletteDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName("PictavoPaletteDialog");
    setWindowTitle("Palette");
    setMouseTracking(true);

    // The squares are painted on the window itself, from its top left; the layout keeps their room free.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 8, 8);
    const QSize palette = PaletteSize(0);
    m_paletteSpace = new QSpacerItem(palette.width(), palette.height(), QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addItem(m_paletteSpace);
    layout->addStretch();
    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName("buttons");
    CancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    CancelButton->setObjectName("CancelButton");
    CancelButton->setText("Cancel");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(520, 170);
}

void TPictavoPaletteDialog::SetPalette(const TPVRGB* entries, int count)
{
    PaletteEntries = entries;
    PaletteCount = count;
    const QSize palette = PaletteSize(count);
    m_paletteSpace->changeSize(palette.width(), palette.height(), QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout()->invalidate();
}

bool TPictavoPaletteDialog::Execute()
{
    if (!PaletteEntries)
        throw EError("Invalid Palette!");
    adjustSize();
    resize(std::max(width(), 520), height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    return exec() == QDialog::Accepted;
}

int TPictavoPaletteDialog::EntryAt(QPoint point)
{
    // Divisions round toward zero, as the squares' own arithmetic does: the column left of the first square and the
    // row above it count as the first.
    if (point.x() < 0 || point.y() < 0)
        return -1;
    return (point.x() - 1) / kCell + kColumns * ((point.y() - 1) / kCell);
}

void TPictavoPaletteDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (!PaletteEntries)
        return;
    QPainter painter(this);
    for (int i = 0; i < PaletteCount; ++i) {
        const std::int32_t colour = ColourValue(PaletteEntries[i]);
        QColor frame = Qt::white;
        if (i == HoverIndex)
            frame = Qt::black;
        else if (colour == SelectedColor)
            frame = QColor(0x55, 0x55, 0x55);
        painter.setPen(frame);
        painter.setBrush(QColor(PaletteEntries[i].r, PaletteEntries[i].g, PaletteEntries[i].b));
        // A one-pixel pen draws the outline on the square's outer pixels: 15 x 15 from (16c + 1, 16r + 1).
        painter.drawRect(QRect(kCell * (i % kColumns) + 1, kCell * (i / kColumns) + 1, kCell - 2, kCell - 2));
    }
}

void TPictavoPaletteDialog::mouseMoveEvent(QMouseEvent* event)
{
    QDialog::mouseMoveEvent(event);
    const int i = EntryAt(event->position().toPoint());
    if (i >= 0 && i < PaletteCount && i != HoverIndex) {
        HoverIndex = i;
        repaint();
    }
}

void TPictavoPaletteDialog::mouseReleaseEvent(QMouseEvent* event)
{
    QDialog::mouseReleaseEvent(event);
    // Before the mouse was ever over an entry there is nothing to choose.
    if (event->button() != Qt::LeftButton || !PaletteEntries || HoverIndex < 0 || HoverIndex >= PaletteCount)
        return;
    SelectedColor = ColourValue(PaletteEntries[HoverIndex]);
    accept();
}
