/*
 * Creates, names, compares, loads and saves the accounts that incoming mail is fetched from.
 * Nearly every decision goes through GetRetrievalMethod, which adapts the stored account type to
 * the e-mail program chosen in the settings, so the same account can act differently after that
 * choice changes. An account's name is stored only when it differs from the generated description,
 * which is why names are set after the type, folder and POP settings. IDs come from one shared
 * random generator and are given out on demand to accounts that have none.
 */
#include "incoming/retrieval_account.h"

#include "foundation/format.h"
#include "foundation/ini_values.h"
#include "foundation/settings/mail_program_settings.h"
#include "incoming/retrieval_run.h"
#include "mailstore/default_folders.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace {

/// The generator of account IDs, seeded once from the clock.
struct RetrievalAccountIds {
    QRandomGenerator Random{static_cast<quint32>(Now().MSecs())};
};

// Below this, so that the ID plus 10000 stays a 32-bit integer.
constexpr quint32 kIdRange = 2147473637;

// Asked anew on each call, so a changed setting takes effect without touching the accounts.
EmailSoftwareKind EmailSoftware()
{
    return Instance<TEmailSoftwareSetting>().Kind();
}

QString FolderKey(const TOutlookFolder& folder)
{
    return OutlookFolderToString(folder);
}

// Starts from a default account and overwrites what the older settings supply. Folder and POP
// settings are taken only for the method that uses them; an account of another method keeps the
// defaults.
TRetrievalAccount MakeLegacyAccount(const LegacyAccountFields& fields, RetrievalMethod method)
{
    TRetrievalAccount account = DefaultRetrievalAccount();
    // Replaces the ID that the default account was given with the ordinary offset.
    NewRetrievalAccountID(account, fields.IdOffset);
    account.Enabled = true;
    account.AccountType = int(method);
    if (method == RetrievalMethod::OutlookFolder)
        account.OutlookFolder = fields.Folder;
    if (method == RetrievalMethod::Pop)
        account.Pop = fields.Pop;
    account.AfterProcessing = fields.AfterProcessing;
    account.AfterProcessingFolder = fields.AfterProcessingFolder;
    account.AfterProcessingForwardEmail = fields.AfterProcessingForwardEmail;
    account.UnknownMessage = fields.UnknownMessage;
    account.UnknownMessageMoveFolder = fields.UnknownMessageMoveFolder;
    account.UnknownMessageForwardEmail = fields.UnknownMessageForwardEmail;
    // Has to come last: the name is compared with the description, which depends on the type,
    // folder and POP host set above.
    SetRetrievalAccountName(account, fields.Name);
    return account;
}

}  // namespace

// Resets every field, so earlier contents of the account are lost, and gives it a new ID.
void InitRetrievalAccount(TRetrievalAccount& account)
{
    account = TRetrievalAccount();
    account.AccountType = int(EmailSoftware() == EmailSoftwareKind::Outlook ? RetrievalMethod::OutlookFolder
                                                                            : RetrievalMethod::EmailSoftware);
    // Set for every type, so that an account later switched to the folder method already points to
    // the Inbox.
    account.OutlookFolder = InitOutlookFolder(kInboxFolderName);
    SetRetrievalAccountName(account, {});
    NewRetrievalAccountID(account, kOrdinaryAccountIdOffset);
}

// Two calls give accounts that are alike except for their random IDs.
TRetrievalAccount DefaultRetrievalAccount()
{
    TRetrievalAccount account;
    InitRetrievalAccount(account);
    return account;
}

void NewRetrievalAccountID(TRetrievalAccount& account, int offset)
{
    // The largest draw is 2147473636, which with 10000 added gives 2147483636, just below the
    // 32-bit limit of 2147483647. The offset shifts the whole range down, so offset 0 gives IDs
    // from 10000 upwards.
    account.ID = int(Instance<RetrievalAccountIds>().Random.bounded(kIdRange)) + 10000 - offset;
}

// An ID of 0 means "none yet", as ReadRetrievalAccount leaves it when the key is missing. The new
// ID is kept in the account, so later calls return the same one; that is why the account is not
// const.
int GetRetrievalAccountID(TRetrievalAccount& account)
{
    if (account.ID == 0)
        NewRetrievalAccountID(account, kOrdinaryAccountIdOffset);
    return account.ID;
}

