/*
 * Reads the desktop store into a QTreeWidget and turns its nodes back into folders. The first
 * fill, the expansion of a node and the reload of a node all go through FillTree, which builds a
 * TreeFill and lets AddFolder recurse through the folders, with KindOf classifying them and
 * MustDescend deciding how deep to read. Nodes carry a kind, the folder's own EntryID and a
 * position in the caller's EntryID list, so that list must stay with its tree. Sorting comes after
 * reading, and selecting comes after sorting.
 */
#include "ui/exchange/outlook_folder_tree.h"

#include "app/program_mail_store.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "mailstore/mail_program/outlook_folders.h"
#include "mailstore/mail_store.h"
#include "platform/program_state.h"
#include "ui/controls/icons.h"

#include <QCollator>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>

namespace {

// A 1-based position in the caller's list, with 0 for a folder whose EntryID was not recorded.
constexpr int kEntryIDPositionRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
// The folder's own EntryID, kept even when none is recorded in the list, so that
// NodeToOutlookFolder can recognise the default Inbox and contacts folder.
constexpr int kFolderEntryIDRole = Qt::UserRole + 2;

// Kept with the tree, read anew at every fill.
constexpr const char* kInboxEntryIDProperty = "defaultInboxEntryID";
constexpr const char* kContactsEntryIDProperty = "defaultContactsEntryID";

// The folder kinds, as the pictures number them.
constexpr int kSkipped = -1;
// Given to a top-level node once the default Inbox turns up directly below it; until then the node
// shows kStoreKind.
constexpr int kInboxStore = 0;
// The folder picker compares FolderNodeKind with the literal 2, so the two must change together.
constexpr int kContactsKind = 2;
constexpr int kDeletedItemsKind = 3;
constexpr int kDraftsKind = 4;
constexpr int kInboxKind = 8;
constexpr int kOutboxKind = 9;
constexpr int kSentItemsKind = 10;
constexpr int kOtherKind = 11;
constexpr int kStoreKind = 12;
constexpr int kJunkKind = 14;

// The item types of folders, as the mail program numbers them.
constexpr int kMailItems = 0;
// An item type, not a picture: it equals kContactsKind by value, but the two belong to different
// numberings.
constexpr int kContactItems = 2;

constexpr int kRowHeight = 18;

/// The rows are at least as high as the folder lists have always been, and higher where the font needs it.
class FolderRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // 18 is a minimum only: a hint of 14 becomes 18, while 22 stays 22.
        size.setHeight(std::max(size.height(), kRowHeight));
        return size;
    }
};

/// The name of a default mail folder; empty when the namespace gives it none.
QString DefaultFolderName(const MailNamespace& nameSpace, DefaultFolder number)
{
    // A default folder that can't be had must not stop the fill, so KindOf gets an empty name and
    // goes on to its next test.
    try {
        return nameSpace.GetDefaultFolder(int(number)).Name();
    } catch (const EError&) {
        return {};
    }
}

/// The names from the store down to the folder of the EntryID; none when it is not there.
QStringList PathFromEntryID(const MailNamespace& nameSpace, const QString& entryID)
{
    QStringList names;
    GetItemPathFromEntryID(nameSpace, entryID, names, false);
    return names;
}

/// One fill of the tree, or of one node's level.
struct TreeFill {
    // Tree, EntryIDs and NameSpace are borrowed references, so a TreeFill serves one fill and is
    // not kept.
    QTreeWidget& Tree;
    QStringList& EntryIDs;
    const MailNamespace& NameSpace;
    bool UseEntryIDs = true;
    bool Lazy = true;
    // The node whose level is being read, or null when the stores themselves are added.
    QTreeWidgetItem* Expanded = nullptr;
    // AddFolder takes names off the front as it meets them, so an empty list means that the end of
    // the path was reached or that there was none.
    QStringList PathList;  ///< The names down to the initial folder that are still to be met.
    // Moves down with each folder met on the path and ends at the deepest one. Once it is set, the
    // searches for a default Inbox or contacts folder stop.
    QTreeWidgetItem* ToSelect = nullptr;
    TOutlookFolder Initial;
    QString InboxEntryID;

