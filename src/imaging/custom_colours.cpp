/*
 * Converts the sixteen colour slots to settings text and back. Reading lays the parsed lines over
 * the colours passed in, so partial text keeps the rest and the last valid line for a slot wins.
 * Writing emits all slots in a form that the reader accepts.
 */
#include "imaging/custom_colours.h"

#include <QStringList>

namespace {

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

}  // namespace

QString DefaultCustomColoursText()
{
    static const char* const lines[kCustomColourCount] = {
        "ColorA=D670DA", "ColorB=8B3D48", "ColorC=FF901E", "ColorD=ED9564", "ColorE=EBCE87", "ColorF=908070",
        "ColorG=4F4F2F", "ColorH=2F6B55", "ColorI=008080", "ColorJ=7FFF00", "ColorK=00FC7C", "ColorL=32CD9A",
        "ColorM=B9DAFF", "ColorN=00D7FF", "ColorO=20A5DA", "ColorP=1E69D2"};
    QStringList text;
    for (const char* line : lines)
        text.append(QString::fromLatin1(line));
    return text.join('\n');
}

CustomColours ReadCustomColours(const QString& text, CustomColours colours)
{
    for (QString line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // "ColorA=" takes 7 characters, so a length of 8 to 13 leaves one to six digits. The
        // length test must come first, as it makes the indexes 5 and 6 valid.
        if (line.size() < 8 || line.size() > 13 || !line.startsWith(QLatin1String("color"), Qt::CaseInsensitive) ||
            line[6] != '=')
            continue;
        const int slot = line[5].toUpper().unicode() - 'A';
        if (slot < 0 || slot >= kCustomColourCount)
            continue;
        TColor value = 0;
        bool ok = true;
        for (const QChar c : QStringView(line).mid(7)) {
            const int digit = HexDigit(c);
            ok = ok && digit >= 0;
            // A bad digit still shifts four bits in, but ok stays false from then on and the value
            // is dropped.
            value = value << 4 | static_cast<TColor>(digit & 0xF);
        }
        if (ok)
            colours[slot] = value;
    }
    return colours;
}

QString CustomColoursText(const CustomColours& colours)
{
    QStringList lines;
    // The mask drops bits above the 24 of the colour, which would otherwise make the line too long
    // to read back.
    for (int slot = 0; slot < kCustomColourCount; ++slot)
        lines.append(QStringLiteral("Color%1=%2")
                         .arg(QChar('A' + slot),
                              QString::number(colours[slot] & 0xFFFFFF, 16).rightJustified(6, '0').toUpper()));
    return lines.join('\n');
}
