#pragma once

#include "incoming/retrieval_account.h"

/// Who an account retrieves for; it chooses the question of the editor's first page.
enum class RetrievalPurpose { MailingList = 0, MemberSending = 1, AutoResponders = 2 };

/// The retrieval-account editor, for a new account (made with InitRetrievalAccount) or an existing one; true when
/// the user finished it.
bool AddRetrievalAccount(RetrievalPurpose purpose, TRetrievalAccount& account);
bool EditRetrievalAccount(RetrievalPurpose purpose, TRetrievalAccount& account);
