/*
 * Asks for the width, thickness, colour and style of a horizontal line, and supplies the colour
 * button used for it. InsertHorzLineDialog copies the caller's settings into the fields, runs the
 * dialog and reads them back on OK. The colour button keeps its colour in m_color, where an
 * invalid QColor means "None". SetColor changes it silently, while a choice from the menu goes
 * through Choose, which also emits ColorChanged; both end in Refresh, which redraws the button
 * from m_color.
 */
#include "ui/editor/insert_line_dialog.h"

#include "ui/controls/common_dialogs.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/icons.h"
#include "ui/controls/spin_edit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// The palette of the office colour buttons: a row of pure colours and rows of tints.
const QRgb kPalette[] = {
    0x000000, 0x993300, 0x333300, 0x003300, 0x003366, 0x000080, 0x333399, 0x333333, 0x800000, 0xFF6600,
    0x808000, 0x008000, 0x008080, 0x0000FF, 0x666699, 0x808080, 0xFF0000, 0xFF9900, 0x99CC00, 0x339966,
    0x33CCCC, 0x3366FF, 0x800080, 0x969696, 0xFF00FF, 0xFFCC00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x00CCFF,
    0x993366, 0xC0C0C0, 0xFF99CC, 0xFFCC99, 0xFFFF99, 0xCCFFCC, 0xCCFFFF, 0x99CCFF, 0xCC99FF, 0xFFFFFF,
};
// Turns a position in the palette into a grid cell: entry 10 lands in row 10 / 8 = 1, column 10 %
// 8 = 2. The 40 colours fill five rows.
constexpr int kPaletteColumns = 8;

// Draws a square of the colour with a grey frame. An invalid colour gives a diagonal stroke on a
// transparent ground, which marks "None".
QIcon Swatch(const QColor& color, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (color.isValid())
        painter.fillRect(0, 0, size, size, color);
    else
        painter.drawLine(size - 1, 0, 0, size - 1);
    painter.setPen(QColor(128, 128, 128));
    // A rectangle drawn with a one pixel pen covers one pixel more than its width and height, so
    // size - 1 keeps the right and bottom edges inside the pixmap.
    painter.drawRect(0, 0, size - 1, size - 1);
    return QIcon(pixmap);
}

}  // namespace

// TLineColorButton

TLineColorButton::TLineColorButton(QWidget* parent) : QToolButton(parent)
{
    // A click opens the menu at once, as the button has no action of its own.
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* menu = new QMenu(this);
    menu->setObjectName("mnuColors");
    QAction* none = menu->addAction("None");
    none->setObjectName("actColorNone");
    connect(none, &QAction::triggered, this, [this] { Choose(QColor()); });

    auto* grid = new QWidget(menu);
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(2);
    layout->setContentsMargins(6, 4, 6, 4);
    const int side = fontMetrics().height();
    for (int i = 0; i < int(std::size(kPalette)); ++i) {
        // This QColor constructor ignores the alpha byte and makes the colour opaque, so the
        // palette can be written as plain 0xRRGGBB.
        const QColor color(kPalette[i]);
        auto* button = new QToolButton(grid);
        // color.name() gives "#993300"; without the "#" the object name becomes "btnColor993300".
        button->setObjectName(QString("btnColor%1").arg(color.name().mid(1).toUpper()));
        button->setAutoRaise(true);
        button->setIcon(Swatch(color, side));
        button->setIconSize(QSize(side, side));
        button->setToolTip(color.name().toUpper());
        connect(button, &QToolButton::clicked, this, [this, menu, color] {
            // A button inside a widget action does not close the menu by itself. Closing it first
            // also means that receivers of ColorChanged run with the menu already gone.
            menu->close();
            Choose(color);
        });
        layout->addWidget(button, i / kPaletteColumns, i % kPaletteColumns);
    }
    auto* gridAction = new QWidgetAction(menu);
    // The action takes ownership of the grid.
    gridAction->setDefaultWidget(grid);
    menu->addAction(gridAction);

    menu->addSeparator();
    QAction* other = menu->addAction("Other Colors...");
    other->setObjectName("actColorOther");
    connect(other, &QAction::triggered, this, &TLineColorButton::ChooseOther);
    setMenu(menu);
    // Shows the initial colour, as nothing has called SetColor yet.
    Refresh();
}

void TLineColorButton::SetColor(const QColor& color)
{
    m_color = color;
    Refresh();
}

// Also emits when the chosen colour is the one already set, since the two are not compared.
void TLineColorButton::Choose(const QColor& color)
{
    SetColor(color);
    Q_EMIT ColorChanged();
}

void TLineColorButton::ChooseOther()
{
    // "None" is no colour to start a picker from, so the picker then opens on black. A false
    // answer from it leaves the present colour and emits nothing.
    QColor color = m_color.isValid() ? m_color : QColor(Qt::black);
    if (PickColor(color))
        Choose(color);
}

