#include "exchange/contacts_export.h"

#include "database/current_member.h"
#include "database/data_module.h"
#include "database/tables/member_table.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/hourglass.h"
#include "foundation/ini_file.h"
#include "foundation/languages.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "mailstore/contact_folder.h"
#include "mailstore/mail_program/outlook_folders.h"
#include "mailstore/mail_program/outlook_wrappers.h"
#include "members/batch_operations.h"
#include "members/group_filter.h"
#include "members/member_groups.h"
#include "members/member_host.h"
#include "platform/program_state.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <optional>
#include <variant>

namespace {

constexpr char kContactsTag[] = "CreateOutlookContactsForSelectedMembers";
constexpr char kCurrentTag[] = "AddCurrentMemberToOutlookContacts";
constexpr char kListTag[] = "CreateDistributionList";
constexpr int kContactsFolderNumber = 10;
constexpr qint64 kBeepAbove = 100;

/// The vCard folder behind a folder of the store; raises when the folder is not one of contacts.
ContactFolder CardsOf(const OutlookFolderObject& folder)
{
    std::optional<ContactFolder> cards = folder.Cards();
    if (!cards)
        throw EError("The folder, " + folder.Name() + ", holds no contacts.");
    return *cards;
}

/// The contacts folder of the choice, opened; none when it cannot be (the error was shown).
std::optional<ContactFolder> OpenContactsFolder(MailProgram& store, const TOutlookFolder& folder)
{
    MailNamespace& nameSpace = GetOutlookAppAndNameSpace(store);
    std::optional<OutlookFolderObject> opened;
    if (!NavigateToOLFolder(nameSpace, folder, opened, kContactsFolderNumber, true) || !opened)
        return std::nullopt;
    return CardsOf(*opened);
}

void SetWhenDifferent(ContactItem& contact, ContactProperty property, const QString& value)
{
    if (contact.Get(property) != value)
        contact.Set(property, value);
}

int GenderOf(const QString& sex)
{
    const QString code = sex.trimmed().toUpper();
    return code == "F" ? 1 : code == "M" ? 2 : 0;
}

/// The member's contact in the folder: the one of its address when duplicates are not wanted, else a new one.
ContactItem ContactForCurrentMember(const ContactFolder& folder, bool noDuplicates, const char* tag)
{
    if (noDuplicates) {
        const QString address = dmQV().tblMain.Get(Member::Email);
        std::optional<ContactItem> found = folder.FindByEmail1Address(address);
        AddToDebugLog(tag, "%s Exists: %s", address, found ? "True" : "False");
        if (found)
            return *found;
    }
    return folder.AddContact();
}

QString SettingsFile()
{
    return GetSettingsIniFileName();
}

void StoreDistributionListEntryID(const QString& groupName, const QString& entryID)
{
    IniFile ini(SettingsFile());
    if (QFileInfo::exists(ini.FileName()) && !ini.Reload())
        throw EError("Cannot read " + ini.FileName());
    ini.WriteString(kDistributionListsSection, groupName, entryID);
    if (!ini.UpdateFile())
        throw EError("Cannot write " + ini.FileName());
}

/// Deletes the list of the group's previous export, when the folder still holds it. A failure is shown and the run
/// goes on: the new list is already saved.
void DeleteOldDistributionList(const ContactFolder& folder, const QString& groupName)
{
    const QString entryID = StoredDistributionListEntryID(groupName);
    if (entryID.isEmpty())
        return;
    try {
        std::optional<ContactFolderItem> old = folder.ItemByEntryID(entryID);
        if (auto* list = old ? std::get_if<DistributionListItem>(&*old) : nullptr) {
            AddToDebugLog(kListTag, "Deleting old instance of the dist list");
            list->Delete();
        }
    } catch (const std::exception& error) {
        ShowError("Error deleting old distribution list object: " + ErrorText(error));
    }
}

/// The display name of the current member in a list: its full name, else its address.
TSmtpAddress CurrentListMember()
{
    const Table& members = dmQV().tblMain;
    const QString address = members.Get(Member::Email).trimmed();
    const QString name = members.Get(Member::FullName).trimmed();
    return {.Name = name.isEmpty() ? address : name, .Address = address};
}

/// A member as the plain interface adds one: its name and address as one recipient text, resolved to an address.
TSmtpAddress ResolveRecipient(const TSmtpAddress& member)
{
    TSmtpAddress resolved = TextToSmtpAddress(FormatAddressWithName(member.Address, member.Name));
    if (!LooksLikeEmailAddress(resolved.GetAddress()))
        throw EError("Address Resolution Error");
    return resolved;
}

enum class ListFill { Done, Cancelled };

/// Adds the members of the filtered cursor to the list; a member that fails is reported and passed over.
ListFill AddGroupMembers(DistributionListItem& list, bool extended, QList<TSmtpAddress>& collector)
{
    Table& members = dmQV().tblMain;
    const qint64 count = members.RecordCount();
    // Addresses already added, upper-cased: a member whose address differs only in case is the same entry.
    QSet<QString> added;
    added.reserve(count);
    qint64 position = 0;
    for (members.First(); !members.Eof(); members.Next()) {
        ++position;
        const TSmtpAddress member = CurrentListMember();
        if (!UpdateProgress({.Caption = "Creating Distribution List",
                             .Message = "Adding Member to Distibution List: " + member.Address,
                             .Position = position,
                             .Total = count,
                             .AnimationID = 1001})) {
            AddToDebugLog(kListTag, "Cancelled");
            return ListFill::Cancelled;
        }
        const QString key = member.Address.toUpper();
        if (added.contains(key))
            continue;
        added.insert(key);
        AddToDebugLog(kListTag, "adding: %s", member.Address);
        try {
            if (extended)
                list.AddMember(member);
            else
                collector.append(ResolveRecipient(member));
        } catch (const std::exception& error) {
            SetProgressError();
            ShowError("An error was encountered adding a member to your distribution list: " + ErrorText(error));
            AddToDebugLog(kListTag, "Error1:%s", ErrorText(error));
        }
    }
    return ListFill::Done;
}

/// Asks before a group that is larger than the mail program handles well; false when the user says no.
bool AcceptGroupSize(const QString& groupName, qint64 count)
{
    if (count <= kDistributionListWarnLimit)
        return true;
    AddToDebugLog(kListTag, "Warn about group limit of %d", kDistributionListWarnLimit);
    return Confirm(QString("The group, %1, contains %2 records.  Outlook does not function well with distribution "
                           "lists with more than %3 members.\r\n\r\nAre you sure you want to continue?")
                       .arg(groupName, FormatThousands(count), FormatThousands(kDistributionListWarnLimit)));
}

}  // namespace

