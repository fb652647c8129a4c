#pragma once

#include "platform/date_time.h"

#include <QDialog>
#include <QString>

class QDateEdit;
class QDialogButtonBox;
class QLabel;

/// "Set Date": one date, such as the join date of a membership.
class TdlgDateEdit : public QDialog {
public:
    explicit TdlgDateEdit(QWidget* owner = nullptr);

    void SetHeading(const QString& heading);
    /// A date above 0 starts the picker there, any other today.
    void SetDate(DateTime date);
    DateTime Date() const;

    QLabel* lblHeading;
    QLabel* lblDate;
    QDateEdit* dtpDate;
    QDialogButtonBox* btnButtons;
};

/// Asks for a date under the caption and heading, starting at the date (today when it is not above 0). OK puts the
/// picked date, with the time of day the date had, into it and gives true; Cancel leaves it.
bool PromptForDate(const QString& caption, const QString& heading, DateTime& date);
