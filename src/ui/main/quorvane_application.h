#pragma once

#include <QApplication>

/// The application object. An exception that escapes any event handler, timer or posted call reaches the life
/// cycle's AppException here, instead of ending the program.
class QuorvaneApplication : public QApplication {
public:
    QuorvaneApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
