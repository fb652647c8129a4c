/*
 * Builds and runs the window that reports how a finished sending task went. The constructor fills
 * it once from a copy of the details, and the outcome code selects caption, heading and icon while
 * OfferResend selects between a Yes/No question and a plain Close button. Resending and deleting
 * go by the task ID to functions elsewhere in the program, and the window closes itself only when
 * they report success. The log link looks the file up at the moment of the click and hands it to
 * the registered SendTaskWindows.
 */
#include "ui/sending/send_summary_dialog.h"

#include "app/send_summary_actions.h"
#include "database/database_copy.h"
#include "foundation/date_routines.h"
#include "foundation/prompts.h"
#include "platform/program_state.h"
#include "ui/controls/link_label.h"
#include "ui/sending/send_task_windows.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

// Both text pointers refer to string literals, so the struct can be returned by value and nobody
// has to free them.
struct OutcomeTexts {
    const char* Caption;
    const char* Heading;
    QStyle::StandardPixmap Icon;
};

// Only 0 and 1 have texts of their own; any other number, such as 2 or -1, is presented as a
// failure.
OutcomeTexts TextsOfOutcome(int outcome)
{
    switch (outcome) {
    case 0:
        return {"Sending Summary - Success", "A Sending Task has Completed Successfully",
                QStyle::SP_MessageBoxInformation};
    case 1:
        return {"Sending Summary - Errors Encountered", "A Sending Task has Completed with Errors",
                QStyle::SP_MessageBoxWarning};
    default: return {"Sending Summary - Failed", "A Sending Task has Failed!", QStyle::SP_MessageBoxCritical};
    }
}

// Plain text format matters because subjects and names come from the user: a subject such as
// "<b>Sale</b>" is shown with its brackets instead of being rendered as rich text. The text can be
// selected with the mouse for copying.
QLabel* ValueLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

}  // namespace

