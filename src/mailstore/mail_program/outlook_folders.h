#pragma once

#include "foundation/outlook_folder.h"
#include "mailstore/contact_folder.h"
#include "mailstore/mail_program/outlook_explorers.h"
#include "mailstore/mail_program/outlook_wrappers.h"
#include "mailstore/mail_store.h"
#include "mailstore/store_contacts_folder.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// This folder is the half of the desktop store that the program's settings build: the mail program's objects, made
// over the store (the folder above, which holds no program-wide object) from the mail program's settings record, and
// reaching the program through MailProgramHost (mail_program_host.h). The program builds them once, as its
// MailProgram (mail_program.h), and passes that to every routine here that reaches the store.
//
// The mail program's application, its messaging namespace and its folders, as every part of the program that works
// with the desktop mail program reaches them: retrieval from folders, folder tasks, address collection, sending and
// the main window's commands.
//
// The desktop mail store stands in for the mail program (mailstore/mail_store.h): the "application" is always there,
// and its namespace is the store whose root the settings name. It reports the version class of the newest mail program
// and a 32-bit build, so that the extended paths of the callers run, on the store's own safe wrappers
// (outlook_wrappers.h).
//
// A folder is reached by its record (TOutlookFolder): by a default number, by the two names of the default Inbox and
// Contacts folder, by EntryID, or by the path of names. An EntryID that no longer leads anywhere (the folder was
// renamed on the server and the sync tool followed) falls back to the path, which is tried as it stands and then
// below the store's top folder.
//
// The mail program's automation classes are defined while the store is there (OutlookClassRegistry): the class
// checks find "Outlook.Application" when the store's root folder exists, and no class at all when it does not. The
// version text "6.0" gives version class 6, and the build's bitness is read where the mail program keeps it, which
// on this system names none, so the store counts as a 32-bit build.
//
// The contacts folder is the vCard folder of the settings (mailstore/contact_folder.h), reached through the
// MailProgram's ContactsFolder.
//
// Every routine that connects by itself catches what goes wrong, logs it and returns its failure value; a message is
// shown only where the caller asks for one.

class MailProgram;
class MailProgramHost;
class OutboxDeliveries;

/// The definitions of the mail program's automation classes, which the class checks read and repair (the
/// MailProgram's). The store defines the plain class name while the root folder of the settings is there; a class
/// that the repair copies is defined for the rest of the run.
class OutlookClassRegistry {
public:
    explicit OutlookClassRegistry(const TOutlookSettings& settings) : m_settings(settings) {}
    virtual ~OutlookClassRegistry() = default;
    virtual bool ClassExists(const QString& className) const;
    /// Copies the definition of a class, with everything under it, to another name; the source stays. Raises when
    /// the source is not defined.
    virtual void CopyClass(const QString& from, const QString& to);

private:
    const TOutlookSettings& m_settings;
    QSet<QString> m_copied;
};

/// The contacts folder of the store (the MailProgram's): the vCard folder of the settings.
class ContactsFolder {
public:
    explicit ContactsFolder(const TOutlookSettings& settings) : m_settings(settings) {}
    QString Name() const { return StoreContactsFolder::kName; }
    QString EntryID() const { return StoreContactsFolder::kEntryID; }
    /// The vCard folder that the settings name, there or not.
    QString Folder() const;
    /// The same; raises when it is not there.
    QString Path() const;
    /// The vCard folder is there; the folder lists show it only then.
    bool Exists() const;
    /// Raises when the folder cannot be read.
    int ItemCount() const;
    /// The contacts and distribution lists as table rows: each column a contact field by name ("Email1Address",
    /// "FullName" ...), "EntryID", "DLName" or "Class"; a column that an item lacks is empty.
    MapiTable::Source Rows() const;

private:
    const TOutlookSettings& m_settings;
};

class OutlookFolderObject;

