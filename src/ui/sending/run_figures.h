#pragma once

class QLabel;
class QString;

// The figures of a running send (counts, speed, status) change many times a second. Each stands in a plain-text label
// of a fixed size, so that a new figure is only painted and never lays its window out again: laying out rich text
// for every message once took half of a run's time.

/// Gives a figure's label its fixed size: the width given, one line high.
void FixFigureSize(QLabel& label, int width);
/// Sets a figure, cut with "..." where it is wider than its label; the tooltip then holds it whole.
void SetFigure(QLabel& label, const QString& text);
