#include "incoming/retrieval_run_checks.h"

#include "foundation/prompts.h"
#include "incoming/retrieval_accounts.h"

bool CheckRetrievalAccountsExist(const TRetrievalAccounts& accounts)
{
    if (accounts.Count() > 0)
        return true;
    ShowWarning("You have not specified a mailing list message retrieval account.  You can do this under File > "
                "Options, Email Processing.");
    return false;
}

AccountRunDecision CheckAccountBeforeRun(const TRetrievalAccount& account)
{
    if (!RetrievalMethodAvailable(GetRetrievalMethod(account))) {
        ShowError(RetrievalMethodUnavailableText(account));
        return AccountRunDecision::Skip;
    }
    if (RetrievalAccountComplete(account))
        return AccountRunDecision::Run;
    const bool goOn = Confirm("You have specified a POP retrieval account, but have not specified the POP server "
                              "settings.  You can do this under File > Options, Email Processing.\r\n\r\nContinue "
                              "processing remaining accounts?");
    return goOn ? AccountRunDecision::Skip : AccountRunDecision::Stop;
}
