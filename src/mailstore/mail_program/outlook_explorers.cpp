#include "mailstore/mail_program/outlook_explorers.h"

#include "foundation/debug_log.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/outbox_delivery.h"

const OutlookCommandBarControl* OutlookCommandBars::FindControl(int type, int id) const
{
    for (const OutlookCommandBarControl& control : m_controls)
        if (control.Type == type && control.Id == id)
            return &control;
    return nullptr;
}

OutlookCommandBars StoreCommandBars(const TOutlookSettings& settings, OutboxDeliveries& deliveries)
{
    const auto sendAndReceive = [&settings, &deliveries] {
        OutboxRun run = MakeOutboxRun(settings);
        run.OnItem = [](const OutboxItemOutcome& outcome) {
            AddToDebugLog("SendAndReceive", u"%s: %s %s", outcome.File, outcome.Delivered ? "sent" : "not sent",
                          outcome.Message);
        };
        deliveries.DeliverAll(run);
    };
    OutlookCommandBars bars;
    for (const int id : {kSendReceiveControlId, kSendReceiveAllControlId})
        bars.Add({.Type = kControlButton, .Id = id, .Caption = "Send/Receive", .Run = sendAndReceive});
    return bars;
}
