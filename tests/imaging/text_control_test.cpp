/*
 * Runs the text control without a window and checks its stored forms, its layout and its editing.
 * For the layout, Memo lends the control a text and paints it on a white picture, and the tests
 * read back positions, caret or pixels. Lend and Prepare come before a paint, and positions are
 * read after one. The stored forms are a 280-byte format record and a block of text with one such
 * record for each character. The editing tests look at the formats and at how many characters use
 * each.
 */
#include "imaging/drawing_canvas.h"
#include "imaging/font_records.h"
#include "imaging/raster_image.h"
#include "imaging/text_control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

/// A control over the text, in one format, and a white picture to draw on.
struct Memo {
    explicit Memo(const QString& text, int width = 300, int height = 200)
    {
        // Twice the control's size and 4 pixels more, so that the largest zoom used here, 2.0, has
        // room: a 300 × 200 control gets 604 × 404.
        picture.SetBits(24);
        picture.SetSize(width * 2 + 4, height * 2 + 4);
        picture.Image().fill(Qt::white);
        control.Lend({text, {}, {}});
        control.Prepare();
    }
    void Paint(int width = 300, int height = 200, double zoom = 1.0)
    {
        control.Zoom = zoom;
        TPVCanvas canvas(picture.Canvas(), false, true);
        control.PaintTo(canvas, 0, 0, width, height);
    }
    /// The indexes at which a new line begins.
    std::vector<int> LineStarts() const
    {
        // A line begins where a character's y differs from that of the one before it. Index 0 is
        // not listed, so a text of one line, or an empty one, gives an empty list. The positions
        // are those of the last paint, so Paint has to run first.
        std::vector<int> starts;
        const std::vector<int>& y = control.CharY();
        for (int i = 1; i < control.TextLength(); ++i) {
            if (y[i] != y[i - 1])
                starts.push_back(i);
        }
        return starts;
    }
    RasterImage picture;
    TPVTextControl control;
};

QString Words(int count)
{
    // The text is the same at every call, which lets separate controls be compared: Words(4) is
    // "memo a in of". A line feed replaces the space before every 97th word, so Words(40) is a
    // single paragraph.
    static const char* words[] = {"memo", "layout", "of", "paragraphs", "in", "every", "zoom", "a", "line", "breaks"};
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += i % 97 == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
        text += QLatin1String(words[(i * 7 + i / 3) % 10]);
    }
    return text;
}

TEST(TextControlFormat, RecordIsTheStoredLayoutByteForByte)
{
    TPVCharFormat format;
    format.UseCount = -2;
    format.FontName = QStringLiteral("Arial");
    format.FontHeight = -13;
    format.FontStyle = FontStyleBold | FontStyleUnderline;
    format.FontColor = 0x00112233;
    format.BackColor = 0x80445566;
    format.BackStyle = bsDiagCross;
    format.Alignment = taJustified;

    // The count is at 0, the name's length at 4 with its bytes from 5, the height at 260, the
    // style at 264, the colours at 268 and 272, the back style at 276 and the alignment at 277.
    // All other bytes are expected to be zero, the unused end of the name's field and the gap from
    // 265 to 267 included, so padding left unset would fail the comparison.
    char expected[280] = {};
    const std::int32_t use = -2, height = -13;
    const std::uint32_t fore = 0x00112233, back = 0x80445566;
    std::memcpy(expected + 0, &use, 4);
    expected[4] = 5;
    std::memcpy(expected + 5, "Arial", 5);
    std::memcpy(expected + 260, &height, 4);
    expected[264] = 5;
    std::memcpy(expected + 268, &fore, 4);
    std::memcpy(expected + 272, &back, 4);
    expected[276] = 7;
    expected[277] = 3;
    const QByteArray record = CharFormatRecord(format);
    ASSERT_EQ(record.size(), 280);
    EXPECT_EQ(record, QByteArray(expected, 280));

    const TPVCharFormat back_ = CharFormatFromRecord(record.constData());
    EXPECT_TRUE(back_.SameFormat(format));
    EXPECT_EQ(back_.UseCount, -2);
}

TEST(TextControlFormat, NamesAreUtf8CutAtACharacterBoundary)
{
    TPVCharFormat format;
    format.FontName = QStringLiteral("Ωmega Sans");
    EXPECT_EQ(CharFormatFromRecord(CharFormatRecord(format).constData()).FontName, format.FontName);
    // 200 two-byte characters: 127 of them fit in 255 bytes.
    format.FontName = QString(200, QChar(0xE9));
    const QByteArray record = CharFormatRecord(format);
    // The length byte counts bytes, not characters: 127 × 2 = 254. The 255th byte would hold half
    // a character and is left out.
    EXPECT_EQ(static_cast<std::uint8_t>(record[4]), 254);
    EXPECT_EQ(CharFormatFromRecord(record.constData()).FontName, QString(127, QChar(0xE9)));
}

