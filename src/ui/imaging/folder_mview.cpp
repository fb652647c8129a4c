#include "ui/imaging/folder_mview.h"

#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "imaging/bitmap.h"
#include "imaging/file_names_and_times.h"
#include "imaging/library_errors.h"
#include "imaging/wide_file_stream.h"
#include "platform/file_locks.h"
#include "ui/imaging/shell_context_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>

namespace {

/// Restores a value when it goes, also when an exception passes.
template <typename T>
class Restore {
public:
    explicit Restore(T& value) : m_value(value), m_saved(value) {}
    ~Restore() { m_value = m_saved; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& m_value;
    T m_saved;
};

/// Holds an update lock of the view for its life.
class UpdateLock {
public:
    explicit UpdateLock(TPictavoFolderMView& view) : m_view(view) { m_view.LockUpdate(); }
    ~UpdateLock() { m_view.UnlockUpdate(); }
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

private:
    TPictavoFolderMView& m_view;
};

bool ExistsOnDisk(const QString& path)
{
    TPVFolderEntry entry;
    return ReadFolderEntry(path, entry);
}

}  // namespace

TPictavoFolderMView::TPictavoFolderMView(QWidget* parent) : TPictavoMView(parent)
{
    m_dropTarget = std::make_unique<TPVFileDragDrop>(*viewport(), static_cast<TPVFilesDropHandler*>(this));
    m_catchUp = new QTimer(this);
    m_catchUp->setSingleShot(true);
    m_catchUp->setInterval(0);
    connect(m_catchUp, &QTimer::timeout, this, [this] { CatchUpWithFolder(); });

    SetStoreType(pvtFastThumb);
    SetImageCacheSize(100);
    SetLookAheadCount(20);
    SetReleaseDistance(20);
    ShowRegionRectangle = true;
    MultiSelectionOptions = pvmoRegion | pvmoOptimizeForDragging | pvmoSelectOnRightClick;
    SetModernStyling(true, 130, 130);
    TPictavoMView::SetShowThumbnailHint(false);
}

TPictavoFolderMView::~TPictavoFolderMView()
{
    m_catchUp->stop();
    m_watch.reset();
    m_dropTarget.reset();
}

// ---- Window creation and pending work ----

void TPictavoFolderMView::showEvent(QShowEvent* event)
{
    TPictavoMView::showEvent(event);
    if (!m_windowCreated)
        CreateWnd();
}

void TPictavoFolderMView::CreateWnd()
{
    m_windowCreated = true;
    // Nothing calls this but the window system: a folder that cannot be watched is told to the user here.
    try {
        SetFolderEx(DefaultFolderName(m_defaultFolder, m_folder), true);
    } catch (const EError& error) {
        ShowError(error.Message());
    }
    if (m_autoDropFiles != 0)
        m_dropTarget->SetActive(true);
}

bool TPictavoFolderMView::CanApplyNow() const
{
    return m_windowCreated && UpdateLockCount() == 0;
}

void TPictavoFolderMView::RefillOrDefer()
{
    if (CanApplyNow())
        Refresh();
    else
        m_refillPending = true;
}

void TPictavoFolderMView::ResortOrDefer()
{
    if (CanApplyNow())
        Resort();
    else
        m_resortPending = true;
}

int TPictavoFolderMView::UnlockUpdate()
{
    if (m_windowCreated && UpdateLockCount() == 1)
        ApplyPending();
    return UnlockUpdateEx();
}

void TPictavoFolderMView::ApplyPending()
{
    if (m_refillPending)
        Refresh();
    else if (m_resortPending)
        Resort();
}

// ---- The folder and the settings ----

void TPictavoFolderMView::SetFolderEx(const QString& value, bool force)
{
    const QString folder = ResolveSpecialFolder(value);
    if (!force && folder == m_folder)
        return;
    if (!force) {
        if (!folder.isEmpty())
            m_defaultFolder = pvdfSpecified;
        else if (m_defaultFolder == pvdfSpecified)
            m_defaultFolder = pvdfNone;
    }
    StopWatching();
    QString newFolder = folder;
    bool allow = true;
    if (!newFolder.isEmpty() && OnFolderChange)
        OnFolderChange(*this, newFolder, allow);
    if (!allow)
        return;
    m_folder = newFolder;
    if (CanApplyNow())
        Refill(true);
    else
        m_refillPending = true;
}

void TPictavoFolderMView::SetFileTypes(TPVFolderFileTypes value)
{
    if (value == m_fileTypes)
        return;
    m_fileTypes = value;
    StopWatching();
    RefillOrDefer();
}

void TPictavoFolderMView::SetFileTypesMask(const QString& value)
{
    if (value == m_fileTypesMask)
        return;
    m_fileTypesMask = value;
    if (m_fileTypes != pvfCustom)
        return;
    StopWatching();
    RefillOrDefer();
}

void TPictavoFolderMView::SetExclusionMask(const QString& value)
{
    if (value == m_exclusionMask)
        return;
    m_exclusionMask = value;
    StopWatching();
    RefillOrDefer();
}

void TPictavoFolderMView::SetShowFolders(bool value)
{
    if (value == m_showFolders)
        return;
    m_showFolders = value;
    StopWatching();
    RefillOrDefer();
}

void TPictavoFolderMView::SetShowHiddenFiles(bool value)
{
    if (value == m_showHiddenFiles)
        return;
    m_showHiddenFiles = value;
    StopWatching();
    RefillOrDefer();
}

void TPictavoFolderMView::SetSortOrder(TPVPictavoMViewSortBy value)
{
    if (value == m_sortOrder)
        return;
    m_sortOrder = value;
    ResortOrDefer();
}

void TPictavoFolderMView::SetSortAscending(bool value)
{
    if (value == m_sortAscending)
        return;
    m_sortAscending = value;
    ResortOrDefer();
}

void TPictavoFolderMView::SetSortCaseSensitive(bool value)
{
    if (value == m_sortCaseSensitive)
        return;
    m_sortCaseSensitive = value;
    ResortOrDefer();
}

void TPictavoFolderMView::SetShowThumbnailHint(bool value)
{
    if (value == ShowThumbnailHint())
        return;
    TPictavoMView::SetShowThumbnailHint(value);
    if (!value)
        setToolTip({});
}

void TPictavoFolderMView::SetAutoRefresh(bool value)
{
    if (value == m_autoRefresh)
        return;
    m_autoRefresh = value;
    if (!value)
        StopWatching();
    else if (m_windowCreated && !m_folder.isEmpty())
        StartWatching();
}

QString TPictavoFolderMView::FirstFolder()
{
    m_folderParts = FolderParts(m_folder);
    m_folderCursor = 0;
    return NextFolder();
}

QString TPictavoFolderMView::NextFolder()
{
    if (m_folderCursor >= m_folderParts.size())
        return {};
    return m_folderParts[m_folderCursor++];
}

TPVFolderFilter TPictavoFolderMView::Filter() const
{
    return {.ShowFolders = m_showFolders,
            .ShowHiddenFiles = m_showHiddenFiles,
            .Types = GetFileTypeFilter(m_fileTypes, m_fileTypesMask),
            .ExclusionMask = m_exclusionMask,
            .CheckFileContent = m_checkFileContent};
}

// ---- Filling and sorting ----

void TPictavoFolderMView::Refill(bool resetSelection)
{
    m_refillPending = false;
    {
        UpdateLock lock(*this);
        DropAllCachedThumbs();
        StopWatching();
        m_catchUp->stop();
        m_changes.Clear();
        const QString keep = resetSelection ? QString() : GetCurrentFile();
        m_names.clear();
        Clear();
        if (m_folder.isEmpty())
            return;
        const TPVFileTypeFilter types = GetFileTypeFilter(m_fileTypes, m_fileTypesMask);
        const TPVMFillOptions options{.MaxCount = m_fileLimit,
                                      .IncludeFolders = m_showFolders,
                                      .IncludeHidden = m_showHiddenFiles,
                                      .Texts = Texts(false),
                                      .Filter = {.IncludeVideos = types.Videos,
                                                 .CheckContent = m_checkFileContent,
                                                 .AllFiles = types.AllFiles,
                                                 .IncludeExtensions = types.IncludeMask,
                                                 .ExcludeExtensions = m_exclusionMask}};
        GetMIO().SetAborting(false);
        // A folder reached twice (through a link, or named twice in the list) is listed once.
        TPVVisitedFolders visited;
        for (QString folder = FirstFolder(); !folder.isEmpty() && !GetMIO().Aborting(); folder = NextFolder())
            if (visited.Visit(folder))
                FillFromDirectory(folder, options);
        RebuildNames();
        if (!GetMIO().Aborting())
            Resort();
        SelectFile(keep);
    }
    if (m_autoRefresh)
        StartWatching();
}

void TPictavoFolderMView::Resort()
{
    m_resortPending = false;
    UpdateLock lock(*this);
    const QString current = GetCurrentFile();
    if (m_sortOrder == pvsbCustom && OnCustomSortCompare)
        SortCustom(OnCustomSortCompare);
    else
        Sort(m_sortOrder, m_sortAscending, m_sortCaseSensitive);
    SelectFile(current);
}

int TPictavoFolderMView::AppendFileEx(const QString& fileName, bool select, bool checkFilters)
{
    const int index = GetImageCount();
    return InsertFileEx(index, fileName, select, checkFilters) ? index : -1;
}

bool TPictavoFolderMView::InsertFileEx(int index, const QString& fileName, bool select, bool checkFilters)
{
    TPVFolderEntry entry;
    if (!ReadFolderEntry(fileName, entry))
        return false;
    if (checkFilters && !AdmitsEntry(Filter(), entry.Path, entry.Folder, entry.Hidden))
        return false;
    InsertEntry(index, entry, select);
    return true;
}

void TPictavoFolderMView::InsertEntry(int index, const TPVFolderEntry& entry, bool select)
{
    const bool complete = m_namesCompleteAt == Records().NextId();
    const int at = InsertFile(index, entry.Path, Texts(select));
    SetImageFileSize(at, entry.Size);
    SetImageCreateDate(at, entry.Created.Days());
    SetImageEditDate(at, entry.Modified.Days());
    if (entry.Folder)
        Record(at)->Kind = kMImageFolder;
    NoteName(at);
    if (complete)
        m_namesCompleteAt = Records().NextId();
}

void TPictavoFolderMView::NoteName(int index) const
{
    const QString name = GetImageFileName(index);
    if (!name.isEmpty())
        m_names.insert(name, RecordIdOf(index));
}

void TPictavoFolderMView::RebuildNames() const
{
    m_names.clear();
    for (int index = 0; index < GetImageCount(); ++index)
        NoteName(index);
    m_namesCompleteAt = Records().NextId();
}

void TPictavoFolderMView::RecordGone(TPVMRecordId id)
{
    TPictavoMView::RecordGone(id);
    // A look-up checks the record it finds, so the entries of records that went cost only their room, until there
    // are many.
    if (m_names.size() > 2 * GetImageCount() + 64)
        m_namesCompleteAt = kNoRecord;
}

void TPictavoFolderMView::RemoveFile(const QString& fileName)
{
    const int index = FilenameToIndex(fileName);
    if (index >= 0) {
        m_names.remove(fileName);
        DeleteImage(index);
    }
}

int TPictavoFolderMView::FilenameToIndex(const QString& name) const
{
    if (name.isEmpty())
        return -1;
    // Images added past the map (through the multi-image view's own calls) make it read the records again, once.
    if (m_namesCompleteAt != Records().NextId())
        RebuildNames();
    const auto found = m_names.constFind(name);
    if (found == m_names.constEnd())
        return -1;
    const int index = IndexOfRecord(found.value());
    return index >= 0 && GetImageFileName(index) == name ? index : -1;
}

QString TPictavoFolderMView::GetCurrentFile() const
{
    const int index = DisplayMode() == mdSingle ? CurrentFrame() : SelectedImage();
    return index < 0 ? QString() : GetImageFileName(index);
}

void TPictavoFolderMView::SelectFile(const QString& fileName)
{
    if (GetImageCount() == 0)
        return;
    const int index = FilenameToIndex(fileName);
    SetSelectedImage(index < 0 ? 0 : index);
}

int TPictavoFolderMView::GetSelectedFiles(QStringList& list)
{
    list.clear();
    if (DisplayMode() != mdSingle && EnableMultiSelect()) {
        SortSelection();
        for (int n = 0; n < GetMultiSelectedCount(); ++n)
            list.push_back(GetImageFileName(GetMultiSelectedImage(n)));
    } else if (const QString current = GetCurrentFile(); !current.isEmpty()) {
        list.push_back(current);
    }
    return int(list.size());
}

// ---- Files this process holds ----

bool TPictavoFolderMView::HeldOpen(int index) const
{
    const QString name = GetImageFileName(index);
    return !name.isEmpty() && GetImageKind(index) != kMImageFolder && ProcessHasFileOpen(name);
}

bool TPictavoFolderMView::LoadImageNow(int index)
{
    // Reading a list's database through another descriptor would drop the engine's locks when it is closed; a
    // folder is no picture to read. Both show their icon at once.
    const bool held = HeldOpen(index);
    if (held || GetImageKind(index) == kMImageFolder) {
        m_heldFilesShown += held ? 1 : 0;
        TPVBitmap bitmap;
        int kind = Record(index)->Kind;
        DoWrongImage(bitmap, index, kind);
        Record(index)->Kind = std::uint8_t(kind);
        SetPVBitmap(index, &bitmap);
        return false;
    }
    return TPictavoMView::LoadImageNow(index);
}

bool TPictavoFolderMView::RequestLoad(int index, int position)
{
    // Not in the background: loading it now shows its substitute, without reading it. A load queued already was
    // looked at when it was asked for: each paint of a cell still waiting asks again, and would look through every
    // descriptor of the process each time.
    if (GetImageKind(index) == kMImageFolder)
        return false;
    if (RequeueLoad(index, position))
        return true;
    if (HeldOpen(index))
        return false;
    return TPictavoMView::RequestLoad(index, position);
}

// ---- Watching ----

void TPictavoFolderMView::StartWatching()
{
    if (m_folder.isEmpty())
        return;
    if (!m_watch) {
        m_watch = std::make_unique<TPVFolderWatch>(static_cast<TPVFolderWatchEvents*>(this));
        m_watch->SetWatchSubTree(false);
        m_watch->SetWatchFilter(WatchFilterBit(pvwfFileName) | WatchFilterBit(pvwfDirName));
        m_watch->SetWatchActions(WatchActionBit(pvwaAdded) | WatchActionBit(pvwaRemoved) |
                                 WatchActionBit(pvwaRenamedOldName) | WatchActionBit(pvwaRenamedNewName));
    }
    m_watch->SetPath(FirstFolder());
    m_watch->Start();
}

void TPictavoFolderMView::StopWatching()
{
    if (m_watch)
        m_watch->Stop();
}

void TPictavoFolderMView::FolderWatchNotify(TPVFolderWatch&, TPVFolderWatchAction, const QString& fileName)
{
    // Whatever happened to the name, the pass asks the file system what it is now.
    m_changes.Note(fileName);
    m_catchUp->start();
}

void TPictavoFolderMView::FolderWatchError(TPVFolderWatch&, int errorCode, const QString&)
{
    if (errorCode != kWatchOverflowError)
        return;
    m_changes.NoteLost();
    m_catchUp->start();
}

void TPictavoFolderMView::CatchUpWithFolder()
{
    if (m_changes.Empty())
        return;
    if (m_changes.Lost()) {
        m_changes.Clear();
        ++m_refillsAfterLostChanges;
        MergeFolderContent();
        return;
    }
    const std::vector<QString> names = m_changes.Names();
    m_changes.Clear();
    UpdateLock lock(*this);
    const TPVFolderFilter filter = Filter();
    for (const QString& name : names) {
        const int index = FilenameToIndex(name);
        TPVFolderEntry entry;
        const bool present =
            ReadFolderEntry(name, entry) && AdmitsEntry(filter, entry.Path, entry.Folder, entry.Hidden);
        if (!present && index >= 0) {
            m_names.remove(name);
            DeleteImage(index);
        } else if (present && index < 0) {
            InsertEntry(GetImageCount(), entry, false);
        }
    }
}

void TPictavoFolderMView::MergeFolderContent()
{
    UpdateLock lock(*this);
    const TPVFolderFilter filter = Filter();
    QHash<QString, TPVFolderEntry> listed;
    std::vector<QString> order;
    TPVVisitedFolders visited;
    for (QString folder = FirstFolder(); !folder.isEmpty(); folder = NextFolder())
        for (TPVFolderEntry& entry : ListFolderEntries(folder, filter, m_fileLimit, &visited)) {
            order.push_back(entry.Path);
            listed.insert(entry.Path, std::move(entry));
        }
    for (int index = GetImageCount() - 1; index >= 0; --index) {
        const QString name = GetImageFileName(index);
        if (!listed.contains(name)) {
            m_names.remove(name);
            DeleteImage(index);
        }
    }
    for (const QString& name : order)
        if (FilenameToIndex(name) < 0)
            InsertEntry(GetImageCount(), listed.value(name), false);
    Resort();
}

// ---- Snapshots ----

TPVFolderViewSettings TPictavoFolderMView::SnapshotSettings() const
{
    return {.ExclusionMask = m_exclusionMask,
            .FileTypes = m_fileTypes,
            .FileTypesMask = m_fileTypesMask,
            .Folder = m_folder,
            .SortAscending = m_sortAscending,
            .SortCaseSensitive = m_sortCaseSensitive,
            .SortOrder = m_sortOrder,
            .ShowFolders = m_showFolders,
            .ShowHiddenFiles = m_showHiddenFiles};
}

TPictavoMView::TPVMFileTexts TPictavoFolderMView::Texts(bool select) const
{
    return {.DelayLoad = m_loadOnDemand,
            .Select = select,
            .Bottom = DefaultBottomText,
            .Info = DefaultInfoText,
            .Top = DefaultTopText};
}

bool TPictavoFolderMView::SaveSnapshot(TPVStream& stream, bool saveCache, bool saveParams, bool compressed)
{
    return SaveSnapshotEx(stream, saveCache, static_cast<TPVMSnapshotExtension*>(this), saveParams, compressed);
}

bool TPictavoFolderMView::LoadSnapshot(TPVStream& stream)
{
    return LoadSnapshotEx(stream, static_cast<TPVMSnapshotExtension*>(this));
}

void TPictavoFolderMView::WriteSnapshotExtension(TPVStream& stream, int)
{
    WriteFolderViewSettings(stream, SnapshotSettings());
}

bool TPictavoFolderMView::ReadSnapshotExtension(TPVStream& stream, int version)
{
    m_snapshotSettings.reset();
    // Older snapshots have no record: the settings stay as they are.
    if (version <= 6)
        return true;
    TPVFolderViewSettings settings;
    if (!ReadFolderViewSettings(stream, settings))
        return false;
    m_snapshotSettings = settings;
    return true;
}

void TPictavoFolderMView::ApplySnapshotExtension()
{
    if (!m_snapshotSettings)
        return;
    // Straight into the fields: no refill and no OnFolderChange.
    const TPVFolderViewSettings& settings = *m_snapshotSettings;
    m_exclusionMask = settings.ExclusionMask;
    m_fileTypes = settings.FileTypes;
    m_fileTypesMask = settings.FileTypesMask;
    m_folder = settings.Folder;
    m_sortAscending = settings.SortAscending;
    m_sortCaseSensitive = settings.SortCaseSensitive;
    m_sortOrder = TPVPictavoMViewSortBy(settings.SortOrder);
    m_showFolders = settings.ShowFolders;
    m_showHiddenFiles = settings.ShowHiddenFiles;
    m_snapshotSettings.reset();
    RebuildNames();
}

// ---- Opening ----

void TPictavoFolderMView::ResolveIndex(int& index) const
{
    if (index == kCurrentImage)
        index = DisplayMode() == mdSingle ? CurrentFrame() : SelectedImage();
}

void TPictavoFolderMView::ExecuteItem(int index)
{
    if (index < 0)
        return;
    switch (GetItemKind(index)) {
    case 2:
        if (FolderInteract & pvboOpenFoldersOnDblClick)
            OpenFolder(index);
        break;
    case 0:
        if (FolderInteract & pvboLaunchImagesOnDblClick)
            LaunchFile(index);
        break;
    default:
        if (FolderInteract & pvboLaunchFilesOnDblClick)
            LaunchFile(index);
        break;
    }
}

bool TPictavoFolderMView::OpenFolder(int index)
{
    ResolveIndex(index);
    if (index < 0 || index >= GetImageCount() || GetItemKind(index) != 2)
        return false;
    SetFolder(GetImageFileName(index));
    return true;
}

bool TPictavoFolderMView::LaunchFile(int index)
{
    ResolveIndex(index);
    const QString name = GetImageFileName(index);
    if (name.isEmpty())
        return false;
    try {
        ShellLaunchFile(name);
    } catch (const EError& error) {
        ShowError(error.Message());
        return false;
    }
    return true;
}

bool TPictavoFolderMView::GoUp()
{
    const QString parent = ParentFolderOf(FirstFolder());
    if (parent.isEmpty())
        return false;
    SetFolder(parent);
    return true;
}

// ---- File operations ----

bool TPictavoFolderMView::MoveFilesHere(const QStringList& files)
{
    if (m_folder.isEmpty() || files.isEmpty())
        return false;
    const bool done = ShellMoveFileList(
        files, FirstFolder(), FileOperationOptions & pvioRenameOnCollision, FileOperationOptions & pvioShowConfirmation,
        FileOperationOptions & pvioShowProgress, FileOperationOptions & pvioVerboseErrors);
    TakeArrivedFiles(files);
    return done;
}

bool TPictavoFolderMView::CopyFilesHere(const QStringList& files)
{
    if (m_folder.isEmpty() || files.isEmpty())
        return false;
    // The copy goes to the first folder: a list of folders is no destination.
    const bool done = ShellCopyFileList(
        files, FirstFolder(), FileOperationOptions & pvioRenameOnCollision, FileOperationOptions & pvioShowConfirmation,
        FileOperationOptions & pvioShowProgress, FileOperationOptions & pvioVerboseErrors);
    TakeArrivedFiles(files);
    return done;
}

void TPictavoFolderMView::TakeArrivedFiles(const QStringList& files)
{
    if (m_autoRefresh)
        return;
    if (FileOperationOptions & pvioRenameOnCollision)
        Refresh();
    else
        AddNewEntries(files);
}

void TPictavoFolderMView::AddNewEntries(const QStringList& files)
{
    const QString folder = FirstFolder();
    UpdateLock lock(*this);
    for (const QString& file : files) {
        const QString target = FileTargetInFolder(folder, file);
        if (!target.isEmpty() && ExistsOnDisk(target) && FilenameToIndex(target) < 0)
            AppendFileEx(target, true, true);
    }
}

void TPictavoFolderMView::RemoveVanishedEntries(const QStringList& files)
{
    UpdateLock lock(*this);
    for (const QString& file : files)
        if (!ExistsOnDisk(file))
            RemoveFile(file);
}

bool TPictavoFolderMView::DeleteSelectedFiles(bool permanent)
{
    if (m_folder.isEmpty())
        return false;
    Restore<std::uint32_t> restore(FileOperationOptions);
    if (permanent)
        FileOperationOptions = (FileOperationOptions & ~pvioSendToRecycleBin) | pvioShowConfirmation;
    QStringList files;
    if (GetSelectedFiles(files) == 0)
        return false;
    const bool done =
        ShellDeleteFileList(files, FileOperationOptions & pvioShowConfirmation, FileOperationOptions & pvioShowProgress,
                            FileOperationOptions & pvioVerboseErrors, FileOperationOptions & pvioSendToRecycleBin);
    if (!m_autoRefresh)
        RemoveVanishedEntries(files);
    return done;
}

int TPictavoFolderMView::CutSelectedToClipboard()
{
    QStringList files;
    if (GetSelectedFiles(files) == 0 || !CutFilesToClipboard(files))
        return 0;
    return int(files.size());
}

int TPictavoFolderMView::CopySelectedToClipboard()
{
    QStringList files;
    if (GetSelectedFiles(files) == 0)
        return 0;
    if (!CopyFilesToClipboard(files))
        throw EPVException(QStringLiteral("Cannot open clipboard"));
    return int(files.size());
}

bool TPictavoFolderMView::PasteFilesFromClipboard()
{
    QStringList files;
    bool isCut = false;
    if (!GetClipboardFiles(&files, isCut) || files.isEmpty())
        return false;
    if (!isCut)
        return CopyFilesHere(files);
    // After a failed or cancelled move the files are still where they were, and so is the user's cut list.
    const bool moved = MoveFilesHere(files);
    if (moved)
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->clear();
    return moved;
}

void TPictavoFolderMView::ShowSystemMenu(int x, int y)
{
    QStringList files;
    GetSelectedFiles(files);
    ShowShellContextMenu(viewport(), files, x, y);
    if (!m_autoRefresh)
        RemoveVanishedEntries(files);
}

// ---- Dropping ----

void TPictavoFolderMView::SetAutoDropFiles(TPVFileDragDropActions value)
{
    const TPVFileDragDropActions old = m_autoDropFiles;
    m_autoDropFiles = value;
    m_dropTarget->SetDropActions(value);
    if (m_windowCreated && (old == 0) != (value == 0))
        m_dropTarget->SetActive(value != 0);
}

bool TPictavoFolderMView::FilesDropped(TPVFileDragDrop&, const QStringList& files, Qt::DropAction effect)
{
    if (effect == Qt::CopyAction)
        return CopyFilesHere(files);
    if (effect == Qt::MoveAction)
        return MoveFilesHere(files);
    return false;
}

// ---- Mouse and keys ----

void TPictavoFolderMView::mousePressEvent(QMouseEvent* event)
{
    TPictavoMView::mousePressEvent(event);
    m_dragStarted = false;
    DragStarted = false;
    m_pressPoint = event->position().toPoint();
    m_pressOnImage = ImageAtPosEx(m_pressPoint.x(), m_pressPoint.y(), true, true) >= 0;
}

void TPictavoFolderMView::mouseReleaseEvent(QMouseEvent* event)
{
    TPictavoMView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    m_lastClickedIndex = ImageAtPosEx(at.x(), at.y(), true, true);
    if (event->button() != Qt::RightButton)
        return;
    if (PopupMenu)
        PopupMenu->popup(viewport()->mapToGlobal(at));
    else if (PopupMenuUseSystem)
        ShowSystemMenu(at.x(), at.y());
}

void TPictavoFolderMView::mouseMoveEvent(QMouseEvent* event)
{
    TPictavoMView::mouseMoveEvent(event);
    if (AutoDragFiles == 0 || !(event->buttons() & Qt::LeftButton) || !m_pressOnImage || m_dragStarted)
        return;
    const QPoint at = event->position().toPoint();
    const int threshold = QGuiApplication::styleHints()->startDragDistance();
    if (std::abs(at.x() - m_pressPoint.x()) < threshold && std::abs(at.y() - m_pressPoint.y()) < threshold)
        return;
    // The press ends here, as a release that changes no selection, before the drag takes the mouse.
    m_dragStarted = true;
    DragStarted = true;
    QMouseEvent release(QEvent::MouseButtonRelease, event->position(), event->globalPosition(), Qt::LeftButton,
                        Qt::NoButton, event->modifiers());
    TPictavoMView::mouseReleaseEvent(&release);
    QStringList files;
    if (GetSelectedFiles(files) > 0)
        m_dropTarget->StartDrag(files, AutoDragFiles);
    m_pressOnImage = false;
}

void TPictavoFolderMView::mouseDoubleClickEvent(QMouseEvent* event)
{
    TPictavoMView::mouseDoubleClickEvent(event);
    const QPoint at = event->position().toPoint();
    m_lastClickedIndex = ImageAtPosEx(at.x(), at.y(), true, true);
    ExecuteItem(m_lastClickedIndex);
}

void TPictavoFolderMView::keyReleaseEvent(QKeyEvent* event)
{
    TPictavoMView::keyReleaseEvent(event);
    if (event->isAutoRepeat())
        return;
    // What a shortcut raises (a busy clipboard, a folder that cannot be watched) is told to the user: nothing above
    // the window system's call would catch it.
    try {
        HandleShortcut(event);
    } catch (const EError& error) {
        ShowError(error.Message());
    }
}

void TPictavoFolderMView::HandleShortcut(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    bool handled = false;
    if (FolderInteract & pvboEnableFolderShortcuts) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ExecuteItem(SelectedImage());
            handled = true;
            break;
        case Qt::Key_Backspace:
            GoUp();
            handled = true;
            break;
        case Qt::Key_Right:
            if (mods == Qt::AltModifier) {
                GoUp();
                handled = true;
            }
            break;
        case Qt::Key_F5:
            Refresh();
            handled = true;
            break;
        default: break;
        }
    }
    if (!handled && (FolderInteract & pvboEnableFileShortcuts)) {
        const bool ctrl = mods & Qt::ControlModifier;
        switch (event->key()) {
        case Qt::Key_Delete:
            DeleteSelectedFiles(mods & Qt::ShiftModifier);
            handled = true;
            break;
        case Qt::Key_C:
            if (ctrl) {
                CopySelectedToClipboard();
                handled = true;
            }
            break;
        case Qt::Key_V:
            if (ctrl) {
                PasteFilesFromClipboard();
                handled = true;
            }
            break;
        case Qt::Key_X:
            if (ctrl) {
                CutSelectedToClipboard();
                handled = true;
            }
            break;
        default: break;
        }
    }
    if (handled)
        event->accept();
}
