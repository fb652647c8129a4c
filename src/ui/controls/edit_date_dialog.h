#pragma once

#include <QDialog>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;

/// "Edit Date": a date typed, pasted or clicked in a calendar. The text is the caller's to check.
class EditDateDialog : public QDialog {
public:
    explicit EditDateDialog(QWidget* owner = nullptr);

    QLabel* lblMessage;
    QLineEdit* edtDate;
    QPushButton* btnPaste;
    QCalendarWidget* mclDateSelector;

private:
    void FollowText(const QString& text);
    void TakeClickedDate(QDate date);
};

/// True on OK, with the text of the edit as typed.
bool PromptToEditDate(const QString& caption, const QString& message, QString& dateText);
