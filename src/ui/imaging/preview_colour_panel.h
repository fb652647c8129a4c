#pragma once

#include "imaging/colour_helpers.h"

#include <QPushButton>

#include <functional>

// The colour panel of the preview dialog's pages: a button filled with its colour, which asks the user for another
// colour when clicked and then calls Changed. A disabled panel shows the button face instead of its colour, as the
// pages' panels do while they have nothing to colour.
class TPreviewColourPanel : public QPushButton {
public:
    explicit TPreviewColourPanel(QWidget* parent = nullptr);

    TColor Colour() const { return colour_; }
    /// Shows the colour; Changed is not called.
    void SetColour(TColor colour);
    /// Called after the user chose a colour.
    std::function<void()> Changed;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Choose();

    TColor colour_ = 0;
};
