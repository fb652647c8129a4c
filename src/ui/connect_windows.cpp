#include "ui/connect_windows.h"

#include "platform/program_state.h"
#include "ui/controls/common_dialogs.h"
#include "ui/controls/progress_window.h"
#include "ui/sending/sending_run_windows.h"

void ConnectWindows()
{
    Provide<Prompts, DialogPrompts>();
    Provide<ProgressView, WindowProgressView>();
    Provide<SendingRunObserver, SendingRunWindows>();
}
