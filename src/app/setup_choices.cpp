/*
 * Turns the stored settings into one set of set-up choices, and the finished choices back into
 * settings. LoadSetupChoices fills the value, the page functions work out from it which pages are
 * shown and in what order, and the confirm and adjust functions correct it as the user moves on.
 * Those steps change at most the choices passed to them; FinishSetup is what applies them to the
 * profiles, accounts and options, and then saves. The offers, which tell what this machine can do,
 * limit the choices both at the start and after a change of e-mail software.
 */
#include "app/setup_choices.h"

#include "app/email_software.h"
#include "app/outlook_toolbar.h"
#include "app/program_settings.h"
#include "app/settings_load.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/sending_settings.h"
#include "incoming/retrieval_accounts.h"
#include "mailstore/msmtp_configuration.h"
#include "members/request_checks.h"
#include "platform/program_state.h"
#include "sending/mapi_control.h"
#include "sending/sending_profiles.h"

namespace {

constexpr int kNone = int(EmailSoftwareKind::None);
constexpr int kOutlook = int(EmailSoftwareKind::Outlook);
constexpr int kNotChosen = int(EmailSoftwareKind::NotChosen);
/// Hidden addresses in one message when the user asks for more than one and the setting holds fewer.
constexpr int kMultipleRecipientCount = 50;

// Needs the account and the e-mail software already filled in, since the offer depends on the kind
// of program.
SetupRetrieval LoadRetrievalChoice(const SetupChoices& choices, const SetupOffers& offers, int listedAccounts)
{
    // An account that the user switched off stands for no retrieval at all.
    if (listedAccounts > 0 && !choices.Account.Enabled)
        return SetupRetrieval::None;
    const int method = GetRetrievalMethod(choices.Account);
    if (method == int(RetrievalMethod::Pop))
        return SetupRetrieval::Pop;
    // The wizard shows both desktop sources as one choice; RetrievalMethodOf splits them again by
    // the kind of e-mail software.
    const bool desktop = method == int(RetrievalMethod::OutlookFolder) || method == int(RetrievalMethod::EmailSoftware);
    if (desktop && EmailSoftwareRetrievalOffered(choices.EmailSoftware, offers))
        return SetupRetrieval::EmailSoftware;
    // A listed account with a method that the wizard has no choice for shows as no retrieval. A
    // listed Outlook account on a machine without Outlook passes this test and ends as Pop, as
    // does an empty account list.
    if (listedAccounts > 0 && !desktop)
        return SetupRetrieval::None;
    // Nothing set up yet, or a source that this machine cannot read: the list's own mailbox.
    return SetupRetrieval::Pop;
}

// Several methods fall into one choice: both Amazon methods give Amazon, and every number not
// named here gives EmailSoftware. The way back in SendingMethodOf therefore needs the stored
// profile and the kind of program as well.
SetupSending SendingChoiceOf(int method)
{
    switch (method) {
    case 0: return SetupSending::None;
    case MethodNumber(SendingMethod::Smtp): return SetupSending::Smtp;
    case MethodNumber(SendingMethod::BuiltInSmtpServer): return SetupSending::BuiltInServer;
    case MethodNumber(SendingMethod::AmazonSes):
    case MethodNumber(SendingMethod::AmazonSmtp): return SetupSending::Amazon;
    default: return SetupSending::EmailSoftware;
    }
}

// A stored profile whose method is 0 cannot send, so it counts as missing and the default profile
// takes its place.
TSendingProfile LoadAdministratorProfile()
{
    TSendingProfiles& profiles = Instance<TSendingProfiles>();
    TSendingProfile profile;
    if (profiles.GetProfile(SendingRole::Administrator, profile) && profile.SendingMethod != 0)
        return profile;
    return profiles.MakeDefaultProfile();
}

void ApplyRetrieval(const SetupChoices& choices)
{
    TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    // Starts from the whole loaded account, so that the fields the wizard does not show keep their
    // values.
    TRetrievalAccount account = choices.Account;
    const int method = RetrievalMethodOf(choices);
    if (method == 0) {
        // Keeping an enabled account would go on retrieving what the user chose not to process.
        if (accounts.Count() > 0 && account.Enabled) {
            account.Enabled = false;
            accounts.SetDefaultAccount(account);
        }
        return;
    }
    account.AccountType = method;
    account.Enabled = true;
    // When no folder was specified, the account keeps the one it had.
    if (method == int(RetrievalMethod::OutlookFolder) && IsOutlookFolderSpecified(choices.OutlookFolder))
        account.OutlookFolder = choices.OutlookFolder;
    if (method == int(RetrievalMethod::Pop)) {
        account.Pop = choices.Pop;
        if (choices.FirstRun) {
            // Nobody sits at the screen to answer for a mailbox that is read unattended.
            TDatabaseSettings& database = Instance<TDatabaseSettings>();
            // Only a stored Prompt is changed, and only on a first run; any other action that is
            // already set stays.
            for (int* action : {&database.WrongGroupWhenSubscribe, &database.WrongGroupWhenUnsubscribe})
                if (*action == int(RequestGroupAction::Prompt))
                    *action = int(RequestGroupAction::ErrorList);
        }
    }
    accounts.SetDefaultAccount(account);
}

// The roles are assigned only after the profile was saved, so that a failed save leaves them
// pointing where they did. The automated role is then set to no profile of its own.
bool ApplySending(const SetupChoices& choices)
{
    TSendingProfile profile = SetupProfile(choices);
    TSendingProfiles& profiles = Instance<TSendingProfiles>();
    if (!profiles.SaveChangesToProfile(profile))
        return false;
    profiles.SetRoleProfileID(SendingRole::Administrator, profile.ID);
    profiles.SetRoleProfileID(SendingRole::Automated, kNoProfileID);
    return true;
}

// Separate messages store a count of 1. Otherwise a stored 1 becomes 50, while a stored 20 stays
// 20, so that a number the user once set is kept. LoadSetupChoices reads a count of 1 or less back
// as separate messages.
void ApplySendingOptions(const SetupChoices& choices)
{
    TSendingSettings& sending = Instance<TSendingSettings>();
    if (choices.SeparateMessages)
        sending.MessageRecipientCount = 1;
    else if (sending.MessageRecipientCount < 2)
        sending.MessageRecipientCount = kMultipleRecipientCount;
    Instance<TProgramSettings>().DefaultToAddress = TextToSmtpAddress(choices.ToAddress.trimmed());
}

/// The toolbar's wishes; the registration, when they change it, tells its own outcome, and a value that cannot be
/// written stops nothing else of the set-up.
void ApplyOutlookToolbar(bool wanted)
{
    // Both values share one try block: when the first cannot be written, the second is not
    // attempted.
    try {
        SetOutlookToolbarExplorer(wanted);
        SetOutlookToolbarInspectors(wanted);
    } catch (const EError& error) {
        ShowError(error.Message());
    }
}

}  // namespace

