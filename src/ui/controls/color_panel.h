#pragma once

#include <QFrame>

/// A panel that shows its own colour under every style.
class TVtColorPanel : public QFrame {
public:
    explicit TVtColorPanel(QWidget* parent = nullptr);

    QColor Color() const { return palette().color(QPalette::Window); }
    void SetColor(const QColor& color);
};
