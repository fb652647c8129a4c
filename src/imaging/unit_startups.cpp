/*
 * Sets up and clears the library-wide settings that belong to single units: the drawing canvas,
 * the pixel-grid pen, the vector objects, the clipboard formats and the filter registry. The
 * routines share the settings of CurrentLibraryContext(), so that context has to be the intended
 * one whenever they run.
 */
#include "imaging/unit_startups.h"

#include "imaging/clipboard_formats.h"
#include "imaging/filter_registry.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/processor_cores.h"
#include "imaging/vector_objects.h"

void CanvasStaticInit()
{
    TPVPictavoGlobalSettings& settings = CurrentLibraryContext().Settings();
    settings.GdiPlusUsers = 0;
    settings.GdiPlusStarted = false;
}

void CanvasStaticFinal() {}

void ResetXorPen()
{
    // Assigning a whole pen discards any changes made to the previous one.
    CurrentLibraryContext().Settings().PixelGridPen = RasterPen{.Width = 1, .Style = psSolid, .Mode = pmNot};
}

void FreeXorPen()
{
    // From here on the settings hold no pen until ResetXorPen assigns one again.
    CurrentLibraryContext().Settings().PixelGridPen.reset();
}

void PictavoVectInit()
{
    TPVPictavoGlobalSettings& settings = CurrentLibraryContext().Settings();
    settings.VectorClipboardFormat = RegisterClipboardFormat(QStringLiteral("PICTAVO VECT"));
    // A second call would replace the registry and lose the classes registered in the first.
    settings.ExtendedObjectClasses = std::make_unique<TPVExtendedObjectClasses>();
}

void PictavoVectDone()
{
    CurrentLibraryContext().Settings().ExtendedObjectClasses.reset();
}

void RegisterTextMemoFormat()
{
    CurrentLibraryContext().Settings().TextMemoClipboardFormat =
        RegisterClipboardFormat(QStringLiteral("PICTAVO TEXTMEMO"));
}

void PictavoProcStaticInit()
{
    InitFilterRegistry();
    // Counted once here, since resampling asks for it on the loading threads of the multi-image view as well.
    GetProcessorCoreCount();
    CurrentLibraryContext().Settings().RawClipboardFormat =
        RegisterClipboardFormat(QStringLiteral("PICTAVO RAW FORMAT"));
}

void PictavoProcStaticDone()
{
    FreeFilterRegistry();
}

void CodeTreesStaticInit() {}
void CodeTreesStaticFinal() {}
void PresetImagesStaticInit() {}
void PresetImagesStaticFinal() {}
void Jpeg2000StaticFinal() {}
void UnloadVisionPlugin() {}
void UnloadSecondVisionPlugin() {}
void UnloadMiscPlugins() {}
