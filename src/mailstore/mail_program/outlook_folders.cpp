#include "mailstore/mail_program/outlook_folders.h"

#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/registry.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/contact_folder.h"
#include "mailstore/default_folders.h"
#include "mailstore/mail_program/mail_program.h"
#include "mailstore/mail_program/mail_program_host.h"
#include "mailstore/maildir_names.h"
#include "platform/events.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kApplicationClass = QStringLiteral("Outlook.Application");
const QString kPathSeparator = QStringLiteral("//");

QString ErrorOf(const std::exception& error)
{
    return ErrorText(error);
}

/// The path walk: from the namespace, each name a sub-folder of the one before, the first a store.
OutlookFolderObject IterateToFolder(const MailNamespace& nameSpace, const QString& path)
{
    AddToDebugLog("_IterateToFolder", "_IterateToFolder: %s", path);
    const QStringList names = path.split(kPathSeparator);
    std::optional<OutlookFolderObject> current;
    for (const QString& name : names) {
        std::optional<OutlookFolderObject> next;
        if (!current) {
            for (const OutlookFolderObject& store : nameSpace.Folders())
                if (store.Name().compare(name, Qt::CaseInsensitive) == 0)
                    next = store;
        } else {
            next = current->FindFolder(name);
        }
        if (!next)
            throw EError(QStringLiteral("The folder \"%1\" was not found.").arg(name));
        current = std::move(next);
    }
    if (!current)
        throw EError(QStringLiteral("The folder path is empty."));
    return *current;
}

}  // namespace

// The class definitions.

bool OutlookClassRegistry::ClassExists(const QString& className) const
{
    if (m_copied.contains(className))
        return true;
    return className == kApplicationClass && QFileInfo(MailStoreRootFolder(m_settings)).isDir();
}

void OutlookClassRegistry::CopyClass(const QString& from, const QString& to)
{
    if (!ClassExists(from))
        throw EError(QStringLiteral("The class %1 is not defined.").arg(from));
    m_copied.insert(to);
}

// The contacts folder.

namespace {

QVariant ContactColumn(const ContactFolderItem& item, const QString& column)
{
    if (column.compare(u"EntryID", Qt::CaseInsensitive) == 0)
        return EntryIDOf(item);
    if (const auto* list = std::get_if<DistributionListItem>(&item)) {
        if (column.compare(u"DLName", Qt::CaseInsensitive) == 0)
            return list->DLName();
        if (column.compare(u"Class", Qt::CaseInsensitive) == 0)
            return list->Class();
        return {};
    }
    const auto& contact = std::get<ContactItem>(item);
    if (column.compare(u"Class", Qt::CaseInsensitive) == 0)
        return contact.Class();
    // The plain table gives the local time, the extended one UTC, as the mail program's tables do.
    if (column.compare(u"LastModificationTime", Qt::CaseInsensitive) == 0)
        return contact.LastModificationTime().ToQDateTime();
    if (column.compare(u"DAV:getlastmodified", Qt::CaseInsensitive) == 0)
        return contact.LastModificationTime().ToQDateTime().toUTC();
    if (const std::optional<ContactProperty> property = ContactPropertyByName(column))
        return contact.Get(*property);
    return {};
}

}  // namespace

QString ContactsFolder::Folder() const
{
    return MailStoreContactsFolder(m_settings);
}

QString ContactsFolder::Path() const
{
    const QString folder = Folder();
    if (!QFileInfo(folder).isDir())
        throw EError(QStringLiteral("The contacts folder %1 does not exist.").arg(folder));
    return folder;
}

bool ContactsFolder::Exists() const
{
    return FindStoreContactsFolder(m_settings).has_value();
}

int ContactsFolder::ItemCount() const
{
    return int(ContactFolder(Path()).Count());
}

MapiTable::Source ContactsFolder::Rows() const
{
    // Read once, as the table is read once: a card that the sync tool changes meanwhile is read at the next reading.
    const auto items = std::make_shared<QList<ContactFolderItem>>(ContactFolder(Path()).Items());
    return {.Count = [items] { return int(items->size()); },
            .Row = [items](int index, const QStringList& columns) -> std::optional<QVariantList> {
                if (index < 1 || index > items->size())
                    return std::nullopt;
                QVariantList row;
                for (const QString& column : columns)
                    row.append(ContactColumn((*items)[index - 1], column));
                return row;
            }};
}

