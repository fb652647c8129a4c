/*
 * Sets the read and write functions of each GIF entry in a context's format table, with null for a
 * direction that the settings disable.
 */
#include "imaging/file_formats.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/picture_codecs.h"

void UpdateGifFormatCallbacks()
{
    UpdateGifFormatCallbacks(CurrentLibraryContext());
}

void UpdateGifFormatCallbacks(TPVLibraryContext& context)
{
    context.FileFormats();
    TPVPictavoGlobalSettings& settings = context.Settings();
    for (TPVFileFormatInfo& format : *settings.FileFormats)
        if (format.FileType == kFileTypeGIF) {
            // The entries keep the choice made here, so a later change of either setting needs
            // another call.
            format.ReadFunction = settings.EnableGIFRead ? ReadGif : nullptr;
            format.WriteFunction = settings.EnableGIFWrite ? WriteGif : nullptr;
        }
}