    void AddFolder(QTreeWidgetItem* parentNode, const OutlookFolderObject& folder, const QString& entryID,
                   bool storeLevel, bool doNotAdd);

private:
    int KindOf(const OutlookFolderObject& folder, const QString& name, QTreeWidgetItem* parentNode, bool& onPath) const;
    QTreeWidgetItem* NewNode(QTreeWidgetItem* parentNode, const QString& name, int kind, const QString& folderID,
                             const QString& entryID);
    bool MustDescend(QTreeWidgetItem* parentNode, bool onPath) const;
};

void SetKind(QTreeWidgetItem& node, int kind)
{
    node.setData(0, kKindRole, kind);
    node.setIcon(0, ListIcon(ImageList::OutlookFolders, kind));
}

// Decides the picture, or kSkipped to leave the folder out. It can also set onPath, when the
// initial folder is the default Inbox or contacts folder and so is found by what it is rather than
// by PathList.
int TreeFill::KindOf(const OutlookFolderObject& folder, const QString& name, QTreeWidgetItem* parentNode,
                     bool& onPath) const
{
    switch (folder.DefaultItemType()) {
    case kMailItems: break;
    case kContactItems:
        // Only the first contacts folder met counts, since AddFolder then sets ToSelect.
        if (!ToSelect && IsContactsDefaultFolder(Initial))
            onPath = true;
        return kContactsKind;
    default: return kSkipped;  // calendars, tasks, journals and notes
    }
    // Applies only while a node is being expanded or reloaded and the folder lies directly below a
    // top-level node. That parent is then given the picture of the store that holds the Inbox.
    if (folder.EntryID() == InboxEntryID && Expanded && parentNode && !parentNode->parent()) {
        SetKind(*parentNode, kInboxStore);
        return kInboxKind;
    }
    if (name == kInboxFolderName) {
        if (!ToSelect && IsInboxFolder(Initial))
            onPath = true;
        return kInboxKind;
    }
    // These three names come from the mail program and are compared exactly, case included,
    // whereas the fixed names further down ignore case.
    if (name == DefaultFolderName(NameSpace, DefaultFolder::DeletedItems))
        return kDeletedItemsKind;
    if (name == DefaultFolderName(NameSpace, DefaultFolder::Outbox))
        return kOutboxKind;
    if (name == DefaultFolderName(NameSpace, DefaultFolder::SentItems))
        return kSentItemsKind;
    const QString capitals = name.toUpper();
    if (capitals == u"DRAFTS")
        return kDraftsKind;
    // Matches by the beginning, so "Junk E-mail" and "junk" both get this kind.
    if (capitals.startsWith(u"JUNK"))
        return kJunkKind;
    // A skipped folder's sub-folders are not read either, so the whole branch stays out of the
    // tree.
    for (const char* hidden : {"Conversation Action Settings", "News Feed", "Quick Step Settings", "RSS Feeds"})
        if (name.compare(QLatin1String(hidden), Qt::CaseInsensitive) == 0)
            return kSkipped;
    return kOtherKind;
}

QTreeWidgetItem* TreeFill::NewNode(QTreeWidgetItem* parentNode, const QString& name, int kind, const QString& folderID,
                                   const QString& entryID)
{
    // Without a parent the node goes to the tree itself, as a store.
    auto* node = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(&Tree);
    node->setText(0, name);
    SetKind(*node, kind);
    node->setData(0, kFolderEntryIDRole, folderID);
    // No expander until AddFolder finds sub-folders to load later. FolderNodeHasUnloadedChildren
    // relies on this difference.
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    int position = 0;
    if (!entryID.isEmpty() && UseEntryIDs) {
        EntryIDs.append(entryID);
        // The size after appending is the 1-based position: the fourth EntryID gets 4. Expansions
        // and reloads only append, so positions held by other nodes stay right.
        position = int(EntryIDs.size());
        AddToDebugLog("AddOLFolders2TreeView", "adding entry id:%s", entryID);
        AddToDebugLog("AddOLFolders2TreeView", "EntryID Recorded: %s=%d", name, position);
    }
    node->setData(0, kEntryIDPositionRole, position);
    return node;
}

