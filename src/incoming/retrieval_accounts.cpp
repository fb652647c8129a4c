/*
 * Keeps the listed retrieval accounts together with two special ones, finds them by ID and moves
 * them between memory and the settings file. Listed accounts are reached by position or by ID; the
 * two special accounts are public fields outside the list and its counts. GetAccountInfo remembers
 * the last listed account it described, so Add, SetAccount, Delete, Clear and the moves empty that
 * memory before they change the list. LoadFromFile clears everything before it reads, and
 * LoadLegacySettings fills the same members from older keys.
 */
#include "incoming/retrieval_accounts.h"

#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/ini_values.h"
#include "foundation/prompts.h"
#include "foundation/text.h"

#include <QFile>

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kMemberSendingSection = QStringLiteral("Member_Sending_Account");
const QString kAutoRespondersSection = QStringLiteral("Auto_Responders_Account");

// Sections are numbered from 1 and list positions from 0, so the account at position 0 is stored
// in Retrieval_Account_1.
QString AccountSection(int number)
{
    return Format("Retrieval_Account_%d", number);
}

// The cast holds for any int because int is the enum class's underlying type. A stored method
// outside 1 to 3 matches no case and reaches the -1 for no picture.
int MethodImage(int method)
{
    switch (RetrievalMethod(method)) {
    case RetrievalMethod::OutlookFolder: return 80;
    case RetrievalMethod::Pop: return 171;
    case RetrievalMethod::EmailSoftware: return 130;
    }
    return -1;
}

// The old numbers differ from the enum's own, so a cast would not do: an old 1 becomes MarkRead,
// which is stored as 4, while 1 itself now stands for Delete. Any value but 0, 1 and 2 ends as
// Delete.
AfterProcessingAction LegacyAfterProcessing(int oldValue)
{
    switch (oldValue) {
    case 0: return AfterProcessingAction::Leave;
    case 1: return AfterProcessingAction::MarkRead;
    case 2: return AfterProcessingAction::MoveToFolder;
    default: return AfterProcessingAction::Delete;
    }
}

// Renumbers as well: an old 2 becomes Forward, stored as 3, where a cast would give MoveToFolder.
// Unknown values leave the message alone.
UnknownMessageAction LegacyPopUnknownMessage(int oldValue)
{
    switch (oldValue) {
    case 1: return UnknownMessageAction::ToProcessingErrors;
    case 2: return UnknownMessageAction::Forward;
    default: return UnknownMessageAction::Leave;
    }
}

}  // namespace

TRetrievalAccounts::TRetrievalAccounts()
{
    Clear();
}

void TRetrievalAccounts::Clear()
{
    ClearCache();
    m_accounts.clear();
    InitRetrievalAccount(MemberSendingAccount);
    // Has to follow the initialisation, which puts back the defaults and with them an enabled
    // account.
    MemberSendingAccount.Enabled = false;
    InitRetrievalAccount(AutoRespondersAccount);
}

// Returns the new account's position, which holds only until a move or a deletion shifts the list.
// The ID is taken as given, without a check for a duplicate.
int TRetrievalAccounts::Add(const TRetrievalAccount& account)
{
    ClearCache();
    m_accounts.append(account);
    return Count() - 1;
}

TRetrievalAccount TRetrievalAccounts::GetAccount(int index) const
{
    return m_accounts.at(index);
}

// Replaces the whole account, its ID included. The index must be a valid position; callers that
// hold only an ID go through UpdateAccountByID.
void TRetrievalAccounts::SetAccount(int index, const TRetrievalAccount& account)
{
    ClearCache();
    m_accounts[index] = account;
}

void TRetrievalAccounts::Delete(int index)
{
    ClearCache();
    m_accounts.removeAt(index);
}

// Refuses a position that has no neighbour above or is outside the list, so a caller can pass the
// selected row as it is, even -1. With three accounts, 1 and 2 can move up.
bool TRetrievalAccounts::MoveUp(int index)
{
    if (index <= 0 || index >= Count())
        return false;
    ClearCache();
    m_accounts.swapItemsAt(index, index - 1);
    return true;
}

bool TRetrievalAccounts::MoveDown(int index)
{
    // Comparing index + 1 shuts out the last account too: with three accounts, position 2 gives 3
    // >= 3 and nothing moves.
    if (index < 0 || index + 1 >= Count())
        return false;
    ClearCache();
    m_accounts.swapItemsAt(index, index + 1);
    return true;
}

