#pragma once

#include "foundation/outlook_folder.h"

#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

// The tree of the desktop store's folders that the folder picker and the folder lists of other dialogs show: the
// store's top folder, and below it the Inbox (the Maildir root), the other mail folders and the contacts folder. A
// node's text is the folder's name, its picture the folder's kind, and its data the 1-based position of the folder's
// EntryID in the caller's list of recorded EntryIDs (0 when none was recorded).
//
// With the setting that navigates by EntryID on, EntryIDs are recorded and the tree is loaded level by level: a
// folder's sub-folders are only counted until its node is expanded, so that a large store opens at once and what the
// sync tool added in between is seen. Only the branches down to the initial folder are read at the first fill. With it
// off, the whole tree is read at once and the chosen folder is given by its path.
//
// The tree reads the store as the mail program's folders answer (outlook_folders.h): it connects, opens a node's
// folder and follows an EntryID down to the initial folder the same way as every other caller.
//
// A node also keeps its folder's EntryID apart from the recorded ones, so that the default Inbox and the contacts
// folder are told by what they are and not by their names, also where no EntryID is recorded. The EntryIDs of the
// default Inbox and contacts folder are read at every fill and kept with the tree.

/// Makes the tree look as the folder lists do: its pictures, row height and headers.
void SetUpOutlookTreeView(QTreeWidget& tree);

/// Fills the empty tree with the store, the branches down to the initial folder loaded and that folder selected. A
/// store that cannot be read is shown as such and passed over. Raises EError when the store cannot be reached.
void AddFoldersToOutlookTreeView(QTreeWidget& tree, QStringList& entryIDList, const TOutlookFolder& initialFolder);
/// Loads the sub-folders of a node that was marked as having them and has none yet, when the tree loads level by
/// level; keepDescending loads the whole branch. Raises EError when the store cannot be reached.
void ExpandFolderNode(QTreeWidget& tree, QStringList& entryIDList, QTreeWidgetItem* node, bool keepDescending);
/// Loads a node's level again, whether or not the tree loads level by level, after a folder was added below it.
void ReloadFolderNode(QTreeWidget& tree, QStringList& entryIDList, QTreeWidgetItem* node);

/// The folder of a node: by its recorded EntryID and its path, or as the named Inbox or contacts folder; the default
/// folder for none.
TOutlookFolder NodeToOutlookFolder(const QTreeWidgetItem* node, const QStringList& entryIDList);
/// A node may be chosen: it is a folder below a store, of mail (or of contacts when they are wanted), and not the
/// Inbox unless that is allowed. With showMessages, what is wrong is shown.
bool ValidateFolderNode(const QTreeWidgetItem* node, bool contactsWanted, bool allowInbox, bool showMessages);

/// The kind that the node's picture shows; -1 for none.
int FolderNodeKind(const QTreeWidgetItem* node);
/// The node waits to load sub-folders that were counted.
bool FolderNodeHasUnloadedChildren(const QTreeWidgetItem* node);
