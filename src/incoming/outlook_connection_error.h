#pragma once

#include <QString>

#include <functional>

// A failure to reach the mail program's folders, explained to the user by its text. The explanation can be turned
// off with its "Don't show this message again" box, which clears the program-wide switch of the retrieval accounts
// that the account editor shows as "Show Outlook connection errors".

/// What the explanation reaches beyond this layer. The program fills it at start.
struct OutlookConnectionLinks {
    /// Registers the components that the connection needs again and checks the classes; empty while the program has
    /// nothing to register, and the offer to correct the error is then not made.
    std::function<void()> RegisterComponents;
};

/// Shows the explanation of the error text, while the switch allows it.
void ShowOutlookConnectionError(const QString& text);
