#pragma once

#include "foundation/member_address.h"
#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

#include <optional>

// Personalizing a text for one recipient. When a message is composed or a task is prepared its tokens are listed
// once (the token list, with one "CONDITION:" entry for each conditional block) together with their defaults; then
// for each recipient a value list is collected and ReplacePersonalizationFields makes the recipient's text.
//
// The recipient's own values (member fields, file columns, name and address) go into the text as they stand: they
// are never read again for tokens or condition tags, so that nobody's name can pull in other fields or change the
// blocks of a message. Texts of the program and the user (signature, defaults, included files, the sender) behave
// like the message itself: the tokens that follow theirs in the token list are replaced inside them.

/// Replaces the list by the tokens of the text, sorted without regard to case and without repeats. Unless
/// tokensOnly, a "CONDITION:" entry follows for every block, and the answer is false when the blocks have errors
/// (shown with showErrors). With tokensOnly the tokens lose their modifiers. With defaults, that list is filled too.
bool GetPersonalizationFieldsUsedInMessage(const QString& text, QStringList& tokens, bool showErrors = false,
                                           bool tokensOnly = false, QStringList* defaults = nullptr);

struct RecipientValueCollection {
    bool FromFile = false;  ///< The current row of the recipients file, else the current member.
    bool Clear = true;
    bool Interactive = false;
    /// The text of the group token; "Members_Fields" takes the member's own groups.
    QString GroupName;
};
inline constexpr char kMembersOwnGroups[] = "Members_Fields";

/// Adds the values of the tokens for the current recipient. False when the collection was stopped: by the user, or
/// at a member field that does not exist when not interactive.
bool GetPersonalizationFieldsForCurrentUser(QStringList& values, const QStringList& tokens,
                                            const RecipientValueCollection& how);
bool GetPersonalizationFieldsForCurrentMember(QStringList& values, const QStringList& tokens, const QString& groupName,
                                              bool clear = true, bool interactive = false);
bool GetPersonalizationFieldsFromRecipientsFile(QStringList& values, const QStringList& tokens, bool clear = true,
                                                bool interactive = false);

/// The values of a recipient who is no member: the address and the names in the display name. With fillUnknown every
/// other token that reads a field shows its key in capitals, as test messages do.
void GetPersonalizationFieldsForAddress(QStringList& values, const QString& address, const QString& displayName,
                                        const QStringList& tokens, bool fillUnknown);

struct Personalization {
    QString Text;
    bool IsHTML = false;
    TSmtpAddress Recipient;
    QString CurrentYearText;
    QString DateFormat;
    QString Signature;
    TSmtpAddress Sender;
    /// "KEY=default" entries; without them each default is read from the default files.
    std::optional<QStringList> Defaults;
    QStringList Values;
    QStringList Tokens;
};
/// The text for one recipient. Never raises: an error ends the work, is logged, and the text keeps what was done.
QString ReplacePersonalizationFields(const Personalization& input);

struct AddressPersonalization {
    QString Text;
    TSmtpAddress Recipient;
    TQVNAddress AddressRecord;
    bool LookUpMember = false;  ///< Also the tokens of a member with the recipient's address.
    QString CurrentYearText;
    QString DateFormat;
    QString Signature;
    TSmtpAddress Sender;
    QStringList ExtraValues;  ///< "Name=value" entries; each name gets its token.
    DateTime Date;            ///< No date: now.
    QString GroupName;
    QString ResultInEnglish;
    QString ResultText;
    bool Success = false;
    QString Language;
    bool IsHTML = false;
};
/// Personalizes for an address record and a few values of the caller, as acknowledgements and forwarded posts do.
QString PersonalizeMessageForAddress(const AddressPersonalization& input);