SetupOffers MachineSetupOffers()
{
    // Unattended sending hands each message to the local mail program.
    TMapiControl mail;
    mail.ShowDialog = false;
    // An empty problem text means that the mail program can be used.
    return {.EmailSoftware = mail.ProgramProblem().isEmpty(),
            .EmailSoftwareRetrieval = RetrievalMethodAvailable(int(RetrievalMethod::EmailSoftware)),
            .Outlook = RetrievalMethodAvailable(int(RetrievalMethod::OutlookFolder)),
            .OutlookSending = IsSendingMethodAvailable(MethodNumber(SendingMethod::Outlook))};
}

// Only Outlook has an offer of its own; every other kind, None included, is judged by the general
// one.
bool EmailSoftwareRetrievalOffered(int kind, const SetupOffers& offers)
{
    return kind == kOutlook ? offers.Outlook : offers.EmailSoftwareRetrieval;
}

// Outlook's sending is a separate offer from its folders, so a machine may offer reading through
// Outlook without sending through it, or the reverse.
bool EmailSoftwareSendingOffered(int kind, const SetupOffers& offers)
{
    return kind == kOutlook ? offers.OutlookSending : offers.EmailSoftware;
}

SetupChoices LoadSetupChoices(bool firstRun, const SetupOffers& offers)
{
    SetupChoices choices;
    choices.FirstRun = firstRun;
    // Kept unchanged beside the editable choice: AdjustToEmailSoftware and FinishSetup compare the
    // two to see whether the user switched. On a first start it is NotChosen, so even a detected
    // program counts as a change.
    choices.StoredEmailSoftware = Instance<TEmailSoftwareSetting>().EmailSoftware;
    choices.EmailSoftware = choices.StoredEmailSoftware;
    choices.OutlookToolbar = GetOutlookToolbarRegistered();
    if (choices.EmailSoftware == kNotChosen) {
        choices.EmailSoftware = DetectEmailSoftware();
        // A detected program stands only if the machine offers it: Outlook is tested by its
        // folders, any other by the general offer. Failing that, the choice starts as None.
        if (choices.EmailSoftware == kOutlook ? !offers.Outlook : !offers.EmailSoftware)
            choices.EmailSoftware = kNone;
    }

    const TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    choices.Account = accounts.GetDefaultAccount();
    choices.Pop = choices.Account.Pop;
    choices.OutlookFolder = choices.Account.OutlookFolder;
    // Comes after the e-mail software and the account, both of which it reads.
    choices.Retrieval = LoadRetrievalChoice(choices, offers, accounts.Count());

    choices.Profile = LoadAdministratorProfile();
    choices.Sender = choices.Profile.Sender;
    choices.Smtp = choices.Profile.SmtpSettings;
    // A profile without a server starts from the mail program's first account, whose password stays with msmtp.
    if (choices.Smtp.Host.trimmed().isEmpty()) {
        const MsmtpConfiguration accounts = ReadMsmtpConfiguration();
        if (accounts.HasAccounts())
            choices.Smtp = accounts.Accounts.first().Smtp;
    }
    choices.Sending = SendingChoiceOf(choices.Profile.GetSendingMethod());
    // A stored method that this machine no longer offers starts as SMTP, so that the page does not
    // open on a choice that is unavailable.
    if (choices.Sending == SetupSending::EmailSoftware && !EmailSoftwareSendingOffered(choices.EmailSoftware, offers))
        choices.Sending = SetupSending::Smtp;

    choices.SeparateMessages = Instance<TSendingSettings>().MessageRecipientCount <= 1;
    choices.ToAddress = Instance<TProgramSettings>().DefaultToAddress.GetDisplayText();
    return choices;
}