OutlookFolderObject OutlookFolderObject::Contacts(const MailStore& store, const ContactsFolder& contacts)
{
    return OutlookFolderObject(store.TopFolder(), contacts, true);
}

std::optional<ContactFolder> OutlookFolderObject::Cards() const
{
    if (!m_contacts)
        return std::nullopt;
    return ContactFolder(m_contactsFolder->Path());
}

QString OutlookFolderObject::Name() const
{
    return m_contacts ? m_contactsFolder->Name() : m_mail->Name();
}

QString OutlookFolderObject::EntryID() const
{
    return m_contacts ? m_contactsFolder->EntryID() : m_mail->EntryID();
}

std::optional<OutlookFolderObject> OutlookFolderObject::Parent() const
{
    if (m_contacts)
        return OutlookFolderObject(*m_mail, *m_contactsFolder);
    if (std::optional<MailFolder> parent = m_mail->Parent())
        return OutlookFolderObject(*parent, *m_contactsFolder);
    return std::nullopt;
}

QList<OutlookFolderObject> OutlookFolderObject::Folders() const
{
    QList<OutlookFolderObject> folders;
    if (m_contacts)
        return folders;
    for (const MailFolder& folder : m_mail->Folders())
        folders.append(OutlookFolderObject(folder, *m_contactsFolder));
    if (m_mail->FolderKind() == MailFolder::Kind::Top && m_contactsFolder->Exists())
        folders.append(Contacts(m_mail->Store(), *m_contactsFolder));
    return folders;
}

std::optional<OutlookFolderObject> OutlookFolderObject::FindFolder(const QString& name) const
{
    if (m_contacts)
        return std::nullopt;
    if (std::optional<MailFolder> folder = m_mail->FindFolder(name))
        return OutlookFolderObject(*folder, *m_contactsFolder);
    if (m_mail->FolderKind() == MailFolder::Kind::Top &&
        m_contactsFolder->Name().compare(name, Qt::CaseInsensitive) == 0)
        return Contacts(m_mail->Store(), *m_contactsFolder);
    return std::nullopt;
}

int OutlookFolderObject::ItemCount() const
{
    if (m_contacts)
        return m_contactsFolder->ItemCount();
    return m_mail->Items().Count();
}

OutlookTable OutlookFolderObject::GetTable(const QString& filter) const
{
    if (!filter.isEmpty())
        throw EError(QStringLiteral("The store's tables take no filter."));
    return OutlookTable(*this);
}

// The plain table.

OutlookTable::OutlookTable(const OutlookFolderObject& folder)
{
    m_table.SetItem(folder);
    m_table.GoToFirst();
}

bool OutlookTable::EndOfTable()
{
    if (m_next)
        return false;
    m_table.SetColumns(m_columns.Names().join(u','));
    const QList<QVariantList> rows = m_table.GetRows(1);
    if (rows.isEmpty())
        return true;
    m_next = rows.first();
    return false;
}

QVariantList OutlookTable::GetNextRow()
{
    if (EndOfTable())
        throw EError(QStringLiteral("The table has no more rows."));
    QVariantList row = std::move(*m_next);
    m_next.reset();
    return row;
}

// The namespace and the application.

void MailNamespace::Logon()
{
    const QString root = m_store->Root();
    if (!QFileInfo(root).isDir())
        throw EError(QStringLiteral("The mail folder, %1, does not exist. Choose the Maildir of your mail in the "
                                    "Outlook Integration Options.")
                         .arg(root));
    m_store->DetectLayout();
    m_loggedOn = true;
}

void MailNamespace::Logon(const QString& /*profile*/, const QString& /*password*/, bool /*showDialog*/,
                          bool /*newSession*/)
{
    Logon();
}

QList<OutlookFolderObject> MailNamespace::Folders() const
{
    return {OutlookFolderObject(m_store->TopFolder(), m_contacts)};
}

