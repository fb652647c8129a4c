#include "addin/host/addin_library.h"
#include "addin/host/host_foundation.h"
#include "addin/host/host_session.h"
#include "foundation/ini_file.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings_folder.h"
#include "mailstore/mail_store.h"
#include "platform/program_state.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include <unistd.h>

#include <csignal>

namespace {

int g_endPipe[2] = {-1, -1};

void AskToEnd(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_endPipe[1], &byte, 1);
}

/// The end of the desktop session (SIGTERM, SIGHUP) closes the main window as the user would, so that the add-in
/// still ends and writes its settings.
void CloseOnTermination(QWidget& window)
{
    if (pipe(g_endPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_endPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, notifier] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_endPipe[0], &byte, 1);
        notifier->setEnabled(false);
        window.close();
    });
    struct sigaction action {};
    action.sa_handler = AskToEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

}  // namespace

// The host program: the desktop store's folders and items in a main window, with the toolbar add-in loaded into it
// when it is registered. "/s LIBRARY" and "/s /u LIBRARY" register and unregister the add-in without a window.
int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvane Add-in Host"));
    const ProgramState program;
    SetFoundationHost(Instance<HostFoundation>());
    if (const auto code = RunRegistration(QApplication::arguments().mid(1), QApplication::applicationFilePath()))
        return *code;

    // The store of the main program's settings.
    TOutlookSettings settings;
    settings.Load(IniFile(GetSettingsIniFileName()));
    const MailStore store(settings);
    HostSession session(store, settings);
    if (const QString library = RegisteredAddInLibrary(); !library.isEmpty()) {
        QString error;
        if (!session.LoadAddIn(library, &error))
            QMessageBox::warning(nullptr, QStringLiteral("Quorvane Add-in Host"),
                                 QStringLiteral("The add-in cannot be loaded.\n\n%1").arg(error));
    }
    CloseOnTermination(*session.MainWindow());
    session.Start();
    const int result = QApplication::exec();
    session.Finish();
    return result;
}
