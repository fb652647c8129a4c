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

int main(int argc, char* argv[])
{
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
