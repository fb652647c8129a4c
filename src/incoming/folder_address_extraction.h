#pragma once

#include "foundation/outlook_folder.h"
#include "mailstore/mail_folder.h"
#include "mailstore/mail_item.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ContactItem;
class MailProgram;
class RetrievalHost;

// Collecting e-mail addresses from the messages and contacts of a mail folder, and the per-message actions of a
// folder run: export to CSV, reading as a web form, forwarding, collection only, or collection followed by an action
// of the list import. The settings that a run follows belong to the program and come through the run's
// RetrievalHost (retrieval_host.h).
//
// The collected list holds one display text per address, no address twice (compared ignoring case). Beside it, and
// beside the key list of the side lists, a hash of the addresses in capitals answers whether an address is already
// there, so that collecting a large folder does not search the list from the start for every address; the lists'
// order is the one the lines were added in (or sorted, when asked).
//
// A folder's items are visited from the last index to the first, so that moving or deleting a processed message does
// not disturb the indices still to be visited. A message that cannot be moved or marked stays where it is and its
// error is logged, so that the next run takes it again rather than counting it as done. The first such error in the
// program's run is explained to the user (ShowOutlookConnectionError), and only the first: a folder of a thousand
// messages that the store cannot move should not bring a thousand dialogs.

/// The collected addresses of a run, with the optional side lists (keys, details, categories) at the same index.
class CollectedAddresses {
public:
    explicit CollectedAddresses(bool sorted = false, bool sideLists = false) : m_sorted(sorted), m_sideLists(sideLists)
    {
    }

    const QStringList& Lines() const { return m_lines; }
    const QStringList& Keys() const { return m_keys; }
    const QStringList& Details() const { return m_details; }
    const QStringList& Categories() const { return m_categories; }
    bool CategoriesGiven() const { return m_categoriesGiven; }

    /// Empties the collected list; with sideLists also the side lists and the categories-given flag.
    void Clear(bool sideLists = true);
    /// Appends a line as it stands (an address that needs no item opened).
    void AppendLine(const QString& line);

    void AddAddress(const QString& address, const QString& name, const QString& details = {},
                    const QString& categories = {});
    /// Each piece of the text split at the separator, or the whole text without it.
    void AddAddressList(const QString& text, QChar separator, const QString& categories = {});
    /// Every address (and member UID) found in the text, without a name.
    void AddAddressesFromText(const QString& text);
    /// Takes out the lines whose bare address the test picks, with their side-list entries; gives those lines.
    QStringList RemoveAddresses(const std::function<bool(const QString& address)>& picked);

private:
    void InsertLine(const QString& line);

    bool m_sorted;
    bool m_sideLists;
    bool m_categoriesGiven = false;
    QStringList m_lines;
    QHash<QString, QString> m_lineOf;  ///< Address in capitals to its line.
    QStringList m_keys;
    QStringList m_details;
    QStringList m_categories;
    QHash<QString, int> m_keyIndex;  ///< Address in capitals to its index in the side lists.
};

/// True for the content identifier of a picture embedded in HTML mail ("image001.gif@...").
bool IsImageReference(const QString& text);

/// Which parts of a message addresses are collected from.
struct MessageAddressParts {
    bool Sender = true;
    bool Recipients = true;
    bool Body = true;
    bool Attachments = true;
};

/// Collects from the sender, the recipients, the bodies, the raw header block and the attachments (text attachments
/// scanned, attached messages collected the same way). An attachment that cannot be read asks whether to go on with
/// attachments; No switches them off in parts for the rest of the run.
void ExtractAddressesFromMailItem(MailProgram& program, const MailItem& item, CollectedAddresses& result,
                                  MessageAddressParts& parts);

/// The addresses of a contact (the first only with onlyPrimary) with its details and categories.
void ExtractAddressesFromContact(MailProgram& program, const ContactItem& contact, CollectedAddresses& result,
                                 bool onlyPrimary);

/// Appends one row for the message to the CSV file, growing its header by the columns that the row adds. With a field
/// delimiter every body line that holds it gives a column (name before it, value after it); without one the body is
/// the column "Body". False when the file could not be written.
bool ExportOutlookMessageToCSV(MailProgram& program, const MailItem& item, const QString& fileName,
                               const QString& fieldDelimiter);

/// What a folder run does with each message.
inline constexpr int kExportToCSVAction = 77;
inline constexpr int kCollectOnlyAction = -999;
inline constexpr int kForwardAction = 69;
inline constexpr int kWebFormAction = 79;

struct FolderRunSettings {
    MessageAddressParts Parts;
    bool Clear = true;
    /// kExportToCSVAction, kCollectOnlyAction, kForwardAction (to Group), kWebFormAction, or an action of the list
    /// import applied with Group.
    int Action = kCollectOnlyAction;
    /// The group of the list action; for kForwardAction the address or group (or groups) forwarded to.
    QString Group;
    /// 0 leave the message, 1 mark it read, 2 move it to MoveToFolderText, 3 delete it.
    int AfterAction = 0;
    bool PermanentlyDelete = false;
    bool OnlyPrimaryAddress = false;
    bool SendAcknowledgement = false;
    bool SendOptIn = false;
    QString ExportFile;
    QString FieldDelimiter;
    QString WebFormSchema;  ///< For kWebFormAction.
    /// The folder of the after-action "move", as folder text.
    QString MoveToFolderText;
    /// Of the progress display; the text says which message of how many is read.
    QString Caption = QStringLiteral("Retrieving Addresses");
    /// Empty: "Retrieving addresses from " and the folder's name, or "Retrieving addresses from Outlook" for items
    /// named by EntryID.
    QString Text;
};

/// Forwards the message with its attachments: to an address as an automated message from the message's sender, or
/// to a group (or several, or the whole list) as a new sending task. A group that the list does not have is written
/// to the sender's history and gives false, as does any error.
bool ForwardOutlookItemToTarget(RetrievalHost& host, const MailItem& item, const QString& target);

/// One folder run: over the items of the folder (opened as NavigateToOLFolder does, with its error shown and the
/// caption as its prefix), last index first, or, with entryIDs, over the items they name in list order (an entry that
/// is itself an address, holding "@" and ".", is taken as it stands). A folder of contacts has its contacts' addresses
/// and its distribution lists' members collected. Each item's addresses go to the list action before the next item is
/// read. The default folder without entryIDs runs nothing.
///
/// An error on one item is logged and the run goes on; the first one in the program's run that is not about a
/// feature the store lacks is explained to the user as an error of the mail store. False when the user cancelled the
/// progress display, an export failed or a forward failed, which stops after the current item.
bool ProcessMessageFolder(RetrievalHost& host, CollectedAddresses& result, const TOutlookFolder& folder,
                          const std::optional<QStringList>& entryIDs, const FolderRunSettings& settings);

/// Collects from the items named by EntryID (see ProcessMessageFolder), only contacts' first addresses, no action.
bool ProcessOutlookItemsByEntryID(RetrievalHost& host, CollectedAddresses& result, const QStringList& entryIDs,
                                  MessageAddressParts parts, bool clear,
                                  const QString& caption = QStringLiteral("Retrieving Addresses"),
                                  const QString& text = {});

/// One folder run on the folder given as folder text, a contact giving only its first address when the program's
/// settings say so. True unless the run was stopped.
bool ProcessOutlookFolderMessages(RetrievalHost& host, CollectedAddresses& result, const QString& folderText,
                                  FolderRunSettings settings);
