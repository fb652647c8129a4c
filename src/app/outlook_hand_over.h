#pragma once

#include <QString>
#include <QStringList>

// What the toolbar add-in hands the program: one EntryID of the mail store, or the path of a list file of EntryIDs,
// one a line, that the add-in wrote into its temporary folder as "~EIDTEMP.eid" (or "~EIDTEMP_2.eid" and on), or
// a message that it saved as "~Outlook.html" (or "~Outlook_2.html" and on). The add-in never deletes these files:
// the program deletes each once it has read it, before acting on what it read, so that a failure afterwards does
// not leave it behind.

// The windows that the hand-over opens are the program's (MainWindowDialogs in app/main_window_services.h).

/// The EntryIDs that the argument stands for: the lines of the file that it names (deleted when the add-in wrote
/// it), or the argument itself. Empty lines are passed over.
QStringList HandedOverEntryIDs(const QString& entryIDOrListFile);

/// Forwards the message of the EntryID to the groups that the user chooses, as a sending task from the
/// administrator. True when the task was made; errors are shown.
bool ForwardOutlookMessage(const QString& entryID);
/// Opens a new message to the addresses of the items; errors are shown.
void ProcessOutlookSelection(const QString& entryIDOrListFile);
/// Hands the items to the address collection: mode 1 lets the user choose the parts of the messages first, mode 0
/// collects at once. Errors are shown.
void AddOutlookSelection(const QString& entryIDOrListFile, int mode);

/// A message that the add-in saved for the program to open: "~Outlook.html" or "~Outlook_<n>.html".
bool IsHandedOverMessageFile(const QString& fileName);
/// Opens that message as a new message and deletes the file once the message window has read it.
void OpenHandedOverMessage(const QString& fileName);