TEST(TextControlClipboard, BlockRoundTripsAndABadSizeIsRefused)
{
    TPVTextMemoBlock block;
    block.Text = QStringLiteral("a\nΩ");
    block.Formats.resize(3);
    block.Formats[1].FontStyle = FontStyleItalic;
    block.Formats[2].FontColor = 0xFF;
    const QByteArray data = MakeTextMemoBlock(block);
    // Each character takes 282 bytes, two for its UTF-16 unit and 280 for its format record, and
    // two zero bytes end the text: 848 bytes for three characters.
    ASSERT_EQ(data.size(), 3 * 282 + 2);
    const std::optional<TPVTextMemoBlock> read = ReadTextMemoBlock(data);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Text, block.Text);
    ASSERT_EQ(read->Formats.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(read->Formats[i].SameFormat(block.Formats[i]));

    // None of these sizes, 847, 849, 6, 3 and 0, has the form 282 × n + 2. Two zero bytes do, with
    // n = 0, and are accepted below.
    for (const QByteArray& bad :
         {data.left(data.size() - 1), data + QByteArray(1, 'x'), data.left(6), QByteArray("a\0b", 3), QByteArray()}) {
        EXPECT_FALSE(ReadTextMemoBlock(bad)) << bad.size();
    }
    EXPECT_TRUE(ReadTextMemoBlock(QByteArray(2, '\0')));
    EXPECT_EQ(TextMemoPlainText(QStringLiteral("ab\nc")), QStringLiteral("ab\r\nc"));
}

TEST(TextControlLayout, CaretOfAnEmptyTextAndOfAFinalLineFeed)
{
    Memo empty(QString{});
    empty.control.MarginLeft = 10;
    empty.control.MarginTop = 10;
    empty.Paint(200, 100);
    EXPECT_EQ(empty.control.CaretX, 21);
    EXPECT_EQ(empty.control.CaretY, 11);
    EXPECT_EQ(empty.control.CaretHeight, 13);

    Memo fed(QStringLiteral("ab\n"));
    fed.control.CaretPos = 3;
    fed.Paint();
    // The caret stands after the line feed, on a second line that has no character of its own to
    // take a position from: x is back at the left edge, 1, and y is one caret height below the
    // first line.
    EXPECT_EQ(fed.control.CaretX, 1);
    EXPECT_GT(fed.control.CaretY, 1 + 10);
    EXPECT_EQ(fed.control.CaretY, 1 + fed.control.CaretHeight);
}

TEST(TextControlLayout, AlignmentsPlaceTheLines)
{
    const QString text = Words(40) + QStringLiteral("\nshort line\n") + Words(30);
    Memo left(text);
    left.Paint();
    Memo justified(text);
    justified.control.Alignment = taJustified;
    // The constructor has already lent the text, so it is lent and prepared again once the
    // alignment is set; the test does not rely on the field alone reaching a text lent earlier.
    justified.control.Lend({text, {}, {}});
    justified.control.Prepare();
    justified.Paint();
    Memo right(text);
    right.control.Alignment = taRight;
    right.control.Lend({text, {}, {}});
    right.control.Prepare();
    right.Paint();

    const std::vector<int> starts = left.LineStarts();
    ASSERT_GT(starts.size(), 4u);
    EXPECT_EQ(justified.LineStarts(), starts);
    EXPECT_EQ(right.LineStarts(), starts);
    const int wt = 300 - 2;
    // Each line's start is also the end of the line before it. The list lacks the end of the last
    // line, which is added, and the first line's start, which lineStart supplies as 0.
    std::vector<int> ends(starts.begin(), starts.end());
    ends.push_back(text.size());
    int lineStart = 0;
    for (int end : ends) {
        // Trailing spaces and the line feed are stepped over, because it is the last visible
        // character that an alignment brings to the edge. The bound at lineStart keeps a blank
        // line from running back into the one before.
        int last = end - 1;
        while (last > lineStart && (text[last] == ' ' || text[last] == '\n'))
            --last;
        // The last line of a paragraph, ended by a line feed or by the end of the text, is not
        // stretched when justified, so it must end exactly where the left-aligned one does.
        const bool paragraphEnd = end == text.size() || text[end - 1] == '\n';
        const int leftEnd = left.control.CharX()[last] + left.control.CharWidths()[last];
        const int justifiedEnd = justified.control.CharX()[last] + justified.control.CharWidths()[last];
        if (paragraphEnd)
            EXPECT_EQ(justifiedEnd, leftEnd) << last;
        else {
            // Stretched to the text width, short of it only by the stretch's truncations.
            EXPECT_GT(justifiedEnd, leftEnd) << last;
            EXPECT_GE(justifiedEnd, wt - 4) << last;
        }
        EXPECT_EQ(right.control.CharX()[last] + right.control.CharWidths()[last], wt - 1) << last;
        lineStart = end;
    }
}

