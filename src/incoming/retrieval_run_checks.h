#pragma once

#include "incoming/retrieval_account.h"

class TRetrievalAccounts;

// The questions and messages of a retrieval run about its accounts, before it touches any mail.

/// Whether a run goes on with an account, skips it for the others, or stops.
enum class AccountRunDecision { Run, Skip, Stop };

/// A run needs at least one listed account; tells the user so when there is none.
bool CheckRetrievalAccountsExist(const TRetrievalAccounts& accounts);
/// An account whose method cannot retrieve now (RetrievalMethodAvailable) is reported and skipped; a POP account
/// without a server asks whether the run goes on with the other accounts.
AccountRunDecision CheckAccountBeforeRun(const TRetrievalAccount& account);