int TRetrievalAccounts::EnabledCount() const
{
    return int(std::count_if(m_accounts.cbegin(), m_accounts.cend(), [](const auto& a) { return a.Enabled; }));
}

bool TRetrievalAccounts::AccountEnabled(int index) const
{
    return m_accounts.at(index).Enabled;
}

void TRetrievalAccounts::SetAccountEnabled(int index, bool enabled)
{
    // An unchanged flag returns early and leaves the remembered account info in place. A real
    // change goes through SetAccount, which empties it, so that GetAccountInfo does not go on
    // giving the old flag.
    if (AccountEnabled(index) == enabled)
        return;
    TRetrievalAccount account = GetAccount(index);
    account.Enabled = enabled;
    SetAccount(index, account);
}

TRetrievalAccount TRetrievalAccounts::GetDefaultAccount() const
{
    for (const TRetrievalAccount& account : m_accounts)
        if (account.Enabled)
            return account;
    // With every account disabled the first one still counts as the default, so the result can be
    // a disabled account. For an empty list the default account is made afresh on each call and is
    // not added.
    return m_accounts.isEmpty() ? DefaultRetrievalAccount() : m_accounts.first();
}

void TRetrievalAccounts::SetDefaultAccount(const TRetrievalAccount& account)
{
    if (m_accounts.isEmpty()) {
        Add(account);
        return;
    }
    // Searches in the same order as GetDefaultAccount, so that what was read there is overwritten
    // here. If positions 0 and 1 are disabled and 2 is enabled, position 2 is replaced.
    for (int i = 0; i < Count(); ++i) {
        if (m_accounts[i].Enabled) {
            SetAccount(i, account);
            return;
        }
    }
    SetAccount(0, account);
}

int TRetrievalAccounts::IndexOfID(int id) const
{
    // An ID of 0 means that none has been drawn yet, and several accounts could share it, so it
    // must not match any of them.
    if (id <= 0)
        return -1;
    for (int i = 0; i < Count(); ++i)
        if (m_accounts[i].ID == id)
            return i;
    return -1;
}

// Tries the special accounts before the list, as UpdateAccountByID does, so both settle on the
// same account for an ID. The output is overwritten even on failure, so a caller that needs its
// old content must look at the result through another variable.
bool TRetrievalAccounts::FindAccountByID(int id, TRetrievalAccount& account) const
{
    if (id == MemberSendingAccount.ID) {
        account = MemberSendingAccount;
        return true;
    }
    if (id == AutoRespondersAccount.ID) {
        account = AutoRespondersAccount;
        return true;
    }
    const int index = IndexOfID(id);
    account = index >= 0 ? m_accounts[index] : DefaultRetrievalAccount();
    return index >= 0;
}

// The id only selects the place; the account stored there brings its own ID, which is the one that
// finds it from then on. Nothing is added when the ID is unknown.
bool TRetrievalAccounts::UpdateAccountByID(int id, const TRetrievalAccount& account)
{
    if (id == MemberSendingAccount.ID) {
        MemberSendingAccount = account;
        return true;
    }
    if (id == AutoRespondersAccount.ID) {
        AutoRespondersAccount = account;
        return true;
    }
    const int index = IndexOfID(id);
    if (index < 0)
        return false;
    SetAccount(index, account);
    return true;
}

bool TRetrievalAccounts::HasEnabledPopAccount() const
{
    return std::any_of(m_accounts.cbegin(), m_accounts.cend(), [](const TRetrievalAccount& account) {
        // Asks for the method really used, not the stored AccountType. The special accounts are
        // not looked at, even when they retrieve by POP3.
        return account.Enabled && GetRetrievalMethod(account) == int(RetrievalMethod::Pop);
    });
}

bool TRetrievalAccounts::DuplicateSourceExists(const TRetrievalAccount& account) const
{
    return std::any_of(m_accounts.cbegin(), m_accounts.cend(), [&](const TRetrievalAccount& listed) {
        // Leaving out the same ID keeps an account that is being edited from being reported as a
        // duplicate of its own stored state.
        return listed.ID != account.ID && SameRetrievalSource(listed, account);
    });
}

