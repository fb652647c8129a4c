#pragma once

// The member dialogs behind the main window's member commands (MemberCommandWindows, ui/main/member_action_handlers.h):
// the removal confirmation, the group membership, the vacation status, the address update, replace, the SMS
// composer, the search of the mail program's contacts and the export of a mail folder's messages to a CSV file.

/// Makes these dialogs the member commands' windows.
void ProvideMemberCommandWindows();
