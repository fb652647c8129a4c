#pragma once

#include "incoming/collection_review.h"
#include "incoming/folder_address_extraction.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class HourglassHandler;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TfraEmailsAdd;

/// Where the wizard collects addresses from. The values are those that its callers pick by the e-mail program.
enum class AddressSource {
    MailFolder = 1,            ///< A folder of the desktop store, optionally with its sub-folders.
    OutlookExpressFolder = 2,  ///< A folder of the older mail program's message store.
    Inbox = 3,                 ///< The e-mail program's Inbox, read message by message.
    ContactsFolder = 4,        ///< The desktop store's contacts folder.
    WindowsAddressBook = 5,    ///< An address book kept as vCard files.
    EudoraAddressBook = 6,     ///< The other older mail program's nickname files.
    SelectedItems = 7,         ///< The items of the EntryID list.
    WindowsContacts = 8,       ///< A folder of contact files.
};

/// The address-collection wizard. Its first page chooses the source and which parts of the messages to read, and
/// collects; its second page, in two-step use, is the add-addresses frame, which Finish processes. Address books are
/// collected by RunStep without the window being shown. Afterwards the caller reads Collected.
///
/// The store's folders and the older program's folder files are read when the window is on the screen, after the
/// first paint, so that a large store does not keep the window from appearing.
class TdlgProcessFolders : public QDialog {
public:
    explicit TdlgProcessFolders(QWidget* owner = nullptr);
    ~TdlgProcessFolders() override;

    AddressSource Mode = AddressSource::MailFolder;
    /// For SelectedItems.
    QStringList EntryIDs;
    /// Off when the caller takes the addresses into a list of its own: Next then closes the wizard.
    bool TwoStep = true;
    /// Sorted, each address once, with the side lists.
    CollectedAddresses Collected{true, true};
    /// What the collection of the shown wizard left out and would bring back; its second page tells of it.
    CollectionReview Review;

    /// Collects from an address book, or fills the folder tree for the other sources.
    void RunStep();
    /// The first page is ready: its tree is filled.
    bool Filled() const { return m_filled; }
    bool OnSecondPage() const;
    /// The parts of a message that the field check boxes choose.
    MessageAddressParts CheckedParts() const;

    QStackedWidget* pgcPages;
    QLabel* lblHeading;
    QLabel* lblPrompt;
    QTreeWidget* trvFolders;
    QCheckBox* chkIncludeSubFolders;
    /// Shows the field check boxes, or the contact panel in their place.
    QStackedWidget* pnlOptions;
    QWidget* pnlFields;
    QCheckBox* chkSender;
    QCheckBox* chkToCc;
    QCheckBox* chkBody;
    QCheckBox* chkAttachments;
    QWidget* pnlContacts;
    QCheckBox* chkOnlyPrimary;
    TfraEmailsAdd* EmailsAddFrame;
    QPushButton* btnPrevious;
    QPushButton* btnNext;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void ShowFirstPage();
    void DeferredStart();
    void FillOutlookExpressTree();
    void ShowSingleNode(const QString& root, const QString& child, int rootKind, int childKind);
    void ShowContactPanel(bool shown);
    void FolderExpanding(QTreeWidgetItem* node);
    void FolderChanged(QTreeWidgetItem* node);
    void NextClick();
    void PreviousClick();
    bool CollectFromFolders();
    bool ProcessNode(QTreeWidgetItem* node);
    bool CollectFromInbox();
    void ShowSecondPage();
    void UpdateCaption();

    QStringList m_entryIDList;  ///< The EntryIDs that the store's tree records.
    QString m_storeFolder;      ///< Of the older program's folder files.
    bool m_started = false;
    bool m_filled = false;
    /// While a key goes on to the group picker: what the picker does not take comes back here, and then stays.
    bool m_forwardingKey = false;
    std::shared_ptr<HourglassHandler> m_hourglass;
};
