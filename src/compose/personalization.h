#pragma once

#include "foundation/member_address.h"
#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <memory>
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

class MessagePersonalization;

/// What personalizing the messages of one run needs of the program, taken once at its start on the main thread: the
/// analyses of the run's tokens, their defaults (from the task's own list, else from the default files), the texts
/// of the files that tokens name, which tokens name a custom field of type date, and the default group. Once made it
/// is only read, so that the messages of the run may be personalized on other threads; the clock and the random
/// values come to each message from NextMessage, in the order of the messages.
class PersonalizationRun {
public:
    PersonalizationRun(const QStringList& tokens, const std::optional<QStringList>& defaults);
    ~PersonalizationRun();
    PersonalizationRun(const PersonalizationRun&) = delete;
    PersonalizationRun& operator=(const PersonalizationRun&) = delete;

    /// The next message's share of the run: the clock read once for it, and its random values drawn from the run's
    /// own generator.
    MessagePersonalization NextMessage();

    struct State;
    const State& Taken() const { return *m_state; }

private:
    std::unique_ptr<const State> m_state;
    QRandomGenerator m_random;
};

/// One message's share of a run. The texts of one message are personalized with it in turn, on one thread.
class MessagePersonalization {
public:
    MessagePersonalization(const PersonalizationRun& run, DateTime now, qint64 sharedRandom, quint32 seed)
        : Run(&run), Now(now), SharedRandom(sharedRandom), m_seed(seed)
    {
    }

    const PersonalizationRun* Run;
    DateTime Now;
    /// The value that the message's "%Random:n%" tokens share.
    qint64 SharedRandom;
    /// Draws afresh for the "%Random:?n%" tokens. Made from the message's seed at its first draw, on the thread that
    /// draws, since making a generator costs as much as composing a short message.
    QRandomGenerator& Random()
    {
        if (!m_random)
            m_random.emplace(m_seed);
        return *m_random;
    }
    /// Why a text of the message was left part done, if one was; the program's log is not written from here.
    QString Error;

private:
    quint32 m_seed;
    std::optional<QRandomGenerator> m_random;
};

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
    /// The message's share of a run, whose tokens these are: with it nothing of the program is read. Without it the
    /// program's clock, random values, settings and files are read as the text needs them.
    MessagePersonalization* Message = nullptr;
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
