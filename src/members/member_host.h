#pragma once

#include "members/blocked_list.h"

#include <QString>

// What the members layer asks of the layers above it: the message conditions' comparison, which the group search
// by pattern uses, and the list import, through which the members whose addresses are blocked leave their groups.

class MembersAlone;

/// The program as the members layer reaches it upward; the program's answers are those of ProgramMemberHost
/// (app/member_host.h), which ConnectLayers provides. Until then, and in a program of this layer alone, MembersAlone
/// answers.
class MemberHost {
public:
    using Standby = MembersAlone;

    virtual ~MemberHost() = default;

    /// Compares a value with a term by one of the message conditions' evaluators, ignoring the case of letters.
    virtual bool EvaluateComparison(const QString& evaluator, const QString& value, const QString& term) = 0;
    /// Unsubscribes the members whose addresses the run lists; how many entries were processed.
    virtual int UnsubscribeBlockedMembers(const BlockedMembersRun& run) = 0;
};

/// The answers of this layer on its own: no value matches a pattern, and nobody is unsubscribed.
class MembersAlone : public MemberHost {
public:
    bool EvaluateComparison(const QString&, const QString&, const QString&) override { return false; }
    int UnsubscribeBlockedMembers(const BlockedMembersRun&) override { return 0; }
};

/// The program's MemberHost.
MemberHost& MemberLayerHost();
