#pragma once

#include <QUuid>

#include <cstdint>

// The font records that vector objects store and exchange, in their byte and wide forms, as files hold them.

/// A font record; the byte and wide forms differ only in the face name's characters.
template <typename Char>
struct LogFontRecord {
    int32_t Height = 0;
    int32_t Width = 0;
    int32_t Escapement = 0;
    int32_t Orientation = 0;
    int32_t Weight = 0;
    uint8_t Italic = 0;
    uint8_t Underline = 0;
    uint8_t StrikeOut = 0;
    uint8_t CharSet = 0;
    uint8_t OutPrecision = 0;
    uint8_t ClipPrecision = 0;
    uint8_t Quality = 0;
    uint8_t PitchAndFamily = 0;
    Char FaceName[32] = {};
};
using LogFontA = LogFontRecord<char>;
using LogFontW = LogFontRecord<char16_t>;

/// The style bits of a font; stored in files with these values.
enum FontStyleBits : int { FontStyleBold = 1, FontStyleItalic = 2, FontStyleUnderline = 4, FontStyleStrikeOut = 8 };

/// Bold from weight 700 on, and the other three flags; 0 for no record.
int LogFontToFontStyle(const LogFontA* font);
int LogFontToFontStyle(const LogFontW* font);
/// Copies the fields; the face name (at most 31 bytes, up to its first zero) is decoded from the system's code page,
/// UTF-8, and ends in a zero.
void LogFontAToLogFontW(const LogFontA& source, LogFontW& target);

inline bool SameGUID(const QUuid& a, const QUuid& b)
{
    return a == b;
}
