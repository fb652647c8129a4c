#pragma once

// A picture file as another program decodes it, laid over white, and how far one of our pictures is from it: the
// reference of the tests of readers that work on files other programs wrote.
#include "imaging/bitmap.h"
#include "tests/imaging/tools_and_files.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace decoded_by_tools {

struct Decoded {
    int Width = 0;
    int Height = 0;
    QByteArray Rgb;  ///< Red, green and blue bytes, row after row from the top.
};

/// The picture (or the frame-th one of a file of several) as the image converter decodes it, over a white background;
/// a width of 0 when it cannot.
inline Decoded DecodeOverWhite(const QString& path, int frame = 0)
{
    const tools_and_files::ToolRun run = tools_and_files::RunTool(
        "convert", {QStringLiteral("%1[%2]").arg(path).arg(frame), "-auto-orient", "-background", "white", "-alpha",
                    "remove", "-alpha", "off", "-depth", "8", "ppm:-"});
    Decoded decoded;
    if (run.ExitCode != 0)
        return decoded;
    // The converter's portable pixel map: "P6", the width, the height and 255, each after one or more white space
    // characters or comments (the file's own comment or image ID goes there), and one more before the pixels.
    QList<QByteArray> fields;
    qsizetype at = 0;
    while (fields.size() < 4 && at < run.Out.size()) {
        while (at < run.Out.size() && std::isspace(static_cast<unsigned char>(run.Out[at])))
            ++at;
        if (at < run.Out.size() && run.Out[at] == '#') {
            while (at < run.Out.size() && run.Out[at] != '\n')
                ++at;
            continue;
        }
        const qsizetype start = at;
        while (at < run.Out.size() && !std::isspace(static_cast<unsigned char>(run.Out[at])))
            ++at;
        fields.append(run.Out.mid(start, at - start));
    }
    if (fields.size() < 4 || fields[0] != "P6")
        return decoded;
    const int width = fields[1].toInt(), height = fields[2].toInt();
    const qsizetype bytes = static_cast<qsizetype>(width) * height * 3;
    if (run.Out.size() - at - 1 != bytes)
        return decoded;
    decoded.Width = width;
    decoded.Height = height;
    decoded.Rgb = run.Out.mid(at + 1);
    return decoded;
}

/// Has the image editor load each file and save it beside itself with ".png" appended, in one run; false when the run
/// fails. For the files the converter cannot read right, its decode of those PNG files is then the reference.
inline bool SaveAsPngWithEditor(const QStringList& paths)
{
    QString script = "(define (to-png in out) (let* ((image (car (gimp-file-load RUN-NONINTERACTIVE in in)))"
                     " (layer (car (gimp-image-merge-visible-layers image CLIP-TO-IMAGE))))"
                     " (file-png-save-defaults RUN-NONINTERACTIVE image layer out out) (gimp-image-delete image)))";
    for (const QString& path : paths)
        script += QStringLiteral(" (to-png \"%1\" \"%1.png\")").arg(path);
    const tools_and_files::ToolRun run =
        tools_and_files::RunTool("gimp-console", {"-i", "-d", "-f", "-b", script, "-b", "(gimp-quit 0)"},
                                 {.Home = QFileInfo(paths.value(0)).absolutePath(), .Seconds = 120});
    return run.ExitCode == 0 && std::all_of(paths.begin(), paths.end(),
                                            [](const QString& path) { return QFileInfo::exists(path + ".png"); });
}

/// The largest channel difference between our picture laid over white and the decoded one; 1000 when their sizes
/// differ.
inline int DifferenceOverWhite(TPVBitmap& picture, const Decoded& decoded)
{
    if (decoded.Width != picture.GetWidth() || decoded.Height != picture.GetHeight())
        return 1000;
    TPVBitmap* alpha = picture.AlphaChannel.get();
    int most = 0;
    for (int y = 0; y < decoded.Height; ++y)
        for (int x = 0; x < decoded.Width; ++x) {
            const TPVRGB ours = picture.GetPixelAsRGB(x, y);
            const int a = alpha ? alpha->Scanline(y)[x] : 255;
            const auto* theirs =
                reinterpret_cast<const std::uint8_t*>(decoded.Rgb.constData()) + (y * decoded.Width + x) * 3;
            const int channels[3] = {ours.r, ours.g, ours.b};
            for (int c = 0; c < 3; ++c) {
                const int over = (channels[c] * a + 255 * (255 - a) + 127) / 255;
                most = std::max(most, std::abs(over - theirs[c]));
            }
        }
    return most;
}

}  // namespace decoded_by_tools