// Tells whether a folder must be read further now even in a lazy fill, because the initial folder
// may lie below it.
bool TreeFill::MustDescend(QTreeWidgetItem* parentNode, bool onPath) const
{
    // The default Inbox may come without a path, so folders are searched until it is found and
    // ToSelect is set.
    if (!ToSelect && IsInboxFolder(Initial))
        return true;
    // For the contacts folder only the stores are opened, so it is looked for directly below them.
    if (!ToSelect && !parentNode && IsContactsDefaultFolder(Initial))
        return true;
    // With the path A, B, C, folders A and B are read further because names remain. At C the list
    // is empty, and its sub-folders are only counted.
    return onPath && !PathList.isEmpty();
}

// Adds one folder and, where needed, those below it. With doNotAdd, parentNode already stands for
// the folder itself and only its children are added.
void TreeFill::AddFolder(QTreeWidgetItem* parentNode, const OutlookFolderObject& folder, const QString& entryID,
                         bool storeLevel, bool doNotAdd)
{
    try {
        const QString name = folder.Name();
        bool onPath = false;
        // Only the front name is compared, so the path is matched from the store downwards,
        // ignoring case.
        if (!PathList.isEmpty() && PathList.first().compare(name, Qt::CaseInsensitive) == 0) {
            PathList.removeFirst();
            onPath = true;
        }
        // A node being expanded also comes with storeLevel set, so it is neither classified again
        // nor skipped. Its kind stays as it was, because kStoreKind is used only when NewNode is
        // called.
        const int kind = storeLevel ? kStoreKind : KindOf(folder, name, parentNode, onPath);
        AddToDebugLog("AddOLFolders2TreeView", "%s=%d (%d)", name, kind, folder.DefaultItemType());
        if (kind == kSkipped) {
            AddToDebugLog("AddOLFolders2TreeView", "%s was skipped", name);
            return;
        }
        QTreeWidgetItem* node = doNotAdd ? parentNode : NewNode(parentNode, name, kind, folder.EntryID(), entryID);
        if (onPath)
            ToSelect = node;

        const QList<OutlookFolderObject> children = folder.Folders();
        // A lazy fill stops here for a new node off the path. When a node with two sub-folders is
        // expanded, the call for the node itself goes on because of doNotAdd, and the calls for
        // the two children stop here.
        if (!MustDescend(parentNode, onPath) && UseEntryIDs && !doNotAdd && Lazy) {
            // Counted now, read when the node is expanded.
            if (!children.isEmpty())
                node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            return;
        }
        // With EntryIDs off the children get an empty one, which NewNode records as position 0.
        for (const OutlookFolderObject& child : children)
            AddFolder(node, child, UseEntryIDs ? child.EntryID() : QString(), false, false);
    } catch (const EError& error) {
        AddToDebugLog("AddOLFolders2TreeView", "Error: %s", error.Message());
        // An error below passes up through the enclosing calls to the one with storeLevel set,
        // which ends it. The rest of that store is left unread, the nodes already added stay, and
        // the next store follows.
        if (!storeLevel)
            throw;
    }
}

