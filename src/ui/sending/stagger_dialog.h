#pragma once

#include "sending/run_observer.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;
class TVtSpinEdit;

/// The countdown between two messages of a run. It closes by itself with "send now" when the count reaches 0; its
/// result is a PacingResult.
class StaggerDialog : public QDialog {
public:
    StaggerDialog(int seconds, bool allowSkip, QWidget* owner);

    /// Places the window across the lower edge of a visible owner, centred on it.
    void PlaceOver(const QWidget& owner);
    int SecondsLeft() const;
    /// One tick of the timer: a second less, and "send now" at 0.
    void CountDown();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    /// Escape sends now.
    void reject() override;

private:
    QPushButton* AddButton(const char* name, const QString& caption, const QString& hint, PacingResult result);

    TVtSpinEdit* spnStagger;
    QTimer* Timer1;
};

/// Shows the countdown modally beside the owner (which may be none) and gives its result.
PacingResult ShowStaggerDialog(int seconds, bool allowSkip, QWidget* owner);
