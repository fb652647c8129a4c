/*
 * Asks for the type, date and comment of a history entry, either to add one or to edit one the
 * user wrote. Both free functions use the same TdlgHistoryAdd: they preset its fields through the
 * setters, run it and read the getters after OK. ShowAddHistoryDialog returns the values and
 * writes nothing to the history, while PromptToEditHistoryEntry takes them from the located row
 * and saves them back.
 */
#include "ui/history/history_add_dialog.h"

#include "app/history_operations.h"
#include "app/program_settings.h"
#include "database/data_module.h"
#include "database/tables.h"
#include "foundation/prompts.h"
#include "members/history_codes.h"
#include "members/history_logs.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "ui/controls/date_time_picker.h"
#include "ui/controls/icons.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TdlgHistoryAdd::TdlgHistoryAdd(QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel("Add History to selected member(s)", this)),
      cmbHistoryType(new QComboBox(this)), cmbHistoryDate(new TDateTimePicker(this)),
      memComment(new QPlainTextEdit(this)),
      btnButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName("dlgHistoryAdd");
    setWindowTitle("Add History to Member");
    lblHeading->setObjectName("lblHeading");
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);
    cmbHistoryType->setObjectName("cmbHistoryType");
    cmbHistoryType->setToolTip("The type of history to record for the member");
    // The code is stored as the item's data. GetHistoryCode reads it from there and SetHistoryCode
    // searches for it, so the position of an entry in the list carries no meaning.
    for (int code = kFirstUserHistoryCode; code <= kLastUserHistoryCode; ++code)
        cmbHistoryType->addItem(ListIcon(ImageList::Toolbar16, GetHistoryImageIndex(code)), GetHistoryTitle(code),
                                code);
    cmbHistoryDate->setObjectName("cmbHistoryDate");
    cmbHistoryDate->setToolTip("The date of this history item");
    cmbHistoryDate->setCalendarPopup(true);
    memComment->setObjectName("memComment");
    memComment->setToolTip("Add an optional comment");
    // Tab moves on to the next control instead of putting a tab character into the comment.
    memComment->setTabChangesFocus(true);
    // The filter sees the keys before the text edit does, which lets eventFilter turn Enter into
    // OK.
    memComment->installEventFilter(this);
    btnButtons->setObjectName("btnButtons");
    btnButtons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    btnButtons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");

    auto* form = new QFormLayout;
    const auto row = [&](const char* caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    row("&Type:", cmbHistoryType);
    row("&Date:", cmbHistoryDate);
    row("&Comment:", memComment);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addLayout(form, 1);
    layout->addWidget(btnButtons);
    resize(440, 260);

    SetHistoryDate(Now());
    // Presets the type remembered from the last OK. Callers that want another one set it after the
    // constructor, which then wins.
    SetHistoryCode(Instance<TProgramSettings>().DefaultAddHistoryType);
    connect(btnButtons, &QDialogButtonBox::accepted, this, [this] { btnOKClick(); });
    connect(btnButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setTabOrder(cmbHistoryType, cmbHistoryDate);
    setTabOrder(cmbHistoryDate, memComment);
}

bool TdlgHistoryAdd::eventFilter(QObject* watched, QEvent* event)
{
    // Enter confirms the dialog; the comment takes no line breaks.
    if (watched == memComment && event->type() == QEvent::KeyPress) {
        // The event type was tested above, so the cast to QKeyEvent holds.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnOKClick();
            // Reports the key as handled; otherwise the edit would still insert a line break when
            // the check in btnOKClick has kept the dialog open.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int TdlgHistoryAdd::GetHistoryCode() const
{
    return cmbHistoryType->currentData().toInt();
}

void TdlgHistoryAdd::SetHistoryCode(int code)
{
    const int index = cmbHistoryType->findData(code);
    // findData returns -1 for a code that is not in the list, and the first entry then stands in
    // for it.
    cmbHistoryType->setCurrentIndex(index < 0 ? 0 : index);
}

DateTime TdlgHistoryAdd::GetHistoryDate() const
{
    return DateTime(cmbHistoryDate->dateTime());
}

void TdlgHistoryAdd::SetHistoryDate(DateTime date)
{
    cmbHistoryDate->setDateTime(date.ToQDateTime());
}

QString TdlgHistoryAdd::GetComment() const
{
    return memComment->toPlainText();
}

void TdlgHistoryAdd::SetComment(const QString& comment)
{
    memComment->setPlainText(comment);
}

void TdlgHistoryAdd::btnOKClick()
{
    // This one type needs a comment. A comment of spaces counts as empty because the text is
    // trimmed for the test, though it is stored untrimmed.
    if (GetHistoryCode() == HistoryCode::OtherCustomerHistory && GetComment().trimmed().isEmpty()) {
        ShowInformation("You need to specify a comment for this history type.");
        return;
    }
    // Remembered on OK but not on Cancel. Editing an existing entry goes through here too, so the
    // type chosen there also becomes the next default.
    Instance<TProgramSettings>().DefaultAddHistoryType = GetHistoryCode();
    accept();
}

AddHistoryChoice ShowAddHistoryDialog(QWidget* owner, const QString& caption, const QString& heading, int defaultCode)
{
    TdlgHistoryAdd dialog(owner);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    if (!heading.isEmpty())
        dialog.lblHeading->setText(heading);
    // A code of 0 or less means that the caller has no wish, and the remembered type stays.
    if (defaultCode > 0)
        dialog.SetHistoryCode(defaultCode);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return {.Accepted = true,
            .Code = dialog.GetHistoryCode(),
            .Comment = dialog.GetComment(),
            .Date = dialog.GetHistoryDate()};
}

bool PromptToEditHistoryEntry(QWidget* owner, int historyId)
{
    // Has to come first: the reads below take their values from the table's current row, which
    // this call moves to the wanted entry.
    if (!LocateEditableHistoryRow(historyId))
        return false;
    const Table& history = dmQV().tblHistory;
    TdlgHistoryAdd dialog(owner);
    dialog.lblHeading->setText("Edit history of selected member");
    // Replaces the remembered type that the constructor selected with the type of the row.
    dialog.SetHistoryCode(history.Get(History::HistoryCode));
    dialog.SetHistoryDate(history.Get(History::Date));
    dialog.SetComment(history.Get(History::Detail));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    SaveCurrentUserHistory(dialog.GetHistoryCode(), dialog.GetHistoryDate(), dialog.GetComment());
    return true;
}
