#include "ui/options/retrieval_account_dialog.h"

bool AddRetrievalAccount(RetrievalPurpose, TRetrievalAccount&)
{
    return false;  // PENDING
}

bool EditRetrievalAccount(RetrievalPurpose, TRetrievalAccount&)
{
    return false;  // PENDING
}
