/*
 * Maps clipboard format names to numbers and back through one list in the current library
 * context's settings, a number being the first format's number plus the name's index.
 */
#include "imaging/clipboard_formats.h"

#include "imaging/global_settings.h"
#include "imaging/library_context.h"

std::uint32_t RegisterClipboardFormat(const QString& name)
{
    if (name.isEmpty())
        return 0;
    std::vector<QString>& names = CurrentLibraryContext().Settings().ClipboardFormatNames;
    std::size_t index = 0;
    // The first spelling registered stays, whatever case later calls use.
    while (index < names.size() && names[index].compare(name, Qt::CaseInsensitive) != 0)
        ++index;
    if (index == names.size())
        names.push_back(name);
    // Names are only appended here, so numbers given out keep their meaning: the first name gets
    // 0xC000, the second 0xC001.
    return kFirstClipboardFormat + static_cast<std::uint32_t>(index);
}

QString ClipboardFormatName(std::uint32_t format)
{
    const std::vector<QString>& names = CurrentLibraryContext().Settings().ClipboardFormatNames;
    // The lower bound is tested first, since the unsigned subtraction would wrap for smaller
    // numbers.
    if (format < kFirstClipboardFormat || format - kFirstClipboardFormat >= names.size())
        return {};
    return names[format - kFirstClipboardFormat];
}
