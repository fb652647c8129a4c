#include "ui/main/file_menu.h"

#include "ui/main/main_window.h"

FileMenu::FileMenu(MainWindow& window) : m_window(window) {}
FileMenu::~FileMenu() = default;

void FileMenu::Build() {}  // PENDING

void FileMenu::UpdateFileMenu() {}  // PENDING
