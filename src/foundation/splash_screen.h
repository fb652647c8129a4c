#pragma once

/// The start-up window, which the main window shows while the program loads. A question asked during loading hides
/// it first, so that the question is not covered. The default stands for a program that shows none.
class SplashScreen {
public:
    virtual ~SplashScreen() = default;

    virtual void Hide() {}
    virtual bool IsShown() const { return false; }
};

/// Hides and frees the start-up window when it is still shown.
void HideSplashScreen();
bool IsSplashScreenShown();
