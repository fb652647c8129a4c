#include "tests/support/program_test.h"

#include <QGuiApplication>

int main(int argc, char* argv[])
{
    IsolateTestProcess();
    testing::InitGoogleMock(&argc, argv);
    const QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