// The number to store in the account, 0 for no retrieval. The choice EmailSoftware gives
// OutlookFolder when the program is Outlook and the general method for any other kind.
int RetrievalMethodOf(const SetupChoices& choices)
{
    switch (choices.Retrieval) {
    case SetupRetrieval::None: return 0;
    case SetupRetrieval::Pop: return int(RetrievalMethod::Pop);
    case SetupRetrieval::EmailSoftware:
        return choices.EmailSoftware == kOutlook ? int(RetrievalMethod::OutlookFolder)
                                                 : int(RetrievalMethod::EmailSoftware);
    }
    return 0;
}

// The number to store in the profile; 0 means no sending, and SendingChoiceOf reads it back as
// None.
int SendingMethodOf(const SetupChoices& choices)
{
    switch (choices.Sending) {
    case SetupSending::None: return 0;
    case SetupSending::EmailSoftware:
        return choices.EmailSoftware == kOutlook ? MethodNumber(SendingMethod::Outlook)
                                                 : MethodNumber(SendingMethod::DefaultEmailSoftware);
    case SetupSending::Smtp: return MethodNumber(SendingMethod::Smtp);
    case SetupSending::BuiltInServer: return MethodNumber(SendingMethod::BuiltInSmtpServer);
    case SetupSending::Amazon: {
        // A profile that has an Amazon method keeps it; a new one takes the interface that the setting names.
        const int stored = choices.Profile.SendingMethod;
        if (SendingChoiceOf(stored) == SetupSending::Amazon)
            return stored;
        return Instance<TSendingSettings>().UseApiForAmazonSending ? MethodNumber(SendingMethod::AmazonSes)
                                                                   : MethodNumber(SendingMethod::AmazonSmtp);
    }
    }
    return 0;
}

