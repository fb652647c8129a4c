/*
 * Edits formatted text held as a memo: the text, one format index for each UTF-16 unit, and a list
 * of formats shared through use counts. Metric caches run beside the text with one more entry, for
 * the position behind the last character. After Lend, Prepare has to run before any edit, since it
 * makes the indexes valid and sizes the caches. Edits keep text, indexes and caches in step and
 * lower dirtyFrom_ to the first changed position; moves by line read the cached positions, so
 * those must be laid out by then. The free functions turn formats and text blocks into bytes and
 * back.
 */
#include "imaging/text_control.h"

#include "imaging/drawing_canvas.h"
#include "imaging/font_records.h"
#include "imaging/number_helpers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A height beyond this draws nothing sensible and only makes fonts slow to build; formats come from files and the
// clipboard.
constexpr int kMaxFontPixels = 4000;

// Stores the lowest byte first on any machine; the unsigned copy makes -2 come out as FE FF FF FF.
void PutInt32(char* at, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

std::int32_t GetInt32(const char* at)
{
    std::uint32_t bits = 0;
    // Without the unsigned cast a byte of 0x80 or more could be sign-extended and set all the bits
    // above it.
    for (int i = 0; i < 4; ++i)
        bits |= std::uint32_t{static_cast<std::uint8_t>(at[i])} << (8 * i);
    return static_cast<std::int32_t>(bits);
}

/// The name as UTF-8, cut at a character boundary to at most 255 bytes.
QByteArray ShortName(const QString& name)
{
    QByteArray bytes = name.toUtf8();
    if (bytes.size() <= 255)
        return bytes;
    // Byte 255 is the first one dropped. After 254 one-byte letters, a two-byte letter fills bytes
    // 254 and 255, so the cut steps back to 254 and that letter goes whole.
    int cut = 255;
    // A continuation byte (10xxxxxx) at the cut belongs to a character that would be split.
    while (cut > 0 && (static_cast<std::uint8_t>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return bytes.left(cut);
}

/// The pixel size whose font has the format's height: negative heights are the character height, positive ones the
/// cell height.
int PixelSize(const QString& family, std::int32_t height)
{
    // The limit is tested before the sign is turned, so the lowest 32-bit value is not negated,
    // which would overflow.
    if (height < 0)
        return height < -kMaxFontPixels ? kMaxFontPixels : -height;
    if (height == 0)
        return 13;
    const int cell = std::min(height, kMaxFontPixels);
    // The font is measured at 100 pixels and scaled from there: if its cell is then 125 high, the
    // ratio is 0.8 and a cell height of 20 asks for 16 pixels.
    QFont probe(family);
    probe.setHintingPreference(QFont::PreferNoHinting);
    probe.setPixelSize(100);
    const double ratio = 100.0 / QFontMetricsF(probe).height();
    return std::max(1, static_cast<int>(Round(cell * ratio)));
}

}  // namespace

// UseCount is left out, so two records that differ in nothing else count as one format.
bool TPVCharFormat::SameFormat(const TPVCharFormat& other) const
{
    return FontName == other.FontName && FontHeight == other.FontHeight && FontStyle == other.FontStyle &&
           FontColor == other.FontColor && BackColor == other.BackColor && BackStyle == other.BackStyle &&
           Alignment == other.Alignment;
}

QByteArray CharFormatRecord(const TPVCharFormat& format)
{
    // Starting from zeros gives the bytes that no field covers, such as 265 to 267 and the rest of
    // a short name, a fixed value.
    QByteArray record(kCharFormatRecordSize, '\0');
    char* at = record.data();
    PutInt32(at, format.UseCount);
    const QByteArray name = ShortName(format.FontName);
    at[4] = static_cast<char>(name.size());
    // The name starts at byte 5 and ShortName allows 255 bytes, so it ends at the latest just
    // before the height at 260.
    std::memcpy(at + 5, name.constData(), static_cast<std::size_t>(name.size()));
    PutInt32(at + 260, format.FontHeight);
    at[264] = static_cast<char>(format.FontStyle);
    PutInt32(at + 268, static_cast<std::int32_t>(format.FontColor));
    PutInt32(at + 272, static_cast<std::int32_t>(format.BackColor));
    at[276] = static_cast<char>(format.BackStyle);
    at[277] = static_cast<char>(format.Alignment);
    return record;
}

// The pointer carries no length, so the caller must have a whole record behind it. Any length byte
// is acceptable, since 255 bytes from byte 5 still end before the height.
TPVCharFormat CharFormatFromRecord(const char* record)
{
    TPVCharFormat format;
    format.UseCount = GetInt32(record);
    const int length = static_cast<std::uint8_t>(record[4]);
    const QByteArrayView name(record + 5, length);
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder works when its result is turned into a string, so this must happen before
    // hasError is asked. A name that is not valid UTF-8 is read as Latin-1 instead.
    QString text = decoder(name);
    format.FontName = decoder.hasError() ? QString::fromLatin1(name) : text;
    format.FontHeight = GetInt32(record + 260);
    format.FontStyle = static_cast<std::uint8_t>(record[264]);
    format.FontColor = static_cast<TColor>(GetInt32(record + 268));
    format.BackColor = static_cast<TColor>(GetInt32(record + 272));
    format.BackStyle = static_cast<std::uint8_t>(record[276]);
    format.Alignment = static_cast<std::uint8_t>(record[277]);
    return format;
}

QFont CharFormatFont(const TPVCharFormat& format, double zoom)
{
    QFont font(format.FontName);
    font.setHintingPreference(QFont::PreferNoHinting);
    const int pixels = PixelSize(format.FontName, format.FontHeight);
    // Zoom applies to the finished pixel size and the fraction is dropped: 13 pixels at 0.5 give
    // 6. The lower bound keeps a tiny zoom from asking for size 0, which is no valid font size.
    font.setPixelSize(std::clamp(static_cast<int>(pixels * zoom), 1, kMaxFontPixels));
    font.setBold((format.FontStyle & FontStyleBold) != 0);
    font.setItalic((format.FontStyle & FontStyleItalic) != 0);
    font.setUnderline((format.FontStyle & FontStyleUnderline) != 0);
    font.setStrikeOut((format.FontStyle & FontStyleStrikeOut) != 0);
    return font;
}

// Lays out the text as little-endian UTF-16, a zero unit, then one format record for each unit of
// the text, which is the exact size ReadTextMemoBlock demands.
QByteArray MakeTextMemoBlock(const TPVTextMemoBlock& block)
{
    const qsizetype n = block.Text.size();
    QByteArray data;
    data.reserve(n * (2 + kCharFormatRecordSize) + 2);
    for (QChar c : block.Text) {
        data.append(static_cast<char>(c.unicode() & 0xFF));
        data.append(static_cast<char>(c.unicode() >> 8));
    }
    data.append(2, '\0');
    // Characters beyond the end of Formats get a default record, so the number of records still
    // matches the text.
    for (qsizetype i = 0; i < n; ++i)
        data.append(
            CharFormatRecord(i < static_cast<qsizetype>(block.Formats.size()) ? block.Formats[i] : TPVCharFormat{}));
    return data;
}

std::optional<TPVTextMemoBlock> ReadTextMemoBlock(const QByteArray& data)
{
    const qsizetype pairs = data.size() / 2;
    qsizetype n = 0;
    // The first zero unit ends the text; both bytes must be zero, as a plain Latin letter has one
    // zero byte of its own.
    while (n < pairs && (data[2 * n] != '\0' || data[2 * n + 1] != '\0'))
        ++n;
    // Reaching the last pair means there was no zero unit. The exact size is what allows the loop
    // below to read n records without further checks; an empty text is just the two zero bytes.
    if (n == pairs || data.size() != n * (2 + kCharFormatRecordSize) + 2)
        return std::nullopt;
    TPVTextMemoBlock block;
    block.Text.resize(n);
    for (qsizetype i = 0; i < n; ++i)
        block.Text[i] = QChar(static_cast<char16_t>(static_cast<std::uint8_t>(data[2 * i]) |
                                                    (static_cast<std::uint8_t>(data[2 * i + 1]) << 8)));
    block.Formats.reserve(static_cast<std::size_t>(n));
    const char* records = data.constData() + 2 * n + 2;
    for (qsizetype i = 0; i < n; ++i)
        block.Formats.push_back(CharFormatFromRecord(records + i * kCharFormatRecordSize));
    return block;
}

QString TextMemoPlainText(const QString& text)
{
    QString plain = text;
    plain.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return plain;
}

TPVTextControl::TPVTextControl()
{
    CurrentFormat = FormatOf(TextFont, TextBrush, Alignment);
}

// Takes the memo over without touching the caches, which keep their former sizes until Prepare
// runs.
void TPVTextControl::Lend(TPVTextMemo memo)
{
    memo_ = std::move(memo);
    dirtyFrom_ = 0;
}

// Hands the memo back as it stands, with records that no character uses any more unless
// CompactFormats ran before.
TPVTextMemo TPVTextControl::TakeBack()
{
    TPVTextMemo memo = std::move(memo_);
    // A moved-from memo has unspecified contents, so it is replaced by an empty one before the
    // caches are sized from it.
    memo_ = {};
    ResizeCaches();
    CaretPos = SelStart = SelEnd = 0;
    return memo;
}

TPVCharFormat TPVTextControl::FormatOf(const TPVTextFont& font, const RasterBrush& brush, std::uint8_t alignment) const
{
    TPVCharFormat format;
    format.FontName = font.Name;
    format.FontHeight = font.Height;
    format.FontStyle = font.Style;
    format.FontColor = font.Color;
    format.BackColor = brush.Color;
    format.BackStyle = brush.Style;
    format.Alignment = alignment;
    return format;
}

// Repairs a lent memo and starts afresh at its beginning. The list of formats must be filled
// before the indexes are checked, because a bad index is sent to record 0 and that record has to
// exist.
void TPVTextControl::Prepare()
{
    SelStart = SelEnd = 0;
    CaretPos = 0;
    const int length = TextLength();
    // A memo from a file or the clipboard may carry fewer indexes than characters, or indexes past its list.
    if (memo_.FormatIndexes.size() != static_cast<std::size_t>(length))
        memo_.FormatIndexes.resize(static_cast<std::size_t>(length), 0);
    if (memo_.Formats.empty() && length > 0) {
        TPVCharFormat format = FormatOf(TextFont, TextBrush, Alignment);
        memo_.Formats.push_back(format);
        std::fill(memo_.FormatIndexes.begin(), memo_.FormatIndexes.end(), 0);
    }
    const auto formats = static_cast<std::int32_t>(memo_.Formats.size());
    // The counts that came with the memo are discarded and rebuilt from the indexes.
    for (TPVCharFormat& format : memo_.Formats)
        format.UseCount = 0;
    for (std::int32_t& index : memo_.FormatIndexes) {
        if (index < 0 || index >= formats)
            index = 0;
        ++memo_.Formats[static_cast<std::size_t>(index)].UseCount;
    }
    ResizeCaches();
    // Typing starts in the control's own font, brush and alignment, not in the format of the
    // memo's first character.
    CurrentFormat = FormatOf(TextFont, TextBrush, Alignment);
}

void TPVTextControl::ResizeCaches()
{
    // The extra entry gives the caret a place behind the last character, and an empty text still
    // has one entry.
    const auto entries = static_cast<std::size_t>(TextLength() + 1);
    charWidths_.assign(entries, 0);
    charHeights_.assign(entries, 0);
    charLeadings_.assign(entries, 0);
    charDescents_.assign(entries, 0);
    charX_.assign(entries, -1);
    charY_.assign(entries, -1);
    dirtyFrom_ = 0;
}

void TPVTextControl::Update()
{
    ResetMetrics(0, TextLength() + 1);
}

// Returns the first match, even one whose use count has dropped to zero, so an abandoned record is
// taken up again.
int TPVTextControl::FindFormat(const TPVCharFormat& format) const
{
    for (std::size_t i = 0; i < memo_.Formats.size(); ++i) {
        if (memo_.Formats[i].SameFormat(format))
            return static_cast<int>(i);
    }
    return -1;
}

// Points a character at a record equal to the format, adding one if needed. Pass existing as false
// for a freshly inserted slot, which holds no earlier use to give back. Records that fall to zero
// stay in the list, so the other indexes remain valid.
void TPVTextControl::SetCharFormat(int index, const TPVCharFormat& format, bool existing)
{
    int found = FindFormat(format);
    if (found < 0) {
        memo_.Formats.push_back(format);
        // The copy brings along the count of wherever it came from; its first use is counted at
        // the end.
        memo_.Formats.back().UseCount = 0;
        found = static_cast<int>(memo_.Formats.size()) - 1;
    }
    std::int32_t& slot = memo_.FormatIndexes[static_cast<std::size_t>(index)];
    if (existing && slot >= 0 && slot < static_cast<int>(memo_.Formats.size())) {
        // Setting the format a character already has lowers and raises the same count: 3 goes to 2
        // and back to 3.
        std::int32_t& count = memo_.Formats[static_cast<std::size_t>(slot)].UseCount;
        count = std::max(0, count - 1);
    }
    slot = found;
    ++memo_.Formats[static_cast<std::size_t>(found)].UseCount;
}

std::optional<TPVCharFormat> TPVTextControl::GetCharFormat(int index) const
{
    if (TextLength() == 0)
        return std::nullopt;
    // Positions outside the text give the nearest character's format, so asking for the one before
    // a caret at 0 gives the first.
    index = std::clamp(index, 0, TextLength() - 1);
    return memo_.Formats[static_cast<std::size_t>(memo_.FormatIndexes[static_cast<std::size_t>(index)])];
}

void TPVTextControl::ResetMetrics(int index, int count)
{
    // The mark moves only downwards here, so an edit further on does not hide an earlier one.
    dirtyFrom_ = std::min(dirtyFrom_, std::max(0, index));
    const int end = std::min(index + count, static_cast<int>(charWidths_.size()));
    for (int i = std::max(0, index); i < end; ++i) {
        charWidths_[i] = 0;
        charHeights_[i] = 0;
        charLeadings_[i] = 0;
        charDescents_[i] = 0;
        charX_[i] = -1;
        charY_[i] = -1;
    }
}

bool TPVTextControl::InsertChar(QChar c)
{
    return InsertText(QString(c));
}

// Inserts at the caret and moves it behind the new text; the selection bounds are not adjusted.
// When formats are given there must be one for each unit inserted. Returns false when MaxLength
// cut the text; a MaxLength of 0 sets no limit.
bool TPVTextControl::InsertText(const QString& text, const std::vector<TPVCharFormat>* formats)
{
    int count = static_cast<int>(text.size());
    bool complete = true;
    if (MaxLength > 0 && TextLength() + count > MaxLength) {
        // With a limit of 10 and 8 units present, a text of 5 is cut to its first 2.
        count = std::max(0, MaxLength - TextLength());
        complete = false;
    }
    if (count == 0)
        return complete;
    const int at = std::clamp(CaretPos, 0, TextLength());
    memo_.Text.insert(at, text.constData(), count);
    // The -1 is a placeholder that is no valid index; the loop below replaces each one before the
    // method returns.
    memo_.FormatIndexes.insert(memo_.FormatIndexes.begin() + at, static_cast<std::size_t>(count), -1);
    const auto grow = [&](auto& cache, auto value) { cache.insert(cache.begin() + at, count, value); };
    grow(charWidths_, std::uint16_t{0});
    grow(charHeights_, std::uint16_t{0});
    grow(charLeadings_, std::uint8_t{0});
    grow(charDescents_, std::uint8_t{0});
    grow(charX_, -1);
    grow(charY_, -1);
    // Runs of one format look their record up once.
    int lastIndex = -1;
    const TPVCharFormat* last = nullptr;
    for (int i = 0; i < count; ++i) {
        const TPVCharFormat& format = formats ? (*formats)[static_cast<std::size_t>(i)] : CurrentFormat;
        // Typing after a paste goes on in the format of its last character.
        if (formats)
            CurrentFormat = format;
        std::int32_t& slot = memo_.FormatIndexes[static_cast<std::size_t>(at + i)];
        if (last && lastIndex >= 0 && format.SameFormat(*last)) {
            slot = lastIndex;
            ++memo_.Formats[static_cast<std::size_t>(lastIndex)].UseCount;
        } else {
            SetCharFormat(at + i, format, false);
            // SetCharFormat wrote the found index through the same element, and the index vector
            // did not change size, so the reference still holds.
            lastIndex = slot;
            last = &format;
        }
    }
    // Everything behind the insertion moves too, so the reset runs through the end entry.
    ResetMetrics(at, TextLength() + 1 - at);
    CaretPos = at + count;
    return complete;
}

// An index outside the text is ignored, so deleting at the very end does nothing. CaretPos stays,
// so a caller removing the character before the caret has to step it back.
void TPVTextControl::DeleteChar(int index)
{
    if (index < 0 || index >= TextLength())
        return;
    std::int32_t& count = memo_.Formats[static_cast<std::size_t>(memo_.FormatIndexes[index])].UseCount;
    count = std::max(0, count - 1);
    memo_.Text.remove(index, 1);
    memo_.FormatIndexes.erase(memo_.FormatIndexes.begin() + index);
    const auto shrink = [&](auto& cache) { cache.erase(cache.begin() + index); };
    shrink(charWidths_);
    shrink(charHeights_);
    shrink(charLeadings_);
    shrink(charDescents_);
    shrink(charX_);
    shrink(charY_);
    ResetMetrics(index, TextLength() + 1 - index);
}

void TPVTextControl::DeleteSelection()
{
    if (SelStart >= SelEnd)
        return;
    const int start = std::clamp(SelStart, 0, TextLength());
    const int end = std::clamp(SelEnd, start, TextLength());
    // The uses must be given back while the indexes are still there to say which records they
    // belong to.
    for (int i = start; i < end; ++i) {
        std::int32_t& count = memo_.Formats[static_cast<std::size_t>(memo_.FormatIndexes[i])].UseCount;
        count = std::max(0, count - 1);
    }
    memo_.Text.remove(start, end - start);
    memo_.FormatIndexes.erase(memo_.FormatIndexes.begin() + start, memo_.FormatIndexes.begin() + end);
    const auto shrink = [&](auto& cache) { cache.erase(cache.begin() + start, cache.begin() + end); };
    shrink(charWidths_);
    shrink(charHeights_);
    shrink(charLeadings_);
    shrink(charDescents_);
    shrink(charX_);
    shrink(charY_);
    ResetMetrics(start, TextLength() + 1 - start);
    CaretPos = start;
    SelStart = SelEnd = 0;
}

// Applies a change to each selected character and, when current is set, to the format for the next
// typing. Without a selection only the latter can change.
void TPVTextControl::ChangeSelected(const std::function<void(TPVCharFormat&)>& change, bool current)
{
    if (HasSelection()) {
        const int end = std::min(SelEnd, TextLength());
        for (int i = std::max(0, SelStart); i < end; ++i) {
            // A copy is needed: the record may be shared with characters outside the selection,
            // and SetCharFormat may move the list when it grows.
            TPVCharFormat format = memo_.Formats[static_cast<std::size_t>(memo_.FormatIndexes[i])];
            change(format);
            SetCharFormat(i, format, true);
        }
        ResetMetrics(SelStart, TextLength() + 1 - SelStart);
    }
    if (current)
        change(CurrentFormat);
}

void TPVTextControl::ApplyFont(const TPVTextFont& font)
{
    ChangeSelected(
        [&](TPVCharFormat& format) {
            format.FontName = font.Name;
            format.FontHeight = font.Height;
            format.FontStyle = font.Style;
            format.FontColor = font.Color;
        },
        true);
}

void TPVTextControl::SetBackColor(TColor color)
{
    ChangeSelected([&](TPVCharFormat& format) { format.BackColor = color; }, true);
}

void TPVTextControl::IncreaseFontSize()
{
    // Heights keep their sign, so -12 becomes -13 and 12 becomes 13. Each character starts from
    // its own height, which keeps mixed sizes apart.
    ChangeSelected([](TPVCharFormat& format) { format.FontHeight += format.FontHeight < 0 ? -1 : 1; }, true);
}

void TPVTextControl::DecreaseFontSize()
{
    ChangeSelected(
        [](TPVCharFormat& format) {
            format.FontHeight += format.FontHeight < 0 ? 1 : -1;
            // Both 1 and -1 step to 0, which PixelSize would turn into 13 pixels, so the height is
            // set to 1.
            if (format.FontHeight == 0)
                format.FontHeight = 1;
        },
        true);
}

void TPVTextControl::ToggleStyle(std::uint8_t style)
{
    if (!HasSelection()) {
        CurrentFormat.FontStyle ^= style;
        return;
    }
    // The first selected character decides for all: if it is bold and italic, toggling bold leaves
    // the whole selection italic only, whatever styles the others had.
    const std::uint8_t first = GetCharFormat(SelStart)->FontStyle;
    const std::uint8_t result = first ^ style;
    ChangeSelected([&](TPVCharFormat& format) { format.FontStyle = result; }, false);
}

void TPVTextControl::SetParagraphAlignment(std::uint8_t alignment)
{
    const QString& text = memo_.Text;
    int start = std::clamp(CaretPos, 0, TextLength());
    while (start > 0 && text[start - 1] != QLatin1Char('\n'))
        --start;
    // Alignment alters places but not character sizes, so the measured widths and heights are kept
    // and just the mark is lowered.
    dirtyFrom_ = std::min(dirtyFrom_, start);
    for (int i = start; i < TextLength() && text[i] != QLatin1Char('\n'); ++i) {
        TPVCharFormat format = memo_.Formats[static_cast<std::size_t>(memo_.FormatIndexes[i])];
        format.Alignment = alignment;
        SetCharFormat(i, format, true);
    }
    CurrentFormat.Alignment = alignment;
}

// Drops unused records and renumbers the indexes. It relies on exact use counts, as a record with
// count 0 vanishes even if an index still names it.
void TPVTextControl::CompactFormats()
{
    std::vector<std::int32_t> newIndex(memo_.Formats.size(), 0);
    std::vector<TPVCharFormat> kept;
    for (std::size_t i = 0; i < memo_.Formats.size(); ++i) {
        // Counts of 2, 0 and 1 give the new indexes 0, 1 and 1: the third record moves into the
        // gap, and the dropped one's entry is not looked up.
        newIndex[i] = static_cast<std::int32_t>(kept.size());
        if (memo_.Formats[i].UseCount != 0)
            kept.push_back(memo_.Formats[i]);
    }
    for (std::int32_t& index : memo_.FormatIndexes)
        index = newIndex[static_cast<std::size_t>(index)];
    memo_.Formats = std::move(kept);
}

// Caret movement

void TPVTextControl::MoveLeft()
{
    if (CaretPos > 0)
        --CaretPos;
}

void TPVTextControl::MoveRight()
{
    if (CaretPos < TextLength())
        ++CaretPos;
}

void TPVTextControl::WordLeft()
{
    const QString& text = memo_.Text;
    int p = CaretPos;
    // Stepping back first makes a caret at the start of a word go on to the word before: in "one
    // two", 4 goes to 0.
    if (p > 0)
        --p;
    while (p > 0 && text[p].unicode() < 33)
        --p;
    while (p > 0 && text[p - 1].unicode() > 32)
        --p;
    CaretPos = std::clamp(p, 0, std::max(0, TextLength() - 1));
}

void TPVTextControl::WordRight()
{
    const QString& text = memo_.Text;
    int p = CaretPos + 1;
    while (p < TextLength() && text[p].unicode() < 33)
        ++p;
    while (p < TextLength() && text[p].unicode() > 32)
        ++p;
    // The caret stops on the last character at the furthest, not behind it; SelectWord counts on
    // this when it reads the text at the caret.
    CaretPos = std::clamp(p, 0, std::max(0, TextLength() - 1));
}

void TPVTextControl::LineHome()
{
    int p = CaretPos;
    while (p > 0 && charY_[p] >= CaretY)
        --p;
    // A walk that stopped before 0 stands on the line above, so the line begins one further on.
    if (p > 0)
        ++p;
    CaretPos = p;
}

void TPVTextControl::LineEnd()
{
    int p = CaretPos;
    while (p < TextLength() && charY_[p] == CaretY)
        ++p;
    // The walk stopped on the next line's first position; on the last line it runs to the end of
    // the text and stays there.
    if (p < TextLength())
        --p;
    CaretPos = p;
}

void TPVTextControl::LineUp()
{
    int line = 0;
    // Finds the last character of the line above. If there is none, line stays 0 and the test
    // below recognises the first line.
    for (int i = CaretPos - 1; i >= 0; --i) {
        if (charY_[i] < CaretY) {
            line = i;
            break;
        }
    }
    if (charY_[line] == CaretY)
        return;
    int p = line;
    while (p > 0 && charX_[p] > CaretX)
        --p;
    // The walk stops left of the wanted place, and the right neighbour may be nearer: for 50
    // between 44 and 53, the caret goes to 53.
    if (p + 1 <= TextLength() && charY_[p + 1] == charY_[p] &&
        std::abs(charX_[p + 1] - CaretX) < std::abs(charX_[p] - CaretX))
        ++p;
    // If the walk left the line altogether, the line's last character is taken.
    CaretPos = charY_[p] == charY_[line] ? p : line;
}

void TPVTextControl::LineDown()
{
    int line = TextLength();
    // The end entry takes part, so an empty last line can be reached.
    for (int i = CaretPos + 1; i <= TextLength(); ++i) {
        if (charY_[i] != CaretY) {
            line = i;
            break;
        }
    }
    if (charY_[line] == CaretY)
        return;
    int p = line;
    while (p < TextLength() && charX_[p] < CaretX)
        ++p;
    if (p - 1 >= 0 && charY_[p - 1] == charY_[p] && std::abs(charX_[p - 1] - CaretX) < std::abs(charX_[p] - CaretX))
        --p;
    CaretPos = charY_[p] == charY_[line] ? p : line;
}

void TPVTextControl::CaretFromPoint(int x, int y)
{
    int i = TextLength();
    for (int k = 0; k < TextLength(); ++k) {
        if (charY_[k] >= y) {
            i = k;
            break;
        }
    }
    // The search found the first character of the line below the point, so the line meant ends one
    // before. With lines at 0 and 20, a point at 12 finds the second line and steps back to the
    // first.
    if (y <= charY_[i])
        --i;
    while (i >= 0 && x < charX_[i] - 1)
        --i;
    CaretPos = std::max(0, i);
    // Typing continues in the format of the character before the caret; an empty text leaves
    // CurrentFormat alone.
    if (const std::optional<TPVCharFormat> format = GetCharFormat(CaretPos - 1))
        CurrentFormat = *format;
}

// Call after the caret has moved, with its former position as old; the end of the selection that
// the caret was on follows it.
void TPVTextControl::UpdateSelection(int old, bool shift)
{
    if (!shift) {
        SelStart = SelEnd = 0;
        return;
    }
    if (!HasSelection()) {
        SelStart = old;
        SelEnd = CaretPos;
    } else if (CaretPos > old) {
        // With 3 to 7 selected, moving from 7 to 9 extends the end, while moving from 3 to 5
        // shortens the start.
        if (SelEnd < CaretPos)
            SelEnd = CaretPos;
        else
            SelStart = CaretPos;
    } else {
        if (CaretPos < SelStart)
            SelStart = CaretPos;
        else
            SelEnd = CaretPos;
    }
    if (SelEnd < SelStart)
        std::swap(SelStart, SelEnd);
}

void TPVTextControl::SelectWord()
{
    if (TextLength() == 0)
        return;
    SelStart = SelEnd = 0;
    WordLeft();
    const int start = CaretPos;
    WordRight();
    int p = CaretPos;
    // WordRight may stop on the blank after the word, so blanks are stepped over backwards, though
    // not past the start.
    while (p > start && memo_.Text[p].unicode() < 33)
        --p;
    CaretPos = p + 1;
    CurrentFormat = *GetCharFormat(p);
    SelStart = start;
    SelEnd = CaretPos;
}

TPVTextMemoBlock TPVTextControl::Selection() const
{
    TPVTextMemoBlock block;
    if (!HasSelection())
        return block;
    const int start = std::clamp(SelStart, 0, TextLength());
    const int end = std::clamp(SelEnd, start, TextLength());
    block.Text = memo_.Text.mid(start, end - start);
    // Gives one format for each unit, the form InsertText and MakeTextMemoBlock take. The copied
    // use counts do no harm, as SetCharFormat restarts them for a new record.
    for (int i = start; i < end; ++i)
        block.Formats.push_back(memo_.Formats[static_cast<std::size_t>(memo_.FormatIndexes[i])]);
    return block;
}
