#pragma once

#include <QString>

// The retrieval tasks: folder-processing tasks of RetrievalTasks.ddt that the automatic retrieval runs after the
// accounts, each reading one mail folder and doing its action with each message (collecting addresses for a group,
// forwarding, reading web forms, or writing CSV rows). The task editor writes the sections; the runner reads the keys
// as stored, so an action code, an after-processing choice or an address-source text is passed on as it stands.
//
// With no active task the runner switches the tasks off (RetrievalTimer::NoActiveRetrievalTasks), and so does the
// user's Yes to disabling them after an error; a settings load and the task list's OK switch them on again.

/// Runs the tasks: with an empty name every active one, else the named one only (active or not), on the given folder
/// (as folder text) when useGivenFolder is set, else on the task's own.
void RunRetrievalTasks(const QString& taskName, bool useGivenFolder, const QString& folder);
