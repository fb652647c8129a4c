#include "sending/delivery_view.h"

#include "foundation/debug_log.h"
#include "foundation/prompts.h"
#include "foundation/settings/sending_settings.h"
#include "platform/events.h"
#include "platform/program_state.h"

#include <chrono>

quint8& SendCancelled()
{
    return Instance<DeliveryControl>().SendCancelled;
}

int DeliveryView::DelaySendingOfNextMessage(int seconds, bool allowSkip)
{
    if (seconds <= 0)
        return kPacingSendNow;
    DeliveryControl& control = Instance<DeliveryControl>();
    if (allowSkip && control.SkipAllStaggering) {
        AddToDebugLog("DelaySendingOfNextMessage", "FSkipAllStaggering is TRUE");
        return kPacingSendNow;
    }
    // The progress window's buttons act through the stop request while we wait.
    WaitUntil([&] { return control.SendCancelled != kKeepSending; }, std::chrono::seconds(seconds));
    switch (control.SendCancelled) {
    case kPauseSending: return kPacingPause;
    case kAbortSending: return kPacingAbort;
    default: return kPacingSendNow;
    }
}

void DeliveryView::RequestStop(quint8 state)
{
    DeliveryControl& control = Instance<DeliveryControl>();
    if (control.SendCancelled == state)
        return;
    const bool pause = state == kPauseSending && control.AllowPause;
    const QString question = pause ? QStringLiteral("Are you sure you want to pause delivery of your messages?\r\n\r\n"
                                                    "Note: You can restart the task later in the Sending Tasks dialog")
                                   : QStringLiteral("Are you sure you want to cancel delivery of your messages?");
    if (!Confirm(question))
        return;
    const quint8 newState = pause ? kPauseSending : kAbortSending;
    AddToDebugLog("dlgSendProgress.btnCancelClick", "New State=%d", newState);
    control.SendCancelled = newState;
}

void DeliveryView::ShowSendError(const QString& text, bool /*dialog*/)
{
    if (Instance<DeliveryControl>().HideErrorsForTask || !Instance<TSendingSettings>().ShowSendingErrors)
        return;
    ShowError(text);
}
