#include "members/member_host.h"

#include "database/data_module.h"
#include "platform/program_state.h"

bool MembersAlone::EvaluateCondition(const QString& value, int evaluator, const QString& term, bool caseSensitive)
{
    // Without the message conditions: "is" and "is not" by text.
    const bool same = value.compare(term, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
    return evaluator == 1 ? !same : same;
}

void MembersAlone::DeleteCurrentSendingTaskRecord()
{
    dmQV().tblSendTasks.Delete();
}

bool MembersAlone::UnsubscribeCurrentMemberFromAllGroups()
{
    LastResultText() = QStringLiteral("The unsubscription is not available.");
    return false;
}

MemberHost& MemberLayerHost()
{
    return Instance<MemberHost>();
}