QString StoredDistributionListEntryID(const QString& groupName)
{
    const IniFile ini(SettingsFile());
    return ini.ReadString(kDistributionListsSection, groupName);
}

void CopyCurrentMemberToOutlookContact(ContactItem& contact, bool categoriesAreGroups)
{
    const Table& members = dmQV().tblMain;
    using P = ContactProperty;
    // The extended interface writes through its safe wrapper, which on the store is the contact itself.
    if (Instance<TOutlookSettings>().GetUseExtendedMAPI())
        contact = CreateRedemptionSafeContactItem(contact)->Item();

    QString fullName = members.Get(Member::FullName);
    QString firstName = members.Get(Member::FirstName);
    QString lastName = members.Get(Member::LastName);
    MemberLayerHost().CompleteMemberNames(fullName, firstName, lastName);
    const QString email = members.Get(Member::Email);

    contact.Set(P::Email1Address, email);
    contact.Set(P::FullName, fullName);
    contact.Set(P::FirstName, firstName);
    contact.Set(P::LastName, lastName);
    contact.Set(P::CompanyName, members.Get(Member::Company));
    contact.Set(P::MailingAddressStreet, members.Get(Member::Address));
    contact.Set(P::MailingAddressCity, members.Get(Member::City));
    contact.Set(P::MailingAddressState, members.Get(Member::State));
    contact.Set(P::MailingAddressPostalCode, members.Get(Member::ZIP));
    contact.Set(P::MailingAddressCountry, members.Get(Member::Country));
    SetWhenDifferent(contact, P::BusinessTelephoneNumber, members.Get(Member::Phone));
    SetWhenDifferent(contact, P::BusinessFaxNumber, members.Get(Member::Fax));
    SetWhenDifferent(contact, P::MobileTelephoneNumber, GetCurrentMemberMobile());
    SetWhenDifferent(contact, P::Title, members.Get(Member::Title));
    const DateTime birthday = GetCurrentMemberBirthday();
    const QDate date = birthday.IsZero() ? QDate(4501, 1, 1) : birthday.Date();
    if (contact.Birthday() != date)
        contact.SetBirthday(date);
    contact.SetGender(GenderOf(members.Get(Member::Sex)));
    if (categoriesAreGroups)
        contact.SetCategories(GetCurrentMemberGroupName().replace('_', ' '));
    contact.Set(P::FileAs, fullName.trimmed().isEmpty() ? email : fullName);
    try {
        contact.Set(P::Language, LanguageCodeToName(members.Get(Member::Language)));
    } catch (const std::exception&) {
        // A language the card cannot take leaves the contact without one.
    }
    contact.Save();
}

void AddCurrentMemberToOutlookContacts(MailProgram& store, const ContactsExport& run)
{
    SetProcessingCancelled(false);
    AddToDebugLog(kCurrentTag, "Start: %s", GetOutlookFolderDisplayName(run.Folder));
    const auto hourglass = ShowHourglass();
    try {
        std::optional<ContactFolder> folder = OpenContactsFolder(store, run.Folder);
        if (folder) {
            ContactItem contact = ContactForCurrentMember(*folder, run.NoDuplicates, kCurrentTag);
            CopyCurrentMemberToOutlookContact(contact, run.GroupsAsCategories);
        }
    } catch (const std::exception& error) {
        ShowWarning("The following error was encountered: " + ErrorText(error));
        AddToDebugLog(kCurrentTag, "Processing Error: %s", ErrorText(error));
    }
    AddToDebugLog(kCurrentTag, "End");
}

