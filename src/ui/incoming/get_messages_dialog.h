#pragma once

#include "incoming/retrieval_run.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class BusyAnimation;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

/// The "Accessing Messages..." window of a retrieval run: the mode's counters, the status line, a bar and Cancel.
/// It holds no logic: it shows what the run tells it and hands Cancel to the run.
class TdlgGetMessages : public QDialog {
public:
    explicit TdlgGetMessages(TRetrievalRun& run, QWidget* parent = nullptr);
    ~TdlgGetMessages() override;

    void SetStatusText(const QString& text);
    void SetProgress(int percent);
    void SetBarState(RetrievalBarState state);
    void SetCounters(const RetrievalCounterValues& values);
    /// Cancel was pressed: "Closing..." and the wait for the loop, asked again after a long time.
    void CancelRequested();
    /// The loop has ended, or the user has stopped waiting for it: the window closes.
    void Finish();

    QLabel* StatusLabel() const { return m_progress; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    /// Escape is Cancel; the window never closes before the loop has ended.
    void reject() override;

private:
    void SetCounterCaptions();
    void CancelClicked();
    void CancelTimerTick();

    TRetrievalRun& m_run;
    QLabel* m_captions[4] = {};
    QLabel* m_values[4] = {};
    QLabel* m_progress = nullptr;
    BusyAnimation* m_animation = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_startTimer = nullptr;
    QTimer* m_cancelTimer = nullptr;
    bool m_finished = false;
    int m_valueWidth = 0;
};

/// The windows of retrieval runs: the program's RetrievalRunView.
class RetrievalRunWindows : public RetrievalRunView {
public:
    /// Whether the main window is hidden in the tray; without it, a main window that is hidden.
    std::function<bool()> MainWindowIsHidden;
    /// The owner of the run windows; without it, the program's usual owner of dialogs.
    std::function<QWidget*()> Owner;
    /// The main window's title and membership line.
    std::function<void(const QString&)> ShowApplicationTitle;
    std::function<void(const QString&)> ShowMembershipLine;

    bool MainWindowHidden() override;
    void RunModal(TRetrievalRun& run) override;
    void Finished() override;
    void CancelRequested() override;
    void SetStatusText(const QString& text) override;
    void SetProgress(int percent) override;
    void SetBarState(RetrievalBarState state) override;
    void SetCounters(const RetrievalCounterValues& values) override;
    void SetApplicationTitle(const QString& title) override;
    void SetMembershipLine(const QString& text) override;

    TdlgGetMessages* Window() const { return m_window; }

private:
    QPointer<TdlgGetMessages> m_window;
    std::optional<QString> m_plainTitle;
};
