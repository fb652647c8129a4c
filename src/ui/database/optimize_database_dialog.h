#pragma once

#include "app/database_maintenance.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QSpinBox;
class TLinkLabel;

/// "Optimize Database Now" and "Automatic Optimization Settings": the maintenance tasks to run and their ages.
/// Toggle switches between the choices of the two kinds of run; OK stores the choices shown.
class TdlgOptimizeDatabase : public QDialog {
public:
    TdlgOptimizeDatabase(bool automatic, QWidget* parent = nullptr);

    /// Fills the dialog from the section in use; false, after telling the user, when that failed.
    bool LoadSettings();
    /// Stores the controls into the section in use; false, after telling the user, when that failed.
    bool SaveSettings();
    /// The choices as the controls show them.
    OptimizeChoices Choices() const;
    /// The automatic run's choices are shown: in the automatic dialog, or toggled in the other.
    bool ShowsAutomaticChoices() const { return m_automatic != m_toggled; }

    QLabel* lblLastUpdated;
    QLabel* lblDatabaseSize;
    QCheckBox* chkOptimize;
    QCheckBox* chkRepair;
    QCheckBox* chkSendingTasks;
    QSpinBox* spnSendingTasks;
    QCheckBox* chkSendingLogs;
    QSpinBox* spnSendingLogs;
    QCheckBox* chkStatistics;
    QSpinBox* spnStatistics;
    QCheckBox* chkErrors;
    QSpinBox* spnErrors;
    QCheckBox* chkDBLogs;
    QSpinBox* spnDBLogs;
    QCheckBox* chkUpdateCounts;
    QCheckBox* chkDeleteUpgradeFiles;
    TLinkLabel* lnkSelectAll;
    TLinkLabel* lnkDeselectAll;
    TLinkLabel* lnkToggle;

protected:
    void accept() override;

private:
    void ControlStatusChanged();
    void SelectAll(bool on);
    void Toggle();

    bool m_automatic;
    bool m_toggled = false;
    bool m_updateUserGroupCounts = false;
    bool m_checkForOldTempFiles = true;
};

/// Saves the settings, asks for the tasks and, on OK, runs them.
void PromptToOptimizeDatabase();
/// Edits the automatic run's choices.
void PromptToEditOptimizeSettings();

/// Makes the Options' "Optimize Now..." and its "Settings..." open these dialogs.
void ProvideOptimizeDatabaseDialogs();
