#pragma once

#include "ui/options/options_page.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QToolButton;

/// "Email Processing": the retrieval accounts, which are changed at once, the checking schedule, the daily tasks and
/// the processing of web-form submissions. Like the accounts, what the schema editor and the folder-processing tasks
/// save is saved at once, and Cancel does not undo it.
class OptionsEmailProcessingPage : public OptionsPage {
public:
    explicit OptionsEmailProcessingPage(OptionsDialogContext& context);

    QString Caption() const override { return "Email Processing"; }
    QString HelpTopic() const override { return "index18.htm"; }
    void Load() override;
    void AfterLoad() override;
    CheckResult Check(OptionsCheck check) override;
    QList<QWidget*> WidthFollowers() const override;

    /// Fills the account list from the retrieval accounts, each item checked when its account is enabled.
    void FillAccountList();

    QGroupBox* grpRetrieval;
    QLabel* lblRetrievalAccounts;
    QListWidget* cbxRetrievalAccounts;
    QPushButton* btnAddAccount;
    QPushButton* btnEditAccount;
    QPushButton* btnRemoveAccount;
    QToolButton* btnAccountUp;
    QToolButton* btnAccountDown;
    QCheckBox* chkAutoCheck;
    QSpinBox* spnAutoCheckDelay;
    QLabel* lblAutoCheckMinutes;
    QCheckBox* chkAutoCheckIgnoreHours;
    QTimeEdit* dtpAutoCheckIgnoreHoursStart;
    QLabel* lblAutoCheckIgnoreAnd;
    QTimeEdit* dtpAutoCheckIgnoreHoursEnd;
    QLabel* lblDailyTasksTime;
    QTimeEdit* dtpDailyTasksTime;
    QGroupBox* grpWebForms;
    QCheckBox* chkProcessWebFormMessages;
    QLabel* lblWebFormFormat;
    QComboBox* cmbWebFormFormat;
    QPushButton* btnEditWebFormFormat;
    QPushButton* btnCreateWebForm;
    QPushButton* btnFolderProcessingTasks;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BindControls();
    void Connect();
    void UpdateButtons();
    void UpdateScheduleEnabling();
    void AccountChecked(int row, bool checked);
    void AddAccount();
    void EditAccount();
    void MoveAccount(bool up);
    void RemoveAccount();
    void RefreshItem(int row);
    void FillWebFormCombo(const QString& schemaName);
    void WebFormSchemaChosen(int index);
    QString ChosenSchema() const;
    void UpdateWebFormEnabling();
    void EditWebFormFormat();
    void CreateWebForm();

    bool m_filling = false;
    QStringList m_schemaItems;  ///< The texts of the schema choice's items, as the schema routines know them.
    int m_schemaIndex = 0;      ///< The schema chosen last, which the create item falls back to.
};

std::unique_ptr<OptionsPage> MakeEmailProcessingPage(OptionsDialogContext& context);
