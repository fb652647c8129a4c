#pragma once

#include "ui/imaging/open_picture_dialog.h"

#include <QString>

#include <array>
#include <cstdint>

class TPVLibraryContext;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class TPictavoMView;
class TPictavoVect;
class TPVIOParams;

// The preview pane of the open-picture dialog: a picture panel beside the list of files, with a zoom box, a button
// that opens the preview in a window of its own and a play button, the picture (a vector view used as a plain picture
// view; the frames of a file of several pictures in a multi-image view, which plays them) and three lines about the
// file (its format; size, frames and colours; bytes in the file and in memory), and below the list an information panel
// with the "Preview" check box.
//
// A selection change previews the file: at "Fit" the picture is read reduced to the view (JPEG files scaled by the
// decoder), and a zoom reloads it at full size first. A file that cannot be read, whether its reader fails or stops,
// empties the pane; so does a folder, a name that does not exist, and a file that the process holds as a database
// (it is not opened at all). With "Preview" unchecked only the file's parameters are read, for the lines.
//
// The pane is made once with its dialog and lives outside the window between showings: Attach puts its panels into
// the shown window's layout and Detach takes them out.
class TPVOpenPicturePreview {
public:
    explicit TPVOpenPicturePreview(TOpenPictavoDialog& dialog);
    ~TPVOpenPicturePreview();
    TPVOpenPicturePreview(const TPVOpenPicturePreview&) = delete;
    TPVOpenPicturePreview& operator=(const TPVOpenPicturePreview&) = delete;

    // What the dialog calls
    /// The captions from the word table (at creation and at each Execute).
    void UpdateCaptions();
    /// Before a showing: the play button hidden under AlwaysAnimate, the first frame current.
    void Prepare();
    /// Puts the panels into the window (when ShowPreview): the picture panel beside the standard controls, the
    /// information panel below them with ExtendedDialog; the zoom box refilled, the views emptied.
    void Attach(QFileDialog& window);
    /// The window goes: playing stops, both views are emptied and the panels are taken out of it.
    void Detach();
    /// The file selected in the window changed (a folder, or empty for none).
    void DoSelectionChange(const QString& path);

    // The steps, which the controls' handlers run
    /// Previews the selected file, at full size when zoomed; false when there is nothing to show.
    bool PreviewFile(bool zoomed);
    /// The three lines (and the information panel's labels) for the parameters; null empties them.
    void UpdateInfo(const TPVIOParams* params);
    void ApplyZoom();
    void PreviewCheckClick();
    /// The preview in a window of its own, at full size.
    void ShowPreviewWindow();
    /// The frames view plays while the play button is down, its thumbnails taking the whole view.
    void PlayClick();
    /// The frames view selected a frame (-1 for none): the lines follow it.
    void FrameSelected(int index);
    /// The frames view drew every visible cell: the lines follow its selected frame.
    void AllDisplayed();
    /// The selected zoom in per cent; -1 for "Fit" or no selection.
    int GetZoomValue() const;
    bool IsZoomed() const { return GetZoomValue() > 9; }

    // Settings
    TPVPreviewSize PreviewSize() const { return previewSize_; }
    void SetPreviewSize(TPVPreviewSize value);
    TPVDBorderStyle PreviewBorderStyle() const { return borderStyle_; }
    void SetPreviewBorderStyle(TPVDBorderStyle value);
    TResampleFilter ZoomFilter() const;
    void SetZoomFilter(TResampleFilter value);

    // State
    /// The single-picture view holds the picture at full size, not reduced to the view.
    bool FullSize() const { return fullSize_; }
    int PreviewFrameCount() const { return previewFrameCount_; }
    std::int64_t FileSize() const { return fileSize_; }
    int CurrentFrame() const { return currentFrame_; }
    /// The file previewed last.
    const QString& CurrentFile() const { return currentFile_; }

    TPictavoVect& PictureView() { return *view_; }
    TPictavoMView& FramesView() { return *mview_; }
    QFrame& PicturePanel() { return *picturePanel_; }
    QFrame& InfoPanel() { return *infoPanel_; }

private:
    void MakeControls();
    void ApplySizes();
    void ClearViews();
    void DisableControls();
    bool TryPreviewFile(bool zoomed);
    bool ShowSinglePicture(const QString& name, bool zoomed);
    bool ShowFrames(const QString& name);
    /// Whether the file is shown frame by frame: several pictures of a kind that has frames, or a video.
    bool HasFrames(const QString& name, int fileType) const;
    void SetFrameThumbnails(bool wholeView);
    void ShowProgress(QWidget& inView);
    void HideProgress();

    TOpenPictavoDialog& dialog_;
    /// The library context the preview was made in, whose settings give its filter, backgrounds and switches.
    TPVLibraryContext& library_;
    QFrame* picturePanel_ = nullptr;
    QFrame* infoPanel_ = nullptr;
    QComboBox* zoomCombo_ = nullptr;
    QToolButton* previewButton_ = nullptr;
    QToolButton* playButton_ = nullptr;
    QStackedWidget* views_ = nullptr;
    TPictavoVect* view_ = nullptr;
    TPictavoMView* mview_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    std::array<QLabel*, 3> lines_{};
    std::array<QLabel*, 2> infoLabels_{};
    QCheckBox* previewCheck_ = nullptr;

    TPVPreviewSize previewSize_ = pvspDefault;
    TPVDBorderStyle borderStyle_ = pvpsDefault;
    bool fullSize_ = false;
    int previewFrameCount_ = 0;
    std::int64_t fileSize_ = 0;
    int currentFrame_ = 0;
    bool handlingSelection_ = false;
    QString selected_;
    QString currentFile_;
};
