/*
 * Makes zero-terminated copies of narrow and UTF-16 strings and reads list items back as QString.
 * The allocating functions pass ownership to the caller through unique_ptr, while WideStrCopy
 * writes into memory the caller supplies.
 */
#include "imaging/wide_strings.h"

#include <cstring>
#include <stdexcept>
#include <string>

QString TPVWideStrings::Get(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    // No length is passed, so the text ends at the item's first zero unit.
    return QString::fromUtf16(Items[static_cast<std::size_t>(index)].get());
}

std::unique_ptr<char16_t[]> TPVWideStrings::MakeCopy(const QString& text)
{
    const auto length = static_cast<std::size_t>(text.size());
    auto copy = std::make_unique<char16_t[]>(length + 1);
    std::memcpy(copy.get(), text.utf16(), length * sizeof(char16_t));
    copy[length] = 0;
    return copy;
}

std::unique_ptr<char[]> StrNewCopy(const char* text)
{
    if (!text)
        return nullptr;
    const std::size_t length = std::strlen(text);
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), text, length + 1);
    return copy;
}

std::unique_ptr<char16_t[]> WideStrNewCopy(const char16_t* text)
{
    if (!text)
        return nullptr;
    const std::size_t length = std::char_traits<char16_t>::length(text);
    auto copy = std::make_unique<char16_t[]>(length + 1);
    std::memcpy(copy.get(), text, (length + 1) * sizeof(char16_t));
    return copy;
}

char16_t* WideStrCopy(char16_t* dest, const char16_t* source)
{
    // Neither pointer may be null, and dest needs room for length + 1 units: 8 bytes for "abc".
    // The buffers must not overlap, because memcpy does not allow it.
    const std::size_t length = std::char_traits<char16_t>::length(source);
    std::memcpy(dest, source, (length + 1) * sizeof(char16_t));
    return dest;
}
