#pragma once

#include "imaging/pixel_formats.h"

#include <QDialog>

#include <cstdint>

class QPushButton;
class QSpacerItem;

/// A small modal window that shows a palette as rows of 32 coloured squares and closes on the one clicked; the caller
/// then reads SelectedColor. The square under the mouse has a black frame, the one of the colour chosen before a dark
/// grey one.
class TPictavoPaletteDialog : public QDialog {
public:
    explicit TPictavoPaletteDialog(QWidget* owner = nullptr);

    /// Shows count entries of the caller's array, which must stay alive while the dialog runs.
    void SetPalette(const TPVRGB* entries, int count);
    /// Runs the dialog: true when an entry was clicked. Throws EError "Invalid Palette!" when no palette was set.
    bool Execute();

    /// The entry index at a point of the window, which may lie beyond the palette; -1 left of or above it.
    static int EntryAt(QPoint point);

    /// The entry under the mouse; -1 until the mouse has been over one.
    int HoverIndex = -1;
    const TPVRGB* PaletteEntries = nullptr;
    int PaletteCount = 0;
    QPushButton* CancelButton = nullptr;
    /// The colour of the entry clicked (red in the low byte); -1 until one is clicked.
    std::int32_t SelectedColor = -1;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSpacerItem* m_paletteSpace = nullptr;
};
