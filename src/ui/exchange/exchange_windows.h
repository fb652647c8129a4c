#pragma once

/// Puts the export and print dialogs behind the main window's "Export Members..." and "Print Membership...".
void ProvideMemberListDialogs();
