#pragma once

#include "imaging/folder_listing.h"
#include "imaging/folder_view_settings.h"
#include "imaging/folder_watch.h"
#include "imaging/mview_texts.h"
#include "imaging/shell_files.h"
#include "ui/imaging/file_drag_drop.h"
#include "ui/imaging/pictavo_mview.h"

#include <QHash>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QMenu;
class QTimer;

// TPictavoFolderMView, the multi-image view of one or more folders: their picture files (or videos, every file, or
// the files of listed extensions) and sub-folders as thumbnails, sorted by a key, optionally kept in step with the
// first folder, and the user's ways to work with them: opening folders and files, going up, the clipboard, deleting,
// the files' menu, and dragging files out and dropping them in.
//
// Until its window is first shown the view only records what must be done (a refill, a resort); the first showing
// fills it from DefaultFolder. While an update lock holds, the same is recorded and done when the last lock goes, a
// refill taking precedence (it sorts too).
//
// The view never opens a file that this process holds open (a list's database files): it lists by name and kind,
// and such a file shows its icon instead of its picture, so the database engine's locks on it stay.
//
// Watching. With AutoRefresh each refill ends by watching the first folder. The names the watch reports wait for one
// deferred pass, which asks the file system what each is now: a new name is appended unsorted, a name that went loses
// its entry, and a name already shown stays as it is (a rename over an existing file). When the watch lost changes,
// the pass reads the whole folder again, keeping the records and thumbnails of the entries that stay.
//
// Names compare with case, as the file system does; a map from names to records answers FilenameToIndex.
class TPictavoFolderMView : public TPictavoMView,
                            private TPVFilesDropHandler,
                            private TPVFolderWatchEvents,
                            private TPVMSnapshotExtension {
public:
    explicit TPictavoFolderMView(QWidget* parent = nullptr);
    ~TPictavoFolderMView() override;

    // ---- Folders, listing and sorting ----

    /// OnFolderChange: the new folder may be changed, and the change refused by clearing allow.
    using FolderChangeEvent = std::function<void(TPictavoFolderMView& sender, QString& newFolder, bool& allow)>;
    using CustomSortCompare = std::function<int(int item1, int item2)>;

    QString Folder() const { return m_folder; }
    /// SetFolderEx(value, false).
    void SetFolder(const QString& value) { SetFolderEx(value, false); }
    /// A special name becomes its path; the same folder again does nothing unless forced.
    void SetFolderEx(const QString& value, bool force);
    TPVDefaultFolder DefaultFolder() const { return m_defaultFolder; }
    /// Takes effect at the first showing.
    void SetDefaultFolder(TPVDefaultFolder value) { m_defaultFolder = value; }
    TPVFolderFileTypes FileTypes() const { return m_fileTypes; }
    void SetFileTypes(TPVFolderFileTypes value);
    QString FileTypesMask() const { return m_fileTypesMask; }
    void SetFileTypesMask(const QString& value);
    QString ExclusionMask() const { return m_exclusionMask; }
    void SetExclusionMask(const QString& value);
    bool ShowFolders() const { return m_showFolders; }
    void SetShowFolders(bool value);
    bool ShowHiddenFiles() const { return m_showHiddenFiles; }
    void SetShowHiddenFiles(bool value);
    TPVPictavoMViewSortBy SortOrder() const { return m_sortOrder; }
    void SetSortOrder(TPVPictavoMViewSortBy value);
    bool SortAscending() const { return m_sortAscending; }
    void SetSortAscending(bool value);
    bool SortCaseSensitive() const { return m_sortCaseSensitive; }
    void SetSortCaseSensitive(bool value);
    CustomSortCompare OnCustomSortCompare;
    TPVPictavoMViewDefaultText DefaultTopText = pvdtNone;
    TPVPictavoMViewDefaultText DefaultInfoText = pvdtNone;
    TPVPictavoMViewDefaultText DefaultBottomText = pvdtFilename;
    /// Off clears the hint shown.
    void SetShowThumbnailHint(bool value);
    FolderChangeEvent OnFolderChange;
    /// The first folder is watched and its changes followed.
    bool AutoRefresh() const { return m_autoRefresh; }
    void SetAutoRefresh(bool value);

    /// The parts of Folder ("|" between them).
    QString FirstFolder();
    /// The next part after FirstFolder's, empty when none is left.
    QString NextFolder();

    /// Reads the folders again, keeping the current file selected.
    void Refresh() { Refill(false); }
    /// The new index, or -1 when the file was not added.
    int AppendFileEx(const QString& fileName, bool select, bool checkFilters);
    bool InsertFileEx(int index, const QString& fileName, bool select, bool checkFilters);
    void RemoveFile(const QString& fileName);
    /// -1 for an empty name or none shown.
    int FilenameToIndex(const QString& name) const;
    QString GetCurrentFile() const;
    /// 0 picture, 1 other file, 2 folder.
    int GetItemKind(int index) const { return GetImageKind(index); }
    /// Selects the file, or image 0 when it is not shown.
    void SelectFile(const QString& fileName);
    /// The selected files in index order (or the current one); answers their count.
    int GetSelectedFiles(QStringList& list);

    int UnlockUpdate() override;

    /// Snapshots with the folder settings record; reading one sets the settings as they were, without a refill.
    bool SaveSnapshot(TPVStream& stream, bool saveCache, bool saveParams, bool compressed) override;
    bool LoadSnapshot(TPVStream& stream) override;
    TPVFolderViewSettings SnapshotSettings() const;

    /// Whether a refill or a resort waits for the window or the last update lock.
    bool RefillPending() const { return m_refillPending; }
    bool ResortPending() const { return m_resortPending; }
    /// The folder watch, once watching was first asked for.
    TPVFolderWatch* Watch() const { return m_watch.get(); }
    /// How often a file was shown by its icon because this process holds it open.
    int HeldFilesShown() const { return m_heldFilesShown; }
    /// How often the watch lost changes and the folder was read again.
    int RefillsAfterLostChanges() const { return m_refillsAfterLostChanges; }
    /// Whether reported changes wait for their pass.
    bool CatchUpPending() const { return !m_changes.Empty(); }

    // ---- Opening, keys, file operations and drag and drop ----

    enum : std::uint32_t {
        pvboOpenFoldersOnDblClick = 1u << 0,
        pvboLaunchImagesOnDblClick = 1u << 1,
        pvboLaunchFilesOnDblClick = 1u << 2,
        pvboEnableFolderShortcuts = 1u << 3,
        pvboEnableFileShortcuts = 1u << 4,
    };
    enum : std::uint32_t {
        pvioShowConfirmation = 1u << 0,
        pvioShowProgress = 1u << 1,
        pvioVerboseErrors = 1u << 2,
        pvioSendToRecycleBin = 1u << 3,
        pvioRenameOnCollision = 1u << 4,
    };
    /// The index of the current image for the operations that take an index.
    static constexpr int kCurrentImage = -999;

    std::uint32_t FolderInteract = pvboOpenFoldersOnDblClick | pvboEnableFolderShortcuts;
    std::uint32_t FileOperationOptions =
        pvioShowConfirmation | pvioShowProgress | pvioVerboseErrors | pvioSendToRecycleBin;
    TPVFileDragDropActions AutoDragFiles = 0;
    TPVFileDragDropActions AutoDropFiles() const { return m_autoDropFiles; }
    void SetAutoDropFiles(TPVFileDragDropActions value);
    bool PopupMenuUseSystem = true;
    /// Shown on a right-click in place of the files' menu; the view does not own it.
    QMenu* PopupMenu = nullptr;

    void ExecuteItem(int index);
    bool OpenFolder(int index);
    bool LaunchFile(int index);
    bool GoUp();
    bool MoveFilesHere(const QStringList& files);
    bool CopyFilesHere(const QStringList& files);
    bool DeleteSelectedFiles(bool permanent);
    int CutSelectedToClipboard();
    int CopySelectedToClipboard();
    bool PasteFilesFromClipboard();
    void ShowSystemMenu(int x, int y);
    /// The image under the last mouse release, -1 for none.
    int LastClickedIndex() const { return m_lastClickedIndex; }
    TPVFileDragDrop& DropTarget() { return *m_dropTarget; }

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool LoadImageNow(int index) override;
    bool RequestLoad(int index, int position) override;
    void RecordGone(TPVMRecordId id) override;

private:
    void CreateWnd();
    void HandleShortcut(QKeyEvent* event);
    void Refill(bool resetSelection);
    void Resort();
    void ApplyPending();
    /// Refills now, or records that it waits.
    void RefillOrDefer();
    void ResortOrDefer();
    bool CanApplyNow() const;
    void StartWatching();
    void StopWatching();
    void FolderWatchNotify(TPVFolderWatch& watch, TPVFolderWatchAction action, const QString& fileName) override;
    void FolderWatchError(TPVFolderWatch& watch, int errorCode, const QString& errorText) override;
    void FolderWatchChange(TPVFolderWatch&) override {}
    /// The deferred pass over what the watch reported.
    void CatchUpWithFolder();
    /// Reads the folders again and keeps the records of the entries that stay.
    void MergeFolderContent();
    TPVFolderFilter Filter() const;
    TPVMFileTexts Texts(bool select) const;
    void WriteSnapshotExtension(TPVStream& stream, int version) override;
    bool ReadSnapshotExtension(TPVStream& stream, int version) override;
    void ApplySnapshotExtension() override;
    /// Adds the entry's record; no checks.
    void InsertEntry(int index, const TPVFolderEntry& entry, bool select);
    void NoteName(int index) const;
    void RebuildNames() const;
    void ResolveIndex(int& index) const;
    /// After files were moved or copied here: without the watch, a renaming operation reads the folder again, any
    /// other adds the names that now exist.
    void TakeArrivedFiles(const QStringList& files);
    void AddNewEntries(const QStringList& files);
    void RemoveVanishedEntries(const QStringList& files);
    bool FilesDropped(TPVFileDragDrop& sender, const QStringList& files, Qt::DropAction effect) override;
    /// Whether this process holds the file open, so that it must not be read.
    bool HeldOpen(int index) const;

    QString m_folder;
    TPVDefaultFolder m_defaultFolder = pvdfNone;
    TPVFolderFileTypes m_fileTypes = pvfAllImages;
    QString m_fileTypesMask;
    QString m_exclusionMask;
    bool m_showFolders = true;
    bool m_showHiddenFiles = false;
    TPVPictavoMViewSortBy m_sortOrder = pvsbNone;
    bool m_sortAscending = true;
    bool m_sortCaseSensitive = false;
    bool m_autoRefresh = false;
    int m_fileLimit = -1;
    bool m_checkFileContent = false;
    bool m_loadOnDemand = true;

    bool m_windowCreated = false;
    bool m_refillPending = true;
    bool m_resortPending = true;
    QStringList m_folderParts;
    int m_folderCursor = 0;
    std::unique_ptr<TPVFolderWatch> m_watch;
    std::unique_ptr<TPVFileDragDrop> m_dropTarget;
    TPVFolderChanges m_changes;
    QTimer* m_catchUp = nullptr;
    /// Which record shows each file name; checked against the record on every look-up.
    mutable QHash<QString, TPVMRecordId> m_names;
    /// The next record id when the map last held every record; another value makes the next look-up rebuild it.
    mutable TPVMRecordId m_namesCompleteAt = kNoRecord;
    int m_heldFilesShown = 0;
    int m_refillsAfterLostChanges = 0;

    TPVFileDragDropActions m_autoDropFiles = 0;
    int m_lastClickedIndex = -1;
    QPoint m_pressPoint;
    bool m_pressOnImage = false;
    bool m_dragStarted = false;
    std::optional<TPVFolderViewSettings> m_snapshotSettings;
};
