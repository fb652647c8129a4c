#pragma once

/// Makes the kind (an EmailSoftwareKind) the e-mail software that the program works with. The profiles' effective
/// methods follow the kind, so those kept from earlier look-ups are read again; the commands of the main window
/// follow at their next update.
void SetEmailSoftware(int kind);
