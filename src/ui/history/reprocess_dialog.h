#pragma once

#include "app/history_operations.h"

#include <QDialog>

#include <optional>

class DataGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TVtjvCheckTreeViewComboBox;

/// "Reprocess Failure": one failed request of the processing errors, submitted again as it was or changed, as an
/// addition, a removal or a change of address; with an errors grid the user steps through its rows.
class TdlgReprocess : public QDialog {
public:
    explicit TdlgReprocess(QWidget* owner = nullptr);

    void SetErrorGrid(DataGrid* grid) { m_errorGrid = grid; }
    /// Shows the errors cursor's current row; false when it cannot.
    bool LoadCurrentError();
    /// Submits the row shown again; without interactive nothing is asked or told.
    bool Reprocess(bool interactive);
    /// 1 add, -1 remove, 5 update, -9 none chosen.
    int GetAction() const;
    void SetErrorType(int errorType);
    QString GetGroupText() const;
    void SetGroupText(const QString& text);
    void UpdateAckOptions();
    /// What the controls say, as the request to submit.
    ErrorReprocessing Request() const;

    QLabel* lblDate;
    QLabel* lblError;
    QPlainTextEdit* memDetails;
    QComboBox* cmbAction;
    QLabel* lblEmail;
    QComboBox* cmbEmail;
    QLabel* lblGroup;
    TVtjvCheckTreeViewComboBox* cmbGroup;
    QComboBox* cmbNewEmail;
    QCheckBox* chkIgnoreRules;
    QCheckBox* chkSendAcknowledgement;
    QCheckBox* chkSendDoubleOptIn;
    QPushButton* btnok;
    QPushButton* btnCancel;
    QPushButton* btnPrior;
    QPushButton* btnNext;
    QPushButton* btnDelete;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cmbActionChange();
    void btnokClick();
    void Step(bool forward);
    void btnDeleteClick();
    void DeleteShownError();

    DataGrid* m_errorGrid = nullptr;
    std::optional<ErrorReprocessing> m_error;
    bool m_removeTree = false;
};
