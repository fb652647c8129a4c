#include "ui/main/keyboard_shortcuts.h"

#include "ui/main/main_window.h"

KeyboardShortcuts::KeyboardShortcuts(MainWindow& window) : m_window(window) {}
KeyboardShortcuts::~KeyboardShortcuts() = default;

void KeyboardShortcuts::Build() {}  // PENDING

bool KeyboardShortcuts::EditControlFocused() const
{
    return false;
}  // PENDING
bool KeyboardShortcuts::SearchControlFocused() const
{
    return false;
}  // PENDING
