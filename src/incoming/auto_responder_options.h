#pragma once

// The program's settings that auto-responder replies follow when a rule adds the sender to a group. They live with
// the program's own settings, which answer here once the program has started; these defaults are theirs.
class AutoResponderOptions {
public:
    virtual ~AutoResponderOptions() = default;

    /// The subscription made by a rule sends its acknowledgement.
    virtual bool SendAcknowledgement() const { return true; }
    /// The subscription made by a rule asks for double opt-in confirmation.
    virtual bool SendOptIn() const { return true; }
    /// A rule may add the sender to a locked group.
    virtual bool CanJoinLockedGroup() const { return true; }
};
