#include "members/member_links.h"

#include "foundation/last_error.h"
#include "platform/program_state.h"

MemberLinks::MemberLinks()
    : GetGroupIDByName([](const QString&, bool, bool, bool) { return -1; }),
      GetGroupNameByID([](int, bool) { return QString(); }), IsGroupDeleted([](int) { return false; }),
      CreateGroup([](const QString&) { return -1; }), GetCurrentMemberGroupIDs([] { return QList<int>(); }),
      GetCurrentMemberGroupText([] { return QString(); }), AddCurrentMemberToGroup([](int, int) { return 2; }),
      RecountMemberships([](int) {}), SetCurrentMemberGroups([](const QString&, int, const QString&) { return false; }),
      RemoveCurrentMemberAndSubbedGroups([](int, const QString&, DateTime, int, bool) { return false; }),
      RemoveCurrentExampleMember([] { return false; }),
      SelectGroup([](const QString&, const QString&, bool, bool, QString&, TSmtpAddress&) { return false; }),
      AddToErrorLog([](const ErrorLogRow&) {}), GetAddressesInDomain([](const QString&) { return QStringList(); }),
      IsBlockedAddress([](const QString&, bool, bool) { return false; }),
      CheckPreviouslyRemovedAddress([](const QString&, const QString&, bool) { return -999; }),
      MemberSendingShown([] { return false; }), DefaultNoMemberSending([] { return false; }),
      ContainsExampleEntry([] { return false; }), SetContainsExampleEntry([](bool) {}),
      LastMessageSentDate([] { return DateTime(); }), IsIgnoredAddress([](const TSmtpAddress&) { return false; }),
      CompleteMemberNames([](QString&, QString&, QString&) {}), CustomFieldsChanged([] {}),
      UpdateSendTaskRecipientAddress([](int, const QString&) {}),
      GetAckString([](const QString&, const QString&, const QString&, bool) { return QString(); }),
      SendEmailUpdateAcknowledgement([](const AddressUpdateAcknowledgement&) {}),
      SendAutomatedAcknowledgement([](const AutomatedAcknowledgement&) {}),
      EvaluateComparison([](const QString& value, int evaluator, const QString& term, bool caseSensitive) {
          // Until the message conditions are connected: "is" and "is not" by text.
          const bool same = value.compare(term, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
          return evaluator == 1 ? !same : same;
      })
{
}

MemberLinks& Links()
{
    return Instance<MemberLinks>();
}

QString& LastResultText()
{
    return LastErrorText();
}
