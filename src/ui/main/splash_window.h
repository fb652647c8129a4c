#pragma once

#include "foundation/splash_screen.h"

#include <QPixmap>
#include <QWidget>

#include <memory>

class QLabel;

/// The program's picture, with its version, while the program starts. It has no owner and no frame.
class TdlgSplash : public QWidget {
public:
    TdlgSplash();
    ~TdlgSplash() override;
};

/// The splash picture at the given device pixel ratio: sharp on any screen, at the picture's own size in device
/// independent pixels. A missing or broken picture file gives a plain picture of the same size.
QPixmap GetSplashPicture(qreal devicePixelRatio = 1);

/// The product version on a splash picture, with its shadow, where the picture leaves room for it.
void AddVersionLabels(QWidget& picture);

/// The one splash window of the program: the program's SplashScreen. While it is shown, any dialog or modal window
/// that opens hides it first, so that no start-up question hides behind it.
class SplashWindows : public SplashScreen {
public:
    SplashWindows();
    ~SplashWindows() override;

    void Show() override;
    void Hide() override;
    bool IsShown() const override { return m_window != nullptr; }

    /// The window while it is shown, else null.
    TdlgSplash* Window() const { return m_window.get(); }

private:
    class DialogWatch;

    std::unique_ptr<TdlgSplash> m_window;
    std::unique_ptr<DialogWatch> m_watch;
};
