#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Whether a recipient is left out of a recipient list: no address or number of the kind needed, no postal address
// for letters, a recent mailing, the excluded-recipients list, an earlier unsubscription or undeliverable removal, a
// blocked address, or vacation.

/// What a recipient list is for. Stored by the callers; keep the values.
enum class ContactKind { Email = 1, Mobile = 2, Postal = 3 };

/// Why a recipient is left out; 0 when not. Shown and logged by number.
enum class ExclusionReason {
    NotExcluded = 0,
    ExcludedList = 1,
    Vacation = 2,
    SentRecently = 3,
    Unsubscribed = 4,
    NoEmailAddress = 5,
    NoMobileNumber = 6,
    NoPostalAddress = 7,
    Blocked = 8,
};

/// The excluded-recipients list, read once for a whole build. Entries are addresses, "*@domain" patterns or phone
/// numbers, with or without a name, and match without regard to letter case.
class ExcludedRecipients {
public:
    ExcludedRecipients() = default;
    explicit ExcludedRecipients(const QStringList& entries);

    bool IsEmpty() const { return m_entries.isEmpty(); }
    /// The address, or its domain's "*@domain" entry, is listed.
    bool HoldsAddress(const QString& address) const;
    /// The number part of the text is listed.
    bool HoldsNumber(const QString& text) const;

private:
    QSet<QString> m_entries;
};

struct ExclusionCheck {
    ContactKind Kind = ContactKind::Email;
    QString Address;  ///< The address, or the mobile number for text messages.
    /// The recipient is the current row of the members table.
    bool IsMember = false;
    bool RequirePostal = false;
    /// Members mailed within this many days are left out; 0 for none.
    int Days = 0;
    /// Also leave out earlier unsubscriptions, undeliverable removals and blocked addresses.
    bool ExcludeUnsubscribed = false;
    const ExcludedRecipients* Excluded = nullptr;
    /// The never-send list, when the caller read it once for many recipients; otherwise it is read here.
    const QString* NeverSendList = nullptr;
};

/// The tests in their order; the first that applies gives the reason.
///  1. For a member: vacation, a mailing within the days, and whether it has a postal address (non-members have one).
///  2. No address (e-mail) or number (mobile): 5 or 6.
///  3. Letters without a postal address when one is required: 7.
///  4. A recent mailing: 3.
///  5.-6. On the excluded list, by number for mobile numbers and by address or domain otherwise: 1.
///  7.-8. With ExcludeUnsubscribed, except for mobile numbers: removed before (4); blocked address or domain (8).
///  9. E-mail to the restricted domain or to the never-send list: 8.
/// 10. On vacation: 2.
ExclusionReason IsMemberExcludedFromSending(const ExclusionCheck& check);

/// The reason in words, with the address ("Contact" when it is empty) and the days.
QString ExclusionReasonText(ExclusionReason reason, const QString& address, int days);
