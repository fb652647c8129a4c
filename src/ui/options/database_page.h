#pragma once

#include "ui/options/options_page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class NoDatabaseOptimisationDialogs;

/// The list's maintenance dialog (ui/database/optimize_database_dialog.h), which ConnectWindows provides. Until a
/// window provides it, NoDatabaseOptimisationDialogs stands in and the buttons that open it stay hidden.
class DatabaseOptimisationDialogs {
public:
    using Standby = NoDatabaseOptimisationDialogs;

    virtual ~DatabaseOptimisationDialogs() = default;
    virtual bool Provided() const = 0;
    /// Runs the maintenance now, after the user chose its tasks.
    virtual void PromptToOptimizeDatabase() = 0;
    /// The tasks of the automatic maintenance.
    virtual void PromptToEditOptimizeSettings() = 0;
};

/// No maintenance dialog: its buttons stay hidden.
class NoDatabaseOptimisationDialogs : public DatabaseOptimisationDialogs {
public:
    bool Provided() const override { return false; }
    void PromptToOptimizeDatabase() override {}
    void PromptToEditOptimizeSettings() override {}
};

/// "Database": how the list file is used, the automatic search, the per-database settings, optimisation, the rules
/// for members and the back-up.
class DatabasePage : public OptionsPage {
public:
    explicit DatabasePage(OptionsDialogContext& context);

    QString Caption() const override { return "Database"; }
    QString HelpTopic() const override { return "Database_Options.htm"; }
    void Load() override;
    CheckResult Check(OptionsCheck check) override;
    void WriteBack(OptionsWriteBack piece) override;
    QList<QWidget*> WidthFollowers() const override;

    QGroupBox* grpDatabase;
    QComboBox* cmbDBUsageProfile;
    QCheckBox* chkAutoSearch;
    QCheckBox* chkEachDBHasOwnSettings;
    QCheckBox* chkOptimizeAuto;
    QSpinBox* spnOptimizeFrequency;
    QPushButton* btnOptimizeSettings;
    QPushButton* btnOptimizeNow;
    QGroupBox* grpMembers;
    QCheckBox* chkFixEmailErrors;
    QCheckBox* chkGuessCountryAndLanguage;
    QCheckBox* chkAllowEntriesWithoutEmail;
    QCheckBox* chkAllowDuplicateEmailAddresses;
    QCheckBox* chkDontSendToDuplicateEmailAddresses;
    QGroupBox* grpBackUp;
    QComboBox* cmbAutoBackUp_;
    QCheckBox* chkBackUpToFolder_;
    QLineEdit* edtBackUpFolder_;
    QPushButton* btnFileBackUp;
    QCheckBox* chkBackUpToEmail_;
    QLineEdit* edtEmailBackUp_;
    QPushButton* btnSpecifyBackUpEmail;
    QPushButton* btnDBAdvanced;

private:
    void UpdateEnabling();
    /// What "Only send once to duplicate addresses" means while duplicates may or may not be allowed.
    bool SendToDuplicates() const;
    /// Stores the rules for members, telling of those switched off.
    void StoreMemberRules();
    /// Switches the per-database settings and takes the settings in use along to the new folder.
    void SwitchOwnSettings(bool own);

    OptionBindings m_usage;
    OptionBindings m_search;
    OptionBindings m_optimisation;
    OptionBindings m_backUp;
};
