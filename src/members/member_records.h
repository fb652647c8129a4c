#pragma once

#include "foundation/member_address.h"
#include "foundation/smtp_address.h"
#include "platform/date_time.h"
#include "store/row_writer.h"

#include <QString>
#include <QStringList>

#include <optional>

// Member records as the other parts of the program change them: by address, for the current member, and the
// readable summary of a member's memberships.

/// SendRights of the member with the address; false with the reason in LastErrorText.
bool SetMemberSendRights(const TSmtpAddress& address, bool sendRights);
/// A field of the member with the address, by name, as SetFieldOfCurrentMember writes it.
bool SetFieldOfMember(const TSmtpAddress& address, const QString& field, const QString& value);
/// Counts a message that the member sent to the list. Never raises.
void RecordMemberSentMessage(const TSmtpAddress& address, int sentLogId);
/// Records the validation result of the member with the address. Always true.
bool SetMemberValidated(const TSmtpAddress& address, bool valid, const QString& reason);
/// Counts a message that the administrator sent to the current member, once for each sent date. Never raises.
void RecordAdminSentToCurrentMember(int messageId, int historyCode, DateTime sentDate);
/// What counting that message changes in the current member of the cursor, with now as the moment written; nothing
/// when the member was counted for the sent date already.
std::optional<RowCells> AdminSentChanges(const Table& members, int messageId, int historyCode, DateTime sentDate,
                                         DateTime now);

/// Counts the administrator's messages to one member after another, each as RecordAdminSentToCurrentMember does,
/// but written straight into the members and the history without posting through their cursors: for the thousands
/// of members of a mailing in one transaction. The cursors of both read their rows anew when it goes.
class AdminSentRecords {
public:
    AdminSentRecords();
    ~AdminSentRecords();
    Q_DISABLE_COPY_MOVE(AdminSentRecords)

    /// Counts the message for the current member of the members' cursor. Never raises.
    void RecordForCurrentMember(int messageId, int historyCode, DateTime sentDate);

private:
    RowWriter m_members;
    std::optional<RowWriter> m_history;
    bool m_wroteMembers = false;
    bool m_wroteHistory = false;
};
/// Gives another member every group of the current member; the other member is current afterwards. Raises EError
/// when it cannot be found or joined.
void CopyGroupMembershipsToMember(int otherMemberId);

struct MemberAddressFields {
    QString FullName;
    TQVNAddress Fields;
    bool SelfEdit = false;
    bool OverwriteAll = false;
    /// Lines of name "=" value; none when null.
    const QStringList* CustomFields = nullptr;
    QString Language;
};
/// Writes names, postal details, numbers, birthday and custom fields into the current member. Empty values keep
/// what the member holds, unless OverwriteAll.
void SetCurrentMemberAddressFields(const MemberAddressFields& values);

/// The readable report of the current member's memberships: one group, or every group when the text is empty; with
/// full, the member's own counts follow.
QString GetMembershipDetails(const QString& groupText, bool full);
