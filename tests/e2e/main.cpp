#include "tests/support/program_test.h"
#include "ui/controls/application_look.h"
#include "ui/editor/html_control.h"
#include "ui/main/quorvane_application.h"

int main(int argc, char* argv[])
{
    IsolateTestProcess();
    testing::InitGoogleMock(&argc, argv);
    PrepareHtmlEngine();
    // The program's own application object, so that a real window run here handles its events as in the program.
    QuorvaneApplication application(argc, argv);
    SetUpApplicationLook();
    return RUN_ALL_TESTS();
}
