#pragma once

#include "foundation/progress.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QWidget;

/// The window of a long operation: its step, a bar, a busy picture and Cancel. It is not modal, so the program's
/// other windows stay usable while the operation lets events through.
class ProgressWindow : public QDialog {
public:
    enum class BarState { Normal, Error, Paused };

    /// Without allowCancel the Cancel button stays disabled. Animation 0 shows no picture.
    ProgressWindow(bool allowCancel, int animationID);

    /// An empty caption keeps the window's title; a percentage of -1 leaves the bar as it is.
    void ShowStep(const QString& caption, const QString& message, int percent);
    void SetBarState(BarState state);
    BarState GetBarState() const { return m_state; }

    /// What Cancel does: it asks whether to stop, and tells the operation through the processing state.
    void CancelClicked();

protected:
    /// Escape and the title bar's close button count as Cancel.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetAnimation(int animationID);

    QLabel* m_message;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    QLabel* m_animation;
    BarState m_state = BarState::Normal;
};

/// The program's progress display: the progress window, the percentage in the program's title while it is up, and
/// the lighter display in the main window's status bar.
class WindowProgressView : public ProgressView {
public:
    ~WindowProgressView() override;

    void Open(bool allowCancel, int animationID) override;
    void Update(const QString& caption, const QString& message, int percent) override;
    void ShowErrorState() override;
    void Close() override;

    void ShowStatus(int percent) override;
    void HideStatus() override;
    QString ActiveWindowCaption() override;
    void SetActiveWindowCaption(const QString& caption) override;

    /// The status bar that shows the progress of searches; none shows only the title.
    void SetStatusBar(QStatusBar* statusBar);
    /// While this holds, the window is made but not shown: the main window is minimised or in the tray.
    std::function<bool()> MainWindowHidden;

    ProgressWindow* Window() const { return m_window; }

private:
    void ShowTitle(const QString& title);
    void RestoreTitle();

    QPointer<ProgressWindow> m_window;
    QPointer<QStatusBar> m_statusBar;
    QPointer<QProgressBar> m_statusBarProgress;
    int m_statusPercent = 0;
    std::optional<QString> m_plainTitle;
    /// The window whose caption a search took.
    QPointer<QWidget> m_captioned;
};
