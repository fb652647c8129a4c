#include "app/connect_layers.h"
#include "app/instance_hand_over.h"
#include "foundation/debug_logger.h"
#include "platform/command_line.h"
#include "platform/program_state.h"
#include "ui/connect_windows.h"
#include "ui/controls/application_look.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    SetUpApplicationLook();
    const ProgramState program;
    SetCommandLineParameters(QCoreApplication::arguments().mid(1));
    if (StartSingleInstance() == InstanceStart::HandedOver)
        return 0;
    ConnectLayers();
    ConnectWindows();
    StartDebugLog();
    QMainWindow window;
    window.setWindowTitle("Quorvane");
    window.show();
    ProcessStartUpParameters();
    return QApplication::exec();
}
