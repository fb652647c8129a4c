/*
 * Lets the user settle on a date while the edit and the calendar keep each other in step. Typed or
 * pasted text goes to FollowText, which moves the calendar; a click in the calendar goes to
 * TakeClickedDate, which rewrites the text. The text alone is the result, and PromptToEditDate
 * copies it to the caller after OK.
 */
#include "ui/controls/edit_date_dialog.h"

#include "foundation/text.h"
#include "ui/controls/editor_dialog_parts.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

EditDateDialog::EditDateDialog(QWidget* owner)
    : QDialog(owner), lblMessage(new QLabel(this)), edtDate(new QLineEdit(this)), btnPaste(MakePasteButton(this)),
      mclDateSelector(new QCalendarWidget(this))
{
    setObjectName("dlgEditDate");
    setWindowTitle("Edit Date");
    lblMessage->setObjectName("lblMessage");
    lblMessage->setWordWrap(true);
    lblMessage->setBuddy(edtDate);
    edtDate->setObjectName("edtDate");
    mclDateSelector->setObjectName("mclDateSelector");
    mclDateSelector->setToolTip("Click to select a date");
    mclDateSelector->setGridVisible(false);
    mclDateSelector->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    auto* editRow = new QHBoxLayout;
    editRow->addWidget(edtDate, 1);
    editRow->addWidget(btnPaste);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addLayout(editRow);
    layout->addWidget(mclDateSelector, 1);
    layout->addLayout(ButtonRow(*this, {}));
    setTabOrder(edtDate, btnPaste);
    setTabOrder(btnPaste, mclDateSelector);

    connect(edtDate, &QLineEdit::textChanged, this, &EditDateDialog::FollowText);
    connect(mclDateSelector, &QCalendarWidget::clicked, this, &EditDateDialog::TakeClickedDate);
    connect(btnPaste, &QPushButton::clicked, edtDate, &QLineEdit::paste);
    edtDate->setFocus();
}

// Runs on each change of the text, so half-typed dates are normal here: text that gives no date
// yields the zero default, and the calendar stays where it was.
void EditDateDialog::FollowText(const QString& text)
{
    const DateTime date = TextToTimeDef(text, {});
    if (!date.IsZero())
        mclDateSelector->setSelectedDate(date.Date());
}

// Setting the text runs FollowText in turn. That ends there, because selecting a date from code
// does not emit clicked.
void EditDateDialog::TakeClickedDate(QDate date)
{
    edtDate->setText(DateTimeText(DateTextKind::ShortDate, 0, {}, DateTime(date), false));
}

bool PromptToEditDate(const QString& caption, const QString& message, QString& dateText)
{
    EditDateDialog dialog(DialogOwner());
    dialog.setWindowTitle(caption);
    dialog.lblMessage->setText(message);
    // Set after the constructor has made the connections, so the calendar opens on the caller's
    // date if the text holds one.
    dialog.edtDate->setText(dateText);
    dialog.edtDate->selectAll();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dateText = dialog.edtDate->text();
    return true;
}
