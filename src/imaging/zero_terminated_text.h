#pragma once

#include <QByteArrayView>
#include <QStringView>

// Routines on zero-terminated texts for code that keeps fixed buffers, as the picture formats' records do: 8-bit
// texts of char and wide texts of 16-bit characters. Each is the plain library routine of the same purpose; the
// caller sees to it that a destination is large enough.

/// The characters before the terminating zero; 0 for no text.
int StrLenWrap(const char* text);
int WStrLenWrap(const char16_t* text);
/// Copies the text with its terminator and answers the destination.
char* StrCopyWrap(char* dest, const char* source);
char16_t* WStrCopyWrap(char16_t* dest, const char16_t* source);
/// Copies a counted text and a terminator into the buffer and answers it.
char* StrPCopyWrap(char* dest, QByteArrayView source);
char16_t* WStrPCopyWrap(char16_t* dest, QStringView source);
/// Moves count characters; the two ranges may overlap. Answers the destination.
char* StrMoveWrap(char* dest, const char* source, int count);
/// The first occurrence of a character, looked for only where a character of the UTF-8 text starts, so that a byte
/// inside a longer character is never taken for it; null when there is none.
const char* AnsiStrScanWrap(const char* text, char c);
/// The first or last occurrence of a byte; the terminator itself is found for 0. Null when there is none.
const char* StrScanWrap(const char* text, char c);
const char* StrRScanWrap(const char* text, char c);
/// Reads the whole text as a number with the user's decimal separator: blanks around it, a sign, digits with at most
/// one separator, and an exponent after E. False, with the value left alone, when that is not what the text holds or
/// the number is beyond the range of the value.
bool TextToFloatWrap(const char* text, long double& value);
/// The same with a given decimal separator.
bool TextToFloatWrap(const char* text, long double& value, char separator);
