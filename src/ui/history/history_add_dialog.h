#pragma once

#include "app/main_window_services.h"
#include "platform/date_time.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class TDateTimePicker;

/// "Add History to Member": a type of the history that the user writes, its date and a comment. The type chosen
/// last (DefaultAddHistoryType) is preselected.
class TdlgHistoryAdd : public QDialog {
public:
    explicit TdlgHistoryAdd(QWidget* owner = nullptr);

    int GetHistoryCode() const;
    /// The first type when the code is none of them.
    void SetHistoryCode(int code);
    DateTime GetHistoryDate() const;
    void SetHistoryDate(DateTime date);
    QString GetComment() const;
    void SetComment(const QString& comment);

    QLabel* lblHeading;
    QComboBox* cmbHistoryType;
    TDateTimePicker* cmbHistoryDate;
    QPlainTextEdit* memComment;
    QDialogButtonBox* btnButtons;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnOKClick();
};

/// The add-history dialog with its caption, heading and preselected code, for the member windows.
AddHistoryChoice ShowAddHistoryDialog(QWidget* owner, const QString& caption, const QString& heading, int defaultCode);

/// Edits the history row of that Index (-1 the current row) in the dialog, when the user wrote it. True when the
/// row was changed. Raises EError "The selected history record could not be located" for an unknown ID.
bool PromptToEditHistoryEntry(QWidget* owner, int historyId);
