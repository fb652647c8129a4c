#include "ui/main/quorvane_application.h"

#include "app/program_start.h"
#include "platform/program_state.h"

QuorvaneApplication::QuorvaneApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // No display name is set: the desktop would join it to the title of every window, so that a dialog's title
    // would not read as its caption. The program's title goes with the main window alone (ApplicationTitle).
    // The desktop entry's name, by which a desktop finds the program's icon and groups its windows.
    setDesktopFileName("quorvane");
}

bool QuorvaneApplication::notify(QObject* receiver, QEvent* event)
{
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}

bool DeliverGuarded(const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (const std::exception& error) {
        if (ProgramState::Find())
            LifeCycle().AppException(error);
    } catch (...) {
        if (ProgramState::Find())
            LifeCycle().AppException("An unknown error occurred.");
    }
    return false;
}
