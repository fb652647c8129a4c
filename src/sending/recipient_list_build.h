#pragma once

#include "compose/personalization_sources.h"
#include "sending/send_exclusion.h"
#include "sending/sending_host.h"

#include <QString>
#include <QStringList>

// Filling the open recipient table (recipient_table.h): from the members that the members table shows, from typed or
// pasted lines, or from a recipients file. Each recipient first passes the exclusion test.

struct MemberRecipientBuild {
    bool Interactive = false;
    ContactKind Kind = ContactKind::Email;
    /// The send-log row that the members' history notes name.
    int HistoryDetailId = 0;
    /// A list for address validation: no exclusion test and no history notes.
    bool ValidationList = false;
    /// The administrator's own message, not a forwarded member's.
    bool AdminMessage = true;
    bool RequirePostal = false;
    int Days = 0;
    bool ExcludeUnsubscribed = false;
    QStringList Excluded;
    QString GroupName;  ///< For the group token of personalized messages.
    QStringList Tokens;
    bool Personalized = false;
};

/// Walks the members table in its current filter and order and appends every member who is not excluded. A member
/// is stamped (count, date, history note) only once a server accepted the message to them: the build leaves the
/// stamp with the sending engine, for the table. False on a cancel or an error.
bool BuildRecipientList(const MemberRecipientBuild& build);

struct LineRecipientBuild {
    /// Addresses with or without a name, or mobile numbers.
    QStringList Lines;
    bool Interactive = false;
    bool Personalized = false;
    bool MobileNumbers = false;
    bool ClearFirst = true;
    int Days = 0;
    bool ExcludeUnsubscribed = false;
    QStringList Excluded;
    int HistoryDetailId = 0;
    QString GroupName;
    QStringList Tokens;
};

/// Appends the typed or pasted recipients; those who are members are stamped as their messages are accepted.
bool BuildRecipientList(const LineRecipientBuild& build);

/// The rows of an open recipients file, as the import reads them. Its columns personalize the messages to its rows.
class RecipientsFileRows : public RecipientsFileFields {
public:
    virtual void First() = 0;
    virtual bool Eof() const = 0;
    virtual void Next() = 0;
    virtual qint64 RowCount() const = 0;
    virtual QString Address() const = 0;
    virtual QString Name() const = 0;
    virtual QString Mobile() const = 0;
    std::optional<QString> FieldValue(const QString&) const override { return std::nullopt; }
};

struct FileRecipientBuild {
    RecipientsFileRows* Rows = nullptr;
    bool Interactive = false;
    bool Personalized = false;
    QStringList Tokens;
    bool MobileNumbers = false;
    bool ExcludeUnsubscribed = false;
    QStringList Excluded;
};

/// Appends the file's recipients. Entries that cannot be mailed (an invalid address or number, the restricted domain,
/// the never-send list) are shown through the host at the end, whose answer is the result.
bool BuildRecipientList(SendingHost& sending, const FileRecipientBuild& build);

/// The members that the members table shows with a contact of the kind: an address, a mobile number, or (with
/// checkPostal) street and city; every member for letters without it. -1 on an error.
int CountMembersWithContact(ContactKind kind, bool checkPostal);

/// Stamps the members of these addresses for a message that a server accepted: the count and date of the last
/// message, and with a message ID the history note. Members of no address are skipped.
void StampMembersSentTo(const QStringList& addresses, int messageId, int historyCode);
