#include "imaging/file_formats.h"
#include "imaging/global_settings.h"
#include "imaging/picture_codecs.h"

void UpdateGifFormatCallbacks()
{
    FileFormats();
    TPVPictavoGlobalSettings& settings = GetGlobalSettings();
    for (TPVFileFormatInfo& format : *settings.FileFormats)
        if (format.FileType == kFileTypeGIF) {
            format.ReadFunction = settings.EnableGIFRead ? ReadGif : nullptr;
            format.WriteFunction = settings.EnableGIFWrite ? WriteGif : nullptr;
        }
}
