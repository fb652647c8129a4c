/*
 * Gives mail folders and the contacts directory one folder interface, and finds, creates, counts
 * and reads folders through it. GetOutlookAppAndNameSpace is the entry: it starts the extended
 * MAPI part when the settings ask for it, fetches the application, and logs on to a namespace
 * bound to the current store root. The version class, the application and the MAPI state live in
 * one shared OutlookAccess. Folder look-ups throw inside, and NavigateToOLFolder and the functions
 * built on it turn the errors into return values, log lines and messages. The two table readers at
 * the end pass rows one by one to a callback that can cancel.
 */
#include "mailstore/outlook_folders.h"

#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/contact_folder.h"
#include "mailstore/default_folders.h"
#include "mailstore/maildir_names.h"
#include "platform/events.h"
#include "platform/program_state.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kApplicationClass = QStringLiteral("Outlook.Application");
const QString kPathSeparator = QStringLiteral("//");

OutlookAccess& Access()
{
    return Instance<OutlookAccess>();
}

QString ErrorOf(const std::exception& error)
{
    return ErrorText(error);
}

/// The path walk: from the namespace, each name a sub-folder of the one before, the first a store.
OutlookFolderObject IterateToFolder(const MailNamespace& nameSpace, const QString& path)
{
    AddToDebugLog("_IterateToFolder", "_IterateToFolder: %s", path);
    // "Mail//Work" gives the names "Mail" and "Work". An empty path still gives one name, an empty
    // one, which is then looked up as a store.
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

// The contacts folder.

namespace {

QString ContactsFolderPath()
{
    const QString folder = MailStoreContactsFolder(Instance<TOutlookSettings>());
    if (!QFileInfo(folder).isDir())
        throw EError(QStringLiteral("The contacts folder %1 does not exist.").arg(folder));
    return folder;
}

QVariant ContactColumn(const ContactFolderItem& item, const QString& column)
{
    // Answered before the kinds part, since both kinds of item have an entry ID.
    if (column.compare(u"EntryID", Qt::CaseInsensitive) == 0)
        return EntryIDOf(item);
    if (const auto* list = std::get_if<DistributionListItem>(&item)) {
        if (column.compare(u"DLName", Qt::CaseInsensitive) == 0)
            return list->DLName();
        if (column.compare(u"Class", Qt::CaseInsensitive) == 0)
            return list->Class();
        // An unknown column gives an invalid QVariant and not an error, so a row keeps one value
        // for each requested column and the positions stay aligned.
        return {};
    }
    const auto& contact = std::get<ContactItem>(item);
    if (column.compare(u"Class", Qt::CaseInsensitive) == 0)
        return contact.Class();
    if (const std::optional<ContactProperty> property = ContactPropertyByName(column))
        return contact.Get(*property);
    return {};
}

}  // namespace

int ContactsFolder::ItemCount() const
{
    return int(ContactFolder(ContactsFolderPath()).Count());
}

MapiTable::Source ContactsFolder::Rows() const
{
    // Read once, as the table is read once: a card that the sync tool changes meanwhile is read at the next reading.
    const auto items = std::make_shared<QList<ContactFolderItem>>(ContactFolder(ContactsFolderPath()).Items());
    // Both functions share the list through the shared_ptr, so it lives as long as the table
    // source does, whatever happens to the folder object. Rows count from 1: with three items,
    // index 1 reads element 0, index 3 reads element 2, and 0 or 4 gives no row.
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

OutlookFolderObject OutlookFolderObject::Contacts(const MailStore& store)
{
    // The contacts folder is the store's top folder plus a flag: m_mail then holds the parent, not
    // the folder itself, so methods must test m_contacts before they ask m_mail.
    return OutlookFolderObject(store.TopFolder(), true);
}

std::optional<ContactFolder> OutlookFolderObject::Cards() const
{
    if (!m_contacts)
        return std::nullopt;
    return ContactFolder(ContactsFolderPath());
}

QString OutlookFolderObject::Name() const
{
    return m_contacts ? Instance<ContactsFolder>().Name() : m_mail->Name();
}

QString OutlookFolderObject::EntryID() const
{
    return m_contacts ? Instance<ContactsFolder>().EntryID() : m_mail->EntryID();
}

std::optional<OutlookFolderObject> OutlookFolderObject::Parent() const
{
    if (m_contacts)
        return OutlookFolderObject(*m_mail);
    if (std::optional<MailFolder> parent = m_mail->Parent())
        return OutlookFolderObject(*parent);
    return std::nullopt;
}

QList<OutlookFolderObject> OutlookFolderObject::Folders() const
{
    QList<OutlookFolderObject> folders;
    if (m_contacts)
        return folders;
    for (const MailFolder& folder : m_mail->Folders())
        folders.append(OutlookFolderObject(folder));
    // The contacts folder appears once, after the mail folders and only directly below the top
    // folder, which matches where FindFolder looks for it.
    if (m_mail->FolderKind() == MailFolder::Kind::Top)
        folders.append(Contacts(m_mail->Store()));
    return folders;
}

std::optional<OutlookFolderObject> OutlookFolderObject::FindFolder(const QString& name) const
{
    if (m_contacts)
        return std::nullopt;
    // Mail folders are asked first, so a mail folder that bears the contacts folder's name hides
    // it here; GetDefaultFolder still reaches the contacts.
    if (std::optional<MailFolder> folder = m_mail->FindFolder(name))
        return OutlookFolderObject(*folder);
    if (m_mail->FolderKind() == MailFolder::Kind::Top &&
        Instance<ContactsFolder>().Name().compare(name, Qt::CaseInsensitive) == 0)
        return Contacts(m_mail->Store());
    return std::nullopt;
}

int OutlookFolderObject::ItemCount() const
{
    if (m_contacts)
        return Instance<ContactsFolder>().ItemCount();
    return m_mail->Items().Count();
}

// The namespace and the application.

void MailNamespace::Logon()
{
    // The root is checked first, so a missing mail folder gives a plain error before the layout is
    // looked for. Logging on again is allowed and detects the layout anew, which
    // GetOutlookAppAndNameSpace does at every call.
    const QString root = m_store->Root();
    if (!QFileInfo(root).isDir())
        throw EError(QStringLiteral("The mail folder %1 does not exist.").arg(root));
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
    return {OutlookFolderObject(m_store->TopFolder())};
}

OutlookFolderObject MailNamespace::GetDefaultFolder(int number) const
{
    // The number is cast before it is checked; one that matches no case leaves the switch and
    // reaches the throw. Contacts has its own case because it is not one of the mail store's
    // folders.
    switch (DefaultFolder(number)) {
    case DefaultFolder::Contacts: return OutlookFolderObject::Contacts(*m_store);
    case DefaultFolder::DeletedItems:
    case DefaultFolder::Outbox:
    case DefaultFolder::SentItems:
    case DefaultFolder::Inbox:
    case DefaultFolder::Drafts: return OutlookFolderObject(m_store->GetDefaultFolder(DefaultFolder(number)));
    }
    throw EError(QStringLiteral("The store has no default folder %1.").arg(number));
}

OutlookFolderObject MailNamespace::GetFolderFromID(const QString& entryID) const
{
    if (entryID == Instance<ContactsFolder>().EntryID())
        return OutlookFolderObject::Contacts(*m_store);
    return OutlookFolderObject(m_store->GetFolderFromID(entryID));
}

MailNamespace& OutlookApplication::GetNameSpace(const QString& type)
{
    if (type.compare(u"MAPI", Qt::CaseInsensitive) != 0)
        throw EError(QStringLiteral("The namespace %1 is not known.").arg(type));
    const TOutlookSettings& settings = Instance<TOutlookSettings>();
    const QString root = MailStoreRootFolder(settings);
    // A changed store root makes a new namespace. The old one moves to m_retired and is not
    // destroyed, because callers may hold references from earlier calls; moving the unique_ptr
    // leaves the object at its address, so those references stay valid.
    if (!m_namespace || root != m_root) {
        if (m_namespace)
            m_retired.push_back(std::move(m_namespace));
        m_namespace = std::make_unique<MailNamespace>(std::make_unique<MailStore>(settings));
        m_root = root;
    }
    return *m_namespace;
}

// Application and namespace.

OutlookApplication& GetOutlookApp()
{
    OutlookAccess& access = Access();
    QString className = kApplicationClass;
    // The class name serves the debug log here; the application object returned is the same either
    // way. With the check on, the name is looked up once and then kept in the shared state.
    if (Instance<TDebugSettings>().AlwaysCheckOutlookAutomationClass) {
        if (access.ClassName.isEmpty())
            access.ClassName = FindOutlookApplicationClass();
        className = access.ClassName;
    }
    AddToDebugLog("GetOutlookApp", "Get active OutlookApp: %s", className);
    GetOutlookVersionClass(&access.Application);
    return access.Application;
}

MailNamespace& GetOutlookAppAndNameSpace()
{
    AddToDebugLog("GetOutlookAppAndNameSpace", "Start");
    InitializeExtendedMAPI();
    OutlookApplication& application = GetOutlookApp();
    AddToDebugLog("GetOutlookAppAndNameSpace", "GetNameSpace");
    MailNamespace& nameSpace = application.GetNameSpace(QStringLiteral("MAPI"));
    // Every call logs on again, and a failed log-on leaves as an EError, so callers get the
    // namespace only when the mail root exists.
    MAPIProfileLogin(nameSpace);
    AddToDebugLog("GetOutlookAppAndNameSpace", "End");
    return nameSpace;
}

void MAPIProfileLogin(MailNamespace& nameSpace)
{
    try {
        AddToDebugLog("MAPIProfileLogin", "NameSpace.Logon");
        nameSpace.Logon();
    } catch (const EError& error) {
        AddToDebugLog("MAPIProfileLogin", "Error: %s", error.Message());
        throw EError("An error was encountered logging into your profile: " + error.Message());
    }
}

QString FindOutlookApplicationClass()
{
    AddToDebugLog("FindOutlookApplicationClass", "Found Class: \"%s\"", kApplicationClass);
    return kApplicationClass;
}

void CheckOutlookClassDefinitions()
{
    AddToDebugLog("CheckOutlookClassDefinitions", "Found Class: \"%s\"", kApplicationClass);
    AddToDebugLog("CheckOutlookClassDefinitions", "Outlook classes are correctly defined");
}

void InitializeExtendedMAPI()
{
    if (!Instance<TOutlookSettings>().GetUseExtendedMAPI())
        return;
    AddToDebugLog("InitializeExtendedMAPI", "Start");
    OutlookAccess& access = Access();
    if (access.ExtendedMapiStarted)
        return;
    // Set before the attempt, so a failure is logged once and not tried again at each log-on;
    // UninitializeExtendedMAPI clears it and allows a new try.
    access.ExtendedMapiStarted = true;
    try {
        access.Utils = CreateRedemptionMapiUtils();
    } catch (const std::exception& error) {
        AddToDebugLog("InitializeExtendedMAPI", "Error: %s", ErrorOf(error));
    }
}

void UninitializeExtendedMAPI()
{
    OutlookAccess& access = Access();
    // Depends on the started flag and not on the setting, so it still cleans up when the setting
    // was turned off in between.
    if (!access.ExtendedMapiStarted)
        return;
    access.ExtendedMapiStarted = false;
    if (access.Utils)
        access.Utils->CleanUp();
    access.Utils.reset();
}

// Version and bitness.

int OutlookVersion(const QString& versionText)
{
    OutlookAccess& access = Access();
    if (versionText.isEmpty())
        return access.VersionClass;
    AddToDebugLog("OutlookVersion", "Version: %s", versionText);
    // The class when nothing below matches, so later versions land here: "16.0.1" gives 6,
    // "14.0.1" gives 5 and "9.0.0" gives 1. The length is tested first, so the beginnings count
    // only for texts of three characters or more.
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

int GetOutlookVersionClass(const OutlookApplication* application)
{
    OutlookAccess& access = Access();
    // 0 means not yet known. The application is asked only then; a null pointer just reads what is
    // stored.
    if (access.VersionClass != 0 || !application)
        return access.VersionClass;
    return OutlookVersion(application->Version());
}

QString OutlookVersionName(int versionClass)
{
    const QString bits = OutlookIs64Bit() ? QStringLiteral("(64 bit)") : QStringLiteral("(32 bit)");
    switch (versionClass) {
    case 1: return QStringLiteral("Outlook 2000");
    case 2: return QStringLiteral("Outlook 2002");
    case 3: return QStringLiteral("Outlook XP");
    case 4: return QStringLiteral("Outlook 2007");
    case 5: return "Outlook 2010 " + bits;
    case 6: return "Outlook 2013 " + bits;
    default: return QStringLiteral("Unknown");
    }
}

QString GetOutlookVersionName()
{
    const int versionClass = Access().VersionClass;
    return versionClass == 0 ? QStringLiteral("Outlook") : OutlookVersionName(versionClass);
}

bool IsOutlook2007OrNewer()
{
    const int versionClass = Access().VersionClass;
    // An unknown version (0) counts as new; otherwise classes 1 to 3 are older and 4 begins with
    // Outlook 2007.
    return versionClass == 0 || versionClass >= 4;
}

bool OutlookIs64Bit()
{
    return false;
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
        // The first rule that fits wins: the caller's default folder, the two well-known names,
        // then the entry ID. A default folder that cannot be had goes straight to the outer catch;
        // only the entry ID has the path as a second chance.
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
                // An ID that no longer leads anywhere is not the end: the error is logged, and the
                // walk by path below takes over when no folder was found.
                AddToDebugLog("NavigateToOLFolder", "Error: %s", error.Message());
            }
        }
        if (!folderObject) {
            // The stored path may or may not begin with the store's name. "Work//Bills" is first
            // walked with "Work" as the store; when that fails, the top folder's name is put in
            // front and the walk starts again. An error from the second walk goes to the outer
            // catch.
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
        // Climbs from the folder to the top, putting each parent in front, so names reads from the
        // store down: first "Bills", then "Work", "Bills", then the store's name ahead of both.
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

void CreateOutlookFolder(const TOutlookFolder& parent, const QString& name, bool askFirst, bool showErrors,
                         TOutlookFolder& newFolder)
{
    const auto hourglass = ShowHourglass();
    // Cleared first, so that a declined question leaves newFolder empty for the caller. The parent
    // must be a different object from newFolder, since its path is read only after this.
    ClearOutlookFolder(newFolder);
    const QString newPath = parent.Path.isEmpty() ? name : parent.Path + kPathSeparator + name;
    try {
        MailNamespace& nameSpace = GetOutlookAppAndNameSpace();
        std::optional<OutlookFolderObject> parentObject;
        if (IsDefaultOutlookFolder(parent)) {
            // For a default parent the new folder goes beside the Inbox: the Inbox is found first
            // and its parent is taken.
            if (NavigateToOLFolder(nameSpace, InitOutlookFolder(kInboxFolderName), parentObject, -1, false))
                parentObject = parentObject->Parent();
        } else {
            NavigateToOLFolder(nameSpace, parent, parentObject, -1, false);
        }
        if (!parentObject || !parentObject->Mail())
            throw EError("Cannot locate folder");
        if (askFirst) {
            // An existing folder is handed back without a question. This look-up runs only with
            // askFirst; otherwise AddFolder is called directly.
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

int OutlookFolderItemCount(const TOutlookFolder& folder, int defaultFolderNumber, bool showErrors)
{
    const auto hourglass = ShowHourglass();
    AddToDebugLog("OutlookFolderItemCount", "Start, Folder: %s/%s", defaultFolderNumber, folder.Path);
    int count = -1;
    try {
        MailNamespace& nameSpace = GetOutlookAppAndNameSpace();
        std::optional<OutlookFolderObject> object;
        // -1 selects the folder argument; any other number selects a default folder, and the
        // folder argument then serves only the log.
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

int OutlookDefaultFolderItemCount(int defaultFolderNumber, bool showErrors)
{
    return OutlookFolderItemCount(TOutlookFolder{}, defaultFolderNumber, showErrors);
}

bool TestOutlookFolderConnection(const TOutlookFolder& folder, bool showResult)
{
    // Errors are shown by the count itself, whatever showResult says; showResult governs just the
    // success message. An empty folder, with count 0, passes.
    const int count = OutlookFolderItemCount(folder, -1, true);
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
    // A batch size below 1 means all rows in one batch. When the table is empty too, the loop does
    // not run, so no batch of 0 is asked for.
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
            // Rows that came in after the count are dropped, so the callback never sees an index
            // above rowCount: with 5 counted and batches of 2, a sixth row in the third batch is
            // left out.
            if (rowIndex >= rowCount)
                break;
            ++rowIndex;
            bool cancel = false;
            onRow(row, columns, true, rowIndex, rowCount, cancel);
            // false means that the callback cancelled; running out of rows early still gives true.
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
    MapiTable table;
    table.SetItem(folder);
    table.SetColumns(columns);
    table.GoToFirst();
    const int rowCount = table.RowCount();
    AddToDebugLog("RetrieveOutlookFolderTable_Automation", "Table RowCount: %d", rowCount);
    int rowIndex = 0;
    for (;;) {
        // Rows are taken one at a time until none comes, without a look at rowCount; the count
        // only tells the callback a total, and rowIndex can pass it if the table gives more rows
        // than were counted.
        const QList<QVariantList> rows = table.GetRows(1);
        if (rows.isEmpty())
            break;
        AddToDebugLog("RetrieveOutlookFolderTable_Automation", "Retrieving %d", rowIndex);
        ++rowIndex;
        bool cancel = false;
        onRow(rows.first(), columns, false, rowIndex, rowCount, cancel);
        if (cancel)
            return false;
        LetEventsThrough();
    }
    return true;
}
