/*
 * Offers the colours of kStandardColors as swatches, with one custom item after them. A choice by
 * the user goes through Activated to SetColorValue, for the custom item by way of the colour
 * dialog and its saved palette. SetColorValue keeps the current item, m_color and m_html in step,
 * and puts a colour outside the table into the custom item. Activated sends Changed, while
 * SetColorValue and SetHTMLcolor do not, so setting a colour from code stays silent.
 */
#include "ui/controls/color_combo_box.h"

#include "foundation/files.h"

#include <QColorDialog>
#include <QEvent>
#include <QPainter>

namespace {

struct StandardColor {
    const char* Name;
    QRgb Rgb;
};

// The position here is also the item's index in the list, so kCustomItem must equal the number of
// entries.
const StandardColor kStandardColors[] = {
    {"Black", 0x000000},  {"Gray", 0x808080},    {"Silver", 0xC0C0C0}, {"White", 0xFFFFFF},
    {"Navy", 0x000080},   {"Blue", 0x0000FF},    {"Purple", 0x800080}, {"Red", 0xFF0000},
    {"Maroon", 0x800000}, {"Yellow", 0xFFFF00},  {"Green", 0x008000},  {"Lime", 0x00FF00},
    {"Aqua", 0x00FFFF},   {"Fuchsia", 0xFF00FF}, {"Olive", 0x808000},  {"Teal", 0x008080},
};

// The custom colours offered when there is no file, as the file writes them: the slot's letter and the colour's
// blue, green and red bytes.
const char* const kDefaultCustomColors[] = {"ColorB=808080", "ColorC=C0C0C0", "ColorD=FFFFFF", "ColorE=800000",
                                            "ColorF=FF0000", "ColorG=800080", "ColorH=FF00FF", "ColorI=000080",
                                            "ColorJ=0000FF", "ColorK=008080", "ColorL=00FFFF", "ColorM=008000",
                                            "ColorN=00FF00", "ColorO=808000", "ColorP=FFFF00"};

constexpr int kCustomSlots = 16;

QString HtmlText(const QColor& color)
{
    return QString("#%1%2%3")
        .arg(color.red(), 2, 16, QChar('0'))
        .arg(color.green(), 2, 16, QChar('0'))
        .arg(color.blue(), 2, 16, QChar('0'))
        .toUpper();
}

/// Reads "ColorX=BBGGRR" lines into their slots.
void ReadCustomLines(const QStringList& lines, QList<QColor>& colors)
{
    for (const QString& line : lines) {
        const QString entry = line.trimmed();
        // Eight characters are the least that hold the prefix, the letter, the equals sign and one
        // digit, so the indexes below are in range.
        if (entry.size() < 8 || !entry.startsWith("Color", Qt::CaseInsensitive) || entry[6] != '=')
            continue;
        // "ColorE=800000" gives slot 4, and blue 0x80 with red and green 0, as blue is the highest
        // byte. A line that does not parse leaves its slot as it was.
        const int slot = entry[5].toUpper().unicode() - 'A';
        bool ok = false;
        const uint value = entry.mid(7).toUInt(&ok, 16);
        if (ok && slot >= 0 && slot < kCustomSlots)
            colors[slot] = QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    }
}

}  // namespace

TColorComboBox::TColorComboBox(QWidget* parent) : QComboBox(parent)
{
    setObjectName("cmbColor");
    setSizeAdjustPolicy(AdjustToContents);
    RefreshItems();
    setCurrentIndex(0);
    connect(this, &QComboBox::activated, this, &TColorComboBox::Activated);
}

QIcon TColorComboBox::Swatch(const QColor& color, bool wide) const
{
    const int height = fontMetrics().height() - 2;
    const QSize size(wide ? height * 4 : height * 3 / 2, height);
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels: with a font height of 16 the narrow swatch is 21 by
    // 14, and at a ratio of 2 its pixmap is 42 by 28.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(QRect(QPoint(), size), color);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(QRect(QPoint(), size).adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

void TColorComboBox::RefreshItems()
{
    // clear() loses the current index, so it is saved here and set again at the end.
    const int selected = currentIndex();
    const bool wide = !m_showText;
    const QColor customShown = m_customColor;
    clear();
    for (const StandardColor& standard : kStandardColors)
        addItem(Swatch(QColor(standard.Rgb), wide), m_showText ? standard.Name : QString(), QColor(standard.Rgb));
    addItem(Swatch(customShown, wide), m_showText ? "Custom..." : "...", customShown);
    // The same formula as in Swatch; the two must agree for the icons to be shown at their full
    // size.
    const int height = fontMetrics().height() - 2;
    setIconSize(QSize(wide ? height * 4 : height * 3 / 2, height));
    setCurrentIndex(selected);
}

void TColorComboBox::SetShowText(bool show)
{
    m_showText = show;
    RefreshItems();
}

void TColorComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        RefreshItems();
}