TRetrievalAccounts::AccountInfo TRetrievalAccounts::GetAccountInfo(int id, bool listedOnly)
{
    for (const TRetrievalAccount* special : {&AutoRespondersAccount, &MemberSendingAccount}) {
        if (id != special->ID)
            continue;
        AccountInfo info;
        // Found stays false for a special account in both cases. With listedOnly the caller gets
        // the bare defaults, without it the name, method and flag as well.
        if (!listedOnly) {
            info.Name = GetRetrievalAccountName(*special);
            info.Method = GetRetrievalMethod(*special);
            info.Enabled = special->Enabled;
        }
        return info;
    }
    // A repeated question for the same listed account is answered from the cache without a search.
    // The test for 0 is needed because an empty cache also has ID 0 and would otherwise pass as a
    // hit.
    if (id != m_cache.ID || id == 0) {
        const int index = IndexOfID(id);
        if (index < 0)
            return {};
        const TRetrievalAccount& account = m_accounts[index];
        m_cache = {.ID = id,
                   .Index = index,
                   .Info = {.Found = true,
                            .Name = GetRetrievalAccountName(account),
                            .Enabled = account.Enabled,
                            .Method = GetRetrievalMethod(account)}};
    }
    return m_cache.Info;
}

QString TRetrievalAccounts::GetSummaryText() const
{
    const int enabled = EnabledCount();
    if (enabled == 0)
        return "None";
    // With exactly one enabled account, GetDefaultAccount is sure to return that one, since it
    // takes the first enabled account of the list.
    if (enabled == 1)
        return GetRetrievalAccountName(GetDefaultAccount());
    return Format("%d mailing list accounts", enabled);
}

int TRetrievalAccounts::GetPopTimeOutMS()
{
    // Corrects the field itself, so the next save stores the corrected value too. A PopTimeOut of
    // 4 becomes 30 and gives 30000 ms, while 5 is accepted and gives 5000 ms.
    if (PopTimeOut < 5)
        PopTimeOut = 30;
    return PopTimeOut * 1000;
}

bool TRetrievalAccounts::LoadFromFile(const QString& fileName)
{
    // Comes before the count is looked at, so even a load that returns false leaves an empty list
    // and default special accounts behind.
    Clear();
    const IniFile ini(fileName);
    bool isNumber = false;
    const int count = ini.ReadString(kSettings, "RetrievalAccountCount").trimmed().toInt(&isNumber);
    if (!isNumber)
        return false;
    try {
        ReadAccounts(ini, count);
    } catch (const std::exception& error) {
        // A failure part way keeps the accounts read so far and still returns true. False is kept
        // for a file without a count, which sends the caller to the older settings.
        ShowError("An error was encountered loading your retrieval account settings:" + ErrorText(error));
    }
    return true;
}

void TRetrievalAccounts::ReadAccounts(const IniFile& ini, int count)
{
    OutlookShowConnectionErrors = IniReadBool(ini, kSettings, "OutlookShowConnectionErrors", true);
    PopMaxMessageSize = IniReadInt(ini, kSettings, "PopMaxMessageSize", 0);
    POPShowConnectionErrors = IniReadBool(ini, kSettings, "POPShowConnectionErrors", true);
    // A value below 5 is stored as read and corrected when GetPopTimeOutMS is first asked.
    PopTimeOut = IniReadInt(ini, kSettings, "PopTimeOut", 30);
    // A hand-edited count far beyond the file's sections would make as many empty accounts.
    const int readable = std::min(count, int(ini.ReadSections().size()));
    // A count of 500 in a file with 6 sections reads at most 6 accounts, and a negative count
    // reads none. A file written by SaveToFile has a section for each account besides Settings, so
    // its count is never cut.
    for (int n = 1; n <= readable; ++n) {
        TRetrievalAccount account = DefaultRetrievalAccount();
        ReadRetrievalAccount(account, ini, AccountSection(n));
        Add(account);
    }
    // Without its section the list never set up a mailbox of its own for members' posts: the posts arrive at the
    // list's accounts, and no pass with an empty server must take them away.
    if (ini.SectionExists(kMemberSendingSection))
        ReadRetrievalAccount(MemberSendingAccount, ini, kMemberSendingSection);
    else
        MemberSendingAccount.Enabled = false;
    // Draws an ID when reading left none, since the special accounts are looked up by ID just like
    // the listed ones. Each role passes its own offset.
    if (MemberSendingAccount.ID == 0)
        NewRetrievalAccountID(MemberSendingAccount, kMemberSendingAccountIdOffset);
    ReadRetrievalAccount(AutoRespondersAccount, ini, kAutoRespondersSection);
    if (AutoRespondersAccount.ID == 0)
        NewRetrievalAccountID(AutoRespondersAccount, kAutoRespondersAccountIdOffset);
}

