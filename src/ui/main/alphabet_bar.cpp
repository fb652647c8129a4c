#include "ui/main/alphabet_bar.h"

#include "ui/main/main_window.h"

AlphabetBar::AlphabetBar(MainWindow& window) : m_window(window) {}
AlphabetBar::~AlphabetBar() = default;

void AlphabetBar::Build() {}  // PENDING

QWidget* AlphabetBar::Widget() const
{
    return nullptr;
}  // PENDING
void AlphabetBar::UpdateAlphabetToolbar() {}  // PENDING
