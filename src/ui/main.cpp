#include "app/connect_layers.h"
#include "app/instance_hand_over.h"
#include "app/program_start.h"
#include "imaging/library_startup.h"
#include "platform/command_line.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "ui/connect_windows.h"
#include "ui/controls/application_look.h"
#include "ui/editor/html_control.h"
#include "ui/main/main_window.h"
#include "ui/main/quorvane_application.h"

#include <QString>

#include <cstdio>

namespace {

/// The offscreen platform, which a run from cron or a timer uses, can neither raise nor size a window, and says so on
/// standard error at each attempt: cron would mail those lines to the user after every run. Every other message goes
/// out as the toolkit's own handler writes it.
void LeaveOutPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(u"This plugin does not support "))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char* argv[])
{
    qInstallMessageHandler(LeaveOutPlatformNotes);
    PrepareRuntimeFolder();
    PrepareHtmlEngine();
    QuorvaneApplication application(argc, argv);
    SetUpApplicationLook();
    const ProgramState program;
    SetCommandLineParameters(QCoreApplication::arguments().mid(1));
    if (StartSingleInstance() == InstanceStart::HandedOver)
        return 0;
    const LibraryScope imagingLibrary;
    ConnectLayers();
    ConnectWindows();
    int result = 0;
    {
        MainWindow window;
        LifeCycle().StartProgram();
        window.show();
        result = LifeCycle().RunMessageLoop();
    }
    return result;
}
