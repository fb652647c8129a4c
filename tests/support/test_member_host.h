#pragma once

#include "members/member_host.h"
#include "platform/program_state.h"

#include <functional>

/// The members layer's host of a test: the layer's own answers, except those that the test sets here.
class TestMemberHost : public MembersAlone {
public:
    std::function<bool(const QString& evaluator, const QString& value, const QString& term)> Comparison;
    std::function<int(const BlockedMembersRun& run)> Unsubscribe;

    /// The program's MemberHost when a test or its fixture provided one, else a fresh one provided now.
    static TestMemberHost& Use()
    {
        if (auto* host = dynamic_cast<TestMemberHost*>(&MemberLayerHost()))
            return *host;
        return Provide<MemberHost, TestMemberHost>();
    }

    bool EvaluateComparison(const QString& evaluator, const QString& value, const QString& term) override
    {
        return Comparison ? Comparison(evaluator, value, term)
                          : MembersAlone::EvaluateComparison(evaluator, value, term);
    }
    int UnsubscribeBlockedMembers(const BlockedMembersRun& run) override
    {
        return Unsubscribe ? Unsubscribe(run) : MembersAlone::UnsubscribeBlockedMembers(run);
    }
};
