#pragma once

// The lists of the list's automation that Options opens: the folder-processing tasks and the auto-responder rules.
// Both are advanced functions, so each asks once, the first time, whether the user wants to go on; the answer is kept
// with the settings.

/// The folder-processing tasks of RetrievalTasks.ddt; only while the program works with the desktop mail program.
/// True when the list was closed with OK.
bool EditFolderProcessingTasks();
/// The auto-responder rules of RespondingRules.ddt. True when the list was closed with OK.
bool EditAutoResponderRules();
