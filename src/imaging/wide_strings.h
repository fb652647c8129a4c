#pragma once

#include <QString>

#include <memory>
#include <vector>

// A small list of UTF-16 strings, each kept as a zero-terminated copy of its own, and the zero-terminated string
// copies that the library hands to callers. A copy is freed by its unique_ptr; nil in gives nil out.

class TPVWideStrings {
public:
    void Add(const QString& text) { Items.push_back(MakeCopy(text)); }
    /// The string at the index; throws std::out_of_range outside the list.
    QString Get(int index) const;
    void Clear() { Items.clear(); }
    int Count() const { return static_cast<int>(Items.size()); }

    /// length + 1 units: the text and its terminating zero.
    static std::unique_ptr<char16_t[]> MakeCopy(const QString& text);

    std::vector<std::unique_ptr<char16_t[]>> Items;
};

/// A copy of length + 1 bytes; null for null.
std::unique_ptr<char[]> StrNewCopy(const char* text);
/// A copy of length + 1 units; null for null.
std::unique_ptr<char16_t[]> WideStrNewCopy(const char16_t* text);
/// Copies the source with its terminating zero into dest, whose room the caller guarantees; answers dest.
char16_t* WideStrCopy(char16_t* dest, const char16_t* source);
