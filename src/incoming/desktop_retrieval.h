#pragma once

#include <QString>

class TRetrievalRun;
struct SimpleMapiMessage;
enum class SimpleMapiDisposal;

// Retrieval from the desktop mail store: a folder of the store read as the mail program's folder. The loop walks the
// folder from its last message to its first, so that a message moved or deleted along the way does not shift those
// still to come; a message that went away meanwhile (the sync tool removed it) is skipped. A message that was
// handled but could not be moved, marked or deleted ends the run, so that it is not handled again and again in one
// run; it stays where it is and is handled again in the next.
//
// An account whose after-processing action is "leave" (only older settings hold it) is read as a marking account:
// only unread messages are processed and each is marked read, so that it is neither deleted nor handled again in
// every run.
//
// The stored copy of a message, where the settings keep one, is the message file as the store keeps it (".eml").

/// The account's folder, message by message, through the classification; then moved, marked read or deleted.
void RetrieveOutlookMessages(TRetrievalRun& run);

/// The e-mail program's Inbox through its simple messaging interface, logged on with the profile that the run's host
/// gives: each message through the classification, then deleted (after the next search) or marked read as the account
/// says; an unhandled one is left.
void RetrieveEmailSoftwareMessages(TRetrievalRun& run);

/// The run's progress before each search of the Inbox; cancel follows the run's cancel state.
void OnMAPIProgress(TRetrievalRun& run, int count, bool& cancel);
/// One message of the Inbox through the classification; what becomes of it then.
SimpleMapiDisposal SMAPIMessageFound(TRetrievalRun& run, const SimpleMapiMessage& message);
