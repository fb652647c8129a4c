#pragma once

// Keeping the log tables small: history rows older than some months go to monthly archive files and are deleted;
// old processing errors, sent-message rows with their log files and statistics rows are deleted; the stored
// membership counts are recounted. Each shows a cancellable progress window and gives false when the user cancelled
// or an error was shown. The age is in months of 30 days; 0 months means every row.

/// Writes the old history rows to "Archive/History-mm-yyyy.csv" (or ".txt") in the database folder and deletes
/// them, then deletes the old processing errors. A row is deleted only once its line is safely on disk.
bool ArchiveHistory(int months);
bool DeleteOldSendLogs(int months);
/// Deletes the processing errors older than the months, oldest first. An error is shown and the maintenance goes on:
/// false only when the user cancelled.
bool DeleteOldErrorRecords(int months);
bool DeleteOldStatistics(int months);
/// The statistics cursor unfiltered and in date order.
void ResetStatisticsTable();

/// Recounts the members of every group and, when asked, the groups of every member.
bool UpdateTableCounts(bool recountMembers);
/// Stores the unfiltered member and membership row counts of the open list and whether it is still new; with
/// recordToday, then writes the pending statistics when the day has changed.
void UpdateRecordCounts(bool recordToday);
