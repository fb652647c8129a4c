#pragma once

#include "members/history_logs.h"

// The tabs of the history page by number, as its grids, tables and command states count them.
inline constexpr int kErrors = int(HistoryTab::Errors);
inline constexpr int kOptIn = int(HistoryTab::DoubleOptIn);
inline constexpr int kVacation = int(HistoryTab::Vacation);
inline constexpr int kRemovals = int(HistoryTab::Removals);
inline constexpr int kSendLog = int(HistoryTab::SentMail);
inline constexpr int kHistory = int(HistoryTab::History);
