/*
 * Stores two functions in the shared CommandDialogs instance, replacing whatever its ExportMembers
 * and PrintMembers held before.
 */
#include "ui/exchange/exchange_windows.h"

#include "platform/program_state.h"
#include "ui/exchange/export_dialog.h"
#include "ui/exchange/print_dialog.h"
#include "ui/main/page_commands.h"

void ProvideMemberListDialogs()
{
    CommandDialogs& dialogs = Instance<CommandDialogs>();
    dialogs.ExportMembers = ShowExportDialog;
    dialogs.PrintMembers = ShowPrintDialog;
}
