#pragma once

#include "app/parameter_processor.h"

#include <QObject>
#include <QStringList>

#include <memory>

class HourglassHandler;
class SingleInstanceServer;

// Only one program runs for a data folder: a later start hands its parameters to the running one and ends. The
// running program takes them on its event loop and runs the dispatcher from a posted call, never inside the
// hand-over itself nor while its main window is being shown.

/// A later start that comes within this span of the last accepted one is ignored: a scheduler or a toolbar that
/// starts the program twice must not run the same work twice.
inline constexpr qint64 kHandOverQuietMs = 5000;

/// The hand-over's state for the length of the run; Instance<HandOverState>().
struct HandOverState {
    qint64 LastHandOverTick = 0;  ///< When the last hand-over was accepted; 0 before the first.
    bool ParamsPending = false;   ///< The dispatcher has been posted and has not finished.
    QString PendingParam1;
    QString PendingParam2;
    QString PendingParam3;
    std::shared_ptr<HourglassHandler> Hourglass;
    /// Posted calls belong to it, so that they are dropped with the program's state.
    QObject PostedCalls;
    std::unique_ptr<SingleInstanceServer> Server;

    HandOverState();
    ~HandOverState();
};

/// Whether to ignore a program that is running already: "/NEW" among the first four parameters starts a further one.
bool OneInstanceCheckInstances();

enum class InstanceStart {
    Run,         ///< This is the running program now.
    HandedOver,  ///< Another program of this data folder took the parameters: this start ends.
};

/// Run first thing at start-up, with the command line set: either hands the parameters to the program that is
/// running already, or makes this program the one that later starts reach.
InstanceStart StartSingleInstance();

/// The parameters of a later start reach the running program here.
void OneInstanceInstanceStarted(const QStringList& parameters);

/// Keeps the parameters and posts the dispatcher for them, unless there is nothing to do or a call is pending.
void DelayedProcessParams(const StartParameters& parameters);
/// The posted dispatcher.
void WMProcessStartUpParams();

/// When the main window is first shown: its own parameters go to the dispatcher unless the start-up's timer runs
/// them ("/C").
void ProcessStartUpParameters();