/// The nodes below each node by their text, ignoring case, in the user's order; the nodes of the level itself stay.
void SortChildren(QTreeWidgetItem& node, const QCollator& collator)
{
    // Taking the children out makes the view forget which of them were expanded or current, so
    // this must run before FillTree selects anything.
    QList<QTreeWidgetItem*> children = node.takeChildren();
    // A stable sort keeps folders whose names compare equal in the order in which the store gave
    // them.
    std::stable_sort(children.begin(), children.end(), [&collator](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return collator.compare(a->text(0), b->text(0)) < 0;
    });
    node.addChildren(children);
    for (QTreeWidgetItem* child : std::as_const(children))
        SortChildren(*child, collator);
}

void SortTree(QTreeWidget& tree, QTreeWidgetItem* below)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Only the branch just read is sorted, so that nodes the user opened elsewhere stay open.
    if (below) {
        SortChildren(*below, collator);
        return;
    }
    // The stores keep the order in which they were read; only what lies below them is sorted.
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        SortChildren(*tree.topLevelItem(i), collator);
}

// What a caller decides about a fill. Left as it is, Initial selects no particular folder, which
// suits expansions and reloads.
struct FillRequest {
    bool UseEntryIDs = true;
    bool Lazy = true;
    QTreeWidgetItem* Expanded = nullptr;
    TOutlookFolder Initial;
};

/// Shows what went wrong with a store, unless it is only something that is not there.
void ShowStoreError(const QString& text)
{
    // Goes by the wording of the message: "Folder not found" stays silent in any case of letters,
    // so rewording an error changes whether the user sees it.
    if (!text.toUpper().contains(u"NOT FOUND"))
        ShowWarning("An error was encountered while accessing an Outlook folder: \r\n\r\n" + text);
}

/// Adds each store at the top level; a store that cannot be read is passed over.
void AddStores(TreeFill& fill)
{
    const QList<OutlookFolderObject> stores = fill.NameSpace.Folders();
    for (qsizetype i = 0; i < stores.size(); ++i) {
        AddToDebugLog("AddOLFolders2TreeView", "Checking PST #%d", int(i + 1));
        try {
            const OutlookFolderObject& store = stores[i];
            QString entryID;
            try {
                entryID = fill.UseEntryIDs ? store.EntryID() : QString();
            } catch (const EError& error) {
                AddToDebugLog("AddOLFolders2TreeView", "ERROR: %s", error.Message());
                // Earlier stores that fail are only logged. A message appears for the last one,
                // and only while the tree is still empty: if all of three stores fail here, the
                // user sees one message at most.
                if (i == stores.size() - 1 && fill.Tree.topLevelItemCount() == 0)
                    ShowStoreError(error.Message());
                continue;
            }
            fill.AddFolder(nullptr, store, entryID, true, false);
        } catch (const EError& error) {
            ShowStoreError(error.Message());
        }
    }
}

void FillTree(QTreeWidget& tree, QStringList& entryIDList, const FillRequest& request)
{
    const auto hourglass = ShowHourglass();
    const MailNamespace& nameSpace = GetOutlookAppAndNameSpace(ProgramMailStore());
    // Both default folders are looked up before any node is added, so an error here leaves no
    // half-filled level behind.
    const QString inboxID = nameSpace.GetDefaultFolder(int(DefaultFolder::Inbox)).EntryID();
    const QString contactsID = nameSpace.GetDefaultFolder(int(DefaultFolder::Contacts)).EntryID();
    TreeFill fill{.Tree = tree,
                  .EntryIDs = entryIDList,
                  .NameSpace = nameSpace,
                  .UseEntryIDs = request.UseEntryIDs,
                  .Lazy = request.Lazy,
                  .Expanded = request.Expanded,
                  .PathList = PathFromEntryID(nameSpace, request.Initial.EntryID),
                  .Initial = request.Initial,
                  .InboxEntryID = inboxID};
    // Kept on the tree because NodeToOutlookFolder gets only a node. Set before the branch below,
    // which calls it for the expanded node.
    tree.setProperty(kInboxEntryIDProperty, inboxID);
    tree.setProperty(kContactsEntryIDProperty, contactsID);

    if (request.Expanded) {
        std::optional<OutlookFolderObject> folder;
        // When the folder can't be reached, the node stays childless with its expander, so opening
        // it again makes another attempt.
        if (!NavigateToOLFolder(nameSpace, NodeToOutlookFolder(request.Expanded, entryIDList), folder,
                                int(DefaultFolder::Inbox), true))
            return;
        // The EntryID is empty because the node recorded its own when it was first added.
        fill.AddFolder(request.Expanded, *folder, {}, true, true);
    } else {
        AddStores(fill);
    }

    // Has to come before the selection, since sorting detaches the nodes and would lose it.
    SortTree(tree, request.Expanded);
    if (fill.ToSelect) {
        // Expanding these makes the picker call ExpandFolderNode for them, which returns at once
        // because they already have children.
        for (QTreeWidgetItem* above = fill.ToSelect->parent(); above; above = above->parent())
            above->setExpanded(true);
        tree.setCurrentItem(fill.ToSelect);
        tree.setFocus();
        tree.scrollToItem(fill.ToSelect);
    }
}