OutlookFolderObject MailNamespace::GetDefaultFolder(int number) const
{
    switch (DefaultFolder(number)) {
    case DefaultFolder::Contacts: return OutlookFolderObject::Contacts(*m_store, m_contacts);
    case DefaultFolder::DeletedItems:
    case DefaultFolder::Outbox:
    case DefaultFolder::SentItems:
    case DefaultFolder::Inbox:
    case DefaultFolder::Drafts:
        return OutlookFolderObject(m_store->GetDefaultFolder(DefaultFolder(number)), m_contacts);
    }
    throw EError(QStringLiteral("The store has no default folder %1.").arg(number));
}

OutlookFolderObject MailNamespace::GetFolderFromID(const QString& entryID) const
{
    if (entryID == m_contacts.EntryID())
        return OutlookFolderObject::Contacts(*m_store, m_contacts);
    return OutlookFolderObject(m_store->GetFolderFromID(entryID), m_contacts);
}

void MailNamespace::SendAndReceive(bool /*showProgress*/) const
{
    const OutlookCommandBars bars = StoreCommandBars(m_settings, m_deliveries);
    if (const OutlookCommandBarControl* send = bars.FindControl(kControlButton, kSendReceiveAllControlId))
        send->Execute();
}

QList<NamespaceAccount> MailNamespace::Accounts() const
{
    QList<NamespaceAccount> accounts;
    const RdoAccounts configured = CreateRedemptionRDOSession(*m_store)->Accounts();
    for (int i = 1; i <= configured.Count(); ++i)
        accounts.append({.DisplayName = configured.Item(i).Name, .SmtpAddress = configured.Item(i).SmtpAddress});
    return accounts;
}

int OutlookExplorers::Count() const
{
    return int(m_host.Explorers().size());
}

OutlookExplorer* OutlookExplorers::Item(int index) const
{
    const QList<OutlookExplorer*> windows = m_host.Explorers();
    if (index < 1 || index > windows.size())
        throw EError(QStringLiteral("There is no window %1 (index out of range).").arg(index));
    return windows[index - 1];
}

OutlookExplorer* OutlookExplorers::Add(const OutlookFolderObject& folder, int displayMode) const
{
    OutlookExplorer* window = m_host.AddExplorer(folder, displayMode);
    if (!window)
        throw EError(QStringLiteral("The program has no window to show the folder in."));
    return window;
}

MailItem OutlookApplication::CreateItem(int kind) const
{
    if (kind != kMailItem)
        throw EError(QStringLiteral("The store makes no items of kind %1.").arg(kind));
    return MailItem::FromBytes({});
}

OutlookExplorer* OutlookApplication::ActiveExplorer() const
{
    return m_host.ActiveExplorer();
}

MailNamespace& OutlookApplication::GetNameSpace(const QString& type)
{
    if (type.compare(u"MAPI", Qt::CaseInsensitive) != 0)
        throw EError(QStringLiteral("The namespace %1 is not known.").arg(type));
    const QString root = MailStoreRootFolder(m_settings);
    if (!m_namespace || root != m_root) {
        if (m_namespace)
            m_retired.push_back(std::move(m_namespace));
        m_namespace = std::make_unique<MailNamespace>(std::make_unique<MailStore>(m_settings), m_contacts, m_settings,
                                                      m_deliveries);
        m_root = root;
    }
    return *m_namespace;
}

// Application and namespace.

OutlookApplication& GetOutlookApp(MailProgram& access)
{
    QString className = kApplicationClass;
    if (access.Debug().AlwaysCheckOutlookAutomationClass) {
        if (access.ClassName.isEmpty())
            access.ClassName = FindOutlookApplicationClass(access);
        className = access.ClassName;
    }
    AddToDebugLog("GetOutlookApp", "Get active OutlookApp: %s", className);
    GetOutlookVersionClass(access, &access.Application());
    return access.Application();
}

MailNamespace& GetOutlookAppAndNameSpace(MailProgram& program)
{
    AddToDebugLog("GetOutlookAppAndNameSpace", "Start");
    InitializeExtendedMAPI(program);
    OutlookApplication& application = GetOutlookApp(program);
    AddToDebugLog("GetOutlookAppAndNameSpace", "GetNameSpace");
    MailNamespace& nameSpace = application.GetNameSpace(QStringLiteral("MAPI"));
    MAPIProfileLogin(program, nameSpace);
    AddToDebugLog("GetOutlookAppAndNameSpace", "End");
    return nameSpace;
}

