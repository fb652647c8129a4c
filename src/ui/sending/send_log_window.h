#pragma once

#include <QDialog>

class QPlainTextEdit;

/// The live send log of a run: the newest lines of the send log, below the progress window.
class SendLogWindow : public QDialog {
public:
    static constexpr int kMaxLines = 200;

    explicit SendLogWindow(QWidget* owner = nullptr);

    /// The oldest lines give way to the newest.
    void AddLine(const QString& line);
    QStringList Lines() const;
    /// Directly below the owner, as wide as it; the stored height when there is one.
    void PlaceBelow(const QWidget& owner);

protected:
    /// Empties the log and keeps the window's height for the next time.
    void hideEvent(QHideEvent* event) override;

private:
    QPlainTextEdit* memLog;
};
