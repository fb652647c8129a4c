#pragma once

#include "sending/run_observer.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class TLinkLabel;

/// The window of a run's recipient loop. It is not modal: its buttons act between recipients, through the stop
/// byte, and the run fills its labels.
class SendProgressWindow : public QDialog {
public:
    explicit SendProgressWindow(QWidget* owner = nullptr);
    ~SendProgressWindow() override;

    void ShowFigures(const SendProgressDisplay& display);
    void SetBarState(RunBarState state);
    RunBarState BarState() const { return m_state; }

    /// "View Recipients"; the link is hidden while this is not set.
    void SetShowRecipients(std::function<void()> show);
    /// "Show Log".
    std::function<void()> OnShowLog;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    /// Escape is "Abort Sending".
    void reject() override;

private:
    void btnCancelClick(RunState wanted);
    void RestoreTitle();

    QLabel* lblTask;
    QLabel* lblStatus;
    QLabel* lblSendCount;
    QLabel* lblTimeTaken;
    QLabel* lblTimeRemaining;
    QLabel* lblSendSpeed;
    QLabel* lblSubjectCaption;
    QLabel* lblSubject;
    QLabel* lblSuccessRate;
    QProgressBar* pbrSendProgress;
    TLinkLabel* btnShowRecipients;
    TLinkLabel* lnkLog;
    QPushButton* btnCancel;
    QPushButton* btnPause;
    RunBarState m_state = RunBarState::Normal;
    std::function<void()> m_showRecipients;
    std::optional<QString> m_plainTitle;
};

/// Puts a progress bar in the colours of a failed or held step.
void ShowBarState(QProgressBar& bar, RunBarState state);