void MAPIProfileLogin(MailProgram& program, MailNamespace& nameSpace)
{
    MailProgramHost& host = program.Host();
    const QString profileName = host.ProfileName();
    try {
        if (profileName.isEmpty()) {
            AddToDebugLog("MAPIProfileLogin", "NameSpace.Logon");
            nameSpace.Logon();
        } else {
            AddToDebugLog("MAPIProfileLogin", "Logging on to %s", profileName);
            nameSpace.Logoff();
            nameSpace.Logon(profileName, host.ProfilePassword(), true, true);
        }
    } catch (const EError& error) {
        AddToDebugLog("MAPIProfileLogin", "Error: %s", error.Message());
        throw EError("An error was encountered logging into your profile: " + error.Message());
    }
}

namespace {

// The numbered classes that the checks look for, by the mail program's major version numbers.
constexpr int kOldestNumberedClass = 8;
constexpr int kNewestNumberedClass = 18;

QString NumberedClass(int number)
{
    return Format("%s.%d", kApplicationClass, number);
}

}  // namespace

QString FindOutlookApplicationClass(MailProgram& program)
{
    constexpr auto kTag = "FindOutlookApplicationClass";
    try {
        const OutlookClassRegistry& registry = program.ClassRegistry();
        if (registry.ClassExists(kApplicationClass)) {
            AddToDebugLog(kTag, "Found Class: \"%s\"", kApplicationClass);
            return kApplicationClass;
        }
        for (int number = kNewestNumberedClass; number >= kOldestNumberedClass; --number)
            if (const QString name = NumberedClass(number); registry.ClassExists(name)) {
                AddToDebugLog(kTag, "Found Class: \"%s\"", name);
                return name;
            }
        AddToDebugLog(kTag, "No Outlook classes found on this system");
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "ERROR: %s", ErrorOf(error));
    }
    return kApplicationClass;
}

void CheckOutlookClassDefinitions(MailProgram& program)
{
    constexpr auto kTag = "CheckOutlookClassDefinitions";
    try {
        OutlookClassRegistry& registry = program.ClassRegistry();
        const bool baseDefined = registry.ClassExists(kApplicationClass);
        AddToDebugLog(kTag, baseDefined ? "Found Class: \"%s\"" : "BASE CLASS NOT FOUND: \"%s\"", kApplicationClass);
        int highest = 0;
        for (int number = kOldestNumberedClass; number <= kNewestNumberedClass; ++number)
            if (registry.ClassExists(NumberedClass(number))) {
                AddToDebugLog(kTag, "Found Class: \"%s\"", NumberedClass(number));
                highest = number;
            }
        if (highest == 0)
            AddToDebugLog(kTag, "No Outlook classes found on this system");
        if (baseDefined)
            AddToDebugLog(kTag, "Outlook classes are correctly defined");
        if (highest == 0 || baseDefined)
            return;
        AddToDebugLog(kTag, "Outlook base class not defined on this system");
        if (!Confirm(Format("Your Outlook base class is not defined. Do you want %s to rectify this?", "Quorvane")))
            return;
        AddToDebugLog(kTag, "Copying base class base class: %s.%d", kApplicationClass, highest);
        registry.CopyClass(NumberedClass(highest), kApplicationClass);
        AddToDebugLog(kTag, "Copy Success: %s", registry.ClassExists(kApplicationClass) ? "True" : "False");
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "ERROR: %s", ErrorOf(error));
    }
}

void InitializeExtendedMAPI(MailProgram& access)
{
    if (!access.Settings().GetUseExtendedMAPI())
        return;
    AddToDebugLog("InitializeExtendedMAPI", "Start");
    if (access.ExtendedMapiStarted)
        return;
    access.ExtendedMapiStarted = true;
    try {
        access.Utils = CreateRedemptionMapiUtils();
    } catch (const std::exception& error) {
        AddToDebugLog("InitializeExtendedMAPI", "Error: %s", ErrorOf(error));
    }
}

void UninitializeExtendedMAPI(MailProgram& access)
{
    if (!access.ExtendedMapiStarted)
        return;
    access.ExtendedMapiStarted = false;
    if (access.Utils)
        access.Utils->CleanUp();
    access.Utils.reset();
}

