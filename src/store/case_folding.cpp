#include "store/case_folding.h"

#include "foundation/format.h"
#include "store/store_error.h"

#include <QChar>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

constexpr char32_t FoldAsciiLetter(char32_t c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

/// Each ASCII byte folded, for the comparisons that run once for each row.
constexpr auto kAsciiFolded = [] {
    std::array<unsigned char, 128> folded{};
    for (unsigned char c = 0; c < 128; ++c)
        folded[c] = static_cast<unsigned char>(FoldAsciiLetter(c));
    return folded;
}();

/// One character folded; nothing outside ASCII folds into it.
char32_t FoldCharacter(char32_t c)
{
    if (c < 0x80)
        return FoldAsciiLetter(c);
    const char32_t folded = QChar::toCaseFolded(c);
    return folded < 0x80 ? c : folded;
}

/// The length of the valid UTF-8 character at the start of the bytes, and the character; 0 when they begin with
/// no valid character (a stray continuation, an overlong form, a surrogate, a cut end or a value past U+10FFFF).
int DecodeUtf8(const unsigned char* bytes, size_t size, char32_t& c)
{
    const unsigned char lead = bytes[0];
    const auto continuation = [&](size_t i) { return i < size && (bytes[i] & 0xC0) == 0x80; };
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF && continuation(1)) {
        c = (char32_t(lead & 0x1F) << 6) | (bytes[1] & 0x3F);
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF && continuation(1) && continuation(2)) {
        if ((lead == 0xE0 && bytes[1] < 0xA0) || (lead == 0xED && bytes[1] >= 0xA0))
            return 0;
        c = (char32_t(lead & 0x0F) << 12) | (char32_t(bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F);
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4 && continuation(1) && continuation(2) && continuation(3)) {
        if ((lead == 0xF0 && bytes[1] < 0x90) || (lead == 0xF4 && bytes[1] >= 0x90))
            return 0;
        c = (char32_t(lead & 0x07) << 18) | (char32_t(bytes[1] & 0x3F) << 12) | (char32_t(bytes[2] & 0x3F) << 6) |
            (bytes[3] & 0x3F);
        return 4;
    }
    return 0;
}

/// Writes the character as UTF-8 and gives the bytes written (at most 4).
int EncodeUtf8(char32_t c, char* out)
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

/// Folds the bytes into out, which holds at least twice their size: a character of one byte stays one byte, and
/// one of two to four bytes folds to at most four. Gives the size written.
size_t FoldInto(const unsigned char* bytes, size_t size, char* out)
{
    size_t written = 0;
    for (size_t i = 0; i < size;) {
        const unsigned char byte = bytes[i];
        if (byte < 0x80) {
            out[written++] = static_cast<char>(FoldAsciiLetter(byte));
            ++i;
            continue;
        }
        char32_t c = 0;
        const int length = DecodeUtf8(bytes + i, size - i, c);
        if (length == 0) {
            out[written++] = static_cast<char>(byte);
            ++i;
            continue;
        }
        written += EncodeUtf8(FoldCharacter(c), out + written);
        i += length;
    }
    return written;
}

std::string Folded(const unsigned char* bytes, size_t size)
{
    std::string folded(2 * size, '\0');
    folded.resize(FoldInto(bytes, size, folded.data()));
    return folded;
}

void CaseFoldFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const auto* text = sqlite3_value_text(arguments[0]);
    if (text == nullptr) {
        // NULL, or a value that the engine could not turn into text for want of memory.
        if (sqlite3_value_type(arguments[0]) != SQLITE_NULL)
            sqlite3_result_error_nomem(context);
        return;
    }
    const auto size = static_cast<size_t>(sqlite3_value_bytes(arguments[0]));
    auto* out = static_cast<char*>(sqlite3_malloc64(2 * size + 1));
    if (out == nullptr) {
        sqlite3_result_error_nomem(context);
        return;
    }
    // ASCII, nearly every text, is folded in one pass that stops at the first other byte.
    size_t i = 0;
    for (; i < size && text[i] < 0x80; ++i)
        out[i] = static_cast<char>(FoldAsciiLetter(text[i]));
    const size_t written = i == size ? size : i + FoldInto(text + i, size - i, out + i);
    sqlite3_result_text64(context, out, written, sqlite3_free, SQLITE_UTF8);
}

