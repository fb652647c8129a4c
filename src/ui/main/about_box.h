#pragma once

#include <QDialog>

class QPropertyAnimation;

/// "About": the splash picture with the version, and Close. Escape closes it too; it fades out as it goes.
class TdlgAboutBox : public QDialog {
public:
    explicit TdlgAboutBox(QWidget* parent = nullptr);
    ~TdlgAboutBox() override;

    /// Ends the dialog once the fade is over; a second close meanwhile changes nothing.
    void done(int result) override;

    /// How long the fade takes.
    static constexpr int kFadeMs = 750;

private:
    QPropertyAnimation* m_fade = nullptr;
};

/// Shows the about box modally over the window.
void ShowAboutBox(QWidget* parent);
