#include "ui/incoming/get_messages_dialog.h"

#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "platform/program_state.h"
#include "ui/controls/application_title.h"
#include "ui/controls/busy_animation.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/path_label.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kStartDelayMs = 333;
constexpr int kCancelWaitMs = 20000;
constexpr int kFurtherCancelWaitMs = 60000;

enum Counter { Subscribes = 0, Unsubscribes = 1, Undeliverables = 2, Movement = 3 };

void ShowBarState(QProgressBar& bar, RetrievalBarState state)
{
    if (state == RetrievalBarState::Marquee) {
        bar.setRange(0, 0);
        return;
    }
    if (bar.maximum() == 0)
        bar.setRange(0, 100);
    QPalette palette = QApplication::palette(&bar);
    // The desktop's usual signal colour of a held step.
    if (state == RetrievalBarState::Paused)
        palette.setColor(QPalette::Highlight, QColor(0xf6, 0x74, 0x00));
    else if (state == RetrievalBarState::Error)
        palette.setColor(QPalette::Highlight, QColor(0xda, 0x44, 0x53));
    bar.setPalette(palette);
}

}  // namespace

TdlgGetMessages::TdlgGetMessages(TRetrievalRun& run, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_run(run)
{
    setObjectName("dlgGetMessages");
    setWindowTitle("Accessing Messages...");
    setModal(true);

    m_animation = new BusyAnimation(this);
    m_animation->setObjectName("Animate1");
    if (!SetAnimateResource(*m_animation, AnimationClip::MailRetrieval))
        m_animation->hide();

    static constexpr const char* captionNames[] = {"lblSubscribesD", "lblUnsubscribesD", "lblBouncesD", "lblMovementD"};
    static constexpr const char* valueNames[] = {"lblSubscribes", "lblUnsubscribes", "lblBounces", "lblMovement"};
    static constexpr const char* captions[] = {"Subscribes:", "Unsubscribes:", "Undeliverables:", "Movement:"};
    // The widest number a run shows, so that the counters do not move while they count.
    m_valueWidth = fontMetrics().horizontalAdvance("-1,000,000");
    for (int i = 0; i < 4; ++i) {
        m_captions[i] = new QLabel(captions[i], this);
        m_captions[i]->setObjectName(captionNames[i]);
        auto* value = new TVtPathLabel("0", this);
        value->SetTruncateOnly(true);
        value->setObjectName(valueNames[i]);
        value->setTextFormat(Qt::PlainText);
        value->setMinimumWidth(m_valueWidth);
        m_values[i] = value;
    }
    auto* counters = new QGridLayout;
    counters->setHorizontalSpacing(fontMetrics().averageCharWidth());
    counters->addWidget(m_captions[Subscribes], 0, 0);
    counters->addWidget(m_values[Subscribes], 0, 1);
    counters->addWidget(m_captions[Undeliverables], 1, 0);
    counters->addWidget(m_values[Undeliverables], 1, 1);
    counters->setColumnMinimumWidth(2, fontMetrics().averageCharWidth() * 3);
    counters->addWidget(m_captions[Unsubscribes], 0, 3);
    counters->addWidget(m_values[Unsubscribes], 0, 4);
    counters->addWidget(m_captions[Movement], 1, 3);
    counters->addWidget(m_values[Movement], 1, 4);
    counters->setColumnStretch(4, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(m_animation, 0, Qt::AlignTop);
    top->addSpacing(fontMetrics().averageCharWidth() * 2);
    top->addLayout(counters, 1);

    auto* status = new TVtPathLabel("Preparing...", this);
    status->SetTruncateOnly(true);
    status->setObjectName("lblProgress");
    status->setTextFormat(Qt::PlainText);
    m_progress = status;

    m_bar = new QProgressBar(this);
    m_bar->setObjectName("pbrProgress");
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);

    m_cancel = new QPushButton("Cancel", this);
    m_cancel->setObjectName("btnCancel");
    m_cancel->setDefault(true);
    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName("buttonBox");
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    connect(m_cancel, &QPushButton::clicked, this, [this] { CancelClicked(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(fontMetrics().height() / 2);
    layout->addWidget(m_progress);
    layout->addWidget(m_bar);
    layout->addWidget(buttons);

    m_startTimer = new QTimer(this);
    m_startTimer->setObjectName("tmrStart");
    m_startTimer->setSingleShot(true);
    m_startTimer->setInterval(kStartDelayMs);
    connect(m_startTimer, &QTimer::timeout, this, [this] { m_run.Start(); });
    m_cancelTimer = new QTimer(this);
    m_cancelTimer->setObjectName("tmrCancel");
    m_cancelTimer->setSingleShot(true);
    m_cancelTimer->setInterval(kCancelWaitMs);
    connect(m_cancelTimer, &QTimer::timeout, this, [this] { CancelTimerTick(); });

    // Room for the longest caption a run gives, so that it is never cut off.
    setMinimumWidth(fontMetrics().horizontalAdvance("Retrieving Messages Sent by Members (Task 10 of 10)") +
                    fontMetrics().averageCharWidth() * 12);
    SetCounterCaptions();
    adjustSize();
}

TdlgGetMessages::~TdlgGetMessages() = default;

void TdlgGetMessages::SetCounterCaptions()
{
    const RetrievalCounterCaptions captions = m_run.CounterCaptions();
    setWindowTitle(captions.Title);
    const QString texts[] = {captions.Subscribes, captions.Unsubscribes, captions.Undeliverables, captions.Movement};
    for (int i = 0; i < 4; ++i) {
        m_captions[i]->setText(texts[i]);
        m_captions[i]->setVisible(!texts[i].isEmpty());
        m_values[i]->setVisible(!texts[i].isEmpty());
    }
    QLabel* account = m_values[Unsubscribes];
    if (captions.ShowAccount) {
        account->setText(captions.AccountText);
        account->setToolTip(captions.AccountText);
        // The whole name where it is of a usual length; a longer one ends in an ellipsis at the window's edge.
        const int wanted = fontMetrics().horizontalAdvance(captions.AccountText) + fontMetrics().averageCharWidth();
        account->setMinimumWidth(std::clamp(wanted, m_valueWidth, fontMetrics().averageCharWidth() * 50));
    } else {
        account->setToolTip({});
        account->setMinimumWidth(m_valueWidth);
    }
}

void TdlgGetMessages::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_startTimer->isActive() || m_finished)
        return;
    Instance<RetrievalRunView>().SetApplicationTitle(TRetrievalRun::PreparingTitle());
    SetCounterCaptions();
    if (std::exchange(m_run.StartOnShow, false))
        m_startTimer->start();
}

void TdlgGetMessages::closeEvent(QCloseEvent* event)
{
    // Only the run closes its window; the user's way out is Cancel.
    if (!m_finished) {
        event->ignore();
        CancelClicked();
        return;
    }
    QDialog::closeEvent(event);
}

void TdlgGetMessages::reject()
{
    if (m_finished)
        QDialog::reject();
    else
        CancelClicked();
}

void TdlgGetMessages::Finish()
{
    m_finished = true;
    m_startTimer->stop();
    m_cancelTimer->stop();
    accept();
}

void TdlgGetMessages::SetStatusText(const QString& text)
{
    m_progress->setText(text);
    m_progress->repaint();
}

void TdlgGetMessages::SetProgress(int percent)
{
    if (m_bar->maximum() > 0)
        m_bar->setValue(std::clamp(percent, 0, 100));
}

void TdlgGetMessages::SetBarState(RetrievalBarState state)
{
    ShowBarState(*m_bar, state);
}

void TdlgGetMessages::SetCounters(const RetrievalCounterValues& values)
{
    const bool accountShown = m_run.CounterCaptions().ShowAccount;
    const QString texts[] = {values.Subscribes, values.Unsubscribes, values.Undeliverables, values.Movement};
    for (int i = 0; i < 4; ++i) {
        if (i == Unsubscribes && accountShown)
            continue;
        m_values[i]->setText(texts[i]);
        m_values[i]->repaint();
    }
}

void TdlgGetMessages::CancelClicked()
{
    if (m_finished || m_cancelTimer->isActive())
        return;
    if (!m_run.Busy && m_startTimer->isActive()) {
        // Nothing has started yet: the run ends before it begins.
        m_startTimer->stop();
        SetProcessingCancelled(true);
        Finish();
        return;
    }
    m_run.Cancel();
    CancelRequested();
}

void TdlgGetMessages::CancelRequested()
{
    if (m_finished || m_cancelTimer->isActive())
        return;
    setWindowTitle("Closing...");
    m_cancel->setEnabled(false);
    m_cancelTimer->start();
}

void TdlgGetMessages::CancelTimerTick()
{
    if (m_finished)
        return;
    if (Confirm("This window is taking a long time to close safely. Do you want to continue waiting?")) {
        m_cancelTimer->setInterval(m_cancelTimer->interval() + kFurtherCancelWaitMs);
        m_cancelTimer->start();
    } else {
        Finish();
    }
}

// RetrievalRunWindows

bool RetrievalRunWindows::MainWindowHidden()
{
    if (MainWindowIsHidden)
        return MainWindowIsHidden();
    // Put away in the tray, a main window is hidden; a minimised one still has its button on the taskbar.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window) && window->isHidden())
            return true;
    return false;
}

void RetrievalRunWindows::RunModal(TRetrievalRun& run)
{
    TdlgGetMessages dialog(run, Owner ? Owner() : DialogOwner());
    m_window = &dialog;
    dialog.exec();
    m_window = nullptr;
    run.Close();
}

void RetrievalRunWindows::Finished()
{
    if (m_window)
        m_window->Finish();
}

void RetrievalRunWindows::CancelRequested()
{
    if (m_window)
        m_window->CancelRequested();
}

void RetrievalRunWindows::SetStatusText(const QString& text)
{
    if (m_window)
        m_window->SetStatusText(text);
}

void RetrievalRunWindows::SetProgress(int percent)
{
    if (m_window)
        m_window->SetProgress(percent);
}

void RetrievalRunWindows::SetBarState(RetrievalBarState state)
{
    if (m_window)
        m_window->SetBarState(state);
}

void RetrievalRunWindows::SetCounters(const RetrievalCounterValues& values)
{
    if (m_window)
        m_window->SetCounters(values);
}

void RetrievalRunWindows::SetApplicationTitle(const QString& title)
{
    if (ShowApplicationTitle) {
        ShowApplicationTitle(title);
        return;
    }
    if (title.isEmpty()) {
        if (m_plainTitle)
            ::SetApplicationTitle(*std::exchange(m_plainTitle, std::nullopt));
        return;
    }
    if (!m_plainTitle)
        m_plainTitle = ::ApplicationTitle();
    ::SetApplicationTitle(title);
}

void RetrievalRunWindows::SetMembershipLine(const QString& text)
{
    if (ShowMembershipLine)
        ShowMembershipLine(text);
}
