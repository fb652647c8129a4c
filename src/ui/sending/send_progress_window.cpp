#include "ui/sending/send_progress_window.h"

#include "platform/program_state.h"
#include "ui/controls/application_title.h"
#include "ui/controls/link_label.h"
#include "ui/sending/run_figures.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
constexpr char kPreparing[] = "Preparing...";
/// The width of a figure, in average characters: a status line with a long address, a time in hours and minutes.
constexpr int kFigureChars = 60;
}  // namespace

void ShowBarState(QProgressBar& bar, RunBarState state)
{
    QPalette palette = QApplication::palette(&bar);
    if (state != RunBarState::Normal) {
        // The desktop's usual signal colours of a failed and of a held step.
        palette.setColor(QPalette::Highlight,
                         state == RunBarState::Error ? QColor(0xda, 0x44, 0x53) : QColor(0xf6, 0x74, 0x00));
    }
    bar.setPalette(palette);
}

SendProgressWindow::SendProgressWindow(QWidget* owner)
    : QDialog(owner), pbrSendProgress(new QProgressBar(this)),
      btnShowRecipients(new TLinkLabel("View Recipients", this)), lnkLog(new TLinkLabel("Show Log", this)),
      btnCancel(new QPushButton(QIcon::fromTheme("process-stop"), "&Abort Sending", this)),
      btnPause(new QPushButton(QIcon::fromTheme("media-playback-pause"), "&Pause Sending", this))
{
    setObjectName("dlgSendProgress");
    setWindowTitle("Message Sending Progress");
    setModal(false);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const int figureWidth = fontMetrics().averageCharWidth() * kFigureChars;
    // The task and the subject stay for the run and may be copied; the figures below change with every message.
    auto addRow = [&](const QString& caption, const char* name, QLabel*& value) {
        value = new QLabel(kPreparing, this);
        value->setObjectName(name);
        value->setTextFormat(Qt::PlainText);
        auto* label = new QLabel(caption, this);
        label->setObjectName(QString(name).replace("lbl", "lblCaption"));
        form->addRow(label, value);
        return label;
    };
    addRow("Task:", "lblTask", lblTask);
    lblTask->setWordWrap(true);
    lblTask->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addRow("Status:", "lblStatus", lblStatus);
    FixFigureSize(*lblStatus, figureWidth);

    pbrSendProgress->setObjectName("pbrSendProgress");
    pbrSendProgress->setRange(0, 100);
    pbrSendProgress->setValue(0);
    pbrSendProgress->setTextVisible(false);
    lblSendCount = new QLabel(kPreparing, this);
    lblSendCount->setObjectName("lblSendCount");
    lblSendCount->setTextFormat(Qt::PlainText);
    FixFigureSize(*lblSendCount, fontMetrics().horizontalAdvance("100% (1,000,000 of 1,000,000)"));
    auto* progress = new QHBoxLayout;
    progress->addWidget(pbrSendProgress, 1);
    progress->addWidget(lblSendCount);
    auto* progressCaption = new QLabel("Progress", this);
    progressCaption->setObjectName("lblCaptionProgress");
    form->addRow(progressCaption, progress);

    addRow("Time Taken:", "lblTimeTaken", lblTimeTaken);
    addRow("Remaining:", "lblTimeRemaining", lblTimeRemaining);
    addRow("Send Speed:", "lblSendSpeed", lblSendSpeed);
    lblSubjectCaption = addRow("Subject:", "lblSubject", lblSubject);
    lblSubjectCaption->setObjectName("lblSubjectCaption");
    lblSubject->setWordWrap(true);
    lblSubject->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addRow("Success Rate:", "lblSuccessRate", lblSuccessRate);
    for (QLabel* figure : {lblTimeTaken, lblTimeRemaining, lblSendSpeed, lblSuccessRate})
        FixFigureSize(*figure, figureWidth);

    btnShowRecipients->setObjectName("btnShowRecipients");
    btnShowRecipients->setToolTip("Display all recipients of the current task and their send status");
    btnShowRecipients->hide();
    lnkLog->setObjectName("lnkLog");
    lnkLog->setToolTip("Displays a processing log");
    connect(btnShowRecipients, &TLinkLabel::Clicked, this, [this] {
        if (m_showRecipients)
            m_showRecipients();
    });
    connect(lnkLog, &TLinkLabel::Clicked, this, [this] {
        if (OnShowLog)
            OnShowLog();
    });

    btnCancel->setObjectName("btnCancel");
    btnCancel->setToolTip("Cancel sending of your messages");
    btnPause->setObjectName("btnPause");
    btnPause->setToolTip("Pauses the sending of this task (after the current message finishes sending).  You can "
                         "restart it in the Active Sending Tasks dialog");
    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName("buttonBox");
    buttons->addButton(btnPause, QDialogButtonBox::ActionRole);
    buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
    btnCancel->setAutoDefault(false);
    btnPause->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(RunState::Cancel); });
    connect(btnPause, &QPushButton::clicked, this, [this] { btnCancelClick(RunState::Pause); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnShowRecipients);
    bottom->addSpacing(fontMetrics().averageCharWidth() * 2);
    bottom->addWidget(lnkLog);
    bottom->addStretch(1);
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(fontMetrics().height() / 2);
    layout->addLayout(bottom);
    setTabOrder(btnShowRecipients, lnkLog);
    setTabOrder(lnkLog, btnPause);
    setTabOrder(btnPause, btnCancel);

    // Wide enough for a task line and a subject of fair length, so that the window does not jump while it runs.
    lblTask->setMinimumWidth(figureWidth);
    adjustSize();
}

