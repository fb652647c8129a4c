/*
 * Provides the frame shared by the bulk delivery windows: figures, links, buttons, title handling
 * and closing. The run itself belongs to the derived window and is reached through StartRun,
 * RunDone and RequestRunStop. Showing the window saves the application title and arms a short
 * timer, whose timeout starts the run. While the run is not done, Escape, the close box and both
 * buttons only ask it to stop; Finish then puts the title back and closes the window with the
 * run's result.
 */
#include "ui/sending/bulk_run_window.h"

#include "platform/program_state.h"
#include "ui/controls/application_title.h"
#include "ui/sending/run_figures.h"
#include "ui/sending/send_task_windows.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Subjects and names are shown as they are; with Qt's automatic format, text that looks like
    // markup would be rendered.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* MakeLink(QWidget* parent, const char* name, const QString& text)
{
    auto* link = new QPushButton(text, parent);
    link->setObjectName(name);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one of them by accident.
    link->setAutoDefault(false);
    return link;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

BulkRunWindow::BulkRunWindow(TEmailServerRunHost& host, const BulkRunWindowTexts& texts, QWidget* owner)
    : QDialog(owner), lblTask(MakeLabel(this, "lblTask")),
      lblTextCaption(MakeLabel(this, "lblTextCaption", texts.TextCaption)), lblText(MakeLabel(this, "lblText")),
      lblSendCountCaption(MakeLabel(this, "lblSendCountCaption", texts.SendCountCaption)),
      lblSendCount(MakeLabel(this, "lblSendCount")), pbrSendProgress(new QProgressBar(this)),
      lblTimeTaken(MakeLabel(this, "lblTimeTaken")), lblTimeRemaining(MakeLabel(this, "lblTimeRemaining")),
      lblSendSpeedCaption(MakeLabel(this, "lblSendSpeedCaption", texts.SendSpeedCaption)),
      lblSendSpeed(MakeLabel(this, "lblSendSpeed")), lblSuccessRate(MakeLabel(this, "lblSuccessRate")),
      lnkShowRecipients(MakeLink(this, "lnkShowRecipients", "View Recipients")),
      lnkLog(MakeLink(this, "lnkLog", texts.LogLink)),
      btnPauseSending(MakeButton(this, "btnPauseSending", "&Pause Sending")),
      btnAbort(MakeButton(this, "btnAbort", "&Abort Sending")), m_host(host), m_stoppingTitle(texts.StoppingTitle)
{
    setWindowTitle(texts.Title);
    pbrSendProgress->setObjectName("pbrSendProgress");
    pbrSendProgress->setRange(0, 100);
    pbrSendProgress->setValue(0);
    QFont bold = lblTask->font();
    bold.setBold(true);
    lblTask->setFont(bold);
    lblTask->setWordWrap(true);
    // Wide enough for "100% (1,000,000 of 1,000,000)", a time in hours and minutes and a subject of fair length.
    const int figureWidth = fontMetrics().averageCharWidth() * 40;
    for (QLabel* figure : {lblText, lblSendCount, lblTimeTaken, lblTimeRemaining, lblSendSpeed, lblSuccessRate})
        FixFigureSize(*figure, figureWidth);

    connect(btnPauseSending, &QPushButton::clicked, this, [this] { StopClicked(true); });
    connect(btnAbort, &QPushButton::clicked, this, [this] { StopClicked(false); });
    connect(lnkShowRecipients, &QPushButton::clicked, this, [this] { m_host.ViewRecipients(); });
    connect(lnkLog, &QPushButton::clicked, this, [this] { m_host.ShowSendLogWindow(); });

    m_start.setSingleShot(true);
    m_start.setInterval(250);
    // The virtual call waits for the timeout, when the derived window is complete. Called directly
    // from this constructor, StartRun would still be pure virtual.
    connect(&m_start, &QTimer::timeout, this, [this] { StartRun(); });
    lnkShowRecipients->hide();
}

BulkRunWindow::~BulkRunWindow()
{
    // The derived part is already destroyed here, so a pending start must not reach StartRun any
    // more.
    m_start.stop();
}

void BulkRunWindow::SetViewRecipientsVisible(bool visible)
{
    lnkShowRecipients->setVisible(visible);
}

QFormLayout* BulkRunWindow::MakeFigureRows()
{
    auto* figures = new QFormLayout;
    figures->addRow(lblTextCaption, lblText);
    figures->addRow(lblSendCountCaption, lblSendCount);
    figures->addRow("Time Taken:", lblTimeTaken);
    figures->addRow("Time Remaining:", lblTimeRemaining);
    figures->addRow(lblSendSpeedCaption, lblSendSpeed);
    figures->addRow("Success Rate:", lblSuccessRate);
    return figures;
}

QHBoxLayout* BulkRunWindow::MakeButtonRow()
{
    auto* row = new QHBoxLayout;
    row->addWidget(lnkShowRecipients);
    row->addWidget(lnkLog);
    row->addStretch(1);
    row->addWidget(btnPauseSending);
    row->addWidget(btnAbort);
    return row;
}

void BulkRunWindow::ShowProgress(const TEmailServerRunProgress& progress)
{
    lblTask->setText(progress.TaskLine);
    // An empty label keeps the caption that is already there, so the run needs to send one only
    // when the caption changes.
    if (!progress.NameLabel.isEmpty())
        lblTextCaption->setText(progress.NameLabel);
    SetFigure(*lblText, progress.NameText);
    SetFigure(*lblSendCount, progress.ProgressText);
    pbrSendProgress->setValue(progress.Percent);
    SetFigure(*lblTimeTaken, progress.TimeTaken);
    SetFigure(*lblTimeRemaining, progress.TimeRemaining);
    SetFigure(*lblSendSpeed, progress.SendSpeed);
    SetFigure(*lblSuccessRate, progress.SuccessRate);
    SetApplicationTitle(progress.ApplicationTitle);
}

void BulkRunWindow::Finish(bool ok)
{
    // Null is the state before the window was first shown, when no title has been replaced and
    // none needs to come back.
    if (!m_previousTitle.isNull())
        SetApplicationTitle(m_previousTitle);
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

void BulkRunWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // While the start is pending, the application title is already the preparing one; saving it
    // again would lose the title to restore.
    if (m_start.isActive() || RunDone())
        return;
    m_previousTitle = ApplicationTitle();
    SetApplicationTitle("Quorvane (Preparing to Send)");
    btnPauseSending->setEnabled(m_host.AllowPause());
    m_start.start();
}

void BulkRunWindow::closeEvent(QCloseEvent* event)
{
    if (!RunDone()) {
        // The close is turned into an abort request. If the run agrees to stop, its end closes the
        // window later through Finish.
        event->ignore();
        StopClicked(false);
        return;
    }
    QDialog::closeEvent(event);
}

void BulkRunWindow::reject()
{
    if (RunDone())
        QDialog::reject();
    else
        StopClicked(false);
}

void BulkRunWindow::StopClicked(bool pauseButton)
{
    if (RunDone())
        return;
    // A request does not have to lead to a stop, so the host's stop value is compared before and
    // after, and only a change alters the title. A run that ended during the request keeps its
    // title, since there is nothing left to wait for.
    const int before = m_host.SendCancelled();
    RequestRunStop(pauseButton);
    if (m_host.SendCancelled() != before && !RunDone())
        setWindowTitle(m_stoppingTitle);
}

void WindowRunHost::ViewRecipients()
{
    Instance<SendTaskWindows>().ShowSendingRecipients(nullptr);
}
