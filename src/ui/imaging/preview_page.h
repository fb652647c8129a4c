#pragma once

#include <QPoint>
#include <QString>

#include <memory>

class QWidget;
class TfPreviews;
class TIPDialogParams;
class TPictavoProc;

// One page of the processing preview dialog: the controls of one picture operation and a current copy of its
// settings. The dialog owns its pages and drives them; a page talks back only through the dialog's flow
// (TfPreviews::RequestPreview when a setting changes, HandlersActive to ignore the events its own initialisation
// raises, the source view's geometry for effects placed on the picture).
//
// The life of a page in one opening of the dialog: Localize once; InitFromParams when it first becomes active and
// after every reset; any number of Apply calls, each followed by Description; SaveToParams on OK, only for a page
// that was initialised. A page never writes the dialog parameters before that, so Cancel leaves them untouched.
class TPreviewPage {
public:
    virtual ~TPreviewPage() = default;

    /// The page's controls; the dialog puts the widget into its page stack and owns it from then on.
    virtual QWidget& Widget() = 0;
    /// Sets every text of the page from the library's word table, and gives the tab caption.
    virtual QString Localize() = 0;
    /// Reads the page's settings from the parameters into its current copies and its controls. The dialog's handlers
    /// are off meanwhile, so that the controls' change events do not ask for previews.
    virtual void InitFromParams(const TIPDialogParams& params) = 0;
    /// Applies the operation with the current settings to the work bitmap of the component, which is the preview
    /// view's (preview true: scaled to the preview, no progress) or the source view's (false: the final
    /// application, which reports progress through TfPreviews::FinalProgress).
    virtual void Apply(TPictavoProc& target, bool preview) = 0;
    /// The one-line description of the last application for the component's history; empty when it did nothing.
    virtual QString Description() = 0;
    /// Writes the current settings into the parameters.
    virtual void SaveToParams(TIPDialogParams& params) = 0;
    /// The preview view shows a fresh preview (pages that show something of it redraw that).
    virtual void PreviewRefreshed() = 0;
    /// The left mouse button went down or up over the preview view at the client point (pages that take a colour or
    /// a position from the preview; the others ignore it).
    virtual void PreviewMouse(QPoint clientPoint) = 0;
};

// The pages, one maker for each, in their files preview_page_NAME.cpp (HSL and RGB share
// preview_page_channel_shift.cpp); the number is the page's place in the dialog.
std::unique_ptr<TPreviewPage> MakeContrastPage(TfPreviews& dialog);      // 0
std::unique_ptr<TPreviewPage> MakeHslPage(TfPreviews& dialog);           // 1
std::unique_ptr<TPreviewPage> MakeRgbPage(TfPreviews& dialog);           // 2
std::unique_ptr<TPreviewPage> MakeUserFilterPage(TfPreviews& dialog);    // 3
std::unique_ptr<TPreviewPage> MakeHsvPage(TfPreviews& dialog);           // 4
std::unique_ptr<TPreviewPage> MakeEqualizationPage(TfPreviews& dialog);  // 5
std::unique_ptr<TPreviewPage> MakeBumpMapPage(TfPreviews& dialog);       // 6
std::unique_ptr<TPreviewPage> MakeLensPage(TfPreviews& dialog);          // 7
std::unique_ptr<TPreviewPage> MakeWavePage(TfPreviews& dialog);          // 8
std::unique_ptr<TPreviewPage> MakeMorphPage(TfPreviews& dialog);         // 9
std::unique_ptr<TPreviewPage> MakeRotatePage(TfPreviews& dialog);        // 10
std::unique_ptr<TPreviewPage> MakeFftPage(TfPreviews& dialog);           // 11
std::unique_ptr<TPreviewPage> MakeGammaPage(TfPreviews& dialog);         // 12
std::unique_ptr<TPreviewPage> MakeSharpenPage(TfPreviews& dialog);       // 13
std::unique_ptr<TPreviewPage> MakeResizePage(TfPreviews& dialog);        // 14
std::unique_ptr<TPreviewPage> MakeSoftShadowPage(TfPreviews& dialog);    // 15
