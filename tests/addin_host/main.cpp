/*
 * Isolates the process before Qt starts, then runs the registered tests.
 */
#include "tests/support/program_test.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    IsolateTestProcess();
    testing::InitGoogleMock(&argc, argv);
    const QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
