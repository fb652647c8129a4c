/*
 * Asks for one calendar day in a modal dialog and hands it back to the caller. PromptForDate
 * builds the dialog on the stack, sets the caption, heading and start date, runs it and reads the
 * picked day only after OK. SetDate replaces a day count of 0 or below with today, so the picker
 * needs no empty state. The caller's time of day goes around the dialog, not through it.
 */
#include "ui/members/date_edit_dialog.h"

#include "platform/clock.h"
#include "ui/controls/editor_dialog_parts.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

TdlgDateEdit::TdlgDateEdit(QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel(QStringLiteral("Specify Date:"), this)),
      lblDate(new QLabel(QStringLiteral("&Date:"), this)), dtpDate(new QDateEdit(this)),
      btnButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("dlgDateEdit"));
    setWindowTitle(QStringLiteral("Set Date"));
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lblHeading->setWordWrap(true);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    lblDate->setBuddy(dtpDate);
    btnButtons->setObjectName(QStringLiteral("btnButtons"));
    btnButtons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    btnButtons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));

    auto* form = new QFormLayout;
    form->addRow(lblDate, dtpDate);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(btnButtons);
    connect(btnButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(btnButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Sends a default DateTime through the same check as a caller's date, so a dialog shown
    // without a SetDate call still has a start.
    SetDate({});
    // Measured in characters of the dialog's font, so the width grows with a larger font.
    setMinimumWidth(fontMetrics().averageCharWidth() * 40);
}

void TdlgDateEdit::SetHeading(const QString& heading)
{
    lblHeading->setText(heading);
}

void TdlgDateEdit::SetDate(DateTime date)
{
    dtpDate->setDate(date.Days() > 0 ? date.Date() : Today().Date());
}

DateTime TdlgDateEdit::Date() const
{
    return DateTime(dtpDate->date());
}

bool PromptForDate(const QString& caption, const QString& heading, DateTime& date)
{
    TdlgDateEdit dialog(DialogOwner());
    dialog.setWindowTitle(caption);
    dialog.SetHeading(heading);
    dialog.SetDate(date);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The picker holds only a day: a date that had a time of day keeps it.
    const qint64 timeOfDay = date.Days() > 0 ? date.MSecs() - date.StartOfDay().MSecs() : 0;
    // For example, a date at 14:30 gives 52,200,000 ms, so picking a day one week later stores
    // that day at 14:30. A date not above 0 adds 0.
    date = DateTime::FromMSecs(dialog.Date().MSecs() + timeOfDay);
    return true;
}
