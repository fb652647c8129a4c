#include "app/member_host.h"

#include "compose/condition_evaluators.h"
#include "database/change_reasons.h"
#include "exchange/import_file.h"

bool ProgramMemberHost::EvaluateComparison(const QString& evaluator, const QString& value, const QString& term)
{
    return ::EvaluateComparison(value, evaluator, term, false);
}

int ProgramMemberHost::UnsubscribeBlockedMembers(const BlockedMembersRun& run)
{
    return ImportFile({.List = run.Entries,
                       .Action = static_cast<ImportAction>(run.Action),
                       .Group = run.Groups,
                       .ChangeReason = EncodeChangeReason(run.ChangeReason),
                       .ProgressCaption = run.ProgressCaption,
                       .ShowProgress = true});
}