/// A folder read one row at a time, as the plain interface reads a folder's items: the items as they are when the
/// table is made. An item that went away since reads as no row and is passed over.
class OutlookTable {
public:
    /// The columns of the table, by name; a new table has the columns "EntryID" and "Subject".
    class ColumnList {
    public:
        void RemoveAll() { m_names.clear(); }
        void Add(const QString& name) { m_names.append(name.trimmed()); }
        int Count() const { return int(m_names.size()); }
        const QStringList& Names() const { return m_names; }

    private:
        QStringList m_names{QStringLiteral("EntryID"), QStringLiteral("Subject")};
    };

    explicit OutlookTable(const OutlookFolderObject& folder);

    ColumnList& Columns() { return m_columns; }
    int GetRowCount() const { return m_table.RowCount(); }
    /// No row is left.
    bool EndOfTable();
    /// The values of the next row in the order of the columns. Raises when the table has ended.
    QVariantList GetNextRow();

private:
    MapiTable m_table;
    ColumnList m_columns;
    std::optional<QVariantList> m_next;  ///< Read ahead, so that EndOfTable can pass over items that went away.
};

/// A folder of the store as the mail program's folders answer: a mail folder, or the contacts folder.
class OutlookFolderObject {
public:
    /// A mail folder of the store whose contacts folder that is.
    OutlookFolderObject(MailFolder folder, const ContactsFolder& contacts)
        : m_mail(std::move(folder)), m_contactsFolder(&contacts)
    {
    }
    /// The contacts folder, below the store's top folder.
    static OutlookFolderObject Contacts(const MailStore& store, const ContactsFolder& contacts);

    bool IsContacts() const { return m_contacts; }
    /// The mail folder; null for the contacts folder.
    const MailFolder* Mail() const { return m_contacts ? nullptr : &*m_mail; }
    const MailStore& Store() const { return m_mail->Store(); }
    /// The contacts folder of the store, which the contacts folder's object reads.
    const ContactsFolder& ContactsSource() const { return *m_contactsFolder; }

    QString Name() const;
    QString EntryID() const;
    QString StoreID() const { return Store().StoreID(); }
    /// None for the store's top folder.
    std::optional<OutlookFolderObject> Parent() const;
    /// A folder, as the mail program numbers its object classes.
    int Class() const { return 2; }
    /// 0 mail items, 2 contacts.
    int DefaultItemType() const { return m_contacts ? 2 : 0; }
    /// The contacts folder's cards, read from the vCard folder of the settings; none for a mail folder. Raises when
    /// that folder is not there.
    std::optional<ContactFolder> Cards() const;
    /// The sub-folders; the top folder lists the contacts folder after the mail folders, when it is there.
    QList<OutlookFolderObject> Folders() const;
    std::optional<OutlookFolderObject> FindFolder(const QString& name) const;
    /// Raises when the folder cannot be read.
    int ItemCount() const;
    /// The folder's items as a table. The store filters nothing: the filter must be empty.
    OutlookTable GetTable(const QString& filter = {}) const;

private:
    OutlookFolderObject(MailFolder top, const ContactsFolder& contacts, bool isContacts)
        : m_mail(std::move(top)), m_contactsFolder(&contacts), m_contacts(isContacts)
    {
    }

    std::optional<MailFolder> m_mail;  ///< For the contacts folder, the top folder above it.
    const ContactsFolder* m_contactsFolder;
    bool m_contacts = false;
};

/// An account of the namespace, as the account lists show it.
struct NamespaceAccount {
    QString DisplayName;
    QString SmtpAddress;
};

/// The messaging namespace: the store, logged on.
class MailNamespace {
public:
    MailNamespace(std::unique_ptr<MailStore> store, const ContactsFolder& contacts, const TOutlookSettings& settings,
                  OutboxDeliveries& deliveries)
        : m_store(std::move(store)), m_contacts(contacts), m_settings(settings), m_deliveries(deliveries)
    {
    }

    MailStore& Store() const { return *m_store; }
    const ContactsFolder& Contacts() const { return m_contacts; }
    /// Logs on with the profile in use: the store must be there. Raises what is wrong.
    void Logon();
    /// The store has no profiles of its own: a named profile logs on to the same store.
    void Logon(const QString& profile, const QString& password, bool showDialog, bool newSession);
    void Logoff() { m_loggedOn = false; }
    bool LoggedOn() const { return m_loggedOn; }