TEST(TextControlLayout, AWordLongerThanTheLineBreaksAtTheLastCharacterThatFits)
{
    Memo memo(QString(60, QLatin1Char('w')), 120, 200);
    memo.Paint(120, 200);
    const std::vector<int> starts = memo.LineStarts();
    ASSERT_FALSE(starts.empty());
    const int first = starts[0];
    const int wt = 120 - 2;
    const auto& x = memo.control.CharX();
    const auto& w = memo.control.CharWidths();
    // Positions start at 1, hence the −1. The last character kept on the first line ends, with 2
    // pixels added, below the width of 118, and the first character of the next line would have
    // reached it. Together the two checks pin the break to one place.
    EXPECT_LT(x[first - 1] - 1 + w[first - 1] + 2, wt);
    EXPECT_GE(x[first - 1] - 1 + w[first - 1] + w[first] + 2, wt);
}

TEST(TextControlLayout, LinesBreakAtTheSameCharactersAtEveryZoom)
{
    const QString text = Words(2000);
    std::vector<std::vector<int>> breaks;
    for (double zoom : {0.5, 1.0, 2.0}) {
        Memo memo(text, 400, 20000);
        memo.Paint(400, 20000, zoom);
        breaks.push_back(memo.LineStarts());
    }
    // With more than a hundred breaks, a small difference in scaled widths has many chances to
    // move one of them.
    ASSERT_GT(breaks[1].size(), 100u);
    EXPECT_EQ(breaks[0], breaks[1]);
    EXPECT_EQ(breaks[2], breaks[1]);
}

TEST(TextControlLayout, ALayoutFromTheChangedParagraphOnEqualsAWholeOne)
{
    const QString text = Words(600);
    for (double zoom : {1.0, 1.5}) {
        SCOPED_TRACE(zoom);
        // This control is painted after each edit, so anything it keeps from an earlier layout has
        // to stay right through the whole chain. The second control gets the final text at once
        // and is painted a single time.
        Memo edited(text, 300, 4000);
        TPVTextControl& c = edited.control;
        c.Alignment = taJustified;
        c.Lend({text, {}, {}});
        c.Prepare();
        edited.Paint(300, 4000, zoom);
        // Edits late in the text, a format change, a deletion and a caret moved back: each followed by a paint.
        c.CaretPos = 2000;
        c.InsertText(QStringLiteral("inserted words\nand a new paragraph "));
        edited.Paint(300, 4000, zoom);
        c.SelStart = 2500;
        c.SelEnd = 2520;
        c.IncreaseFontSize();
        edited.Paint(300, 4000, zoom);
        c.DeleteSelection();
        edited.Paint(300, 4000, zoom);
        c.CaretPos = 3000;
        c.SetParagraphAlignment(taCentred);
        edited.Paint(300, 4000, zoom);
        // No text changes in this step: the caret alone moves, to a place ahead of every edit
        // position above, and its coordinates must still follow.
        c.CaretPos = 1500;
        edited.Paint(300, 4000, zoom);

        Memo whole(QString{}, 300, 4000);
        whole.control.Lend(c.Memo());
        whole.control.Prepare();
        // Memo() hands over the text with its formats, the alignments among them; the caret is set
        // separately, or the caret values could not be compared.
        whole.control.CaretPos = c.CaretPos;
        whole.Paint(300, 4000, zoom);
        EXPECT_EQ(whole.control.CharX(), c.CharX());
        EXPECT_EQ(whole.control.CharY(), c.CharY());
        EXPECT_EQ(whole.control.CaretX, c.CaretX);
        EXPECT_EQ(whole.control.CaretY, c.CaretY);
        EXPECT_EQ(whole.control.CaretHeight, c.CaretHeight);
        EXPECT_EQ(whole.picture.Image(), edited.picture.Image());
    }
}

TEST(TextControlLayout, DrawsGlyphsAndInvertsTheSelection)
{
    Memo memo(QStringLiteral("MMMM MMMM"));
    memo.control.SelStart = 5;
    // SelEnd is one past the last selected character: 5 to 9 takes the second group of four
    // letters and leaves out the space at 4.
    memo.control.SelEnd = 9;
    memo.Paint();
    const QImage& image = memo.picture.Image();
    int dark = 0, darkOnRight = 0;
    // Read after the paint, the x of character 5 divides the plain half from the selected one.
    const int split = memo.control.CharX()[5];
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 150; ++x) {
            if (qGray(image.pixel(x, y)) < 100)
                ++(x < split ? dark : darkOnRight);
        }
    }
    EXPECT_GT(dark, 20);
    // The selected half is white on black: mostly dark.
    EXPECT_GT(darkOnRight, dark);
}

