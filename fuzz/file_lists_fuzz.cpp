// File lists of the clipboard and of drags: whatever text/uri-list, the desktops' cut markers and the drop effect
// hold, the reader ends, and gives local file names only, or an empty list and no cut when it gives false; a folder
// view that takes the files names each inside its own folder.
#include "imaging/folder_listing.h"
#include "imaging/shell_files.h"

#include <QMimeData>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > 8192)
        return 0;
    // The first two bytes split the rest among the list, the desktop list and the markers.
    const QByteArray all(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    const qsizetype first = data[0] % (all.size() + 1);
    const qsizetype second = first + data[1] % (all.size() - first + 1);
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), all.left(first));
    mime.setData(QStringLiteral("x-special/gnome-copied-files"), all.mid(first, second - first));
    const QByteArray rest = all.mid(second);
    mime.setData(QStringLiteral("application/x-kde-cutselection"), rest.left(2));
    mime.setData(QStringLiteral("application/x-qt-windows-mime;value=\"Preferred DropEffect\""), rest.mid(2));
    QStringList files;
    bool cut = true;
    const bool read = ReadFilesMimeData(&mime, files, cut);
    if (read == files.isEmpty() || (!read && cut))
        std::abort();
    // A folder view that takes the files puts each into its own folder, never above it.
    const QString folder = QStringLiteral("/views/folder/");
    for (const QString& file : files) {
        if (file.isEmpty())
            std::abort();
        const QString target = FileTargetInFolder(folder, file);
        if (!target.isEmpty() && (!target.startsWith(folder) || target.mid(folder.size()).contains(u'/') ||
                                  target.endsWith(QLatin1String("/..")) || target.endsWith(QLatin1String("/."))))
            std::abort();
    }
    // What is written reads back as written.
    if (read) {
        const std::unique_ptr<QMimeData> again(CreateFilesMimeData(files, cut));
        QStringList back;
        bool backCut = !cut;
        if (!ReadFilesMimeData(again.get(), back, backCut) || back != files || backCut != cut)
            std::abort();
    }
    return 0;
}