// Depends only on the current choices, so a page can appear or vanish as the user changes an
// earlier answer.
bool SetupPageShown(SetupPage page, const SetupChoices& choices)
{
    switch (page) {
    case SetupPage::Intro: return choices.FirstRun;
    // A first run that reads its mail through Outlook, with Outlook as the program, skips this
    // page; every later run shows it.
    case SetupPage::Retrieval:
        return !(choices.FirstRun && choices.EmailSoftware == kOutlook &&
                 choices.Retrieval == SetupRetrieval::EmailSoftware);
    case SetupPage::OutlookFolder: return RetrievalMethodOf(choices) == int(RetrievalMethod::OutlookFolder);
    case SetupPage::PopServer: return choices.Retrieval == SetupRetrieval::Pop;
    case SetupPage::SmtpServer: return choices.Sending == SetupSending::Smtp;
    case SetupPage::SendingOptions: return choices.Sending != SetupSending::None;
    case SetupPage::EmailSoftware:
    case SetupPage::Sending:
    case SetupPage::Finish: return true;
    }
    return false;
}

// The numeric order of SetupPage is the order of the pages. Getting the same page back means that
// no shown page follows; PreviousSetupPage answers alike at the beginning.
SetupPage NextSetupPage(SetupPage page, const SetupChoices& choices)
{
    for (int next = int(page) + 1; next < kSetupPageCount; ++next)
        if (SetupPageShown(SetupPage(next), choices))
            return SetupPage(next);
    return page;
}

SetupPage PreviousSetupPage(SetupPage page, const SetupChoices& choices)
{
    for (int previous = int(page) - 1; previous >= 0; --previous)
        if (SetupPageShown(SetupPage(previous), choices))
            return SetupPage(previous);
    return page;
}

// Counts the shown pages from EmailSoftware on; the introduction has no number. If three pages are
// shown and the given one is the second of them, Number stops at 2 while Count goes on to 3. Both
// can change with the choices, so they must be worked out afresh for each display.
SetupStep SetupStepOf(SetupPage page, const SetupChoices& choices)
{
    if (page == SetupPage::Intro)
        return {};
    SetupStep step;
    for (int index = int(SetupPage::EmailSoftware); index < kSetupPageCount; ++index) {
        if (!SetupPageShown(SetupPage(index), choices))
            continue;
        ++step.Count;
        if (index <= int(page))
            step.Number = step.Count;
    }
    return step;
}

void AdjustToEmailSoftware(SetupChoices& choices, const SetupOffers& offers)
{
    // Compared with the stored kind, which is not updated here: until the set-up is finished, each
    // call sees the same change and applies the rules again.
    const bool kindChanged = choices.EmailSoftware != choices.StoredEmailSoftware;
    if (choices.EmailSoftware != kNone) {
        if (!kindChanged)
            return;
        // The other kind's choices may not be on offer for this one.
        const bool retrieval = EmailSoftwareRetrievalOffered(choices.EmailSoftware, offers);
        const bool sending = EmailSoftwareSendingOffered(choices.EmailSoftware, offers);
        // First a choice that the new program cannot serve falls back to the server, then a None
        // is raised to the program if it can serve. The two never undo each other, since one needs
        // the offer missing and the other needs it present.
        if (choices.Retrieval == SetupRetrieval::EmailSoftware && !retrieval)
            choices.Retrieval = SetupRetrieval::Pop;
        if (choices.Sending == SetupSending::EmailSoftware && !sending)
            choices.Sending = SetupSending::Smtp;
        if (choices.Retrieval == SetupRetrieval::None && retrieval)
            choices.Retrieval = SetupRetrieval::EmailSoftware;
        if (choices.Sending == SetupSending::None && sending)
            choices.Sending = SetupSending::EmailSoftware;
        return;
    }
    // Without e-mail software only retrieval through it is given up; a mailbox on a server stays
    // chosen.
    if (choices.Retrieval == SetupRetrieval::EmailSoftware)
        choices.Retrieval = SetupRetrieval::None;
    // Switching to None moves any sending choice to SMTP, Amazon included. If None was already
    // stored, Amazon stays and only sending through e-mail software is replaced.
    if (kindChanged || choices.Sending == SetupSending::EmailSoftware)
        choices.Sending = SetupSending::Smtp;
}

