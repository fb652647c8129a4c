#pragma once

#include <QString>

// A failure to reach the mail program's folders, explained to the user by its text. The explanation can be turned
// off with its "Don't show this message again" box, which clears the program-wide switch of the retrieval accounts
// that the account editor shows as "Show Outlook connection errors".

class RetrievalHost;

/// Shows the explanation of the error text, while the switch allows it. An error of unregistered classes offers to
/// correct it through the host's registration of the components.
void ShowOutlookConnectionError(RetrievalHost& host, const QString& text);
