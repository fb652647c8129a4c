#pragma once

#include "ui/options/option_bindings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

/// "Advanced Options" of the database page: logging, subscriptions, vacations, names, group membership, ignored
/// domains and the star status. OK writes into the settings in memory; the settings file follows with the next save.
class TdlgOptionsDBAdvanced : public QDialog {
public:
    explicit TdlgOptionsDBAdvanced(QWidget* owner = nullptr);

    QCheckBox* chkFastDB;
    QCheckBox* chkConfirmAllSubscribes;
    QCheckBox* chkSaveSubscribeMessages;
    QCheckBox* chkMaximumVacationDays;
    QSpinBox* spnMaximumVacationDays;
    QCheckBox* chkGuessFirstLastName;
    QCheckBox* chkCanJoinMultiple;
    QCheckBox* chkAlwaysShowFailures;
    QLineEdit* edtIgnoreDomains;
    QPushButton* btnIgnoreDomains;
    QCheckBox* chkBeepOnCompletingSlowOperation;
    QComboBox* cmbStarStatusCriteria;
    QSpinBox* spnStar1Status;
    QSpinBox* spnStar2Status;
    QSpinBox* spnStar3Status;
    QLabel* lblStar1Type;
    QLabel* lblStar2Type;
    QLabel* lblStar3Type;
    QPushButton* btnAdvanced;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

    /// Shows the settings in the controls.
    void LoadSettings();
    /// Writes the controls back.
    void SaveSettings();

private:
    void UpdateStarUnits();

    OptionBindings m_bindings;
    Qt::CheckState m_fastDBShown = Qt::Unchecked;
};

/// Shows the dialog; true when closed with OK.
bool ShowDatabaseAdvancedOptions(QWidget* owner = nullptr);