// True lets the user go on. An empty name and one beginning with "pop." in any letter case lead to
// a question; every other name passes without one.
bool ConfirmSmtpServer(const QString& host)
{
    const QString server = host.trimmed();
    if (server.isEmpty())
        return Confirm("You have not specified a valid SMTP server (You can fill it in later under File > Options, "
                       "Sending). Are you sure you want to continue?");
    if (server.startsWith(u"POP.", Qt::CaseInsensitive))
        return Confirm("You appear to have specified a POP (receiving) server rather than a SMTP (sending) server.  "
                       "SMTP servers usually start with \"mail.\" or \"smtp.\". Are you sure you want to continue?");
    return true;
}

bool ConfirmSendingOptions(SetupChoices& choices)
{
    // An empty and a malformed sender get different questions, and a no to either stops here.
    // After a yes the "To" address is still checked.
    if (choices.Sender.GetAddress().isEmpty()) {
        if (!Confirm("You have not specified an email address. Are you sure you want to continue?"))
            return false;
    } else if (!ValidEmailAddress(choices.Sender, false)) {
        if (!Confirm("You do not appear to have specified a valid email address. Are you sure you want to continue?"))
            return false;
    }
    const QString to = choices.ToAddress.trimmed();
    // An empty "To" address is accepted without a question.
    if (to.isEmpty() || ValidEmailAddressText(to, false))
        return true;
    // With separate messages nobody sees the "To" address, so a bad one is only put back.
    if (choices.SeparateMessages) {
        choices.ToAddress = Instance<TProgramSettings>().DefaultToAddress.GetDisplayText();
        return true;
    }
    return Confirm("You do not appear to have specified a valid \"To\" email address. Are you sure you want to "
                   "continue?");
}

TSendingProfile SetupProfile(const SetupChoices& choices)
{
    // Starts from the loaded profile, so that its ID and everything the wizard does not ask for
    // are kept.
    TSendingProfile profile = choices.Profile;
    const int method = SendingMethodOf(choices);
    // The comparison has to come before the assignments below, which overwrite the old values.
    bool changed = TSmtpAddress::Differs(profile.Sender, choices.Sender) || profile.SendingMethod != method;
    profile.Sender = choices.Sender;
    profile.SendingMethod = quint8(method);
    // With any other method the stored server settings stay in the profile and are there again if
    // the user returns to SMTP.
    if (method == MethodNumber(SendingMethod::Smtp)) {
        TSmtpSettings server = choices.Smtp;
        server.Host = server.Host.trimmed();
        // Only the host decides here, trimmed and without regard to case: a new port or password
        // alone does not count as a change.
        changed = changed || server.Host.compare(profile.SmtpSettings.Host, Qt::CaseInsensitive) != 0;
        profile.SmtpSettings = server;
    }
    // The old name is dropped once the sender, the method or the SMTP host differs, since it
    // belonged to the former values.
    if (changed)
        profile.ProfileName.clear();
    return profile;
}

bool FinishSetup(const SetupChoices& choices)
{
    AddToDebugLog("FinishSetup", "Retrieval %d, sending %d, e-mail software %d", RetrievalMethodOf(choices),
                  SendingMethodOf(choices), choices.EmailSoftware);
    // The profile goes to its file first: when that fails, nothing else has changed.
    if (!ApplySending(choices))
        return false;
    ApplyRetrieval(choices);
    // An unchanged kind leaves the e-mail software, the toolbar and the MAPI setting as they are.
    // The last two are touched only when the user switches to Outlook.
    if (choices.EmailSoftware != choices.StoredEmailSoftware) {
        SetEmailSoftware(choices.EmailSoftware);
        if (choices.EmailSoftware == kOutlook) {
            ApplyOutlookToolbar(choices.OutlookToolbar);
            Instance<TOutlookSettings>().SetUseExtendedMAPI(true);
        }
    }
    ApplySendingOptions(choices);
    // Writes out the options changed above, and its result becomes that of the set-up. On false
    // the sending profile has already been saved and the new values stay in memory.
    return SaveAllSettings();
}