// Version and bitness.

int OutlookVersion(MailProgram& access, const QString& versionText)
{
    if (versionText.isEmpty())
        return access.VersionClass;
    AddToDebugLog("OutlookVersion", "Version: %s", versionText);
    int versionClass = 6;
    if (versionText.size() <= 2)
        versionClass = 3;
    else if (versionText.startsWith(u"10"))
        versionClass = 2;
    else if (QStringLiteral("789").contains(versionText.front()))
        versionClass = 1;
    else if (versionText.startsWith(u"11"))
        versionClass = 3;
    else if (versionText.startsWith(u"12"))
        versionClass = 4;
    else if (versionText.startsWith(u"14"))
        versionClass = 5;
    access.VersionClass = versionClass;
    return versionClass;
}

int GetOutlookVersionClass(MailProgram& access, const OutlookApplication* application)
{
    if (access.VersionClass != 0 || !application)
        return access.VersionClass;
    return OutlookVersion(access, application->Version());
}

QString OutlookVersionName(MailProgram& program, int versionClass)
{
    switch (versionClass) {
    case 1: return QStringLiteral("Outlook 2000");
    case 2: return QStringLiteral("Outlook 2002");
    case 3: return QStringLiteral("Outlook XP");
    case 4: return QStringLiteral("Outlook 2007");
    case 5:
        return OutlookIs64Bit(program) ? QStringLiteral("Outlook 2010 (64 bit)")
                                       : QStringLiteral("Outlook 2010 (32 bit)");
    case 6:
        return OutlookIs64Bit(program) ? QStringLiteral("Outlook 2013 (64 bit)")
                                       : QStringLiteral("Outlook 2013 (32 bit)");
    default: return QStringLiteral("Unknown");
    }
}

QString GetOutlookVersionName(MailProgram& program)
{
    const int versionClass = program.VersionClass;
    return versionClass == 0 ? QStringLiteral("Outlook") : OutlookVersionName(program, versionClass);
}

bool IsOutlook2007OrNewer(MailProgram& program)
{
    const int versionClass = program.VersionClass;
    return versionClass == 0 || versionClass >= 4;
}

bool OutlookIs64Bit(MailProgram& program)
{
    constexpr auto kTag = "OutlookIs64Bit";
    try {
        const OutlookApplication& application = GetOutlookApp(program);
        const int versionClass = GetOutlookVersionClass(program, &application);
        if (versionClass != 5 && versionClass != 6)
            return false;
        // Where the mail program's installation keeps its bitness, by the first four characters of its version
        // ("14.0" for 2010). This system's registry holds no machine-wide values, so the store reads none there.
        const QString key = Format("Software\\Microsoft\\Office\\%s\\Outlook", application.Version().left(4));
        const QString bitness = RegReadValue(key, "Bitness", RegistryRoot::LocalMachine);
        AddToDebugLog(kTag, "Bitness: %s", bitness);
        return bitness.compare(u"x64", Qt::CaseInsensitive) == 0;
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Error: %s", ErrorOf(error));
        return false;
    }
}

// Folders.

