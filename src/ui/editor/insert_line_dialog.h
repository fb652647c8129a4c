#pragma once

#include "compose/horizontal_lines.h"

#include <QDialog>
#include <QToolButton>

class QComboBox;
class TVtSpinEdit;

/// A colour button with an office palette: "None", the palette, and "Other Colors..." for any colour. "None" is an
/// invalid colour.
class TLineColorButton : public QToolButton {
    Q_OBJECT
public:
    explicit TLineColorButton(QWidget* parent = nullptr);

    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);

Q_SIGNALS:
    void ColorChanged();

private:
    void Choose(const QColor& color);
    void ChooseOther();
    void Refresh();

    QColor m_color{Qt::black};
};

/// "Insert Line": the width, thickness, colour and style of a horizontal line.
class TdlgInsertHorzLine : public QDialog {
public:
    explicit TdlgInsertHorzLine(QWidget* owner = nullptr);

    void SetSettings(const TLineSettings& settings);
    TLineSettings Settings() const;

    TVtSpinEdit* edtLineWidth;
    TVtSpinEdit* edtLineSize;
    TLineColorButton* cmbLineColor;
    QComboBox* cmbLineStyle;
};

/// Shows the dialog with the settings; on OK only, writes them back and gives true.
bool InsertHorzLineDialog(TLineSettings& settings);