SendProgressWindow::~SendProgressWindow()
{
    RestoreTitle();
}

void SendProgressWindow::ShowFigures(const SendProgressDisplay& display)
{
    // A text that is the same again changes nothing: QLabel leaves the window alone then.
    bool newLines = false;
    const auto set = [&newLines](QLabel* label, const std::optional<QString>& text) {
        if (text && *text != label->text()) {
            label->setText(*text);
            newLines |= label->wordWrap();
        }
    };
    const auto setFigure = [](QLabel* label, const std::optional<QString>& text) {
        if (text)
            SetFigure(*label, *text);
    };
    set(lblTask, display.Task);
    setFigure(lblStatus, display.Status);
    setFigure(lblSendCount, display.SendCount);
    setFigure(lblTimeTaken, display.TimeTaken);
    setFigure(lblTimeRemaining, display.TimeRemaining);
    setFigure(lblSendSpeed, display.SendSpeed);
    set(lblSubjectCaption, display.SubjectCaption);
    set(lblSubject, display.Subject);
    setFigure(lblSuccessRate, display.SuccessRate);
    // A new task line or subject, once a run, may wrap onto more lines than the window has room for.
    if (newLines && layout()) {
        layout()->activate();
        const int needed = layout()->totalHeightForWidth(width());
        if (needed > height())
            resize(width(), needed);
    }
    if (display.Percent)
        pbrSendProgress->setValue(std::clamp(*display.Percent, 0, 100));
    if (display.ApplicationTitle) {
        if (!m_plainTitle)
            m_plainTitle = ApplicationTitle();
        SetApplicationTitle(*display.ApplicationTitle);
    }
}

void SendProgressWindow::SetBarState(RunBarState state)
{
    m_state = state;
    ShowBarState(*pbrSendProgress, state);
}

void SendProgressWindow::SetShowRecipients(std::function<void()> show)
{
    m_showRecipients = std::move(show);
    btnShowRecipients->setVisible(static_cast<bool>(m_showRecipients));
}

void SendProgressWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ShowFigures({.ApplicationTitle = "Quorvane (Preparing to Send)"});
    btnPause->setEnabled(Instance<SendingRunFlags>().AllowPause);
}

void SendProgressWindow::hideEvent(QHideEvent* event)
{
    RestoreTitle();
    QDialog::hideEvent(event);
}

void SendProgressWindow::closeEvent(QCloseEvent* event)
{
    // Only the run closes its window; the user's way to end it is to abort.
    event->ignore();
    btnCancelClick(RunState::Cancel);
}

void SendProgressWindow::reject()
{
    btnCancelClick(RunState::Cancel);
}

void SendProgressWindow::btnCancelClick(RunState wanted)
{
    ConfirmStopSending(wanted);
}

void SendProgressWindow::RestoreTitle()
{
    if (m_plainTitle)
        SetApplicationTitle(*std::exchange(m_plainTitle, std::nullopt));
}
