#pragma once

#include <QString>

#include <functional>

// What a folder run asks of the parts of the program above the incoming mail.
//
// FolderRunOptions gives the program's own settings that a run follows; they live with the program's settings, which
// answer here once the program has started, and these defaults are theirs. FolderRunWindows holds the main window's
// explanation of an error reaching the mail store; empty, the error is only logged.

class FolderRunOptions {
public:
    virtual ~FolderRunOptions() = default;

    /// A contact gives only its first address.
    virtual bool OnlyPrimaryAddress() const { return true; }
    /// A message forwarded to a group goes out from the list's own address rather than from its sender's.
    virtual bool ForwardFromListAddress() const { return true; }
    /// The subscriptions of a folder task ask for double opt-in confirmation.
    virtual bool SendOptIn() const { return false; }
    /// The subscriptions and removals of a folder task send their acknowledgements.
    virtual bool SendAcknowledgement() const { return false; }
};

struct FolderRunWindows {
    /// Explains to the user why the mail store could not be read, by the error's text.
    std::function<void(const QString& error)> ExplainConnectionError;
};
