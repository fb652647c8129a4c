#pragma once

#include "requests/double_opt_in.h"
#include "requests/member_messages.h"
#include "requests/unsubscribe.h"
#include "tests/support/test_member_host.h"

// The members layer's host as the requests layer answers it, for the tests of requests and the layers above it. The
// program's own is ProgramMemberHost in app/.

/// The messages, pending rows and unsubscription of the requests; the rest as TestMemberHost, whose program-wide one
/// it is (UseSendingMemberHost adds the sending layer's answers).
inline TestMemberHost& UseRequestMemberHost()
{
    TestMemberHost& host = TestMemberHost::Use();
    host.AckText = MemberAckText;
    host.UpdateAcknowledged = SendAddressUpdateAcknowledgement;
    host.AutomatedAcknowledged = SendMemberAcknowledgement;
    host.Welcome = WelcomeMember;
    host.PendingDeleted = [](int memberId) { DeletePendingRecordsOfMember(memberId, false); };
    host.UnsubscribeFromAll = UnsubscribeCurrentMemberFromAllGroups;
    return host;
}
