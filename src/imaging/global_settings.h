#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/dialog_placement.h"
#include "imaging/raster_canvas.h"
#include "imaging/resample_filter.h"
#include "imaging/word_transition_params.h"

#include <QByteArray>
#include <QFont>
#include <QKeySequence>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The image library's settings, one object in each library context (library_context.h): the program's own context
// holds the program's settings. Its fields hold for every picture made after they are changed.
//
// Decisions:
// - The screen's resolution and colour depth are read from the primary screen when the object is made, if a
//   QGuiApplication exists by then; without one (a tool or test without a display) they are 96 pixels an inch and 24
//   bits, the usual desktop values.
// - The system-version code is 10, "any other version", since no version of the older desktop applies here; the wide
//   text calls are therefore in use, and a remote session is never reported.
// - The edge and border sizes are the desktop's classic ones, 2 and 1 pixels.
// - The default font is not made with the settings but on its first use by GetDefaultFont, since a font needs the
//   application's font database.
// - Where no value is known, the most useful one is taken: GIF pictures are read and written, the media masks are
//   those of the video extensions the loader knows, the quantizer uses its one method, and supersampled vector
//   drawings are reduced with the fast linear filter of the other final resizes.

struct CMYKConversionProfiles;
class TPVExtendedObjectClasses;
struct TPVFileFormatInfo;

/// The system colour "button face", the background of views and previews.
inline constexpr TColor kButtonFaceColor = 0xFF00000F;

/// The library's settings, with their values at creation.
struct TPVPictavoGlobalSettings {
    TPVPictavoGlobalSettings();
    TPVPictavoGlobalSettings(const TPVPictavoGlobalSettings&) = delete;
    TPVPictavoGlobalSettings& operator=(const TPVPictavoGlobalSettings&) = delete;

    // Storage.

    /// The size in bytes above which a picture's rows go to a temporary file; -1 lets the machine's physical memory
    /// decide.
    std::int64_t BitmapMemoryLimit = -1;
    /// A picture whose memory cannot be had goes to a temporary file.
    bool UseFileWhenOutOfMemory = true;
    /// A picture may be kept in several memory blocks when one block cannot be had.
    bool AllowSplitMemory = true;
    /// The folder of the library's temporary files, ending in "/"; empty for the system's temporary folder.
    QString TemporaryFolder;
    /// The most pixels (width times height) of a picture that a file may ask for. A reader refuses a larger picture
    /// before it allocates anything for it, so that a small damaged or hostile file cannot take the machine over; a
    /// gigapixel, more than the largest scan of a user.
    std::int64_t MaxFilePixels = 1'000'000'000;

    // Colour.

    /// The percentages of red, green and blue in a grey level; they sum to 100.
    int GreyWeightRed = 21;
    int GreyWeightGreen = 71;
    int GreyWeightBlue = 8;
    /// The CMYK conversions go through the library's default CMYK profile when there is one.
    bool EnableColorManagement = true;
    /// The default CMYK press profile, zlib-compressed or plain; empty for none. It starts as BuiltInCMYKProfileData.
    QByteArray DefaultCMYKProfile;
    /// The profiles and transforms that the CMYK conversions make from it on first use, and the lock under which
    /// they take or make them (conversions may run on several threads).
    std::shared_ptr<const CMYKConversionProfiles> CMYKProfiles;
    std::mutex CMYKProfilesLock;
    /// The zoomed renderers draw a CMYK picture through its own colour profile when it holds a valid one.
    bool RenderCMYKWithProfile = true;
    /// The custom colours of the colour dialog, one "ColorA=D670DA" line each; only the colour prompt reads and
    /// rewrites them.
    QString ColorDialogCustomColors;

    // The desktop.

    /// The painter's anti-aliased drawing may be used.
    bool UseGdiPlus = true;
    /// The users counted by GdiPlusStartupRef and not yet released by GdiPlusShutdownRef.
    int GdiPlusUsers = 0;
    /// The smooth drawing is started: from the first GdiPlusStartupRef while UseGdiPlus is set to the last release.
    bool GdiPlusStarted = false;
    /// 0: the word table follows the system locale; 1 to 26 choose a language of the table.
    std::uint8_t Language = 0;
    /// The screen's pixels per inch, across and down.
    int ScreenDPIX = 96;
    int ScreenDPIY = 96;
    /// The screen's bits a pixel.
    int ScreenBitsPerPixel = 24;
    bool IsRemoteSession = false;
    /// The sizes of a sunken edge and of a plain border, in pixels.
    int EdgeWidth = 2;
    int EdgeHeight = 2;
    int BorderWidth = 1;
    int BorderHeight = 1;
    /// Called, when set, to place a dialog instead of the library's own placement.
    DialogPlacement OnPlaceDialog;
    /// The number of processor cores once counted; -1 until then.
    int ProcessorCoreCount = -1;
    /// The system-version code; 10 is any version the code does not list.
    std::uint8_t WindowsVersion = 10;
    /// The wide text calls are used (a version code above 2).
    bool UseWideAPI = true;
    /// The library's default user-interface font; none until GetDefaultFont makes it.
    std::unique_ptr<QFont> DefaultFont;
    /// File tests use the run-time library's own test.
    bool UseRTLFileExists = false;

    // Views.