void CreateOutlookContactsForSelectedMembers(MailProgram& store, const ContactsExport& run)
{
    SetProcessingCancelled(false);
    AddToDebugLog(kContactsTag, "Start: %s", GetOutlookFolderDisplayName(run.Folder));
    const BatchWindow& window = BatchState().Window;
    const MemberSelection* selection = window.Selection ? window.Selection() : nullptr;
    QList<qint64> ids;
    if (selection)
        dmQV().DBQV.QueryRows(QString("SELECT ID FROM %1 ORDER BY Pos").arg(selection->TableSql()), {},
                              [&ids](const QList<Value>& row) { ids.append(row[0].AsInteger()); });
    const qint64 count = ids.size();

    const auto hourglass = ShowHourglass();
    if (window.SuspendGrid)
        window.SuspendGrid(true, false);
    const auto end = qScopeGuard([&] {
        HideProgress(count > kBeepAbove);
        if (window.SuspendGrid)
            window.SuspendGrid(false, false);
        AddToDebugLog(kContactsTag, "End");
    });
    try {
        std::optional<ContactFolder> folder = OpenContactsFolder(store, run.Folder);
        if (!folder)
            return;
        Table& members = dmQV().tblMain;
        for (qint64 row = 0; row < count; ++row) {
            if (!members.FindId(ids[row]))
                continue;
            const QString address = members.Get(Member::Email);
            if (!UpdateProgress({.Caption = "Adding Members to Contacts",
                                 .Message = "Adding Member to Outlook Contacts: " + address,
                                 .Position = row + 1,
                                 .Total = count,
                                 .AnimationID = 1001}))
                return;
            try {
                ContactItem contact = ContactForCurrentMember(*folder, run.NoDuplicates, kContactsTag);
                CopyCurrentMemberToOutlookContact(contact, run.GroupsAsCategories);
            } catch (const std::exception& error) {
                if (MessageDialog({.Text = "An error was encountered creating your contacts: " + ErrorText(error) +
                                           "\r\n\r\nDo you want to continue processing?",
                                   .Type = MessageType::Error}) != Answer::Yes)
                    return;
            }
        }
    } catch (const std::exception& error) {
        SetProgressError();
        ShowWarning("The following error was encountered: " + ErrorText(error));
        AddToDebugLog(kContactsTag, "Processing Error: %s", ErrorText(error));
    }
}

bool CreateDistributionList(MailProgram& store, const TOutlookFolder& folder, const QString& groupName,
                            bool showMessages)
{
    AddToDebugLog(kListTag, "Start: %s", groupName);
    const auto hourglass = ShowHourglass();
    Table& members = dmQV().tblMain;
    const auto end = qScopeGuard([&] {
        HideProgress(members.RecordCount() > kBeepAbove);
        AddToDebugLog(kListTag, "End");
    });
    // Without the group's filter the cursor shows whatever it showed before: nothing may be exported or deleted.
    if (!FilterTblMainByGroups(groupName, false, showMessages))
        return false;
    try {
        const qint64 count = members.RecordCount();
        if (!AcceptGroupSize(groupName, count))
            return true;
        std::optional<ContactFolder> cards = OpenContactsFolder(store, folder);
        if (!cards)
            return true;
        const bool extended = Instance<TOutlookSettings>().GetUseExtendedMAPI();

        if (count == 0) {
            DeleteOldDistributionList(*cards, groupName);
            if (showMessages)
                ShowInformation(
                    QString("There are no members in the group, %1.  It will not be exported").arg(groupName));
            AddToDebugLog(kListTag, "no items in this group");
            return true;
        }

        AddToDebugLog(kListTag, extended ? "create item" : "create item (without redemption)");
        DistributionListItem list = cards->AddDistributionList();
        if (extended)
            list = CreateRedemptionSafeDistList(list)->Item();
        list.SetDLName(groupName);
        QList<TSmtpAddress> collector;
        if (AddGroupMembers(list, extended, collector) == ListFill::Cancelled)
            return false;
        if (!extended)
            list.AddMembers(collector);
        list.Save();
        // Only now that the new list is saved does the old one go, and the kept EntryID move to the new one.
        DeleteOldDistributionList(*cards, groupName);
        StoreDistributionListEntryID(groupName, list.EntryID());
    } catch (const std::exception& error) {
        ShowError(QString("An error was encountered creating your distribution list (%1)\r\n\r\nTypically such "
                          "errors occur when creating distribution lists larger than Outlook will allow.")
                      .arg(ErrorText(error)));
        AddToDebugLog(kListTag, "Error: %s", ErrorText(error));
    }
    return true;
}

void CreateDistributionLists(MailProgram& store, const TOutlookFolder& folder, const QStringList& groupNames,
                             bool showMessages)
{
    SetProcessingCancelled(false);
    for (const QString& name : groupNames)
        if (!CreateDistributionList(store, folder, name, showMessages))
            break;
}