    /// The stores: the one top folder.
    QList<OutlookFolderObject> Folders() const;
    /// By the mail program's numbers: 3, 4, 5, 6, 10 and 16. Raises for any other.
    OutlookFolderObject GetDefaultFolder(int number) const;
    /// Raises when no folder has that EntryID.
    OutlookFolderObject GetFolderFromID(const QString& entryID) const;
    /// Raises when no message has that EntryID.
    MailItem GetItemFromID(const QString& entryID) const { return m_store->GetItemFromID(entryID); }
    /// Hands what waits in the Outbox to the sending tool; the store shows no progress of its own.
    void SendAndReceive(bool showProgress) const;
    /// The sending accounts of the user's configuration, read now.
    QList<NamespaceAccount> Accounts() const;

private:
    std::unique_ptr<MailStore> m_store;
    const ContactsFolder& m_contacts;
    const TOutlookSettings& m_settings;  ///< For the sending of the Outbox.
    OutboxDeliveries& m_deliveries;
    bool m_loggedOn = false;
};

/// The windows of the application, as the program gives them (MailProgramHost).
class OutlookExplorers {
public:
    explicit OutlookExplorers(MailProgramHost& host) : m_host(host) {}
    int Count() const;
    /// By 1-based index; raises when there is none.
    OutlookExplorer* Item(int index) const;
    /// A new window on the folder; raises when the program has no windows.
    OutlookExplorer* Add(const OutlookFolderObject& folder, int displayMode) const;

private:
    MailProgramHost& m_host;
};

/// The application: the version, the namespace, new items and the windows.
class OutlookApplication {
public:
    /// The version text; it gives version class 6.
    static inline const QString kVersion = QStringLiteral("6.0");
    /// The item kind of CreateItem: a mail item.
    static constexpr int kMailItem = 0;

    OutlookApplication(const TOutlookSettings& settings, MailProgramHost& host, const ContactsFolder& contacts,
                       OutboxDeliveries& deliveries)
        : m_settings(settings), m_host(host), m_contacts(contacts), m_deliveries(deliveries)
    {
    }
    OutlookApplication(const OutlookApplication&) = delete;
    OutlookApplication& operator=(const OutlookApplication&) = delete;

    QString Version() const { return kVersion; }
    /// The "MAPI" namespace on the store that the settings name now, made anew only when their store root has changed
    /// since the last call; raises for any other type.
    MailNamespace& GetNameSpace(const QString& type);
    /// The namespace that the application is logged on to.
    MailNamespace& Session() { return GetNameSpace(QStringLiteral("MAPI")); }
    /// A new, empty mail item that no folder keeps. Raises for any other kind.
    MailItem CreateItem(int kind) const;
    /// The window in front; null when there is none.
    OutlookExplorer* ActiveExplorer() const;
    OutlookExplorers Explorers() const { return OutlookExplorers(m_host); }

private:
    const TOutlookSettings& m_settings;
    MailProgramHost& m_host;
    const ContactsFolder& m_contacts;
    OutboxDeliveries& m_deliveries;
    std::unique_ptr<MailNamespace> m_namespace;
    QString m_root;  ///< Of the namespace's store: a new root in the settings opens a new one.
    /// The namespaces of earlier roots, kept for the run: a caller may still hold one, and its folders and items.
    std::vector<std::unique_ptr<MailNamespace>> m_retired;
};

// Application and namespace.

/// The running mail program: the store's stand-in, which is always there.
OutlookApplication& GetOutlookApp(MailProgram& program);
/// The application and its "MAPI" namespace, logged on. Raises when the store cannot be reached.
MailNamespace& GetOutlookAppAndNameSpace(MailProgram& program);
/// Logs on with the profile of the program's settings (MailProgramHost); without a profile name, with the profile in
/// use. Raises "An error was encountered logging into your profile: " and the reason.
void MAPIProfileLogin(MailProgram& program, MailNamespace& nameSpace);
/// "Outlook.Application", or the newest numbered class when only such a one is defined.
QString FindOutlookApplicationClass(MailProgram& program);
/// Checks that the plain class is defined, and with the user's consent defines it from the newest numbered one.
/// Only logs what it finds and does.
void CheckOutlookClassDefinitions(MailProgram& program);
void InitializeExtendedMAPI(MailProgram& program);
void UninitializeExtendedMAPI(MailProgram& program);