    /// The resolution given to views and pictures that carry none.
    int DefaultDpiX = 300;
    int DefaultDpiY = 300;
    /// The zoom in per cent from which the pixel grid is drawn, and the pen it is drawn with, which inverts what it
    /// crosses; the library's start-up makes the pen (ResetXorPen) and its shutdown frees it.
    int PixelGridMinZoom = 400;
    std::optional<RasterPen> PixelGridPen;
    /// The grid lines inside a rectangle selection.
    TColor SelectionGridColor = 0xA0A0A0;
    /// The background of preview views.
    TColor DefaultBackground = kButtonFaceColor;
    Qt::BrushStyle DefaultBackgroundStyle = Qt::SolidPattern;
    /// OK and Cancel buttons of the library's dialogs show glyphs.
    bool UseButtonGlyphs = false;

    // Processing.

    /// The filter of final resizes, and the stand-in for the bilinear and bicubic filters.
    TResampleFilter DefaultResampleFilter = rfFastLinear;
    /// The zoom filter of preview views and the filter of previewed resizes.
    TResampleFilter PreviewResampleFilter = rfFastLinear;
    /// The filter that reduces supersampled vector drawings.
    TResampleFilter VectorSupersampleFilter = rfFastLinear;
    /// The anti-alias mode of final rotations.
    int DefaultRotateAntialias = 1;
    /// The colour quantizer's method; 0 is its own, the only one.
    int QuantizingMethod = 0;
    /// The transition effects' alternative drawing.
    bool AlternateTransitions = false;
    /// The filter the pan and zoom effect draws with.
    std::uint8_t PanZoomFilter = 0;
    TPVWordTransitionParams WordTransitionParams;

    // Files.

    /// GIF pictures are read and written.
    bool EnableGIFRead = true;
    bool EnableGIFWrite = true;
    /// The extensions of video files, comma-separated, and the file masks of media files, semicolon-separated.
    QString VideoExtensions = QStringLiteral("mpg,mpeg,wmv,avi");
    QString MediaFileMasks = QStringLiteral("*.avi;*.mpe;*.mpg;*.mpeg;*.wmv");
    /// The names of the measurement units: pixels, inches, kilometres, metres, centimetres, millimetres, microns,
    /// nanometres, feet, yards and miles.
    std::array<QString, 11> MeasureUnitNames{
        QStringLiteral("pixels"), QStringLiteral("inches"), QStringLiteral("km"),      QStringLiteral("mt"),
        QStringLiteral("cm"),     QStringLiteral("mm"),     QStringLiteral("microns"), QStringLiteral("nanometers"),
        QStringLiteral("feet"),   QStringLiteral("yards"),  QStringLiteral("miles")};

    // The keys of the text control, read on every key press.

    QKeySequence MemoShortCutAlignLeft{Qt::CTRL | Qt::Key_L};
    QKeySequence MemoShortCutAlignCenter{Qt::CTRL | Qt::Key_E};
    QKeySequence MemoShortCutAlignRight{Qt::CTRL | Qt::Key_R};
    QKeySequence MemoShortCutJustify{Qt::CTRL | Qt::Key_J};
    QKeySequence MemoShortCutCopy{Qt::CTRL | Qt::Key_C};
    QKeySequence MemoShortCutCut{Qt::CTRL | Qt::Key_X};
    QKeySequence MemoShortCutPaste{Qt::CTRL | Qt::Key_V};
    QKeySequence MemoShortCutFont{Qt::CTRL | Qt::Key_F};
    QKeySequence MemoShortCutBold{Qt::CTRL | Qt::Key_B};
    QKeySequence MemoShortCutItalic{Qt::CTRL | Qt::Key_I};
    QKeySequence MemoShortCutUnderline{Qt::CTRL | Qt::Key_U};
    QKeySequence MemoShortCutBackColor{Qt::CTRL | Qt::Key_G};

    // Clipboard formats registered by the library's start-up.

    /// The names given to RegisterClipboardFormat, in order; a name's number is kFirstClipboardFormat + its index.
    std::vector<QString> ClipboardFormatNames;
    /// The formats of vector objects, of the text control's text and of raw pictures; 0 until registered.
    std::uint32_t VectorClipboardFormat = 0;
    /// The registry of extended vector object classes by name, made empty by the vector objects' start-up and freed
    /// by their shutdown; null outside them.
    std::unique_ptr<TPVExtendedObjectClasses> ExtendedObjectClasses;
    std::uint32_t TextMemoClipboardFormat = 0;
    std::uint32_t RawClipboardFormat = 0;

    // The picture file formats.

    /// The format registry, made by FileFormats() on its first call (at start-up, before any thread reads it).
    std::shared_ptr<std::vector<TPVFileFormatInfo>> FileFormats;

    // Annotations in picture files.

    /// The TIFF tag that holds the library's own annotation block.
    int LibraryAnnotationTiffTag = 40101;

    // Downloads.

    /// A PEM file of the certificate authorities that HTTPS downloads trust in place of the system's store; empty for
    /// the system's store.
    QString DownloadCAFile;

    // The library's debug log.

    /// The text file that WriteDebugLog appends to; empty, the default, for no log.
    QString DebugLogFileName;
};

/// The current library context's settings (library_context.h), made with their defaults on the first call: the same as
/// CurrentLibraryContext().Settings(). A routine that works on a picture, the component or a view reads the settings
/// of that object's context instead.
TPVPictavoGlobalSettings& GetGlobalSettings();
/// Frees the current context's settings and what they own: the next GetGlobalSettings makes new ones.
void FreeGlobalSettings();
/// The library's default user-interface font, made on the first call and kept by the settings: "Segoe UI" of 12
/// pixels when the font database has it, else "Tahoma" of 11 pixels; no style.
QFont& GetDefaultFont(TPVPictavoGlobalSettings& settings);
/// The same of the current context's settings.
QFont& GetDefaultFont();
