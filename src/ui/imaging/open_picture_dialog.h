#pragma once

#include "imaging/open_picture_filter.h"
#include "imaging/resample_filter.h"

#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class FileChooser;
class TPVOpenFileWindow;
class QWidget;
class TPVOpenPicturePreview;

// The open-picture dialog: the program's own file chooser (Qt's dialog, never a desktop's, with icons and types by
// name alone: ui/controls/file_chooser.h) with a type list built from the format registry and, beside the list of
// files, a preview pane with three lines about the selected file (ui/imaging/open_picture_preview.h).
//
//     TOpenPictavoDialog dialog(owner);
//     dialog.ShowFormats = pvsfImagesOnly;
//     dialog.Options |= ofAllowMultiSelect;
//     dialog.Title = "Insert Image";
//     dialog.SetInitialDir(folder);
//     if (dialog.Execute())
//         use(dialog.Files);
//
// The object lives longer than one showing: each Execute makes the window anew, puts the pane (made once, with the
// object) into it, and takes the pane out again when it closes, so that its settings stay from one showing to the
// next. Type masks match names in any letter case, and "*.*" means every file, also one without a point.
//
// No file is read that this process holds as a database, or beside one (platform/file_locks.h): the preview of such
// a file stays empty, and after the window closes the guard of the open list checks its locks.

/// How the list of files is shown: Details is the detail view, List and SmallIcons the list, the others its icon
/// mode at the icon size they name (Tiles as LargeIcons).
enum TPVCommonDialogView : std::uint8_t {
    pvdvDefault,
    pvdvSmallIcons,
    pvdvMediumIcons,
    pvdvLargeIcons,
    pvdvExtraLargeIcons,
    pvdvTiles,
    pvdvList,
    pvdvDetails,
};

/// The options of an open dialog, one bit each. Those that this dialog acts on: ofAllowMultiSelect (several files),
/// ofFileMustExist and ofPathMustExist (only existing names are accepted), ofForceShowHidden (names with a leading
/// point are listed), ofNoDereferenceLinks (links are not followed), ofReadOnly (kept as given: there is no read-only
/// box), ofExtensionDifferent (set by Execute when the chosen name's extension is not the default one) and
/// ofOldStyleDialog (the default extension then comes from FileName). The others are kept for the callers that set
/// them and change nothing here.
enum TOpenOption : std::uint32_t {
    ofReadOnly = 1u << 0,
    ofOverwritePrompt = 1u << 1,
    ofHideReadOnly = 1u << 2,
    ofNoChangeDir = 1u << 3,
    ofShowHelp = 1u << 4,
    ofNoValidate = 1u << 5,
    ofAllowMultiSelect = 1u << 6,
    ofExtensionDifferent = 1u << 7,
    ofPathMustExist = 1u << 8,
    ofFileMustExist = 1u << 9,
    ofCreatePrompt = 1u << 10,
    ofShareAware = 1u << 11,
    ofNoReadOnlyReturn = 1u << 12,
    ofNoTestFileCreate = 1u << 13,
    ofNoNetworkButton = 1u << 14,
    ofNoLongNames = 1u << 15,
    ofOldStyleDialog = 1u << 16,
    ofNoDereferenceLinks = 1u << 17,
    ofEnableIncludeNotify = 1u << 18,
    ofEnableSizing = 1u << 19,
    ofDontAddToRecent = 1u << 20,
    ofForceShowHidden = 1u << 21,
};
using TOpenOptions = std::uint32_t;

/// The size of the preview pane: its picture panel and views, and where the information lines go.
enum TPVPreviewSize : std::uint8_t { pvspDefault, pvspTall, pvspLarge };
/// The frame of the single-picture preview.
enum TPVDBorderStyle : std::uint8_t { pvpsDefault, pvpsCropped, pvpsCropShadow, pvpsSoftShadow };

/// What the open-picture dialog shares with a dialog of its kind: the places bar, the view of the file list, the
/// placement of the window and its events.
class TPVCommonDialog {
public:
    using NotifyEvent = std::function<void(TPVCommonDialog& sender)>;

    TPVCommonDialog() = default;
    virtual ~TPVCommonDialog();
    TPVCommonDialog(const TPVCommonDialog&) = delete;
    TPVCommonDialog& operator=(const TPVCommonDialog&) = delete;

    /// Kept for the callers that set it; the look follows the style.
    bool Ctl3D = true;
    /// Kept for the callers that set it: the dialog has no help button.
    int HelpContext = 0;
    /// The places bar (the side bar of folders) is shown.
    bool ShowPlacesBar = true;
    TPVCommonDialogView FileView = pvdvDefault;
    /// The information panel is put below the file list, and the pane shows its lines and zoom box.
    bool ExtendedDialog = true;
    /// The window is about to go; it has been set up.
    NotifyEvent OnClose;
    NotifyEvent OnShow;

