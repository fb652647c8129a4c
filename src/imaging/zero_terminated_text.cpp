/*
 * Measures, copies and searches zero-terminated byte and UTF-16 text, and reads a number from it.
 * The copying functions are told no room size, so the caller must provide enough. The length
 * functions and TextToFloatWrap accept null; the searches need real text.
 */
#include "imaging/zero_terminated_text.h"

#include "imaging/number_helpers.h"

#include <charconv>
#include <cstring>
#include <string>

int StrLenWrap(const char* text)
{
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

int WStrLenWrap(const char16_t* text)
{
    return text ? static_cast<int>(std::char_traits<char16_t>::length(text)) : 0;
}

char* StrCopyWrap(char* dest, const char* source)
{
    return std::strcpy(dest, source);
}

char16_t* WStrCopyWrap(char16_t* dest, const char16_t* source)
{
    std::char_traits<char16_t>::copy(dest, source, std::char_traits<char16_t>::length(source) + 1);
    return dest;
}

char* StrPCopyWrap(char* dest, QByteArrayView source)
{
    // An empty view may hold a null pointer, which memcpy must not be given. The zero is written
    // either way, so dest needs size + 1 bytes.
    if (!source.isEmpty())
        std::memcpy(dest, source.data(), static_cast<std::size_t>(source.size()));
    dest[source.size()] = '\0';
    return dest;
}

char16_t* WStrPCopyWrap(char16_t* dest, QStringView source)
{
    if (!source.isEmpty())
        std::memcpy(dest, source.utf16(), static_cast<std::size_t>(source.size()) * sizeof(char16_t));
    dest[source.size()] = u'\0';
    return dest;
}

char* StrMoveWrap(char* dest, const char* source, int count)
{
    // The ranges may overlap, and no terminator is added.
    if (count > 0)
        std::memmove(dest, source, static_cast<std::size_t>(count));
    return dest;
}

const char* AnsiStrScanWrap(const char* text, char c)
{
    // Comparing first lets a search for zero find the terminator. A continuation byte is not
    // matched inside its character: in C3 A9 78 a search for A9 steps from C3 to 78 and finds
    // nothing.
    for (const char* at = text;; ++at) {
        if (*at == c)
            return at;
        if (*at == '\0')
            return nullptr;
        // A lead byte: step over the continuation bytes of its character, but never over the terminator.
        const auto lead = static_cast<unsigned char>(*at);
        const int following = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        for (int i = 0; i < following && (static_cast<unsigned char>(at[1]) & 0xC0) == 0x80; ++i)
            ++at;
    }
}

const char* StrScanWrap(const char* text, char c)
{
    return std::strchr(text, c);
}

const char* StrRScanWrap(const char* text, char c)
{
    return std::strrchr(text, c);
}

// Rewrites the text into number and converts that; value changes only on success. With ',' as
// separator, " +1,5e3 " becomes "1.5e3" and gives 1500.
bool TextToFloatWrap(const char* text, long double& value, char separator)
{
    if (!text)
        return false;
    const auto blank = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char* at = text;
    while (blank(*at))
        ++at;
    // The number in the form the conversion reads: a leading '+' dropped and the separator a point.
    std::string number;
    if (*at == '+' || *at == '-') {
        if (*at == '-')
            number += '-';
        ++at;
    }
    // Counts digits on both sides of the separator, so ".5" and "5." pass with a point as
    // separator, but "." does not.
    int digits = 0;
    for (; digit(*at); ++at, ++digits)
        number += *at;
    if (*at == separator) {
        number += '.';
        for (++at; digit(*at); ++at, ++digits)
            number += *at;
    }
    if (digits == 0)
        return false;
    if (*at == 'e' || *at == 'E') {
        number += 'e';
        ++at;
        if (*at == '+' || *at == '-')
            number += *at++;
        if (!digit(*at))
            return false;
        while (digit(*at))
            number += *at++;
    }
    while (blank(*at))
        ++at;
    if (*at != '\0')
        return false;
    long double result = 0;
    // from_chars ignores the locale, hence the fixed point; a result out of range is refused.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), result);
    if (error != std::errc() || end != number.data() + number.size())
        return false;
    value = result;
    return true;
}

bool TextToFloatWrap(const char* text, long double& value)
{
    const QChar separator = DecimalSeparatorChar();
    // A separator outside ASCII does not fit the char parameter, so a point stands in.
    return TextToFloatWrap(text, value, separator.unicode() < 0x80 ? static_cast<char>(separator.unicode()) : '.');
}
