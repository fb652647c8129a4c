#include "ui/options/other_sending_options_dialog.h"

void ShowOtherSendingOptions(QWidget*, int)
{
    // PENDING
}