int CompareBytes(const unsigned char* left, size_t leftSize, const unsigned char* right, size_t rightSize)
{
    const size_t common = std::min(leftSize, rightSize);
    const int order = common == 0 ? 0 : std::memcmp(left, right, common);
    if (order != 0)
        return order;
    return leftSize < rightSize ? -1 : (leftSize > rightSize ? 1 : 0);
}

int CaseFoldCollation(void*, int leftSize, const void* leftText, int rightSize, const void* rightText)
{
    const auto* left = static_cast<const unsigned char*>(leftText);
    const auto* right = static_cast<const unsigned char*>(rightText);
    const auto leftLength = static_cast<size_t>(leftSize), rightLength = static_cast<size_t>(rightSize);
    // As NOCASE does while both texts are ASCII; from the first other byte on, the rest of each is folded whole.
    const size_t common = std::min(leftLength, rightLength);
    size_t i = 0;
    for (; i < common; ++i) {
        const unsigned char a = left[i], b = right[i];
        if (a == b) {
            if (a < 0x80)
                continue;
            break;
        }
        if ((a | b) >= 0x80)
            break;
        const unsigned char foldedA = kAsciiFolded[a], foldedB = kAsciiFolded[b];
        if (foldedA != foldedB)
            return foldedA < foldedB ? -1 : 1;
    }
    if (i == common)
        return leftLength < rightLength ? -1 : (leftLength > rightLength ? 1 : 0);
    const std::string a = Folded(left + i, leftLength - i), b = Folded(right + i, rightLength - i);
    return CompareBytes(reinterpret_cast<const unsigned char*>(a.data()), a.size(),
                        reinterpret_cast<const unsigned char*>(b.data()), b.size());
}

}  // namespace

QString FoldCase(QStringView text)
{
    QString folded;
    folded.reserve(text.size());
    const auto append = [&](char32_t c) {
        if (QChar::requiresSurrogates(c)) {
            folded += QChar(QChar::highSurrogate(c));
            folded += QChar(QChar::lowSurrogate(c));
        } else {
            folded += QChar(static_cast<char16_t>(c));
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            append(FoldCharacter(QChar::surrogateToUcs4(unit, text[i + 1])));
            ++i;
        } else if (unit.isSurrogate()) {
            folded += unit;  // A lone half stays as it is, as a stray byte does in UTF-8.
        } else {
            append(FoldCharacter(unit.unicode()));
        }
    }
    return folded;
}

bool IsAsciiText(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

std::optional<NocaseRange> NocaseRangeOfAsciiLead(QStringView text)
{
    qsizetype lead = 0;
    while (lead < text.size() && text[lead].unicode() < 0x80)
        ++lead;
    // The next text under NOCASE after the lead's last character: NOCASE orders each byte as its small letter, so
    // the byte after "@" is "[", and there is no ASCII byte after DEL.
    QString from = text.left(lead).toString();
    while (!from.isEmpty()) {
        const char16_t last = static_cast<char16_t>(FoldAsciiLetter(from.back().unicode()));
        if (last == 0x7F) {
            from.chop(1);
            continue;
        }
        const char16_t next = last == '@' ? u'[' : static_cast<char16_t>(last + 1);
        return NocaseRange{.From = text.left(lead).toString(), .Before = from.chopped(1) + QChar(next)};
    }
    return std::nullopt;
}

QByteArray FoldCaseUtf8(QByteArrayView text)
{
    QByteArray folded(2 * text.size(), Qt::Uninitialized);
    folded.resize(static_cast<qsizetype>(FoldInto(reinterpret_cast<const unsigned char*>(text.data()),
                                                  static_cast<size_t>(text.size()), folded.data())));
    return folded;
}

void RegisterCaseFolding(sqlite3* connection)
{
    const int function =
        sqlite3_create_function_v2(connection, "casefold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, CaseFoldFunction, nullptr, nullptr, nullptr);
    const int collation =
        sqlite3_create_collation_v2(connection, "CASEFOLD", SQLITE_UTF8, nullptr, CaseFoldCollation, nullptr);
    if (function != SQLITE_OK || collation != SQLITE_OK)
        throw EDatabaseError(EngineError::General, Format("The case folding cannot be registered: %s",
                                                          QString::fromUtf8(sqlite3_errmsg(connection))));
}
