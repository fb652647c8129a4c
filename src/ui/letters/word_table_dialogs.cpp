#include "ui/controls/color_combo_box.h"
#include "ui/letters/word_dialog_parts.h"
#include "ui/letters/word_processor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextTable>
#include <QVBoxLayout>

// A new table at the caret, and the properties of the table that the caret is in.

namespace {

constexpr int kMostRows = 500;
constexpr int kMostColumns = 63;

QSpinBox* CountEdit(QWidget* parent, const char* objectName, int highest)
{
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(objectName);
    edit->setRange(1, highest);
    edit->setAlignment(Qt::AlignRight);
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return edit;
}

class InsertTableDialog : public QDialog {
public:
    explicit InsertTableDialog(QWidget* owner)
        : QDialog(owner), edtRows(CountEdit(this, "edtRows", kMostRows)),
          edtColumns(CountEdit(this, "edtColumns", kMostColumns)),
          edtBorder(PointEdit(this, "edtBorderWidth", 12, 0.5)),
          chkFullWidth(new QCheckBox("&Fit the table to the width of the text", this))
    {
        setObjectName("dlgInsertTable");
        setWindowTitle("Insert Table");
        edtRows->setValue(2);
        edtColumns->setValue(3);
        edtBorder->setValue(1);
        edtBorder->setSpecialValueText("None");
        chkFullWidth->setObjectName("chkFullWidth");
        chkFullWidth->setChecked(true);
        auto* layout = new QVBoxLayout(this);
        QFormLayout* size = AddFormGroup(*layout, "Table size", this, "grpSize");
        size->addRow(BuddyLabel("Number of &columns:", edtColumns), edtColumns);
        size->addRow(BuddyLabel("Number of &rows:", edtRows), edtRows);
        QFormLayout* look = AddFormGroup(*layout, "Look", this, "grpLook");
        look->addRow(BuddyLabel("&Border:", edtBorder), edtBorder);
        look->addRow(chkFullWidth);
        FinishDialog(*this, *layout, 40, 12);
        setTabOrder(edtColumns, edtRows);
        setTabOrder(edtRows, edtBorder);
        setTabOrder(edtBorder, chkFullWidth);
        edtColumns->setFocus();
        edtColumns->selectAll();
    }

    QTextTableFormat Format() const
    {
        QTextTableFormat format;
        format.setBorder(PixelsOf(edtBorder->value()));
        format.setBorderStyle(edtBorder->value() > 0 ? QTextFrameFormat::BorderStyle_Solid
                                                     : QTextFrameFormat::BorderStyle_None);
        format.setBorderCollapse(true);
        format.setCellPadding(PixelsOf(3));
        format.setCellSpacing(0);
        if (chkFullWidth->isChecked())
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        return format;
    }

    QSpinBox* edtRows;
    QSpinBox* edtColumns;
    QDoubleSpinBox* edtBorder;
    QCheckBox* chkFullWidth;
};

class TablePropertiesDialog : public QDialog {
public:
    explicit TablePropertiesDialog(QWidget* owner)
        : QDialog(owner), edtRows(CountEdit(this, "edtRows", kMostRows)),
          edtColumns(CountEdit(this, "edtColumns", kMostColumns)), edtWidth(new QSpinBox(this)),
          cmbAlignment(new QComboBox(this)), edtBorder(PointEdit(this, "edtBorderWidth", 12, 0.5)),
          cmbBorderColor(new TColorComboBox(this)), edtPadding(PointEdit(this, "edtCellPadding", 72)),
          edtSpacing(PointEdit(this, "edtCellSpacing", 72)), chkBackground(new QCheckBox("&Background:", this)),
          cmbBackground(new TColorComboBox(this))
    {
        setObjectName("dlgTableProperties");
        setWindowTitle("Table Properties");
        edtWidth->setObjectName("edtTableWidth");
        edtWidth->setRange(0, 100);
        edtWidth->setSuffix(" %");
        edtWidth->setSpecialValueText("Automatic");
        edtWidth->setAlignment(Qt::AlignRight);
        cmbAlignment->setObjectName("cmbTableAlignment");
        cmbAlignment->addItems({"Left", "Center", "Right"});
        edtBorder->setSpecialValueText("None");
        cmbBorderColor->setObjectName("cmbBorderColor");
        chkBackground->setObjectName("chkBackground");
        cmbBackground->setObjectName("cmbBackground");
        connect(chkBackground, &QCheckBox::toggled, cmbBackground, &QWidget::setEnabled);

        auto* layout = new QVBoxLayout(this);
        QFormLayout* size = AddFormGroup(*layout, "Size", this, "grpSize");
        size->addRow(BuddyLabel("&Columns:", edtColumns), edtColumns);
        size->addRow(BuddyLabel("&Rows:", edtRows), edtRows);
        size->addRow(BuddyLabel("&Width:", edtWidth), edtWidth);
        size->addRow(BuddyLabel("&Alignment:", cmbAlignment), cmbAlignment);
        QFormLayout* look = AddFormGroup(*layout, "Borders and cells", this, "grpLook");
        look->addRow(BuddyLabel("&Border:", edtBorder), edtBorder);
        look->addRow(BuddyLabel("Border c&olor:", cmbBorderColor), cmbBorderColor);
        look->addRow(BuddyLabel("Cell &padding:", edtPadding), edtPadding);
        look->addRow(BuddyLabel("Cell &spacing:", edtSpacing), edtSpacing);
        look->addRow(chkBackground, cmbBackground);
        FinishDialog(*this, *layout, 44, 20);
        edtColumns->setFocus();
    }

