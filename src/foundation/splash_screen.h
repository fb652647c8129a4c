#pragma once

/// The start-up window, which the program shows while it loads. A question asked during loading hides it first, so
/// that the question is not covered. The default stands for a program that shows none.
class SplashScreen {
public:
    virtual ~SplashScreen() = default;

    virtual void Show() {}
    virtual void Hide() {}
    virtual bool IsShown() const { return false; }
};

/// Shows the start-up window unless it is shown already.
void ShowSplashScreen();
/// Hides and frees the start-up window when it is still shown.
void HideSplashScreen();
bool IsSplashScreenShown();
