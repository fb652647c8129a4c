#pragma once

#include "app/sending_timer.h"

// The mail program's folders that the sending timer looks at, answered from the desktop mail store: the Outbox and
// Drafts are its Maildir folders, and sending what waits in the Outbox hands each message to msmtp through the
// account of its sender (mailstore/outbox_delivery.h). What each message came to goes to the send log, so that a
// refusal reads there in msmtp's words.

class DesktopMailbox : public OutlookMailbox {
public:
    int OutboxItemCount() override;
    int DraftsItemCount() override;
    /// Sends what waits in the Outbox; nothing while msmtp has no account or another delivery is under way.
    void DeliverNow() override;
};

/// Makes the desktop store the program's mail program.
void ConnectDesktopMailbox();