// Version and bitness.

/// The class of a version text, kept by the program; an empty text gives the class kept.
int OutlookVersion(MailProgram& program, const QString& versionText);
/// The class kept; worked out from the application's version on first use. Null: the class kept only.
int GetOutlookVersionClass(MailProgram& program, const OutlookApplication* application);
QString OutlookVersionName(MailProgram& program, int versionClass);
/// "Outlook" while the class is not known.
QString GetOutlookVersionName(MailProgram& program);
bool IsOutlook2007OrNewer(MailProgram& program);
/// The 64-bit build: read for the versions 2010 and newer from where the mail program keeps its bitness.
bool OutlookIs64Bit(MailProgram& program);

// Folders.

/// Walks to the folder; defaultFolderNumber is used for the default folder. False, with the error shown when asked
/// (errorPrefix before it), when the folder cannot be reached.
bool NavigateToOLFolder(const MailNamespace& nameSpace, const TOutlookFolder& folder,
                        std::optional<OutlookFolderObject>& folderObject, int defaultFolderNumber, bool showError,
                        const QString& errorPrefix = {});
/// The names from the store's top folder down to the folder of that EntryID; false when it cannot be found.
bool GetItemPathFromEntryID(const MailNamespace& nameSpace, const QString& entryID, QStringList& names, bool showError);
/// Makes the folder Name below Parent (the default folder: below the Inbox's parent, the top folder). With AskFirst an
/// existing folder is taken as it is, and a missing one is made only when the user agrees. newFolder is the folder
/// made or found; it stays the default folder when none was, or when the user said no.
void CreateOutlookFolder(MailProgram& program, const TOutlookFolder& parent, const QString& name, bool askFirst,
                         bool showErrors, TOutlookFolder& newFolder);
/// The folder's item count, or -1. With defaultFolderNumber -1 the folder is walked to (the Inbox for the default
/// folder), else that default folder is counted.
int OutlookFolderItemCount(MailProgram& program, const TOutlookFolder& folder, int defaultFolderNumber,
                           bool showErrors);
int OutlookDefaultFolderItemCount(MailProgram& program, int defaultFolderNumber, bool showErrors);
/// Counts with errors shown; with showResult tells how many messages the folder holds.
bool TestOutlookFolderConnection(MailProgram& program, const TOutlookFolder& folder, bool showResult);

// Folder tables.

/// One row handed to the caller of a table reading.
struct OutlookTableRow {
    QVariantList Row;  ///< The values in the order of the columns.
    QString Columns;
    bool FromMapiTable = false;  ///< Read through the extended table, not the plain one.
    int RowIndex = 0;            ///< Counted from 1.
    int RowCount = 0;
};

/// Called once a row; setting cancel stops the reading.
using TOutlookTableRowEvent = std::function<void(const OutlookTableRow& row, bool& cancel)>;

/// Reads the folder in batches (below 1: all at once). The reading ends at the row count, or at a batch that comes
/// back empty because items went away meanwhile. False when the callback cancelled. The category filter must be
/// empty: no caller filters. Errors of the table go to the caller.
bool RetrieveOutlookMapiTable_Redemption(const OutlookFolderObject& folder, const QString& columns,
                                         const QString& categoryFilter, const TOutlookTableRowEvent& onRow,
                                         int batchSize);
/// The same one row at a time through the folder's table, as the plain interface reads a folder.
bool RetrieveOutlookFolderTable_Automation(const OutlookFolderObject& folder, const QString& columns,
                                           const QString& categoryFilter, const TOutlookTableRowEvent& onRow);
