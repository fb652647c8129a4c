#pragma once

#include "sending/removed_addresses.h"
#include "sending/send_tasks.h"
#include "tests/support/test_member_host.h"

// The members layer's host as the sending layer answers it, for the tests of sending and the layers above it. The
// program's own is ProgramMemberHost in app/.

/// The removed list and the tasks of sending; the rest as TestMemberHost, whose program-wide one it is.
inline TestMemberHost& UseSendingMemberHost()
{
    TestMemberHost& host = TestMemberHost::Use();
    host.RemovedBefore = [](const QString& address, const QString& group, bool countUndeliverable) {
        return CheckPreviouslyRemovedAddress(address, group, countUndeliverable);
    };
    host.AddToRemovedList = [](int groupId, const QString& groupList, int reason, DateTime date) {
        return AddCurrentMemberToRemovedList(groupId, groupList, reason, date);
    };
    host.TaskAddressChanged = [](int memberId, const QString& newAddress) {
        UpdateSendTaskRecipientAddress(memberId, TextToSmtpAddress(newAddress));
    };
    host.DeleteTask = [] { DeleteCurrentSendingTaskRecord(false); };
    return host;
}
