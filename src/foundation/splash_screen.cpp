/*
 * Forwards the three free functions to the SplashScreen object that Instance<SplashScreen>() hands
 * out.
 */
#include "foundation/splash_screen.h"

#include "platform/program_state.h"

void ShowSplashScreen()
{
    Instance<SplashScreen>().Show();
}

void HideSplashScreen()
{
    Instance<SplashScreen>().Hide();
}

bool IsSplashScreenShown()
{
    return Instance<SplashScreen>().IsShown();
}
