#pragma once

class TRetrievalRun;

// Retrieval from the desktop mail store: a folder of the store read as the mail program's folder. The loop walks the
// folder from its last message to its first, so that a message moved or deleted along the way does not shift those
// still to come; a message that went away meanwhile (the sync tool removed it) is skipped.
//
// An account whose after-processing action is "leave" (only older settings hold it) is read as a marking account:
// only unread messages are processed and each is marked read, so that it is neither deleted nor handled again in
// every run.

/// The account's folder, message by message, through the classification; then moved, marked read or deleted.
void RetrieveOutlookMessages(TRetrievalRun& run);

/// The e-mail program's Inbox through its simple messaging interface: each message through the classification, then
/// deleted (after the next search) or marked read as the account says; an unhandled one is left.
void RetrieveEmailSoftwareMessages(TRetrievalRun& run);