// Gives the method in effect and leaves the stored type alone. With Outlook chosen, an e-mail
// software account reads an Outlook folder; with one of the other programs listed below, it is the
// reverse. POP and unknown numbers such as -1 pass through unchanged.
int GetRetrievalMethod(const TRetrievalAccount& account)
{
    const EmailSoftwareKind software = EmailSoftware();
    if (software == EmailSoftwareKind::Outlook && account.AccountType == int(RetrievalMethod::EmailSoftware))
        return int(RetrievalMethod::OutlookFolder);
    const bool otherSoftware = software == EmailSoftwareKind::WindowsMail ||
                               software == EmailSoftwareKind::OutlookExpress || software == EmailSoftwareKind::Eudora ||
                               software == EmailSoftwareKind::Other;
    if (otherSoftware && account.AccountType == int(RetrievalMethod::OutlookFolder))
        return int(RetrievalMethod::EmailSoftware);
    return account.AccountType;
}

// Also serves as the default name, so changed wording here makes a stored name that equals the old
// wording count as a custom one.
QString GetRetrievalAccountDescription(const TRetrievalAccount& account)
{
    switch (RetrievalMethod(GetRetrievalMethod(account))) {
    case RetrievalMethod::OutlookFolder:
        if (account.OutlookFolder.Path == kInboxFolderName)
            return "Outlook Inbox";
        return Format("Outlook Folder: %s", GetOutlookFolderDisplayName(account.OutlookFolder));
    case RetrievalMethod::Pop:
        if (account.Pop.Host.isEmpty())
            return "Unspecified Pop Account";
        return Format("Pop Account on %s", account.Pop.Host);
    case RetrievalMethod::EmailSoftware:
        switch (EmailSoftware()) {
        case EmailSoftwareKind::WindowsMail: return "Windows Mail Inbox";
        case EmailSoftwareKind::OutlookExpress: return "Outlook Express Inbox";
        default: return "Email Software Inbox";
        }
    }
    // Reached for a type outside the enum, such as the -1 of an account without a stored type.
    return {};
}

QString GetRetrievalAccountName(const TRetrievalAccount& account)
{
    return account.Name.isEmpty() ? GetRetrievalAccountDescription(account) : account.Name;
}

// Keeps a name only if it differs from the description. A POP account on mail.example.com named
// "Pop Account on mail.example.com" stores nothing, so its shown name follows when the host
// changes. The name passed in must not be account.Name itself, which is cleared first.
void SetRetrievalAccountName(TRetrievalAccount& account, const QString& name)
{
    account.Name.clear();
    if (name != GetRetrievalAccountDescription(account))
        account.Name = name;
}

// Tells whether two accounts fetch from the same place; ID, name and the actions after processing
// play no part.
bool SameRetrievalSource(const TRetrievalAccount& a, const TRetrievalAccount& b)
{
    // Compares the methods in effect: with Outlook chosen, an e-mail software account and an
    // Outlook folder account can be the same source if their folders agree.
    const int method = GetRetrievalMethod(a);
    if (method != GetRetrievalMethod(b))
        return false;
    switch (RetrievalMethod(method)) {
    case RetrievalMethod::OutlookFolder: return SameOutlookFolder(a.OutlookFolder, b.OutlookFolder);
    case RetrievalMethod::Pop: return TPopSettings::Equals(a.Pop, b.Pop);
    // This method has no settings of its own that could tell two accounts apart.
    case RetrievalMethod::EmailSoftware: return true;
    }
    // Accounts of an unknown type never count as the same, even when their numbers are equal.
    return false;
}

// Only POP has settings that must be filled in; for other types this is true without a look at
// them.
bool RetrievalAccountComplete(const TRetrievalAccount& account)
{
    return GetRetrievalMethod(account) != int(RetrievalMethod::Pop) || account.Pop.IsSet();
}

// Expects the method in effect, as GetRetrievalMethod gives it.
bool RetrievalMethodAvailable(int method)
{
    if (method == int(RetrievalMethod::Pop))
        return true;
    // The desktop methods read the mail store, whose root must be there.
    const bool desktop = method == int(RetrievalMethod::OutlookFolder) || method == int(RetrievalMethod::EmailSoftware);
    // An unknown method is refused before the disk is looked at.
    return desktop && QFileInfo(MailStoreRootFolder(Instance<TOutlookSettings>())).isDir();
}

// Meant for accounts whose method RetrievalMethodAvailable refuses. POP is never refused there, so
// the second text is for types outside the enum.
QString RetrievalMethodUnavailableText(const TRetrievalAccount& account)
{
    const int method = GetRetrievalMethod(account);
    if (method == int(RetrievalMethod::OutlookFolder) || method == int(RetrievalMethod::EmailSoftware))
        return Format("The retrieval account \"%s\" reads the mail of Outlook or of the e-mail program, but its mail "
                      "folder %s cannot be found.  Check the mail folder under File > Options, or use a POP account "
                      "under File > Options, Email Processing.",
                      GetRetrievalAccountName(account), MailStoreRootFolder(Instance<TOutlookSettings>()));
    return Format("The retrieval account \"%s\" has no retrieval method.  You can choose one under File > Options, "
                  "Email Processing.",
                  GetRetrievalAccountName(account));
}

