/*
 * Isolates the process, prepares the HTML engine before QApplication exists, sets the look and
 * runs all tests.
 */
#include "tests/support/program_test.h"
#include "ui/controls/application_look.h"
#include "ui/editor/html_control.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    IsolateTestProcess();
    testing::InitGoogleMock(&argc, argv);
    PrepareHtmlEngine();
    const QApplication application(argc, argv);
    SetUpApplicationLook();
    return RUN_ALL_TESTS();
}
