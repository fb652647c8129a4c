#include "foundation/splash_screen.h"

#include "platform/program_state.h"

void HideSplashScreen()
{
    Instance<SplashScreen>().Hide();
}

bool IsSplashScreenShown()
{
    return Instance<SplashScreen>().IsShown();
}
