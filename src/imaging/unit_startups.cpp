#include "imaging/unit_startups.h"

#include "imaging/clipboard_formats.h"
#include "imaging/filter_registry.h"
#include "imaging/global_settings.h"
#include "imaging/processor_cores.h"
#include "imaging/vector_objects.h"

void CanvasStaticInit()
{
    TPVPictavoGlobalSettings& settings = GetGlobalSettings();
    settings.GdiPlusUsers = 0;
    settings.GdiPlusStarted = false;
}

void CanvasStaticFinal() {}

void ResetXorPen()
{
    GetGlobalSettings().PixelGridPen = RasterPen{.Width = 1, .Style = psSolid, .Mode = pmNot};
}

void FreeXorPen()
{
    GetGlobalSettings().PixelGridPen.reset();
}

void PictavoVectInit()
{
    TPVPictavoGlobalSettings& settings = GetGlobalSettings();
    settings.VectorClipboardFormat = RegisterClipboardFormat(QStringLiteral("PICTAVO VECT"));
    settings.ExtendedObjectClasses = std::make_unique<TPVExtendedObjectClasses>();
}

void PictavoVectDone()
{
    GetGlobalSettings().ExtendedObjectClasses.reset();
}

void RegisterTextMemoFormat()
{
    GetGlobalSettings().TextMemoClipboardFormat = RegisterClipboardFormat(QStringLiteral("PICTAVO TEXTMEMO"));
}

void PictavoProcStaticInit()
{
    InitFilterRegistry();
    // Counted once here, since resampling asks for it on the loading threads of the multi-image view as well.
    GetProcessorCoreCount();
    GetGlobalSettings().RawClipboardFormat = RegisterClipboardFormat(QStringLiteral("PICTAVO RAW FORMAT"));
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