bool NavigateToOLFolder(const MailNamespace& nameSpace, const TOutlookFolder& folder,
                        std::optional<OutlookFolderObject>& folderObject, int defaultFolderNumber, bool showError,
                        const QString& errorPrefix)
{
    const QString stored = OutlookFolderToString(folder);
    AddToDebugLog("NavigateToOLFolder", "Destination Path: %s", stored);
    folderObject.reset();
    try {
        if (IsDefaultOutlookFolder(folder)) {
            folderObject = nameSpace.GetDefaultFolder(defaultFolderNumber);
        } else if (folder.Path == kInboxFolderName) {
            folderObject = nameSpace.GetDefaultFolder(int(DefaultFolder::Inbox));
        } else if (folder.Path.compare(kContactsFolderName, Qt::CaseInsensitive) == 0) {
            folderObject = nameSpace.GetDefaultFolder(int(DefaultFolder::Contacts));
        } else if (!folder.EntryID.isEmpty()) {
            try {
                AddToDebugLog("NavigateToOLFolder", "Navigating to folder of ID, %s", folder.EntryID);
                folderObject = nameSpace.GetFolderFromID(folder.EntryID);
                AddToDebugLog("NavigateToOLFolder", "Navigated to Folder: %s", folderObject->Name());
            } catch (const EError& error) {
                AddToDebugLog("NavigateToOLFolder", "Error: %s", error.Message());
            }
        }
        if (!folderObject) {
            try {
                folderObject = IterateToFolder(nameSpace, folder.Path);
            } catch (const EError&) {
                folderObject = IterateToFolder(nameSpace, MailStore::kTopFolderName + kPathSeparator + folder.Path);
            }
        }
        AddToDebugLog("NavigateToOLFolder", "End, Folder is now: %s", folderObject->Name());
        return true;
    } catch (const std::exception& error) {
        folderObject.reset();
        AddToDebugLog("NavigateToOLFolder", "The folder, %s, could not be opened: %s", stored, ErrorOf(error));
        if (showError)
            ShowError(errorPrefix +
                      Format("Unable to navigate to the folder, %s.", GetOutlookFolderDisplayName(folder)));
        return false;
    }
}

bool GetItemPathFromEntryID(const MailNamespace& nameSpace, const QString& entryID, QStringList& names, bool showError)
{
    names.clear();
    if (entryID.isEmpty())
        return false;
    try {
        std::optional<OutlookFolderObject> folder = nameSpace.GetFolderFromID(entryID);
        while (folder) {
            names.prepend(folder->Name());
            folder = folder->Parent();
            if (folder && folder->Class() != 2)
                break;
        }
    } catch (const EError& error) {
        names.clear();
        AddToDebugLog("GetItemPathFromEntryID", "Error: %s", error.Message());
    }
    const bool found = !names.isEmpty();
    if (!found && showError)
        ShowError("The specified Outlook folder could not be found.");
    AddToDebugLog("GetItemPathFromEntryID", "EntryID: %s=%s", entryID, found);
    return found;
}

void CreateOutlookFolder(MailProgram& program, const TOutlookFolder& parent, const QString& name, bool askFirst,
                         bool showErrors, TOutlookFolder& newFolder)
{
    const auto hourglass = ShowHourglass();
    ClearOutlookFolder(newFolder);
    const QString newPath = parent.Path.isEmpty() ? name : parent.Path + kPathSeparator + name;
    try {
        MailNamespace& nameSpace = GetOutlookAppAndNameSpace(program);
        std::optional<OutlookFolderObject> parentObject;
        if (IsDefaultOutlookFolder(parent)) {
            if (NavigateToOLFolder(nameSpace, InitOutlookFolder(kInboxFolderName), parentObject, -1, false))
                parentObject = parentObject->Parent();
        } else {
            NavigateToOLFolder(nameSpace, parent, parentObject, -1, false);
        }
        if (!parentObject || !parentObject->Mail())
            throw EError("Cannot locate folder");
        if (askFirst) {
            if (std::optional<OutlookFolderObject> existing = parentObject->FindFolder(name)) {
                newFolder = {.Kind = -1, .Path = newPath, .EntryID = existing->EntryID()};
                return;
            }
            if (!Confirm(Format("The Outlook folder, %s, does not exist. Do you want to create it?", name)))
                return;
        }
        const MailFolder made = parentObject->Mail()->AddFolder(name);
        newFolder = {.Kind = -1, .Path = newPath, .EntryID = made.EntryID()};
    } catch (const std::exception& error) {
        ClearOutlookFolder(newFolder);
        AddToDebugLog("CreateOutlookFolder", "Error: %s", ErrorOf(error));
        if (showErrors)
            ShowWarning(Format("An error was encountered creating the Outlook folder, %s: %s", name, ErrorOf(error)));
    }
}

