#pragma once

#include <QLabel>

/// A caption on a filled shape with a rounded left end; with an empty caption it may show a double down-chevron.
class TVtStaticText : public QLabel {
public:
    explicit TVtStaticText(const QString& caption = {}, QWidget* parent = nullptr);

    /// Room around the caption, in pixels.
    void SetSpacing(int left, int top, int right, int bottom);
    /// Width and height of the rounded left end; 0 gives a plain rectangle.
    void SetCurve(int width, int height);
    bool DrawChevron() const { return m_drawChevron; }
    void SetDrawChevron(bool draw);
    /// The shape's colour; invalid takes the palette's highlight.
    void SetColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_curveWidth = 0;
    int m_curveHeight = 0;
    bool m_drawChevron = false;
    QColor m_color;
};