    void Show(const QTextTable& table)
    {
        const QTextTableFormat format = table.format();
        edtRows->setValue(table.rows());
        edtColumns->setValue(table.columns());
        edtWidth->setValue(format.width().type() == QTextLength::PercentageLength ? qRound(format.width().rawValue())
                                                                                  : 0);
        const Qt::Alignment alignment = format.alignment();
        cmbAlignment->setCurrentIndex(alignment & Qt::AlignHCenter ? 1 : alignment & Qt::AlignRight ? 2 : 0);
        edtBorder->setValue(format.borderStyle() == QTextFrameFormat::BorderStyle_None ? 0 : PointsOf(format.border()));
        const QColor border = format.borderBrush().color();
        cmbBorderColor->SetColorValue(format.hasProperty(QTextFormat::FrameBorderBrush) ? border : Qt::black);
        edtPadding->setValue(PointsOf(format.cellPadding()));
        edtSpacing->setValue(PointsOf(format.cellSpacing()));
        const bool background = format.hasProperty(QTextFormat::BackgroundBrush);
        chkBackground->setChecked(background);
        cmbBackground->setEnabled(background);
        cmbBackground->SetColorValue(background ? format.background().color() : QColor(Qt::white));
    }

    void Apply(QTextTable& table) const
    {
        if (table.rows() != edtRows->value() || table.columns() != edtColumns->value())
            table.resize(edtRows->value(), edtColumns->value());
        QTextTableFormat format = table.format();
        if (edtWidth->value() == 0)
            format.clearProperty(QTextFormat::FrameWidth);
        else
            format.setWidth(QTextLength(QTextLength::PercentageLength, edtWidth->value()));
        // The columns share the table's width evenly when it has one; their old widths would not add up.
        format.clearColumnWidthConstraints();
        const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        format.setAlignment(alignments[cmbAlignment->currentIndex()]);
        format.setBorder(PixelsOf(edtBorder->value()));
        format.setBorderStyle(edtBorder->value() > 0 ? QTextFrameFormat::BorderStyle_Solid
                                                     : QTextFrameFormat::BorderStyle_None);
        format.setBorderBrush(cmbBorderColor->ColorValue());
        format.setCellPadding(PixelsOf(edtPadding->value()));
        format.setCellSpacing(PixelsOf(edtSpacing->value()));
        if (chkBackground->isChecked())
            format.setBackground(cmbBackground->ColorValue());
        else
            format.clearBackground();
        table.setFormat(format);
    }

    QSpinBox* edtRows;
    QSpinBox* edtColumns;
    QSpinBox* edtWidth;
    QComboBox* cmbAlignment;
    QDoubleSpinBox* edtBorder;
    TColorComboBox* cmbBorderColor;
    QDoubleSpinBox* edtPadding;
    QDoubleSpinBox* edtSpacing;
    QCheckBox* chkBackground;
    TColorComboBox* cmbBackground;
};

}  // namespace

bool ShowInsertTableDialog(WordProcessor& editor, QWidget* owner)
{
    InsertTableDialog dialog(DialogParent(owner, editor));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QTextCursor cursor = editor.textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    QTextTable* table = cursor.insertTable(dialog.edtRows->value(), dialog.edtColumns->value(), dialog.Format());
    cursor.endEditBlock();
    editor.setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    return true;
}

bool ShowTablePropertiesDialog(WordProcessor& editor, QWidget* owner)
{
    QTextCursor cursor = editor.textCursor();
    QTextTable* table = cursor.currentTable();
    if (!table)
        return false;
    TablePropertiesDialog dialog(DialogParent(owner, editor));
    dialog.Show(*table);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    cursor.beginEditBlock();
    dialog.Apply(*table);
    cursor.endEditBlock();
    return true;
}