bool TRetrievalAccounts::SaveToFile(const QString& fileName)
{
    const QString error = "An error was encountered saving your retrieval account settings:";
    IniFile ini;
    ini.SetFileName(fileName);
    // The file also holds the sending profiles: one that cannot be read must not be replaced by our keys alone.
    if (QFile::exists(fileName) && !ini.Reload()) {
        ShowError(error + Format("The file %s could not be read.", fileName));
        return false;
    }
    ini.WriteString(kSettings, "Note", "When editing this file manually ensure every account has a unique ID");
    IniWriteInt(ini, kSettings, "RetrievalAccountCount", Count());
    IniWriteBool(ini, kSettings, "OutlookShowConnectionErrors", OutlookShowConnectionErrors);
    IniWriteInt(ini, kSettings, "PopMaxMessageSize", PopMaxMessageSize);
    IniWriteBool(ini, kSettings, "POPShowConnectionErrors", POPShowConnectionErrors);
    IniWriteInt(ini, kSettings, "PopTimeOut", PopTimeOut);
    // Writing can draw an ID for an account that has none, so the accounts are passed as the
    // stored objects and not as copies; the ID in memory then matches the one in the file.
    for (int i = 0; i < Count(); ++i)
        WriteRetrievalAccount(m_accounts[i], ini, AccountSection(i + 1));
    WriteRetrievalAccount(MemberSendingAccount, ini, kMemberSendingSection);
    WriteRetrievalAccount(AutoRespondersAccount, ini, kAutoRespondersSection);
    if (!ini.UpdateFile()) {
        ShowError(error + Format("The file %s could not be written.", fileName));
        return false;
    }
    return true;
}

