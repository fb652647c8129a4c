#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/preview_dialog_call.h"
#include "imaging/progress_record.h"

#include <QDialog>

class TPVLibraryContext;

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class TPictavoView;
class TPreviewPage;

// TfPreviews, the processing preview dialog: the picture before (the source view, left) and after (the preview view,
// right) one picture operation, whose settings the user chooses on one of up to sixteen pages. The processing
// component opens it through TPictavoProc::DoPreviews, which fills the source view and, after OK, takes its picture
// back as the result.
//
// Previews work on the part of the source that the source view shows, scaled as it shows it: the preview view's
// picture is exactly the source view's drawn area, so a preview costs the same whatever the picture's size. Each
// preview starts from a copy of that part kept in the preview view's own processing component as its undo step; a
// change of a setting restores it and applies the effect again. With "Lock Preview" a change asks for a preview in
// 250 ms, and changes meanwhile restart the wait, so a burst of them gives one preview; without it nothing is
// previewed until the user presses Preview.
//
// "Copy Result to Source" applies the effect to the source and stays open, so that several operations stack into the
// one undo step that OK leaves; the step's caption is the applied pages' captions joined by commas.
//
// The form is laid out by layouts: the two views share the extra width equally and take all the extra height; its
// starting size is 548 × 454 at 96 dots per inch, scaled by the screen's logical dots per inch, and that is also its
// least size.
class TfPreviews : public QDialog, public TPVPreviewDialog {
public:
    /// The number of pages, numbered 0 to 15 in the order of their tab captions' table.
    static constexpr int kPageCount = 16;

    explicit TfPreviews(const TPVPreviewDialogSetup& setup, QWidget* parent = nullptr);
    ~TfPreviews() override;

    // ---- What the processing component drives (TPVPreviewDialog)
    TPVBitmap& SourcePicture() override;
    void SourcePictureChanged() override;
    bool Execute() override;
    QString UndoCaption() override { return undoCaption_; }
    bool LockPreview() override;
    QSize DialogSize() override { return size(); }

    // ---- The flow that the pages call
    /// Asks for a preview: immediate restores the preview picture and applies the effect now; otherwise, with Lock
    /// Preview on, in 250 ms (a later request restarts the wait), and with it off not until Preview is pressed.
    void RequestPreview(bool immediate);
    /// Renders the visible part of the source into the preview view afresh and applies the effect.
    void RefreshPreview();
    /// Applies the active page's effect to the view's picture: the preview (scaled, no progress) or the source.
    void ApplyEffect(TPictavoView& view, bool preview);
    /// Every page that was initialised in this opening writes its settings into the dialog parameters.
    void SaveParams();
    /// With resetAll every page is read again from the parameters when next shown; the active page is read now.
    void InitPage(bool resetAll);
    /// False while the dialog writes its own controls: the pages' handlers then change nothing.
    bool HandlersActive() const { return handlersActive_; }
    /// The progress of the final application: the calling component's OnProgress with the component as sender;
    /// empty for previews.
    ProgressRec FinalProgress(bool preview) const;
    /// Fits the preview view's picture into it (after an effect that changed the preview's size).
    void FitPreview();
    /// The source view's zoom (percent), scroll position and drawing offset, for pages that place an effect.
    struct SourceGeometry {
        double Zoom = 100;
        int ViewX = 0;
        int ViewY = 0;
        int OffsetX = 0;
        int OffsetY = 0;
    };
    SourceGeometry SourceViewGeometry() const;
    /// The picture point of the source under a client point of the preview view, by the source view's geometry:
    /// Trunc(100 / Zoom x (X - OffsetX)) + ViewX, and likewise vertically.
    QPoint SourcePointAt(QPoint clientPoint) const;
    /// The colour of the preview's pixel under a client point of the preview view; false outside the picture.
    bool PreviewColourAt(QPoint clientPoint, TRGB& colour) const;
    TPictavoView& SourceView() { return *pictavo1_; }
    TPictavoView& PreviewView() { return *pictavo2_; }
    /// The preview view's processing component, which keeps the preview's starting picture as its undo step.
    TPictavoProc& PreviewProc();
    TIPDialogParams& Params() { return setup_.Params; }
    /// What the dialog was made with (the caller's background, its view, the filter folder).
    const TPVPreviewDialogSetup& Setup() const { return setup_; }
    const QString& FilterFolder() const { return setup_.FilterFolder; }
    /// The number of the active page, -1 when none.
    int ActivePageNumber() const;
    /// The page with that number, null when it is not offered.
    TPreviewPage* Page(int number) const;

    /// The undo caption of a page by its number ("Contrast/Brightness" for 0).
    static QString PageUndoCaption(int number);
    /// The bit of DoPreviews' Effects that offers the page with that number.
    static std::uint32_t PageEffectBit(int number);

    // ---- For the tests: the deferred preview's timer, and the number of previews applied
    QTimer& PreviewTimer() { return *tmrUpdatePreview_; }
    int PreviewCount() const { return previewCount_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void BuildPages();
    void Localize();
    void Activate();
    void ShowOfferedPages();
    /// Whether more than one page is offered, and so the tabs are shown.
    bool MoreThanOnePageVisible() const;
    void PageChanged();
    void UpdateMouseInteract();
    void ApplyToSource();
    void ResultToSourceClicked();
    void OkClicked();
    void ResetClicked();
    void LockPreviewClicked();
    void PreviewTimerFired();
    void SourceViewChanged();
    void PreviewMouse(QPoint clientPoint);
    void FitWhenReleased();
    /// The page number of a tab, -1 for none.
    int PageNumberAt(int tabIndex) const;

    TPVPreviewDialogSetup setup_;
    /// The library context the dialog was made in, whose settings give its language, glyphs, backgrounds and filters.
    TPVLibraryContext& library_;
    TPictavoView* pictavo1_ = nullptr;
    TPictavoView* pictavo2_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QTabWidget* pageControl_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QToolButton* resultToSourceButton_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    QPushButton* resetButton_ = nullptr;
    QCheckBox* chkLockPreview_ = nullptr;
    QTimer* tmrUpdatePreview_ = nullptr;
    QTimer* fitTimer_ = nullptr;

    struct PageSlot {
        std::unique_ptr<TPreviewPage> Page;
        bool Initialized = false;
        int TabIndex = -1;
    };
    std::array<PageSlot, kPageCount> pages_;
    /// The description of the last effect applied.
    QString description_;
    /// The combined undo caption being built.
    QString undoCaption_;
    bool handlersActive_ = false;
    bool activated_ = false;
    int previewCount_ = 0;
};

/// Provides the program's preview dialogs (Instance<TPVPreviewDialogs>()) as TfPreviews windows.
void ProvidePreviewDialogs();
