#pragma once

#include <QApplication>

#include <functional>

/// The application object. An exception that escapes any event handler, timer or posted call reaches the life
/// cycle's AppException here, instead of ending the program.
class QuorvaneApplication : public QApplication {
public:
    QuorvaneApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

/// Delivers one event; an exception that escapes it goes to AppException, and the event counts as not handled.
bool DeliverGuarded(const std::function<bool()>& deliver);