// Expects to run after LoadFromFile found no count. Builds the default account and both special
// ones for whichever method the older settings name; an unknown method leaves the list empty with
// default special accounts.
void TRetrievalAccounts::LoadLegacySettings(const IniFile& settings)
{
    const int afterOld = IniReadInt(settings, kSettings, "AfterMessageProcessing", 3);
    // The key's presence tells whether older settings exist at all. Returning before Clear keeps
    // the current accounts when there is nothing to convert.
    if (settings.ReadString(kSettings, "AfterMessageProcessing").isEmpty())
        return;
    Clear();
    OutlookShowConnectionErrors = IniReadBool(settings, "MessageChecking", "ShowOutlookConnectionErrors", true);
    PopMaxMessageSize = IniReadInt(settings, "Servers", "POPMaxMessageSize", 0);
    POPShowConnectionErrors = IniReadBool(settings, "Servers", "POPShowConnectionErrors", true);
    PopTimeOut = 30;

    const int method = IniReadInt(settings, kSettings, "RetrieveMethod", 3);
    const AfterProcessingAction after = LegacyAfterProcessing(afterOld);
    const bool deleteUnforwardable = IniReadBool(settings, "Member_Sending", "DeleteUnforwardable", false);
    const UnknownMessageAction memberUnknown =
        deleteUnforwardable ? UnknownMessageAction::ToProcessingErrors : UnknownMessageAction::Leave;

    switch (method) {
    case 0: {
        QString mainText = settings.ReadString(kSettings, "MailingListFolder");
        if (mainText.isEmpty())
            mainText = settings.ReadString(kSettings, "UserSendingFolder");
        // A missing member folder falls back to the list's folder, and equal folders then switch
        // member sending off below, so that one folder is not read for both purposes.
        QString memberText = settings.ReadString("Member_Sending", "MemberSendingFolder");
        if (memberText.isEmpty())
            memberText = mainText;
        const TOutlookFolder moveFolder = ParseOutlookFolderString(settings.ReadString(kSettings, "MoveFolder"));
        const LegacyAccountFields common{.AfterProcessing = after, .AfterProcessingFolder = moveFolder};
        LegacyAccountFields fields = common;
        fields.Folder = ParseOutlookFolderString(mainText);
        // The list was just cleared, so SetDefaultAccount appends here and the converted account
        // becomes the first and only listed one.
        SetDefaultAccount(MakeOutlookRetrievalAccount(fields));
        fields = common;
        fields.IdOffset = kMemberSendingAccountIdOffset;
        fields.Folder = ParseOutlookFolderString(memberText);
        fields.UnknownMessage = memberUnknown;
        MemberSendingAccount = MakeOutlookRetrievalAccount(fields);
        MemberSendingAccount.Enabled = !SameText(mainText, memberText);
        // Starts again from the common values so that the member account's handling of unknown
        // messages does not carry over to the auto-responders.
        fields = common;
        fields.IdOffset = kAutoRespondersAccountIdOffset;
        fields.Folder = ParseOutlookFolderString(settings.ReadString("AutoProcessing", "RespondingRulesFolder"));
        AutoRespondersAccount = MakeOutlookRetrievalAccount(fields);
        break;
    }
    case 1:
        SetDefaultAccount(MakeEmailSoftwareRetrievalAccount({.AfterProcessing = after}));
        MemberSendingAccount = MakeEmailSoftwareRetrievalAccount(
            {.IdOffset = kMemberSendingAccountIdOffset, .AfterProcessing = after, .UnknownMessage = memberUnknown});
        // No separate mailbox is converted for this method, so members' posts stay with the list's
        // own account.
        MemberSendingAccount.Enabled = false;
        AutoRespondersAccount =
            MakeEmailSoftwareRetrievalAccount({.IdOffset = kAutoRespondersAccountIdOffset, .AfterProcessing = after});
        break;
    case 2: {
        TPopSettings main;
        main.Load(settings, "Servers", "PopServer");
        TPopSettings alternate;
        alternate.Load(settings, "Servers", "AlternatePopServer");
        const QString forward = settings.ReadString("Servers", "POPBadMessageForwardEmail");
        // The old message-processing choice is not used for POP: processed messages are deleted.
        // One forwarding address serves both processed and unknown messages.
        const LegacyAccountFields common{
            .AfterProcessing = AfterProcessingAction::Delete,
            .AfterProcessingForwardEmail = forward,
            .UnknownMessage = LegacyPopUnknownMessage(IniReadInt(settings, "Servers", "POPBadMessageAction", 0)),
            .UnknownMessageForwardEmail = forward};
        LegacyAccountFields fields = common;
        fields.Pop = main;
        SetDefaultAccount(MakePopRetrievalAccount(fields));
        // The same fields are reused, with only the ID offset and the server replaced, so all
        // three accounts treat messages alike. The member account is enabled only if the alternate
        // server settings differ from the main ones.
        fields.IdOffset = kMemberSendingAccountIdOffset;
        fields.Pop = alternate;
        MemberSendingAccount = MakePopRetrievalAccount(fields);
        MemberSendingAccount.Enabled = !TPopSettings::Equals(main, alternate);
        fields.IdOffset = kAutoRespondersAccountIdOffset;
        fields.Pop = main;
        AutoRespondersAccount = MakePopRetrievalAccount(fields);
        break;
    }
    default: break;
    }
}

RetrievalAccountItem TRetrievalAccounts::DescribeAccountItem(const QString& itemText, bool controlEnabled)
{
    bool isNumber = false;
    const int id = itemText.toInt(&isNumber);
    // Text that is no positive number is taken for a caption and shown as it stands, in grey.
    if (!isNumber || id <= 0)
        return {.Text = itemText, .ImageIndex = -1, .Grey = true};
    // Asks for listed accounts only, so the ID of a special or deleted account gives an item with
    // empty text and no picture.
    const AccountInfo info = GetAccountInfo(id, true);
    if (!info.Found)
        return {.Text = {}, .ImageIndex = -1, .Grey = !controlEnabled};
    return {.Text = info.Name, .ImageIndex = MethodImage(info.Method), .Grey = !info.Enabled || !controlEnabled};
}

QList<RetrievalAccountChoice> TRetrievalAccounts::AccountChoices(int method, int leaveOutId) const
{
    QList<RetrievalAccountChoice> choices;
    for (const TRetrievalAccount& account : m_accounts) {
        if ((method != 0 && GetRetrievalMethod(account) != method) || account.ID == leaveOutId)
            continue;
        choices.append({.Caption = GetRetrievalAccountName(account), .ID = account.ID, .ImageIndex = 171});
    }
    return choices;
}