bool NavigateByEntryID()
{
    return Instance<TDebugSettings>().NavigateOutlookByEntryID;
}

}  // namespace

void SetUpOutlookTreeView(QTreeWidget& tree)
{
    tree.setHeaderHidden(true);
    tree.setColumnCount(1);
    tree.setIconSize(QSize(16, 16));
    // The view does not take ownership of its delegate, so the tree is made its parent to have it
    // deleted along with the tree.
    tree.setItemDelegate(new FolderRowDelegate(&tree));
    tree.setSelectionMode(QAbstractItemView::SingleSelection);
}

void AddFoldersToOutlookTreeView(QTreeWidget& tree, QStringList& entryIDList, const TOutlookFolder& initialFolder)
{
    AddToDebugLog("AddFoldersToOutlookTreeView", "Start");
    // Positions start again at 1, so nodes left from an earlier fill would point at the wrong
    // entries; the tree must be empty.
    entryIDList.clear();
    const bool byEntryID = NavigateByEntryID();
    // One setting drives both flags: on, EntryIDs are recorded and levels load as they are opened;
    // off, nothing is recorded and the whole tree is read now.
    FillTree(tree, entryIDList, {.UseEntryIDs = byEntryID, .Lazy = byEntryID, .Initial = initialFolder});
    AddToDebugLog("AddFoldersToOutlookTreeView", "End");
}

void ExpandFolderNode(QTreeWidget& tree, QStringList& entryIDList, QTreeWidgetItem* node, bool keepDescending)
{
    // With the setting off everything was read at the first fill, so there is nothing left to
    // load.
    if (!NavigateByEntryID() || !FolderNodeHasUnloadedChildren(node))
        return;
    FillTree(tree, entryIDList, {.UseEntryIDs = true, .Lazy = !keepDescending, .Expanded = node});
}

void ReloadFolderNode(QTreeWidget& tree, QStringList& entryIDList, QTreeWidgetItem* node)
{
    if (!node)
        return;
    // Pointers to nodes below this one are invalid from here on, while the node itself stays. The
    // recorded EntryIDs of the deleted nodes remain in the list, unused, so that other positions
    // don't shift.
    qDeleteAll(node->takeChildren());
    // If the fill below fails, a childless node marked this way is read again when it is next
    // opened, provided the tree loads level by level.
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    const bool byEntryID = NavigateByEntryID();
    // A tree that was read at once is read at once again below the node.
    FillTree(tree, entryIDList, {.UseEntryIDs = byEntryID, .Lazy = byEntryID, .Expanded = node});
    node->setExpanded(true);
}

