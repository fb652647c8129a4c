#include "app/instance_hand_over.h"

#include "app/parameter_services.h"
#include "foundation/debug_log.h"
#include "foundation/files.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "platform/single_instance.h"

#include <QLockFile>
#include <QTimer>

namespace {

constexpr char16_t kMinimalSwitch[] = u"/M";
constexpr char16_t kTraySwitch[] = u"/TRAY";
constexpr char16_t kCheckSwitch[] = u"/C";
constexpr int kClaimTimeoutMs = 10'000;

/// Within the quiet span of the last accepted hand-over. A tick count below it (a clock that went back) is not.
bool WithinQuietSpan(qint64 now, qint64 last)
{
    return last != 0 && now >= last && now - last < kHandOverQuietMs;
}

}  // namespace

HandOverState::HandOverState() = default;
HandOverState::~HandOverState() = default;

bool OneInstanceCheckInstances()
{
    return HasSwitch(u"/NEW");
}

InstanceStart StartSingleInstance()
{
    if (OneInstanceCheckInstances())
        return InstanceStart::Run;
    const QString dataFolder = UserDataFolder();
    if (dataFolder.isEmpty())
        return InstanceStart::Run;
    const QString socketPath = SingleInstanceSocketPath(dataFolder);
    // Two starts at the same moment would both find nobody listening; the lock lets one of them in at a time.
    QLockFile claim(socketPath + ".lock");
    if (!claim.tryLock(kClaimTimeoutMs))
        AddToDebugLog("StartSingleInstance", "Cannot lock %s", claim.fileName());
    switch (HandOverToRunningInstance(socketPath, CommandLineParameters())) {
    case HandOverResult::HandedOver: return InstanceStart::HandedOver;
    case HandOverResult::Unanswered:
        // It runs, but is busy or hung: a second program on the same list would be worse than none.
        AddToDebugLog("StartSingleInstance", "The running program did not confirm the parameters");
        return InstanceStart::HandedOver;
    case HandOverResult::Foreign:
        AddToDebugLog("StartSingleInstance", "The socket %s belongs to another user", socketPath);
        return InstanceStart::Run;
    case HandOverResult::NoneRunning: break;
    }
    HandOverState& state = Instance<HandOverState>();
    state.Server = std::make_unique<SingleInstanceServer>(OneInstanceInstanceStarted);
    if (!state.Server->Listen(socketPath)) {
        AddToDebugLog("StartSingleInstance", "Cannot listen on %s", socketPath);
        state.Server.reset();
    }
    return InstanceStart::Run;
}

void OneInstanceInstanceStarted(const QStringList& parameters)
{
    AddToDebugLog("OneInstanceInstanceStarted", "Start");
    HandOverState& state = Instance<HandOverState>();
    const qint64 now = TickCount();
    if (WithinQuietSpan(now, state.LastHandOverTick))
        return;
    state.LastHandOverTick = now;
    const StartParameters received = StartParameters::FromList(parameters);
    ParameterServices& services = Instance<ParameterServices>();
    if (services.TrayIconVisible() && !received.Has(kTraySwitch))
        services.RestoreFromTray();
    if (parameters.isEmpty() || services.MainWindowActive()) {
        services.BringToFront();
        DelayedProcessParams(received);
    } else {
        // One of the main window's dialogs is open: the parameters would act behind it.
        Beep();
    }
}

void DelayedProcessParams(const StartParameters& parameters)
{
    HandOverState& state = Instance<HandOverState>();
    if (state.ParamsPending) {
        AddToDebugLog("DelayedProcessParams", "Pending ProcessParams");
        return;
    }
    AddToDebugLog("DelayedProcessParams", "Param1: %s", parameters.P1);
    AddToDebugLog("DelayedProcessParams", "Param2: %s", parameters.P2);
    if (parameters.P1.isEmpty() || SameSwitchText(parameters.P1, kMinimalSwitch))
        return;
    state.Hourglass = ShowHourglass();
    state.PendingParam1 = parameters.P1;
    state.PendingParam2 = parameters.P2;
    state.PendingParam3 = parameters.P3;
    state.ParamsPending = true;
    QTimer::singleShot(0, &state.PostedCalls, [] { WMProcessStartUpParams(); });
}

void WMProcessStartUpParams()
{
    HandOverState& state = Instance<HandOverState>();
    AddToDebugLog("WMProcessStartUpParams", "calling ProcessParams");
    // Cleared however the dispatcher ends, so that the next hand-over is not dropped for the rest of the run.
    struct Finish {
        HandOverState& State;
        ~Finish()
        {
            State.ParamsPending = false;
            State.Hourglass.reset();
        }
    } finish{state};
    ProcessParams({.P1 = state.PendingParam1, .P2 = state.PendingParam2, .P3 = state.PendingParam3});
}

void ProcessStartUpParameters()
{
    const StartParameters parameters = StartParameters::FromList(CommandLineParameters());
    if (!SameSwitchText(parameters.P1, kCheckSwitch))
        DelayedProcessParams(parameters);
}
