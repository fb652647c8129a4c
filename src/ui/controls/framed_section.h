#pragma once

#include <QFrame>

/// The framed section of the options pages: a rounded frame on the field colour, around a layout of controls.
class TVtFixedGroupBox : public QFrame {
public:
    explicit TVtFixedGroupBox(QWidget* parent = nullptr);

    /// Invalid colours follow the palette: the frame its mid tone, the inside its field colour.
    QColor BorderColor;
    QColor Color;

protected:
    void paintEvent(QPaintEvent* event) override;
};
