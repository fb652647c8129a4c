#include "ui/options/remote_admin_dialog.h"

bool ShowRemoteAdminSettings(QWidget*)
{
    return false;  // PENDING
}
