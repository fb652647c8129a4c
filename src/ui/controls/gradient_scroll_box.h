#pragma once

#include <QPixmap>
#include <QScrollArea>

/// A scroll box on a tiled picture that scrolls with the content, or on a gradient from Color at the top to
/// GradientColor at the bottom (the help and start pages).
class TVtGradientScrollbox : public QScrollArea {
public:
    explicit TVtGradientScrollbox(QWidget* parent = nullptr);

    void SetBackBitmap(const QPixmap& picture);
    /// Invalid takes the palette's window colour.
    void SetColor(const QColor& color);
    /// Invalid, or equal to Color, paints no gradient.
    void SetGradientColor(const QColor& color);
    QColor Color() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QPixmap m_backBitmap;
    QColor m_color;
    QColor m_gradientColor;
};
