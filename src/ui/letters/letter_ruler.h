#pragma once

#include <QWidget>

class WordProcessor;

// The word processor's rulers, in inches or centimetres counted from the margin. The horizontal one shows the page's
// margins and the caret paragraph's indents and tabs, and dragging an indent marker changes the indent of the
// selected paragraphs; the vertical one shows the top and bottom margins of the caret's page.

class LetterRuler : public QWidget {
public:
    LetterRuler(WordProcessor& editor, Qt::Orientation orientation);

    /// The ruler's height, or width when vertical.
    static int Thickness() { return 22; }

    /// The marker a drag at the point would move.
    enum class Marker { None, FirstLine, Left, Right };
    Marker MarkerAt(int x) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Indents {
        qreal Left = 0;
        qreal FirstLine = 0;
        qreal Right = 0;
    };

    /// The ruler coordinate of a point on the paper, across or down.
    qreal ToRuler(qreal paper) const;
    qreal ToPaper(qreal ruler) const;
    /// The page the vertical ruler measures: the caret's when in view, else the one in the middle of the view.
    int ShownPage() const;
    /// The caret paragraph's indents on the paper.
    Indents CurrentIndents() const;
    void PaintHorizontal(QPainter& painter);
    void PaintVertical(QPainter& painter);
    void PaintScale(QPainter& painter, qreal start, qreal end, qreal zero, bool across);

    WordProcessor& m_editor;
    Qt::Orientation m_orientation;
    Marker m_dragging = Marker::None;
    Indents m_dragged;
};
