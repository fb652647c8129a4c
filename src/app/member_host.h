#pragma once

#include "members/member_host.h"

// The program's answers to what the members layer asks of the layers above it.

/// The composition's comparison and the list import. ConnectLayers provides it.
class ProgramMemberHost : public MemberHost {
public:
    bool EvaluateComparison(const QString& evaluator, const QString& value, const QString& term) override;
    int UnsubscribeBlockedMembers(const BlockedMembersRun& run) override;
};
