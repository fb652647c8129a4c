#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/raster_canvas.h"

#include <QByteArray>
#include <QFont>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TPVCanvas;

// The text editing control's model and drawing: multi-line text in which every character carries its own format
// (font, height, style, colour, background and the alignment of its paragraph), its editing operations, its own
// two-pass layout and its drawing on a canvas at any zoom. The widget that edits it on screen holds one of these; a
// memo is drawn without a window by making one, lending it the memo's text and formats and calling PaintTo.
//
// Decisions:
// - The lent structures are one TPVTextMemo, lent by Lend and given back by TakeBack, so that the host always reads
//   back what the control may have grown.
// - The layout measures characters with QFontMetricsF of fonts without hinting, each width rounded to whole pixels,
//   at the format's own height; the zoom only scales the drawing, so the lines break at the same characters at every
//   zoom.
// - A font height is in pixels: negative, the character height (the font's pixel size); positive, the cell height
//   (the pixel size whose metrics height is that).
// - The font name of a format record is kept as UTF-8 in its short string, cut at a character boundary; an ASCII name
//   is unchanged.
// - The memo clipboard block is read only when its size is exactly what its characters claim (n characters, their
//   terminator and n records); any other block is refused and the caller falls back to the plain text.

/// The size of one format record as it is stored and carried on the clipboard.
inline constexpr int kCharFormatRecordSize = 280;

/// Paragraph alignments of a format.
enum TPVTextAlignment : std::uint8_t { taLeft = 0, taRight = 1, taCentred = 2, taJustified = 3 };

struct TPVCharFormat {
    std::int32_t UseCount = 0;  ///< In the control's list, the number of characters that use the record.
    QString FontName;
    std::int32_t FontHeight = 0;  ///< Negative: character height in pixels; positive: cell height.
    std::uint8_t FontStyle = 0;   ///< FontStyleBits of font_records.h.
    TColor FontColor = 0;
    TColor BackColor = 0xFFFFFF;
    std::uint8_t BackStyle = bsSolid;
    std::uint8_t Alignment = taLeft;

    /// The same format: every field but UseCount equal.
    bool SameFormat(const TPVCharFormat& other) const;
};

/// The 280-byte little-endian record; the padding is zero.
QByteArray CharFormatRecord(const TPVCharFormat& format);
/// The format of a 280-byte record; a name that is not UTF-8 is read as Latin-1.
TPVCharFormat CharFormatFromRecord(const char* record);
/// The font that draws the format at the zoom (pixel size scaled and truncated), without hinting.
QFont CharFormatFont(const TPVCharFormat& format, double zoom = 1.0);

/// The font of new text: a name, a height as in TPVCharFormat, a style and a colour.
struct TPVTextFont {
    QString Name = QStringLiteral("Arial");
    std::int32_t Height = -13;
    std::uint8_t Style = 0;
    TColor Color = 0;
};

/// What a host lends the control: the text (line feeds end paragraphs, no carriage returns), the list of format
/// records and each character's index into it. Empty Formats or FormatIndexes are made by Prepare.
struct TPVTextMemo {
    QString Text;
    std::vector<TPVCharFormat> Formats;
    std::vector<std::int32_t> FormatIndexes;
};

/// The characters and formats of the memo clipboard block.
struct TPVTextMemoBlock {
    QString Text;
    std::vector<TPVCharFormat> Formats;  ///< One per character.
};

/// The clipboard block of the characters with their formats: n characters, a zero character, n records.
QByteArray MakeTextMemoBlock(const TPVTextMemoBlock& block);
/// The characters and formats of a block, or nothing when its size is not n × 282 + 2 for its n characters before
/// the first zero.
std::optional<TPVTextMemoBlock> ReadTextMemoBlock(const QByteArray& data);
/// The plain text of a copy: each line feed preceded by a carriage return.
QString TextMemoPlainText(const QString& text);

class TPVTextControl {
public:
    TPVTextControl();

    // The lent structures
    void Lend(TPVTextMemo memo);
    TPVTextMemo TakeBack();
    const TPVTextMemo& Memo() const { return memo_; }

    // What the host sets
    TPVTextFont TextFont;
    RasterBrush TextBrush;
    RasterPen BorderPen;
    RasterBrush BackBrush;
    std::uint8_t Alignment = taLeft;
    double Zoom = 1.0;
    double MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
    bool SingleFormat = false;
    int LineSpacing = 0;
    int FixedLineHeight = 0;
    bool DrawingAlpha = false;
    bool CollectText = false;
    int MaxLength = 0;

