#pragma once

#include <QWidget>

// The small animations of the progress windows. Each clip has a number, which callers name: the database work shows
// clip 1001 and the mail retrieval clip 1003.

namespace AnimationClip {
inline constexpr int None = 0;
inline constexpr int DatabaseWork = 1001;
inline constexpr int FileWork = 1002;
inline constexpr int MailRetrieval = 1003;
}  // namespace AnimationClip

/// Plays one clip while it is shown, drawn in the palette's colours at any size.
class BusyAnimation : public QWidget {
public:
    explicit BusyAnimation(QWidget* parent = nullptr);

    int Clip() const { return m_clip; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend bool SetAnimateResource(BusyAnimation& animation, int clip);
    void Play(int clip);
    void UpdateTimer();

    int m_clip = AnimationClip::None;
    int m_frame = 0;
    int m_timer = 0;
};

/// Whether there is a clip of that number.
bool HasAnimationClip(int clip);
/// Makes the animation play a clip; clip 0 shows none. False, and nothing changed, for a clip that does not exist:
/// the caller then hides the animation.
bool SetAnimateResource(BusyAnimation& animation, int clip);