// Has to run after every change of m_color, because the icon and the text are copies made here.
// The size is taken from the font on each call.
void TLineColorButton::Refresh()
{
    const int side = fontMetrics().height();
    setIcon(Swatch(m_color, side));
    setIconSize(QSize(side * 2, side));
    setText(m_color.isValid() ? m_color.name().toUpper() : QString("None"));
}

// TdlgInsertHorzLine

TdlgInsertHorzLine::TdlgInsertHorzLine(QWidget* owner)
    : QDialog(owner), edtLineWidth(new TVtSpinEdit(this)), edtLineSize(new TVtSpinEdit(this)),
      cmbLineColor(new TLineColorButton(this)), cmbLineStyle(new QComboBox(this))
{
    setObjectName("dlgInsertHorzLine");
    setWindowTitle("Insert Line");

    auto* heading = new QLabel("Insert Horizontal Line", this);
    heading->setObjectName("lblHeading");
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    heading->setFont(bold);

    edtLineWidth->setObjectName("edtLineWidth");
    edtLineWidth->SetMinValue(1);
    edtLineWidth->SetMaxValue(100);
    edtLineWidth->SetIncrement(5);
    edtLineWidth->setToolTip("The width of the line as a percentage of the page width");
    edtLineSize->setObjectName("edtLineSize");
    edtLineSize->SetMinValue(1);
    edtLineSize->SetMaxValue(100);
    edtLineSize->setToolTip("The size of the line in pixels");
    cmbLineColor->setObjectName("cmbLineColor");
    cmbLineColor->setToolTip("The color of the line");
    cmbLineStyle->setObjectName("cmbLineStyle");
    cmbLineStyle->addItems({"Solid", "Dashed", "Dotted"});
    cmbLineStyle->setToolTip("The style of line to draw");
    cmbLineStyle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Puts a unit label to the right of a field and lets the field take the spare width.
    auto withUnit = [this](QWidget* field, const QString& unit, const char* name) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(unit, this);
        label->setObjectName(name);
        row->addWidget(field, 1);
        row->addWidget(label);
        return row;
    };
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    auto* lblWidth = new QLabel("&Width:", this);
    // The form row holds a layout and not the field itself, so the label has to be tied to the
    // field by hand for its Alt key to work.
    lblWidth->setBuddy(edtLineWidth);
    form->addRow(lblWidth, withUnit(edtLineWidth, "%", "lblPercent"));
    auto* lblSize = new QLabel("&Thickness:", this);
    lblSize->setBuddy(edtLineSize);
    form->addRow(lblSize, withUnit(edtLineSize, "(Pixels)", "lblPixels"));
    auto* lblColor = new QLabel("&Color:", this);
    lblColor->setBuddy(cmbLineColor);
    form->addRow(lblColor, cmbLineColor);
    auto* lblStyle = new QLabel("&Style:", this);
    lblStyle->setBuddy(cmbLineStyle);
    form->addRow(lblStyle, cmbLineStyle);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(ButtonRow(*this, {}));
    // The buttons come from ButtonRow, so they are looked up by object name; one that is not found
    // is left without an icon.
    if (auto* ok = findChild<QPushButton*>("btnOK"))
        ok->setIcon(ListIcon(ImageList::Buttons, 0));
    if (auto* cancel = findChild<QPushButton*>("btnCancel"))
        cancel->setIcon(ListIcon(ImageList::Buttons, 1));

    setTabOrder(edtLineWidth, edtLineSize);
    setTabOrder(edtLineSize, cmbLineColor);
    setTabOrder(cmbLineColor, cmbLineStyle);
    edtLineWidth->setFocus();
    SetEditorSize(*this, 36, 9);
}

void TdlgInsertHorzLine::SetSettings(const TLineSettings& settings)
{
    edtLineWidth->SetValue(settings.Width);
    edtLineSize->SetValue(settings.Size);
    cmbLineColor->SetColor(settings.Color);
    // The row number is the numeric value of the style, so the order of the list items must match
    // LineStyle. A value outside the three rows is moved to the nearest: 7 would select row 2,
    // "Dotted".
    cmbLineStyle->setCurrentIndex(std::clamp(static_cast<int>(settings.Style), 0, 2));
}

TLineSettings TdlgInsertHorzLine::Settings() const
{
    // Designated initialisers must follow the order in which TLineSettings declares its members.
    // With no row selected the index is -1, which std::max turns into the first style. The colour
    // is invalid when "None" is chosen.
    return {.Size = edtLineSize->Value(),
            .Width = edtLineWidth->Value(),
            .Color = cmbLineColor->Color(),
            .Style = static_cast<LineStyle>(std::max(0, cmbLineStyle->currentIndex()))};
}

bool InsertHorzLineDialog(TLineSettings& settings)
{
    TdlgInsertHorzLine dialog(DialogOwner());
    dialog.SetSettings(settings);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.Settings();
    return true;
}