TEST(TextControlEditing, FontSizesStylesAndLengthLimit)
{
    struct Case {
        int height;
        int increased;
        int decreased;
    };
    // The size changes away from or towards zero and keeps its sign: −12 grows to −13 and 12 to
    // 13. No case ends at 0: decreasing −1 passes over it to 1, and from 0 the step goes to 1 or
    // −1.
    for (const Case& c : {Case{-12, -13, -11}, Case{12, 13, 11}, Case{0, 1, -1}, Case{-1, -2, 1}}) {
        TPVTextControl control;
        control.CurrentFormat.FontHeight = c.height;
        control.IncreaseFontSize();
        EXPECT_EQ(control.CurrentFormat.FontHeight, c.increased) << c.height;
        control.CurrentFormat.FontHeight = c.height;
        control.DecreaseFontSize();
        EXPECT_EQ(control.CurrentFormat.FontHeight, c.decreased) << c.height;
    }

    Memo memo(QStringLiteral("abcd"));
    TPVTextControl& c = memo.control;
    c.SelStart = 0;
    c.SelEnd = 1;
    c.ToggleStyle(FontStyleBold);
    // Only the first character is bold now. Toggling all four must clear bold throughout; flipping
    // each character by itself would turn the other three bold.
    c.SelEnd = 4;
    c.ToggleStyle(FontStyleBold);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.GetCharFormat(i)->FontStyle & FontStyleBold, 0) << i;
    EXPECT_EQ(c.CurrentFormat.FontStyle, 0);

    Memo limited(QStringLiteral("abc"));
    // The text is already as long as the limit allows, so the insert returns false and changes
    // nothing.
    limited.control.MaxLength = 3;
    limited.control.CaretPos = 3;
    EXPECT_FALSE(limited.control.InsertChar(QLatin1Char('d')));
    EXPECT_EQ(limited.control.Memo().Text, QStringLiteral("abc"));
}

TEST(TextControlEditing, CompactFormatsKeepsEveryCharactersFormat)
{
    Memo memo(QStringLiteral("abcdef"));
    TPVTextControl& c = memo.control;
    c.SelStart = 0;
    c.SelEnd = 2;
    c.SetBackColor(0x0000FF);
    c.SelStart = 2;
    c.SelEnd = 4;
    c.ToggleStyle(FontStyleItalic);
    c.SelStart = 0;
    c.SelEnd = 2;
    c.SetBackColor(0x00FF00);  // the red record is left unused
    // Copies are kept, not the pointers from GetCharFormat, since compacting may drop or move the
    // records they point to.
    std::vector<TPVCharFormat> before;
    for (int i = 0; i < 6; ++i)
        before.push_back(*c.GetCharFormat(i));
    c.CompactFormats();
    for (const TPVCharFormat& format : c.Memo().Formats)
        EXPECT_NE(format.UseCount, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(c.GetCharFormat(i)->SameFormat(before[i])) << i;
    // Three records remain: the green background for a and b, italic for c and d, and the starting
    // format for e and f.
    EXPECT_EQ(c.Memo().Formats.size(), 3u);
}

TEST(TextControlEditing, BlockInsertKeepsFormatsAndCounts)
{
    Memo memo(QStringLiteral("xy"));
    TPVTextControl& c = memo.control;
    c.CaretPos = 1;
    // One format for each inserted character: formats[1] belongs to the b, which lands at index 2
    // after the x.
    std::vector<TPVCharFormat> formats(3);
    formats[1].FontStyle = FontStyleBold;
    ASSERT_TRUE(c.InsertText(QStringLiteral("ab\n"), &formats));
    EXPECT_EQ(c.Memo().Text, QStringLiteral("xab\ny"));
    EXPECT_EQ(c.CaretPos, 4);
    EXPECT_EQ(c.GetCharFormat(2)->FontStyle, FontStyleBold);
    // UseCount is the number of characters that use a record, so the counts add up to the text's
    // length, 5.
    int total = 0;
    for (const TPVCharFormat& format : c.Memo().Formats)
        total += format.UseCount;
    EXPECT_EQ(total, 5);
    c.SelStart = 1;
    c.SelEnd = 4;
    c.DeleteSelection();
    EXPECT_EQ(c.Memo().Text, QStringLiteral("xy"));
    EXPECT_EQ(c.CaretPos, 1);
}

}  // namespace
