#pragma once

#include "foundation/smtp_address.h"
#include "platform/date_time.h"
#include "store/row_writer.h"

#include <QString>

#include <optional>

// Writing the history: one row for each event that touches a member or the whole list. None of these raise; a row
// that cannot be written is logged and lost, and the caller goes on. A date of 0 means now. Each gives whether its
// row was written: not while the history is switched off or closed, nor after an error of the engine.

/// The one writer of history rows. OtherHistory and OtherCustomerHistory, the rows that the user writes, are stored
/// as OtherCustomerHistory for an address and as OtherHistory without one, whichever the caller gave.
bool AddToHistoryEx(int memberId, const TSmtpAddress& address, int code, const QString& detail = {}, int detailId = 0,
                    DateTime date = {});
/// The cells of the row that AddToHistoryEx writes, for a writer of many rows at once; nothing while the history is
/// switched off or closed.
std::optional<RowCells> HistoryRowCells(int memberId, const TSmtpAddress& address, int code, const QString& detail,
                                        int detailId, DateTime date);
/// A row for an address, tied to no member.
bool AddToHistory(const TSmtpAddress& address, int code, const QString& detail = {}, int detailId = 0,
                  DateTime date = {});
/// A row of the whole list: no address, no member.
bool AddToListHistory(int code, const QString& detail = {}, int detailId = 0, DateTime date = {});

/// A row for the current member of the members grid, with the member's activity and responses counted; the member
/// row is edited and posted here when the code counts.
bool AddToHistoryForCurrentMember(int code, const QString& detail = {}, int detailId = 0, DateTime date = {});
/// The same for a current member that the caller already holds in edit and posts later.
bool AddToHistoryForCurrentMemberNoPost(int code, const QString& detail = {}, int detailId = 0, DateTime date = {});
/// A row for the current member of the grid when the address is that member's, else for the member with the
/// address, else for the address alone.
bool AddToHistoryForAddress(const TSmtpAddress& address, int code, const QString& detail = {}, int detailId = 0,
                            DateTime date = {});

/// One row for each group of a comma list that exists and is not deleted, with the group's ID as DetailID.
void AddToHistoryForGroups(const QString& groupNames, int code, const QString& detail, DateTime date,
                           const TSmtpAddress& address);
bool AddToHistoryForGroupName(const QString& groupName, int code, const QString& detail, DateTime date,
                              const TSmtpAddress& address);
bool AddToHistoryForGroupID(int groupId, int code, const QString& detail, DateTime date, const TSmtpAddress& address);

/// The detail of a message row: the prefix (groups or an address), "~", and the subject cut to 60 characters.
QString MakeHistoryDetail(const QString& prefix, const QString& subject);
/// The history of a member's post forwarded to groups: a count below 0 is an error, 0 means nobody got it.
void AddForwardedMessageHistory(int recipientCount, const QString& groupNames, const QString& subject,
                                const TSmtpAddress& sender);
/// The history of a message sent to groups: one row for the list, and one for each group with the send-log row.
void AddSentToGroupsHistory(const QString& groupText, const QString& groupNames, int sentLogId);

/// The sentence of the current row of the history cursor.
QString GetCurrentHistoryItemText(bool includeAddress);