    /// The window while the dialog is shown; null otherwise.
    QFileDialog* Handle() const { return handle_; }

protected:
    /// Shows the chooser's window modally (placed as the library's settings say, by the window itself), with Handle
    /// set meanwhile, and gives the focus back to the window that had it; true when the user accepted it.
    bool TaskModalDialog(FileChooser& chooser);
    /// The places bar and FileView, applied to the shown window.
    void ApplyWindowSettings();
    virtual void DoShow();
    virtual void DoClose();

private:
    friend class TPVOpenFileWindow;
    QPointer<QFileDialog> handle_;
};

class TOpenPictavoDialog : public TPVCommonDialog {
public:
    using DialogEvent = std::function<void(TOpenPictavoDialog& sender)>;
    using CloseQueryEvent = std::function<void(TOpenPictavoDialog& sender, bool& canClose)>;
    /// viewer is the view to fill: the single-picture view (a TPictavoView) or the frames view.
    using PreviewFileEvent =
        std::function<void(TOpenPictavoDialog& sender, QWidget* viewer, const QString& fileName, bool paramsOnly)>;

    explicit TOpenPictavoDialog(QWidget* owner = nullptr);
    ~TOpenPictavoDialog() override;

    // The file dialog
    /// True when the user chose a file: FileName, Files, FilterIndex and the ofReadOnly and ofExtensionDifferent
    /// options then hold the answer. Cancelled, they stay as they were, with Files emptied.
    bool Execute();
    /// The filter of the registry with fileType's entry selected (see imaging/open_picture_filter.h), with
    /// ShowFormats and ExtraFilter.
    QString BuildFilter(int fileType) const;
    /// While the dialog is shown, the file selected in it; else the stored name.
    QString GetFileName() const;
    void SetFileName(const QString& value) { fileName_ = value; }
    QString InitialDir() const { return initialDir_; }
    /// Without a trailing "/", except the root.
    void SetInitialDir(const QString& value);
    /// While the dialog is shown, the entry the user has chosen; else FilterIndex.
    int GetFilterIndex() const;
    int FilterIndexOfExtension(const QString& extension) const;
    int FilterIndexOfFileType(int fileType) const;
    /// The default extension that the window works with: DefaultExt, or the one of the type chosen last (".jpg").
    QString CurrentDefaultExt() const { return currentDefaultExt_; }

    QString DefaultExt;
    QString Filter;
    int FilterIndex = 1;
    /// The file type whose entry is chosen first when FileName is empty; -1 for none.
    int FilterDefault = -1;
    TOpenOptions Options = ofHideReadOnly;
    QString Title;
    CloseQueryEvent OnCanClose;
    DialogEvent OnFolderChange;
    DialogEvent OnSelectionChange;
    DialogEvent OnTypeChange;
    /// Execute rebuilds Filter with BuildFilter(AutoSetFilterFileType).
    bool AutoSetFilter = true;
    int AutoSetFilterFileType = -1;
    TPVShowFormats ShowFormats = pvsfImagesAndVideos;
    /// The preview pane is used.
    bool ShowPreview = true;
    /// Further entries in filter syntax, after the registry's.
    QString ExtraFilter;
    /// The chosen files, full names.
    QStringList Files;

    // The preview pane
    bool AlwaysAnimate() const { return alwaysAnimate_; }
    /// True also sets ShowAllFrames; the play button is hidden while it is set.
    void SetAlwaysAnimate(bool value);
    TPVDBorderStyle PreviewBorderStyle() const;
    void SetPreviewBorderStyle(TPVDBorderStyle value);
    TPVPreviewSize PreviewSize() const;
    void SetPreviewSize(TPVPreviewSize value);
    TResampleFilter ZoomFilter() const;
    void SetZoomFilter(TResampleFilter value);
    bool AutoAdjustDPI = false;
    bool FilteredAdjustDPI = false;
    /// A preview that is not zoomed loads the thumbnail stored in the file when it has one.
    bool GetExifThumbnail = false;
    /// Files with several pictures are shown frame by frame; otherwise like single pictures.
    bool ShowAllFrames = true;
    DialogEvent OnCreateCustomControls;
    DialogEvent OnDestroyCustomControls;
    /// When set, called instead of the dialog's own loading.
    PreviewFileEvent OnPreviewFile;

    TPVOpenPicturePreview& Preview() { return *preview_; }

protected:
    void DoShow() override;
    void DoClose() override;

private:
    friend class TPVOpenFileWindow;
    /// The window's Open: false keeps it open.
    bool CanClose(const QStringList& chosen);
    void TypeChanged(int index);
    QString StartFolder() const;
    /// The window of one showing, with the options' file mode and filters.
    std::unique_ptr<TPVOpenFileWindow> MakeWindow();
    /// The entries of Filter in the window's type list, the starting one chosen, the masks applied to the list.
    void SetUpTypeList(TPVOpenFileWindow& window);
    /// Files, FileName, FilterIndex and the extension option from the accepted window.
    void TakeAnswer(QFileDialog& window);

    QWidget* owner_;
    QString fileName_;
    QString initialDir_;
    QString currentDefaultExt_;
    int typeIndex_ = 1;
    bool alwaysAnimate_ = false;
    std::unique_ptr<TPVOpenPicturePreview> preview_;
};
