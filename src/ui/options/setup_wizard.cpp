#include "ui/options/setup_wizard.h"

bool SetUpWizard(bool)
{
    return false;  // PENDING
}