TdlgSendSummary::TdlgSendSummary(const SendSummaryDetails& details)
    // A window of its own, with its own entry in the task bar: it stays open beside the program.
    : QDialog(nullptr, Qt::Window), m_details(details), lblHeading(new QLabel(this)), lblTaskCaption(new QLabel(this)),
      lblTask(ValueLabel("lblTask", {}, this)), lblLogFileCaption(new QLabel("Log File:", this)),
      lnkLogFile(new TLinkLabel({}, this)),
      lblResend(new QLabel("Do you want to re-attempt delivery to failed recipients now?", this)),
      btnYes(new QPushButton("&Yes", this)), btnClose(new QPushButton(this)),
      btnDeleteTask(new QPushButton("&Delete Task", this))
{
    // The main window counts this window as itself: automatic work goes on while it is the active one.
    setObjectName("dlgSendSummary");
    // Closing frees the object, so it must be created with new, and a pointer kept to it is
    // invalid once the user closes it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Left open when the main window closes, it must not keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(false);

    const OutcomeTexts texts = TextsOfOutcome(details.Outcome);
    setWindowTitle(texts.Caption);
    auto* picture = new QLabel(this);
    picture->setObjectName("imgOutcome");
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    picture->setPixmap(style()->standardIcon(texts.Icon, nullptr, this).pixmap(size, size));
    picture->setAlignment(Qt::AlignTop);
    lblHeading->setObjectName("lblHeading");
    lblHeading->setText(texts.Heading);
    QFont big = lblHeading->font();
    big.setBold(true);
    // The heading is a fifth larger than the default font, so 10 points become 12.
    big.setPointSizeF(big.pointSizeF() * 1.2);
    lblHeading->setFont(big);

    // The name is shown only when it says more than the subject. "June News" with the subject
    // "june news" counts as equal and appears under "Task Subject:"; an empty name does too.
    const bool bySubject =
        details.TaskName.isEmpty() || details.TaskName.compare(details.Subject, Qt::CaseInsensitive) == 0;
    lblTaskCaption->setObjectName("lblTaskCaption");
    lblTaskCaption->setText(bySubject ? "Task Subject:" : "Task Name:");
    lblTask->setText(bySubject ? details.Subject : details.TaskName);

    auto* form = new QFormLayout;
    form->addRow(lblTaskCaption, lblTask);
    form->addRow("Success Rate:", ValueLabel("lblSuccessRate", details.SuccessRate, this));
    form->addRow("Created:", ValueLabel("lblCreated", FriendlyDateText(details.CreateDate), this));
    form->addRow("Recipients:", ValueLabel("lblRecipients", details.RecipientsText, this));
    form->addRow("Profile:", ValueLabel("lblProfile", details.ProfileName, this));
    lblLogFileCaption->setObjectName("lblLogFileCaption");
    lnkLogFile->setObjectName("lnkLogFile");
    form->addRow(lblLogFileCaption, lnkLogFile);
    // Caption and link are hidden together when there is no log, so the form shows no row with an
    // empty value.
    const bool hasLog = !details.SendLogFile.isEmpty();
    if (hasLog) {
        // The link shows just the file name to stay short; the full stored path is in the tool
        // tip.
        lnkLogFile->setText(QFileInfo(details.SendLogFile).fileName());
        lnkLogFile->setToolTip(details.SendLogFile);
    }
    lblLogFileCaption->setVisible(hasLog);
    lnkLogFile->setVisible(hasLog);
    connect(lnkLogFile, &TLinkLabel::Clicked, this, &TdlgSendSummary::lnkLogFileClick);

    lblResend->setObjectName("lblResend");
    lblResend->setWordWrap(true);
    lblResend->setVisible(details.OfferResend);

    auto* message = new QVBoxLayout;
    message->addWidget(lblHeading);
    message->addSpacing(fontMetrics().lineSpacing() / 2);
    message->addLayout(form);
    message->addSpacing(fontMetrics().lineSpacing() / 2);
    message->addWidget(lblResend);
    message->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addSpacing(fontMetrics().averageCharWidth() * 2);
    top->addLayout(message, 1);

    btnDeleteTask->setObjectName("btnDeleteTask");
    btnDeleteTask->setIcon(QIcon::fromTheme("edit-delete"));
    // Focus on this button must not make it the default one; the default stays with Yes or Close.
    btnDeleteTask->setAutoDefault(false);
    btnYes->setObjectName("btnYes");
    btnYes->setVisible(details.OfferResend);
    btnClose->setObjectName("btnClose");
    // The same button answers the question with "No" when a resend is offered and is a plain
    // "Close" otherwise. Either way it rejects the dialog and leaves the task alone.
    btnClose->setText(details.OfferResend ? "&No" : "&Close");
    (details.OfferResend ? btnYes : btnClose)->setDefault(true);
    connect(btnYes, &QPushButton::clicked, this, &TdlgSendSummary::btnYesClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDeleteTask, &QPushButton::clicked, this, &TdlgSendSummary::btnDeleteTaskClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDeleteTask);
    buttons->addStretch(1);
    buttons->addWidget(btnYes);
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addSpacing(fontMetrics().lineSpacing() / 2);
    layout->addLayout(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
    resize(sizeHint());
}

// When the resend does not go ahead, the window stays open and the user can still choose another
// action.
void TdlgSendSummary::btnYesClick()
{
    if (ResendSummaryTask(m_details.TaskID))
        accept();
}

// The deletion is also told whether failed recipients were still on offer for a resend. The window
// stays open when nothing was deleted.
void TdlgSendSummary::btnDeleteTaskClick()
{
    if (DeleteSummaryTask(m_details.TaskID, m_details.OfferResend))
        accept();
}

void TdlgSendSummary::lnkLogFileClick()
{
    // A list that moved keeps its logs in its own folder.
    const QString file = FindSendLogFile(m_details.SendLogFile);
    if (!QFileInfo(file).isFile()) {
        ShowInformation("The log file could not be found!");
        return;
    }
    // This window is passed as the owner, so the log opens above it and not above the main window.
    Instance<SendTaskWindows>().ShowSendLog(file, this);
}

TdlgSendSummary* ShowSendSummaryWindow(const SendSummaryDetails& details)
{
    auto* window = new TdlgSendSummary(details);
    window->show();
    window->raise();
    return window;
}

// The returned pointer can be dropped because the window frees itself on closing.
void SendSummaryWindows::Show(const SendSummaryDetails& details)
{
    ShowSendSummaryWindow(details);
}