// Expects an account already set up by InitRetrievalAccount, because a missing folder key leaves
// the present folder in place.
void ReadRetrievalAccount(TRetrievalAccount& account, const IniFile& ini, const QString& section, const QString& prefix)
{
    account.ID = IniReadInt(ini, section, prefix + "ID", 0);
    account.Enabled = IniReadBool(ini, section, prefix + "Enabled", true);
    // -1 stands for "no method"; 0 or above could be taken for a real one.
    account.AccountType = IniReadInt(ini, section, prefix + "AccountType", -1);
    // Accounts of the other methods never wrote a folder; they keep the Inbox of a new account, which is also
    // what the default folder means to a retrieval account.
    if (ini.ValueExists(section, prefix + "OutlookFolder"))
        account.OutlookFolder = ParseOutlookFolderString(ini.ReadString(section, prefix + "OutlookFolder"));
    account.Pop.Load(ini, section, prefix + "Pop");
    // A missing key means Delete here and Leave for unknown messages, so changing either default
    // changes how accounts without the key behave.
    account.AfterProcessing = AfterProcessingAction(
        IniReadInt(ini, section, prefix + "AfterProcessingAction", int(AfterProcessingAction::Delete)));
    account.AfterProcessingFolder = ParseOutlookFolderString(ini.ReadString(section, prefix + "AfterProcessingFolder"));
    account.AfterProcessingForwardEmail = ini.ReadString(section, prefix + "AfterProcessingForwardEmail");
    account.UnknownMessage = UnknownMessageAction(
        IniReadInt(ini, section, prefix + "UnknownMessageAction", int(UnknownMessageAction::Leave)));
    account.UnknownMessageMoveFolder =
        ParseOutlookFolderString(ini.ReadString(section, prefix + "UnknownMessageMoveFolder"));
    account.UnknownMessageForwardEmail = ini.ReadString(section, prefix + "UnknownMessageForwardEmail");
    // Last, so that a stored name is compared with the description of the settings just read.
    SetRetrievalAccountName(account, ini.ReadString(section, prefix + "Name"));
}

// Not const, because an account without an ID receives one while it is saved.
void WriteRetrievalAccount(TRetrievalAccount& account, IniFile& ini, const QString& section, const QString& prefix)
{
    // The method in effect is stored, not the type in memory: an e-mail software account saved
    // while Outlook is chosen is read back as an Outlook folder account.
    const int method = GetRetrievalMethod(account);
    // Written as stored, so an empty value keeps meaning "use the description".
    ini.WriteString(section, prefix + "Name", account.Name);
    IniWriteInt(ini, section, prefix + "ID", GetRetrievalAccountID(account));
    IniWriteBool(ini, section, prefix + "Enabled", account.Enabled);
    IniWriteInt(ini, section, prefix + "AccountType", method);
    // Only the keys of the current method are written; those of another method from an earlier
    // save are not touched.
    if (method == int(RetrievalMethod::OutlookFolder))
        ini.WriteString(section, prefix + "OutlookFolder", FolderKey(account.OutlookFolder));
    if (method == int(RetrievalMethod::Pop))
        account.Pop.Save(ini, section, prefix + "Pop");  // Also drops a password that older versions kept plain.
    IniWriteInt(ini, section, prefix + "AfterProcessingAction", int(account.AfterProcessing));
    ini.WriteString(section, prefix + "AfterProcessingFolder", FolderKey(account.AfterProcessingFolder));
    ini.WriteString(section, prefix + "AfterProcessingForwardEmail", account.AfterProcessingForwardEmail);
    IniWriteInt(ini, section, prefix + "UnknownMessageAction", int(account.UnknownMessage));
    ini.WriteString(section, prefix + "UnknownMessageMoveFolder", FolderKey(account.UnknownMessageMoveFolder));
    ini.WriteString(section, prefix + "UnknownMessageForwardEmail", account.UnknownMessageForwardEmail);
}

TRetrievalAccount MakeOutlookRetrievalAccount(const LegacyAccountFields& fields)
{
    return MakeLegacyAccount(fields, RetrievalMethod::OutlookFolder);
}

TRetrievalAccount MakePopRetrievalAccount(const LegacyAccountFields& fields)
{
    return MakeLegacyAccount(fields, RetrievalMethod::Pop);
}

// The folder and POP settings in the fields are ignored for this method.
TRetrievalAccount MakeEmailSoftwareRetrievalAccount(const LegacyAccountFields& fields)
{
    return MakeLegacyAccount(fields, RetrievalMethod::EmailSoftware);
}