    /// Resets caret and selection, makes missing format structures and the caches, and sets the current format from
    /// the text font, brush and alignment.
    void Prepare();
    /// Lays the text out in the box at (x, y) of width × height text units, draws frame and text, and records the
    /// characters' positions and the caret. The layout ends with NeededHeight when the text runs below the box and
    /// the host grows the box (AutoHeight).
    void PaintTo(TPVCanvas& canvas, int x, int y, int width, int height);
    /// Clears every measurement and position.
    void Update();
    void CompactFormats();

    // State
    int TextLength() const { return static_cast<int>(memo_.Text.size()); }
    int CaretPos = 0;
    int SelStart = 0;
    int SelEnd = 0;
    bool InsertMode = true;
    int CaretX = 0, CaretY = 0, CaretHeight = 0;
    TPVCharFormat CurrentFormat;
    QString CollectedText;
    /// When the host grows its box to the text: PaintTo stops and leaves here the height the box needs (control
    /// pixels), else nothing.
    bool AutoHeight = false;
    std::optional<int> NeededHeight;

    bool HasSelection() const { return SelStart < SelEnd; }
    const std::vector<int>& CharX() const { return charX_; }
    const std::vector<int>& CharY() const { return charY_; }
    const std::vector<std::uint16_t>& CharWidths() const { return charWidths_; }

    // Formats
    int FindFormat(const TPVCharFormat& format) const;
    void SetCharFormat(int index, const TPVCharFormat& format, bool existing);
    /// The character's format (index clamped to the text); nothing on an empty text.
    std::optional<TPVCharFormat> GetCharFormat(int index) const;
    void ResetMetrics(int index, int count);

    // Editing. Each returns false when MaxLength refused a character (the host beeps).
    bool InsertChar(QChar c);
    /// Inserts the text at the caret at once, each character with its format or the current one; stops at MaxLength.
    bool InsertText(const QString& text, const std::vector<TPVCharFormat>* formats = nullptr);
    void DeleteChar(int index);
    void DeleteSelection();
    void ApplyFont(const TPVTextFont& font);
    void SetBackColor(TColor color);
    void IncreaseFontSize();
    void DecreaseFontSize();
    void ToggleStyle(std::uint8_t style);
    void SetParagraphAlignment(std::uint8_t alignment);

    // Caret movement
    void MoveLeft();
    void MoveRight();
    void WordLeft();
    void WordRight();
    void LineHome();
    void LineEnd();
    void LineUp();
    void LineDown();
    void CaretFromPoint(int x, int y);
    void UpdateSelection(int old, bool shift);
    /// Selects the word at the caret (a double click).
    void SelectWord();

    /// The selected characters with their formats (UseCount as in the list).
    TPVTextMemoBlock Selection() const;

private:
    TPVCharFormat FormatOf(const TPVTextFont& font, const RasterBrush& brush, std::uint8_t alignment) const;
    void ChangeSelected(const std::function<void(TPVCharFormat&)>& change, bool current);
    void ResizeCaches();

    /// A glyph of the last layout: its pen position and baseline before the zoom; a gap is the stretch of a justified
    /// line before the character.
    struct LaidGlyph {
        int X = 0;
        int Baseline = 0;
        int Index = 0;
        int Width = 0;
        bool Gap = false;
    };
    /// Where a line of the last layout began, with the heights it started from.
    struct LaidLine {
        int Start = 0;
        int Cy = 0;
        int Height = 0;
        int Leading = 0;
        int Descent = 0;
        std::size_t FirstGlyph = 0;
    };
    /// What the last layout depended on besides the text and its formats.
    struct LayoutKey {
        int X = 0, Y = 0, Width = 0, Height = 0;
        double Zoom = 0, MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
        int LineSpacing = 0, FixedLineHeight = 0;
        bool operator==(const LayoutKey&) const = default;
    };

    TPVTextMemo memo_;
    std::vector<LaidGlyph> glyphs_;
    std::vector<LaidLine> lines_;
    std::optional<LayoutKey> laidOut_;
    /// The first character whose layout may have changed since the last one.
    int dirtyFrom_ = 0;
    std::vector<std::uint16_t> charWidths_;
    std::vector<std::uint16_t> charHeights_;
    std::vector<std::uint8_t> charLeadings_;
    std::vector<std::uint8_t> charDescents_;
    std::vector<int> charX_;
    std::vector<int> charY_;
};