TOutlookFolder NodeToOutlookFolder(const QTreeWidgetItem* node, const QStringList& entryIDList)
{
    TOutlookFolder folder;
    if (!node)
        return folder;
    const int position = node->data(0, kEntryIDPositionRole).toInt();
    AddToDebugLog("NodeToOutlookFolder", "PersonalObjectsList Count: %d", entryIDList.size());
    AddToDebugLog("NodeToOutlookFolder", "scannode.data: %d", position);
    // Position 3 gives entryIDList[2]. With 0, or a position beyond the list, the EntryID stays
    // empty and the path has to identify the folder.
    folder.EntryID = position > 0 && position <= entryIDList.size() ? entryIDList[position - 1] : QString();
    folder.Kind = FolderNodeKind(node);
    const QTreeWidget* tree = node->treeWidget();
    const QString identity = node->data(0, kFolderEntryIDRole).toString();
    const QString inboxID = tree ? tree->property(kInboxEntryIDProperty).toString() : QString();
    const QString contactsID = tree ? tree->property(kContactsEntryIDProperty).toString() : QString();
    // The test for empty matters because a node without an EntryID would otherwise equal a
    // property that was never set.
    if (!identity.isEmpty() && identity == inboxID) {
        // The fixed name replaces the displayed one, whatever the store calls its Inbox.
        folder.Path = kInboxFolderName;
    } else if (!identity.isEmpty() && identity == contactsID) {
        folder.Path = kContactsFolderName;
    } else {
        QStringList names;
        // Walks up from the node and prepends, which gives the names from the store downwards.
        for (const QTreeWidgetItem* above = node; above; above = above->parent())
            names.prepend(above->text(0));
        QString path;
        for (const QString& name : std::as_const(names))
            path += name + "//";
        // The separator belongs to the prefix, so a store whose name merely begins like the top
        // folder's keeps its name in the path.
        const QString personal = MailStore::kTopFolderName + "//";
        if (path.startsWith(personal))
            path.remove(0, personal.size());
        // Drops the closing separator: "Archive//Projects//" becomes "Archive//Projects". For the
        // top folder itself nothing is left by now, and chopping an empty string is harmless.
        path.chop(2);
        folder.Path = path;
    }
    AddToDebugLog("NodeToOutlookFolder", "EntryID: %s", folder.EntryID);
    AddToDebugLog("NodeToOutlookFolder", "Path: %s", folder.Path);
    return folder;
}

bool ValidateFolderNode(const QTreeWidgetItem* node, bool contactsWanted, bool allowInbox, bool showMessages)
{
    // Top-level nodes are stores, not folders, and can't be chosen.
    bool valid = node && node->parent();
    if (valid) {
        const QString capitals = node->text(0).toUpper();
        // The names are compared as displayed, in capitals. A name with an asterisk passes only
        // when contacts are wanted.
        valid = capitals != u"CALENDAR" && capitals != u"JOURNAL" && capitals != u"NOTES" && capitals != u"TASKS" &&
                (contactsWanted || !node->text(0).contains(u'*'));
    }
    if (!valid) {
        if (showMessages)
            ShowInformation(contactsWanted ? "Select a message or contacts folder." : "Select a message folder.");
        return false;
    }
    // Goes by the displayed text, so a folder called "Inbox" is refused at any depth and in any
    // store, not only the default one.
    if (!allowInbox && node->text(0).toUpper() == u"INBOX") {
        if (showMessages)
            ShowInformation("You cannot select the Inbox.  Choose a different folder.");
        return false;
    }
    return true;
}

int FolderNodeKind(const QTreeWidgetItem* node)
{
    if (!node)
        return kSkipped;
    bool known = false;
    // A node without a kind would convert to 0, which is kInboxStore, so the flag is needed to
    // tell the two apart.
    const int kind = node->data(0, kKindRole).toInt(&known);
    return known ? kind : kSkipped;
}

bool FolderNodeHasUnloadedChildren(const QTreeWidgetItem* node)
{
    // If all the sub-folders of an opened node were skipped, this stays true and the node is read
    // again the next time it is opened.
    return node && node->childCount() == 0 && node->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}
