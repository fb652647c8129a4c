#pragma once

#include "sending/mail_send.h"
#include "sending/run_observer.h"

// The state of the sending engine's recipient loop, shared by the files of the engine only.

/// The time of a result as the send log shows it.
QString NowText();

/// The loop's own state, for the length of one run.
struct TdmMailSend::LoopState {
    int MaximumCount = 0;
    TSendingProfile Profile;
    int Method = 0;
    int RecipientsPerMessage = 1;
    int Total = 0;
    int Processed = 0;
    /// Rows taken ahead of the connections (the pipelined run), whether they went out yet or not.
    int Taken = 0;
    int BatchCounter = 0;
    bool FirstMessage = true;
    int CurrentBatch = 0;
    /// Rows of the batch being filled, which no method has been given yet.
    QList<qint64> BatchRows;
    QString Address;
    QString Name;
    QStringList Values;
    bool Stopped = false;
    /// What the progress window is to show next: the recipient of the status line and the measured speed.
    QString Recipient;
    double SecondsPerMessage = 0;
    DisplayPace Pace;
};
