#pragma once

#include "foundation/word_list.h"

#include <QString>
#include <QStringList>

class IniFile;

// The options of incoming-mail processing that hold word lists. The program has one of each, reached by Instance<T>().
// ReadKeys and WriteKeys take the settings file; LoadLists and SaveLists use the list files of the settings folder,
// and a missing file gives the built-in entries.

/// Whether subscribe acknowledgements tell blocked subscribers that they were blocked. Stored as these numbers.
enum class BlockedAcknowledgement { Never = 0, IfDueToUnsubscribe = 1, Always = 2 };

/// What an unsubscribed member may do afterwards. Stored as these numbers.
enum class UnsubscriberBlockingMode { MayRejoin = 0, NotTheSameGroup = 1, NotTheList = 2 };

class TBlockingOptions {
public:
    BlockedAcknowledgement AcknowledgementsForBlockedAddresses = BlockedAcknowledgement::Never;
    WordList ExceptionList{".com.com", "hotmial", "nothanks"};  ///< Texts that make an address invalid.
    WordList BlockedCountries;
    bool BlockUndeliverables = false;
    UnsubscriberBlockingMode UnsubscriberBlocking = UnsubscriberBlockingMode::MayRejoin;
    bool BlockInvalidTlds = false;  ///< Addresses with an unknown top-level domain go to the processing errors.
    bool BlockAdminDeletionsFromResubscribing = false;

    /// Acknowledging only former unsubscribers means nothing while they are not blocked.
    BlockedAcknowledgement GetAcknowledgementsForBlockedAddresses() const;
    /// Whether an entry of the exception list occurs anywhere in the text, ignoring case.
    bool MatchesExceptionList(QStringView text) const;
    bool IsBlockedCountry(QStringView country) const;

    void ReadKeys(const IniFile& settings);
    void WriteKeys(IniFile& settings) const;
    void LoadLists();
    void SaveLists() const;
};

/// The command words of requests by e-mail.
class TMailingListCommandOptions {
public:
    WordList SubscribeWords{"ADD", "JOIN", "SUBSCRIBE", "SUSCRIBE"};
    WordList UnsubscribeWords{"REMOVE", "UNSCRIBE", "UNSUBSCRIBE", "UNSUSCRIBE"};
    WordList ModifyWords{"CHANGE", "MODIFY", "UPDATE"};
    WordList IgnoreWords{"me", "from", "to", "re:", "please"};
    QString AddAddress;
    QString RemoveAddress;
    bool AllowSubInfo = true;
    bool AllowGroupInfo = false;
    bool OnlySearchSubjectForCommands = false;

    void ReadKeys(const IniFile& settings);
    void WriteKeys(IniFile& settings) const;
    void LoadLists();
    void SaveLists() const;
};

/// How returned messages and automatic replies are recognised and counted.
class TBounceOptions {
public:
    bool FailedMail = true;
    bool RemoveOutofOffice = false;
    int BounceMax = -1;
    int ResetBounceMonths = 0;
    int BounceDays = 7;
    bool ProcessUnknownUndeliverableMessages = true;
    int HardBounceRatio = 3;
    WordList FailureWords;      ///< Subject phrases of delivery failure reports.
    WordList OutOfOfficeWords;  ///< Subject phrases of automatic replies.

    /// An entry of the list occurs in the subject, ignoring case.
    bool IsFailureSubject(QStringView subject) const;
    bool IsOutOfOfficeSubject(QStringView subject) const;
    /// A report that the message is still on its way.
    bool IsDeliveryWarning(QStringView subject) const;

    void ReadKeys(const IniFile& settings);
    void WriteKeys(IniFile& settings) const;
    /// A missing list file gives the shipped list.
    void LoadLists();
    void SaveLists() const;
};

class TWebFormProcessing {
public:
    static inline const QString kDefaultSubject = "Submission from your web site";

    bool ProcessWebForms = false;
    QStringList WebFormSubjects{kDefaultSubject};  ///< In the user's order.
    bool WebFormSubjectsPartialMatching = true;
    QString WebFormProcessingSchema;  ///< Empty for the default schema.

    void ReadKeys(const IniFile& settings);
    void WriteKeys(IniFile& settings) const;
    /// Without a list file the single subject of older settings is taken over. Reads the settings for that.
    void LoadLists(const IniFile& settings);
    void SaveLists() const;
};