int OutlookFolderItemCount(MailProgram& program, const TOutlookFolder& folder, int defaultFolderNumber, bool showErrors)
{
    const auto hourglass = ShowHourglass();
    AddToDebugLog("OutlookFolderItemCount", "Start, Folder: %s/%s", defaultFolderNumber, folder.Path);
    int count = -1;
    try {
        MailNamespace& nameSpace = GetOutlookAppAndNameSpace(program);
        std::optional<OutlookFolderObject> object;
        if (defaultFolderNumber == -1) {
            if (!NavigateToOLFolder(nameSpace, folder, object, int(DefaultFolder::Inbox), showErrors))
                return -1;
        } else {
            object = nameSpace.GetDefaultFolder(defaultFolderNumber);
        }
        count = object->ItemCount();
    } catch (const std::exception& error) {
        if (showErrors)
            ShowError("An error was encountered connecting to Outlook: " + ErrorOf(error));
        AddToDebugLog("OutlookFolderItemCount", "ERROR: %s", ErrorOf(error));
        return -1;
    }
    AddToDebugLog("OutlookFolderItemCount", "Count: %d", count);
    return count;
}

int OutlookDefaultFolderItemCount(MailProgram& program, int defaultFolderNumber, bool showErrors)
{
    return OutlookFolderItemCount(program, TOutlookFolder{}, defaultFolderNumber, showErrors);
}

bool TestOutlookFolderConnection(MailProgram& program, const TOutlookFolder& folder, bool showResult)
{
    const int count = OutlookFolderItemCount(program, folder, -1, true);
    if (count < 0)
        return false;
    if (showResult)
        ShowInformation(Format(
            "Quorvane successfully connected to the specified Outlook folder.\r\n\r\nIt contains %d messages.", count));
    return true;
}

// Folder tables.

bool RetrieveOutlookMapiTable_Redemption(const OutlookFolderObject& folder, const QString& columns,
                                         const QString& categoryFilter, const TOutlookTableRowEvent& onRow,
                                         int batchSize)
{
    Q_UNUSED(categoryFilter);
    AddToDebugLog("RetrieveOutlookMapiTable_Redemption", "Start");
    const std::shared_ptr<MapiTable> table = CreateRedemptionMapiTable();
    table->SetItem(folder);
    AddToDebugLog("RetrieveOutlookMapiTable_Redemption", "Columns: %s", columns);
    table->SetColumns(columns);
    table->GoToFirst();
    const int rowCount = table->RowCount();
    AddToDebugLog("RetrieveOutlookMapiTable_Redemption", "Table RowCount: %d", rowCount);
    if (batchSize < 1)
        batchSize = rowCount;
    int rowIndex = 0;
    while (rowIndex < rowCount) {
        AddToDebugLog("RetrieveOutlookMapiTable_Redemption", "Retrieving %d", batchSize);
        const QList<QVariantList> rows = table->GetRows(batchSize);
        // Items that went away since the count leave the last batches empty: the table has no more rows.
        if (rows.isEmpty())
            break;
        for (const QVariantList& row : rows) {
            if (rowIndex >= rowCount)
                break;
            ++rowIndex;
            bool cancel = false;
            onRow({.Row = row, .Columns = columns, .FromMapiTable = true, .RowIndex = rowIndex, .RowCount = rowCount},
                  cancel);
            if (cancel)
                return false;
        }
        LetEventsThrough();
    }
    AddToDebugLog("RetrieveOutlookMapiTable_Redemption", "End");
    return true;
}

bool RetrieveOutlookFolderTable_Automation(const OutlookFolderObject& folder, const QString& columns,
                                           const QString& categoryFilter, const TOutlookTableRowEvent& onRow)
{
    Q_UNUSED(categoryFilter);
    constexpr auto kTag = "RetrieveOutlookFolderTable_Automation";
    OutlookTable table = folder.GetTable();
    if (!columns.isEmpty()) {
        table.Columns().RemoveAll();
        for (const QString& column : columns.split(u','))
            if (!column.trimmed().isEmpty())
                table.Columns().Add(column);
    }
    const int rowCount = table.GetRowCount();
    AddToDebugLog(kTag, "Table RowCount: %d", rowCount);
    int rowIndex = 0;
    while (!table.EndOfTable()) {
        QVariantList row = table.GetNextRow();
        AddToDebugLog(kTag, "Retrieving %d", rowIndex);
        ++rowIndex;
        bool cancel = false;
        onRow({.Row = std::move(row),
               .Columns = columns,
               .FromMapiTable = false,
               .RowIndex = rowIndex,
               .RowCount = rowCount},
              cancel);
        if (cancel)
            return false;
        LetEventsThrough();
    }
    return true;
}
