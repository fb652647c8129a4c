/*
 * Shortens text by measuring candidates in the caller's font until one fits the pixel width. Paths
 * give up folders from the left first, while a path with no separator is cut from its end like
 * other text.
 */
#include "ui/controls/text_elision.h"

#include <QRegularExpression>

namespace {

const QString kDots = QStringLiteral("...");

bool Fits(const QString& text, const QFontMetrics& metrics, int width)
{
    return metrics.horizontalAdvance(text) <= width;
}

}  // namespace

QString ElideEnd(const QString& text, const QFontMetrics& metrics, int width, int keepChars)
{
    if (Fits(text, metrics, width))
        return text;
    QString shown = text;
    // Measured together with the dots, one character less each time. Reaching keepChars ends the
    // loop even if the text is still too wide, so a non-empty text at width 0 with keepChars 0
    // gives just "...".
    while (shown.size() > keepChars && !Fits(shown + kDots, metrics, width))
        shown.chop(1);
    while (shown.endsWith(' '))
        shown.chop(1);
    return shown + kDots;
}

QString ElidePath(const QString& path, const QFontMetrics& metrics, int width)
{
    if (Fits(path, metrics, width))
        return path;
    const QChar separator = path.contains('/') ? '/' : '\\';
    QStringList parts = path.split(separator);
    if (parts.size() < 2)
        return ElideEnd(path, metrics, width);
    QString drive;
    if (parts.first().size() == 2 && parts.first()[1] == ':')
        drive = parts.takeFirst();
    else if (parts.first().isEmpty())
        parts.removeFirst();  // the root of an absolute path
    // Each step drops the first folder that is still shown.
    while (parts.size() > 1) {
        parts.removeFirst();
        // "C:/a/b/c.txt" is tried as "C:/.../b/c.txt", then as "C:/.../c.txt"; after that the
        // drive goes too, leaving ".../c.txt" whatever its width.
        const QString shown = drive + separator + kDots + separator + parts.join(separator);
        if (Fits(shown, metrics, width) || parts.size() == 1) {
            if (Fits(shown, metrics, width))
                return shown;
            break;
        }
    }
    return kDots + separator + parts.last();
}

bool LooksLikePath(const QString& text)
{
    static const QRegularExpression drive(R"(^[A-Za-z]:[\\/])");
    return text.size() >= 4 && (drive.match(text).hasMatch() || text.startsWith(u"\\\\") || text.startsWith('/'));
}
