#pragma once

#include <QString>

// The list's maintenance: one run of the tasks the user chose, each with its age in months. There are two sets of
// choices in Settings.ini: "Optimize_Defaults" for a run started by hand and "Optimize_Settings" for the automatic
// run that the daily tasks start every AutomatedDBOptimizeFrequency days. The automatic run shows no window.

/// The tasks of one run and their ages in months (a month counts as 30 days; 0 months takes every row).
struct OptimizeChoices {
    bool Optimize = true;  ///< Repack to recover unused disk space.
    bool Repair = true;
    bool SendingTasks = true;
    int SendingTasksMonths = 3;
    bool SendingLogs = true;
    int SendingLogsMonths = 36;
    bool Statistics = false;
    int StatisticsMonths = 36;
    bool Errors = false;
    int ErrorsMonths = 12;
    bool DBLogs = false;  ///< Archive the history.
    int DBLogsMonths = 36;
    bool UpdateCounts = false;
    /// Offered only in a run by hand while the list's folder has an "UpgradeBackup" folder; never stored.
    bool DeleteUpgradeFiles = false;
    // Kept in "Optimize_Settings" only, and shown by no control.
    bool UpdateUserGroupCounts = false;
    bool CheckForOldTempFiles = true;
};

/// The section of a set of choices: the automatic run's, or those of a run started by hand.
QString OptimizeSection(bool automatic);

/// Reads a set of choices, with the defaults for missing keys; the two hidden keys always come from the
/// automatic run's section. Raises EError when the settings file cannot be read.
OptimizeChoices LoadOptimizeChoices(bool automatic);
/// Writes a set of choices into its section and the hidden keys into the automatic run's section. Raises EError
/// when the file cannot be written.
void SaveOptimizeChoices(const OptimizeChoices& choices, bool automatic);

/// The list's folder has the backup that an upgrade left.
bool HasUpgradeBackup();

/// The run itself. A chosen step that fails or is cancelled ends the run; the last-run date is set first.
void PerformSelectedOptimizationTasks(const OptimizeChoices& choices, bool automatic);

/// The automatic run of the daily tasks: saves the settings, reads the automatic choices and runs them, with no
/// window. An error reading the choices is shown and nothing runs.
void PerformAutomaticOptimization();
