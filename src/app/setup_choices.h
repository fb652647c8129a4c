#pragma once

#include "foundation/mail_records.h"
#include "foundation/outlook_folder.h"
#include "foundation/smtp_address.h"
#include "incoming/retrieval_account.h"
#include "sending/sending_profile.h"

#include <QString>

// The choices that the set-up wizard walks a user through, without its window: which pages they lead to, how the
// e-mail software decides the other choices, what each page asks before it is left, and what finishing writes.

/// The wizard's pages, in their order.
enum class SetupPage {
    Intro = 0,  ///< Only on the first run.
    EmailSoftware = 1,
    Retrieval = 2,
    OutlookFolder = 3,
    PopServer = 4,
    Sending = 5,
    SmtpServer = 6,
    SendingOptions = 7,
    Finish = 8,
};
inline constexpr int kSetupPageCount = 9;

/// Where list mail comes from.
enum class SetupRetrieval { None, EmailSoftware, Pop };
/// How messages leave.
enum class SetupSending { None, EmailSoftware, Smtp, BuiltInServer, Amazon };

/// What this machine can do, and so what the wizard offers.
struct SetupOffers {
    /// A desktop mail program can take the messages that are handed to it.
    bool EmailSoftware = false;
    /// The e-mail software's own mail can be retrieved.
    bool EmailSoftwareRetrieval = false;
    /// The desktop store's folders can be read: Outlook can be the e-mail software, and its folders the source of
    /// list mail.
    bool Outlook = false;
    /// Outlook's Outbox can hand messages on (msmtp has an account).
    bool OutlookSending = false;
};
SetupOffers MachineSetupOffers();

struct SetupChoices {
    bool FirstRun = false;
    /// The setting when the wizard opened; NotChosen until a set-up was finished.
    int StoredEmailSoftware = 0;
    /// An EmailSoftwareKind; None for none.
    int EmailSoftware = 0;
    /// The toolbar in the mail program: loaded as registered, and written when the e-mail software becomes Outlook.
    bool OutlookToolbar = false;

    SetupRetrieval Retrieval = SetupRetrieval::None;
    /// The default retrieval account as it was loaded; finishing changes this one.
    TRetrievalAccount Account;
    TPopSettings Pop;
    /// The folder that an Outlook account reads; the default folder keeps the account's own.
    TOutlookFolder OutlookFolder;

    SetupSending Sending = SetupSending::None;
    /// The administrator's profile as it was loaded, or a new default one.
    TSendingProfile Profile;
    TSmtpAddress Sender;
    TSmtpSettings Smtp;

    bool SeparateMessages = true;
    /// The displayed "To" address, as its field holds it.
    QString ToAddress;
};

/// The choices as the settings, the default retrieval account and the administrator's profile hold them. A source of
/// mail or a way of sending that this machine cannot use is replaced by the POP3 server or the SMTP server.
SetupChoices LoadSetupChoices(bool firstRun, const SetupOffers& offers);

/// The retrieval method and the sending method that the choices stand for.
int RetrievalMethodOf(const SetupChoices& choices);
int SendingMethodOf(const SetupChoices& choices);

bool SetupPageShown(SetupPage page, const SetupChoices& choices);
/// The next or the previous page that is shown; the page itself at either end.
SetupPage NextSetupPage(SetupPage page, const SetupChoices& choices);
SetupPage PreviousSetupPage(SetupPage page, const SetupChoices& choices);

/// The place of a page among the shown pages from the e-mail software on, and their number; 0 for the intro.
struct SetupStep {
    int Number = 0;
    int Count = 0;
};
SetupStep SetupStepOf(SetupPage page, const SetupChoices& choices);

/// Whether retrieval from, and sending through, the e-mail software of that kind is on offer.
bool EmailSoftwareRetrievalOffered(int kind, const SetupOffers& offers);
bool EmailSoftwareSendingOffered(int kind, const SetupOffers& offers);

/// The e-mail software page is left: the choices of e-mail software retrieval and sending follow the kind chosen.
void AdjustToEmailSoftware(SetupChoices& choices, const SetupOffers& offers);

/// The questions of the SMTP page; false when the user wants to stay on it.
bool ConfirmSmtpServer(const QString& host);
/// The questions of the sending options page; false when the user wants to stay on it. With separate messages an
/// invalid "To" address goes back to the stored one, without a question.
bool ConfirmSendingOptions(SetupChoices& choices);

/// The administrator's profile as finishing stores it: sender, method and, for SMTP, the server. A change of sender,
/// method or server gives it back its default name.
TSendingProfile SetupProfile(const SetupChoices& choices);

/// Writes the default retrieval account, the administrator's profile, the e-mail software and the two sending
/// settings, then saves the settings. False when a file could not be written (the user was told).
bool FinishSetup(const SetupChoices& choices);
