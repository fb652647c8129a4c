#pragma once

#include "imaging/colour_helpers.h"

#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class TIPDialogParams;
class TPictavoProc;
class TPVBitmap;
class TPVProcessingView;

// How the processing component reaches the processing preview dialog, which is a window: TPictavoProc::DoPreviews
// prepares the picture and the settings, asks the program's TPVPreviewDialogs for a dialog, shows it and writes the
// result back. The windows' side provides the one implementation at start-up (ProvidePreviewDialogs in
// ui/imaging/preview_dialog.h); a program without windows has none, and DoPreviews then answers false as for a
// cancelled dialog.

/// The pages of the dialog as bits of DoPreviews' Effects; bit 0 offers every page.
enum TPVPreviewEffect : std::uint32_t {
    ppeAllPages = 1u << 0,
    ppeContrast = 1u << 1,
    ppeHSV = 1u << 2,
    ppeHSL = 1u << 3,
    ppeRGB = 1u << 4,
    ppeUserFilter = 1u << 5,
    ppeEqualization = 1u << 6,
    ppeBumpMap = 1u << 7,
    ppeLens = 1u << 8,
    ppeWave = 1u << 9,
    ppeMorphFilters = 1u << 10,
    ppeRotate = 1u << 11,
    ppeFFT = 1u << 12,
    ppeGammaCorrection = 1u << 13,
    ppeSharpen = 1u << 14,
    ppeResize = 1u << 15,
    ppeSoftShadow = 1u << 16,
};

/// What the dialog is made with: everything DoPreviews hands it before the source picture.
struct TPVPreviewDialogSetup {
    TPictavoProc& Component;    ///< The caller: its progress event is the final application's.
    TIPDialogParams& Params;    ///< The pages' kept settings, read on first show and written on OK.
    QStringList& History;       ///< One description is added for each applied step.
    std::uint32_t Effects = 0;  ///< The offered pages.
    bool Sizeable = true;       ///< A sizeable border with a maximise button, else a fixed dialog border.
    QSize Size;                 ///< The starting size in pixels.
    bool Centred = true;        ///< On the screen's centre, else at Position.
    QPoint Position;
    TColor Background = 0;  ///< Of both views and the Rotate page's colour panel.
    /// The caller's view, null for none: an image view's alpha-channel switch becomes the dialog views' own.
    TPVProcessingView* AttachedView = nullptr;
    bool LockPreview = false;  ///< The starting state of "Lock Preview".
    bool ShowResetButton = true;
    bool HardReset = true;      ///< Reset first restores every page's factory settings.
    bool ResetAllPages = true;  ///< Reset re-reads every page, else only the active one.
    QFont Font;
    QString FilterFolder;  ///< Where the filter file dialogs open.
};

/// The dialog's size at 96 dots per inch; it is scaled by the screen's logical dots per inch.
inline constexpr int kPreviewDialogWidth = 548;
inline constexpr int kPreviewDialogHeight = 454;

/// The size the dialog starts at: a width of at least 1 as given, else the width it had when it last closed (kept in
/// the parameters) when that is at least 1, else Trunc(logicalDpi / 96 x 548); the height likewise with 454.
QSize PreviewDialogStartSize(int width, int height, const TIPDialogParams& params, double logicalDpi);

/// The dialog as the component drives it.
class TPVPreviewDialog {
public:
    virtual ~TPVPreviewDialog() = default;
    /// The source view's picture: DoPreviews fills it before Execute, and after OK it holds the result.
    virtual TPVBitmap& SourcePicture() = 0;
    /// Shows the source picture as filled and refreshes the dialog.
    virtual void SourcePictureChanged() = 0;
    /// Shows the dialog modally; true when the user closed it with OK.
    virtual bool Execute() = 0;
    /// The undo caption of what OK applied: the captions of the applied pages joined by commas.
    virtual QString UndoCaption() = 0;
    /// The state of "Lock Preview" when the dialog closed.
    virtual bool LockPreview() = 0;
    /// The dialog's size in pixels, as it is now.
    virtual QSize DialogSize() = 0;
};

/// The program's maker of preview dialogs: Instance<TPVPreviewDialogs>().
class TPVNoPreviewDialogs;
class TPVPreviewDialogs {
public:
    /// What stands in until the windows provide the dialog.
    using Standby = TPVNoPreviewDialogs;
    virtual ~TPVPreviewDialogs() = default;
    /// A new dialog, or null when none can be shown.
    virtual std::unique_ptr<TPVPreviewDialog> MakePreviewDialog(const TPVPreviewDialogSetup& setup) = 0;
};

/// A program without windows: no dialog.
class TPVNoPreviewDialogs : public TPVPreviewDialogs {
public:
    std::unique_ptr<TPVPreviewDialog> MakePreviewDialog(const TPVPreviewDialogSetup&) override { return nullptr; }
};