void TColorComboBox::SetColorValue(const QColor& color)
{
    if (!color.isValid())
        return;
    const QColor opaque = color.toRgb();
    int found = -1;
    for (int i = 0; i < kCustomItem && found < 0; ++i) {
        // rgb() reports full alpha on both sides, so only red, green and blue are compared.
        if (QColor(kStandardColors[i].Rgb).rgb() == opaque.rgb())
            found = i;
    }
    if (found < 0) {
        m_customColor = opaque;
        setItemData(kCustomItem, opaque);
        setItemIcon(kCustomItem, Swatch(opaque, !m_showText));
        found = kCustomItem;
    }
    setCurrentIndex(found);
    m_color = opaque;
    m_html = HtmlText(opaque);
}

void TColorComboBox::SetHTMLcolor(const QString& text)
{
    const QString given = text.isEmpty() ? QString("#000000") : text;
    bool okRed = false, okGreen = false, okBlue = false;
    const int red = given.mid(1, 2).toInt(&okRed, 16);
    const int green = given.mid(3, 2).toInt(&okGreen, 16);
    const int blue = given.mid(5, 2).toInt(&okBlue, 16);
    // Nothing changes on bad text. "#12345" fails because its blue part has one digit; a full blue
    // pair implies a full green one.
    if (!okRed || !okGreen || !okBlue || given.mid(1, 2).size() < 2 || given.mid(5, 2).size() < 2)
        return;
    const QColor color(red, green, blue);
    if (color != m_color)
        SetColorValue(color);
    // Comes last, since SetColorValue writes m_html too; the text is kept as given, even empty or
    // in lower case.
    m_html = text;
}

QList<QColor> TColorComboBox::LoadCustomColors() const
{
    // Slots that no line fills stay white; with the default lines that is slot A.
    QList<QColor> colors(kCustomSlots, QColor(Qt::white));
    QStringList lines;
    if (!ColorFile.isEmpty() && FileExistsQuiet(ColorFile))
        lines = LoadFileText(ColorFile).split('\n');
    else
        for (const char* line : kDefaultCustomColors)
            lines.append(line);
    ReadCustomLines(lines, colors);
    return colors;
}

void TColorComboBox::SaveCustomColors(const QList<QColor>& colors) const
{
    if (ColorFile.isEmpty())
        return;
    QStringList lines;
    for (int slot = 0; slot < colors.size() && slot < kCustomSlots; ++slot) {
        const QColor& color = colors[slot];
        // The reverse of ReadCustomLines: pure red gives 255, padded to "0000FF".
        const int value = (color.blue() << 16) | (color.green() << 8) | color.red();
        const QString hex = QString::number(value, 16).rightJustified(6, '0').toUpper();
        lines.append(QString("Color%1=%2").arg(QChar('A' + slot), hex));
    }
    SaveFileText(ColorFile, lines.join('\n') + '\n');  // a file that cannot be written keeps the old colours
}

std::optional<QColor> TColorComboBox::ChooseCustomColor(const QColor& initial)
{
    const QList<QColor> custom = LoadCustomColors();
    // QColorDialog's custom colours are static, shared by every dialog in the program, so they are
    // loaded again before each use.
    for (int slot = 0; slot < custom.size(); ++slot)
        QColorDialog::setCustomColor(slot, custom[slot]);
    QColorDialog dialog(initial, this);
    dialog.setObjectName("dlgColor");
    const bool chosen = dialog.exec() == QDialog::Accepted;
    QList<QColor> changed;
    for (int slot = 0; slot < QColorDialog::customCount(); ++slot)
        changed.append(QColorDialog::customColor(slot));
    // Saved after a cancel too, since the user may have added custom colours before closing the
    // dialog.
    SaveCustomColors(changed);
    if (!chosen)
        return std::nullopt;
    return dialog.selectedColor();
}

void TColorComboBox::Activated(int index)
{
    if (index >= 0 && index < kCustomItem) {
        SetColorValue(QColor(kStandardColors[index].Rgb));
    } else if (index == kCustomItem) {
        // By now the user's pick has made the custom item current; on a cancel
        // SetColorValue(m_color) moves the index back.
        if (const std::optional<QColor> chosen = ChooseCustomColor(m_customColor))
            SetColorValue(*chosen);
        else
            SetColorValue(m_color);  // back to the item of the colour that stays
    }
    Q_EMIT Changed();
}
