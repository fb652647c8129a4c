/*
 * Turns font records into style bits and widens byte records to wide ones. Both style overloads
 * share one template, since they read only fields that the two forms have in common.
 */
#include "imaging/font_records.h"

#include <QString>

#include <cstring>

namespace {

template <typename Font>
int StyleOf(const Font* font)
{
    if (!font)
        return 0;
    // Each test contributes its own bit, so weight 700 with the italic flag gives 1 | 2 = 3, and
    // weight 699 alone gives 0.
    return (font->Weight >= 700 ? FontStyleBold : 0) | (font->Italic ? FontStyleItalic : 0) |
           (font->Underline ? FontStyleUnderline : 0) | (font->StrikeOut ? FontStyleStrikeOut : 0);
}

}  // namespace

int LogFontToFontStyle(const LogFontA* font)
{
    return StyleOf(font);
}

int LogFontToFontStyle(const LogFontW* font)
{
    return StyleOf(font);
}

void LogFontAToLogFontW(const LogFontA& source, LogFontW& target)
{
    target.Height = source.Height;
    target.Width = source.Width;
    target.Escapement = source.Escapement;
    target.Orientation = source.Orientation;
    target.Weight = source.Weight;
    target.Italic = source.Italic;
    target.Underline = source.Underline;
    target.StrikeOut = source.StrikeOut;
    target.CharSet = source.CharSet;
    target.OutPrecision = source.OutPrecision;
    target.ClipPrecision = source.ClipPrecision;
    target.Quality = source.Quality;
    target.PitchAndFamily = source.PitchAndFamily;
    // A name that fills all 32 bytes has no zero; only 31 of them count.
    const size_t length = strnlen(source.FaceName, 31);
    const QString name = QString::fromUtf8(source.FaceName, static_cast<qsizetype>(length)).left(31);
    // Clearing all 32 units first supplies the closing zero, as the name fills at most 31. The
    // copy counts bytes, two for each UTF-16 unit.
    std::memset(target.FaceName, 0, sizeof target.FaceName);
    std::memcpy(target.FaceName, name.utf16(), static_cast<size_t>(name.size()) * 2);
}
