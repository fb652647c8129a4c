// The text control's layout and drawing. Every line is laid out twice over the same characters: a measuring pass that
// finds where the line ends and how high it is, and a drawing pass that places (and draws) its characters with the
// line's alignment. The glyphs are recorded with their unzoomed positions and drawn after the layout at the zoom, in
// runs of one format on one baseline, so that the layout is the same at every zoom.
#include "imaging/drawing_canvas.h"
#include "imaging/font_records.h"
#include "imaging/number_helpers.h"
#include "imaging/text_control.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Metrics of one format at zoom 1, filled on first use; an empty Font marks an entry not yet
// computed. The narrow integer types match the per-character caches that the values are copied
// into.
struct Metrics {
    std::uint16_t Height = 0;
    std::uint8_t Leading = 0;
    std::uint8_t Descent = 0;
    std::optional<QFontMetricsF> Font;
};

// A format's font at the current zoom. Raw is made from Font, and glyph indexes looked up in Raw
// are valid only with Raw, so both stay together.
struct DrawFont {
    QFont Font;
    QRawFont Raw;
    double Ascent = 0;
    double Descent = 0;
    double UnderlinePos = 0;
    double LineWidth = 1;
};

Qt::BrushStyle HatchOf(std::uint8_t style)
{
    switch (style) {
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

// Red sits in the low byte of a TColor and blue in the third, the reverse of QRgb: 0x0000FF comes
// out as pure red.
QRgb ToRgb(TColor color)
{
    const TColor c = ColorToRGB(color);
    return qRgb(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF);
}

// Spaces and control characters show only their background. A low surrogate is left out because
// its pair is drawn as a whole from the high surrogate.
bool Drawable(char16_t c)
{
    return c > 32 && c != 127 && !QChar::isLowSurrogate(c);
}

}  // namespace

// One loop serves both passes: while measuring is true it looks for the line's end, then
// startDrawing fixes the alignment and the index goes back to lineStart to place the same
// characters. Nothing but the frame reaches the canvas until the loop has ended.
void TPVTextControl::PaintTo(TPVCanvas& canvas, int x, int y, int width, int height)
{
    if (width <= 1 || height <= 1)
        return;
    CollectedText.clear();
    NeededHeight.reset();
    const QString& text = memo_.Text;
    const int length = TextLength();
    // The caches have one entry more than the text has characters, for the caret position after
    // the last one.
    if (charWidths_.size() != static_cast<std::size_t>(length + 1))
        ResizeCaches();

    // The frame.
    canvas.Pen().SetWidth(1);
    canvas.FontColor() = TextFont.Color;
    canvas.Pen().SetColor(TextFont.Color);
    canvas.Pen().SetStyle(BorderPen.Style);
    if (!DrawingAlpha)
        canvas.Pen().SetColor(BorderPen.Color);
    canvas.Pen().SetMode(pmCopy);
    canvas.Brush().SetColor(BackBrush.Color);
    canvas.Brush().SetStyle(BackBrush.Style);
    // The rectangle is left out only when both fill and border are clear.
    if (BackBrush.Style != bsClear || BorderPen.Style != psClear)
        canvas.Rectangle(x, y, x + static_cast<int>(Round(width * Zoom)), y + static_cast<int>(Round(height * Zoom)));
    canvas.Pen().SetStyle(psSolid);

    // The text area, in text units from the box's corner.
    const int wt = static_cast<int>(width - width * MarginRight / 100 - width * MarginLeft / 100) - 2;
    // Margins are percentages of the box, and the 2 leaves one unit on each side. A height of 100
    // with 10 above and below gives 100 - 10 - 10 - 2 = 78, starting at y0 = 11.
    const int ht = static_cast<int>(height - height * MarginBottom / 100 - height * MarginTop / 100) - 2;
    const int x0 = static_cast<int>(width * MarginLeft / 100) + 1;
    const int y0 = static_cast<int>(height * MarginTop / 100) + 1;
    // A QRect built from two points includes both of them, hence the 1 taken off the right and
    // bottom.
    const QRect clip(
        QPoint(static_cast<int>(x + x0 * Zoom), static_cast<int>(y + y0 * Zoom)),
        QPoint(static_cast<int>(x + x0 * Zoom + wt * Zoom) - 1, static_cast<int>(y + y0 * Zoom + ht * Zoom) - 1));

    const TPVCharFormat single = FormatOf(TextFont, TextBrush, Alignment);
    // Index -1 stands for the single format, so FormatIndexes is not read at all in SingleFormat
    // mode. The metrics and font tables are addressed with index + 1, which gives it slot 0.
    const auto formatIndex = [&](int i) {
        return SingleFormat ? -1 : memo_.FormatIndexes[static_cast<std::size_t>(i)];
    };
    const auto formatOf = [&](int index) -> const TPVCharFormat& {
        return index < 0 ? single : memo_.Formats[static_cast<std::size_t>(index)];
    };

    std::vector<Metrics> metrics(memo_.Formats.size() + 1);
    const auto metricsOf = [&](int index) -> Metrics& {
        Metrics& m = metrics[static_cast<std::size_t>(index + 1)];
        if (!m.Font) {
            m.Font.emplace(CharFormatFont(formatOf(index)));
            // With a fixed height, Leading and Descent stay 0, so the baseline falls on the bottom
            // of the line.
            if (FixedLineHeight != 0) {
                m.Height = static_cast<std::uint16_t>(FixedLineHeight);
            } else {
                const double cell = m.Font->ascent() + m.Font->descent();
                const int pixels = CharFormatFont(formatOf(index)).pixelSize();
                m.Height = static_cast<std::uint16_t>(std::clamp<long long>(Round(cell), 0, 65535));
                // The leading is what the cell has beyond the font's pixel size: a cell of 15 for
                // a pixel size of 13 gives 2. The clamps keep huge fonts from wrapping round in
                // the narrow types.
                m.Leading = static_cast<std::uint8_t>(std::clamp<long long>(std::llabs(Round(cell) - pixels), 0, 255));
                m.Descent = static_cast<std::uint8_t>(std::clamp<long long>(Round(m.Font->descent()), 0, 255));
            }
        }
        return m;
    };

    // A layout in the same box with the same settings starts again at the paragraph of the first change, of the caret
    // and of the selection; the lines before it stay as they were.
    const LayoutKey key{x,         y,           width,        height,      Zoom,           MarginLeft,
                        MarginTop, MarginRight, MarginBottom, LineSpacing, FixedLineHeight};
    const LaidLine* resume = nullptr;
    // CollectedText has just been emptied and must be gathered from the start, and the text font
    // that SingleFormat draws with is not part of the key, so these modes lay out everything
    // again.
    if (laidOut_ == key && !SingleFormat && !CollectText && !AutoHeight && dirtyFrom_ > 0) {
        // The caret is found while the loop passes the characters up to it, so the restart must
        // not lie behind it.
        int from = std::min(dirtyFrom_, CaretPos);
        if (HasSelection())
            from = std::min(from, SelStart);
        for (const LaidLine& line : lines_) {
            if (line.Start > from)
                break;
            // Only a paragraph's first line qualifies, since a change can also move the breaks of
            // wrapped lines before it. In "ab\ncd ef" wrapped before "ef", a change at 6 restarts
            // at 3, not at 6.
            if (line.Start == 0 || text[line.Start - 1] == QLatin1Char('\n'))
                resume = &line;
        }
    }
    std::vector<LaidGlyph>& glyphs = glyphs_;
    LaidLine first;
    if (resume) {
        // The line is copied before the resize because resume points into lines_, and the resize
        // removes that very element. It is appended again below.
        first = *resume;
        lines_.resize(static_cast<std::size_t>(resume - lines_.data()));
        glyphs.resize(first.FirstGlyph);
    } else {
        lines_.clear();
        glyphs.clear();
    }
    // The key stays empty until the layout has run to its end, so a layout that stops early is
    // never resumed.
    laidOut_.reset();
    const int restart = first.Start;

    // Per line.
    int lineStart = first.Start;
    bool measuring = true;
    int acc = 0;
    int cx = 0;
    int cy = first.Cy;
    // A line starts from the heights of the character measured last before it, not from zero. They
    // are taken from the record so that a resumed layout gives the same line heights as a full
    // one.
    int lineHeight = first.Height;
    int maxLeading = first.Leading;
    int maxDescent = first.Descent;
    int breakIndex = -1;
    double stretch = 1.0;
    int drawnTo = 0;
    int lastHeight = first.Height, lastLeading = first.Leading, lastDescent = first.Descent;
    // Stays false only for an empty text, whose caret is placed separately at the end.
    bool measuredAny = restart > 0;
    lines_.push_back({lineStart, cy, lineHeight, maxLeading, maxDescent, glyphs.size()});

    const auto measure = [&](int i) -> int {
        measuredAny = true;
        Metrics& m = metricsOf(formatIndex(i));
        // A width of 0 means not yet measured, so editing has to reset changed characters. A
        // surrogate pair has its whole width on the high half; the low half stays at 0.
        if (charWidths_[i] == 0) {
            const char16_t c = text[i].unicode();
            double advance = 0;
            if (c < 31 || c == 127)
                advance = m.Font->horizontalAdvance(QLatin1Char(' '));
            else if (QChar::isHighSurrogate(c) && i + 1 < length && text[i + 1].isLowSurrogate())
                advance = m.Font->horizontalAdvance(text.mid(i, 2));
            else if (!QChar::isLowSurrogate(c))
                advance = m.Font->horizontalAdvance(text[i]);
            charWidths_[i] = static_cast<std::uint16_t>(std::clamp<long long>(Round(advance), 0, 65535));
        }
        if (charHeights_[i] == 0) {
            charHeights_[i] = m.Height;
            charLeadings_[i] = m.Leading;
            charDescents_[i] = m.Descent;
        }
        // Only the measuring pass may raise the line's heights; in the drawing pass they are
        // final, so all characters of the line share one baseline.
        if (measuring) {
            lineHeight = std::max<int>(lineHeight, charHeights_[i]);
            maxLeading = std::max<int>(maxLeading, charLeadings_[i]);
            maxDescent = std::max<int>(maxDescent, charDescents_[i]);
            lastHeight = charHeights_[i];
            lastLeading = charLeadings_[i];
            lastDescent = charDescents_[i];
        }
        return charWidths_[i];
    };

    // The end is the index after the line's last character, or that of its line feed. The
    // character before it decides the alignment; on an empty text CurrentFormat does.
    const auto startDrawing = [&](int end) {
        stretch = 1.0;
        std::uint8_t alignment = Alignment;
        if (!SingleFormat) {
            const int at = std::max(0, end - 1);
            alignment = at < length ? formatOf(formatIndex(at)).Alignment : CurrentFormat.Alignment;
        }
        int offset = 0;
        if (alignment == taRight || alignment == taCentred || alignment == taJustified) {
            // Finds the last character that counts for the width, passing over one line feed and
            // one space, so that the space at a wrap does not shift the line. Its charX_ still
            // holds the unaligned position from the measuring pass.
            int k = end - 1;
            if (k >= 0 && text[k] == QLatin1Char('\n'))
                --k;
            if (k >= 0 && text[k] == QLatin1Char(' '))
                --k;
            k = std::max(k, 0);
            const int kx = charX_[k];
            const int kw = charWidths_[k];
            if (alignment == taRight) {
                // In a box 102 wide without margins wt is 100. A last character at 61 with width 9
                // gives an offset of 100 - 61 - 9 - 1 = 29; centred, it would be 30 / 2 = 15.
                offset = wt - kx - kw - 1;
            } else if (alignment == taCentred) {
                offset = (wt - kx - kw) / 2;
            } else {
                // The last line of a paragraph or of the text is not stretched. Other justified
                // lines are: with wt 100 and a last character at 61 of width 9, the factor is 100
                // / 71, about 1.41.
                const bool last = k + 1 >= length || (text[k + 1] == QLatin1Char(' ') && k + 2 >= length);
                const bool feed = k + 1 < length && text[k + 1] == QLatin1Char('\n');
                if (!last && !feed && kx + kw + 1 > 0)
                    stretch = static_cast<double>(wt) / (kx + kw + 1);
            }
        }
        measuring = false;
        acc = cx = offset;
        drawnTo = 0;
    };

    const auto nextLine = [&](int start) {
        if (CollectText)
            CollectedText += QLatin1Char('\n');
        // Must come before the heights are set back, as it moves down by the height of the line
        // just finished.
        cy += lineHeight + LineSpacing;
        lineStart = start;
        measuring = true;
        lineHeight = lastHeight;
        maxLeading = lastLeading;
        maxDescent = lastDescent;
        breakIndex = -1;
        acc = cx = drawnTo = 0;
        stretch = 1.0;
        lines_.push_back({lineStart, cy, lineHeight, maxLeading, maxDescent, glyphs.size()});
    };

    bool stopped = false;  // The control grows and paints again.
    int i = lineStart;
    // Runs up to and including length, so that the last line gets its drawing pass and the
    // position after the text is recorded.
    while (i <= length) {
        // Written in both passes: startDrawing needs the unaligned values of the first, and the
        // second replaces them with the aligned ones. They are relative to the box, without x and
        // y.
        charX_[i] = x0 + cx;
        charY_[i] = y0 + cy;
        if (i == length) {
            if (measuring) {
                startDrawing(i);
                i = lineStart;
                continue;
            }
            break;
        }
        const QChar c = text[i];
        if (c == QLatin1Char('\n')) {
            // Measuring the line feed gives a line without other characters a height of its own.
            measure(i);
            if (CaretPos == 0 && i == 0) {
                CaretX = x0;
                CaretY = y0;
                CaretHeight = lineHeight;
            }
            // Puts the caret at the start of the next line for now; characters placed later, up to
            // the caret, move it on.
            if (CaretPos > i) {
                CaretX = x0;
                CaretY = y0 + cy + lineHeight;
                CaretHeight = lineHeight;
            }
            if (measuring) {
                startDrawing(i);
                i = lineStart;
                continue;
            }
            // A line feed at the very end starts no further line. The caret after it has its place
            // on the line below from the step above.
            if (i + 1 == length)
                break;
            nextLine(i + 1);
            i = lineStart;
            continue;
        }
        // The index is not advanced: the same character is taken again as the first of the new
        // line, now measuring.
        if (!measuring && i == breakIndex) {
            nextLine(i);
            continue;
        }
        const int w = measure(i);
        if (measuring) {
            if (cx + w + 2 >= wt) {
                int found = i;
                // Looks back for a space and breaks after it. In "one two three" with the overflow
                // at index 10, the space at 7 puts the break at 8. If the overflowing character is
                // itself a space, it stays on this line; without any space the line breaks at the
                // overflowing character.
                for (int k = i; k > lineStart; --k) {
                    if (text[k] == QLatin1Char(' ')) {
                        found = k + 1;
                        break;
                    }
                }
                breakIndex = found;
                // Not even one character fits, so the layout ends here; going on would start the
                // same line again without end.
                if (breakIndex == lineStart)
                    break;
                startDrawing(breakIndex);
                i = lineStart;
                continue;
            }
        } else {
            // Glyph positions include the box's x and y, unlike charX_ and charY_.
            const int dx = x + x0 + cx;
            const int dy = y + y0 + cy + lineHeight - maxLeading;
            // Only stretching makes acc and cx differ. At a factor of 1.25 a first character of
            // width 8 ends at 8 and the next starts at 10, so a gap of 2 is recorded at 8.
            if (acc != cx && drawnTo < cx)
                glyphs.push_back({x + x0 + drawnTo, dy, i, cx - drawnTo, true});
            glyphs.push_back({dx, dy, i, w, false});
            if (CollectText) {
                // Collecting ends at the first line whose baseline lies below the text area.
                if (dy > y + y0 + ht)
                    break;
                CollectedText += c;
            }
            if (dy + maxDescent > y + y0 + ht && AutoHeight) {
                // The rest of the text has not been laid out, so this height allows for one more
                // line height after the overflowing line, not for the whole text.
                NeededHeight = static_cast<int>((dy + maxDescent + lineHeight) * Zoom);
                stopped = true;
                break;
            }
            if (CaretPos == i) {
                CaretX = x0 + cx;
                CaretY = y0 + cy;
                CaretHeight = lineHeight;
            } else if (CaretPos > i) {
                // The caret follows the right edge of each character before it, which leaves it at
                // the end of the line when it stands on a line feed or after the text.
                CaretX = x0 + cx + w;
                CaretY = y0 + cy;
                CaretHeight = lineHeight;
            }
        }
        acc += w;
        drawnTo = cx + w;
        // The factor is applied to the unstretched sum rather than to each width, so truncation
        // errors do not add up along the line.
        cx = static_cast<int>(acc * stretch);
        ++i;
    }

    // The glyphs, at the zoom.
    RasterCanvas& raster = canvas.GetHandle();
    raster.BeginDraw();
    if (raster.CanPaint() && !glyphs.empty()) {
        QPainter& painter = raster.Painter();
        painter.save();
        painter.setClipRect(clip);
        // What of the text area lies on the picture at all.
        const QRect shown = clip.intersected(
            painter.transform().inverted().mapRect(QRect(0, 0, painter.device()->width(), painter.device()->height())));
        // Sized once and never resized, because runFont keeps pointers to its elements.
        std::vector<std::optional<DrawFont>> fonts(memo_.Formats.size() + 1);
        const auto fontOf = [&](int index) -> DrawFont& {
            std::optional<DrawFont>& font = fonts[static_cast<std::size_t>(index + 1)];
            if (!font) {
                DrawFont made;
                made.Font = CharFormatFont(formatOf(index), Zoom);
                made.Raw = QRawFont::fromFont(made.Font);
                const QFontMetricsF fm(made.Font);
                made.Ascent = fm.ascent();
                made.Descent = fm.descent();
                made.UnderlinePos = fm.underlinePos();
                made.LineWidth = std::max(1.0, fm.lineWidth());
                font = std::move(made);
            }
            return *font;
        };
        // Scales the distance from the box's corner, which itself stays in place: with x 10 and
        // zoom 1.5, 30 becomes 10 + 30 = 40.
        const auto zx = [&](int value) { return x + static_cast<int>((value - x) * Zoom); };
        const auto zy = [&](int value) { return y + static_cast<int>((value - y) * Zoom); };

        // A run of glyphs of one font and colour on one baseline, drawn at the layout's own positions.
        QVector<quint32> runGlyphs;
        QVector<QPointF> runPositions;
        const DrawFont* runFont = nullptr;
        QColor runColour;
        const auto flush = [&] {
            if (runFont && !runGlyphs.isEmpty()) {
                QGlyphRun run;
                run.setRawFont(runFont->Raw);
                run.setGlyphIndexes(runGlyphs);
                run.setPositions(runPositions);
                run.setUnderline(runFont->Font.underline());
                run.setStrikeOut(runFont->Font.strikeOut());
                painter.setPen(runColour);
                // The run's positions are already absolute, hence the zero origin.
                painter.drawGlyphRun(QPointF(0, 0), run);
            }
            runGlyphs.clear();
            runPositions.clear();
            runFont = nullptr;
        };

        for (std::size_t g = 0; g < glyphs.size(); ++g) {
            const LaidGlyph& glyph = glyphs[g];
            const bool selected = SelStart <= glyph.Index && glyph.Index < SelEnd;
            const int index = formatIndex(glyph.Index);
            const TPVCharFormat& format = formatOf(index);
            DrawFont& font = fontOf(index);
            TColor fore = DrawingAlpha ? raster.FontColor : format.FontColor;
            TColor back = DrawingAlpha ? raster.Brush.Color : format.BackColor;
            std::uint8_t backStyle = format.BackStyle;
            // Selected characters get both colours inverted, black on white becoming white on
            // black. The solid style makes the selection visible on characters with a clear
            // background too.
            if (selected) {
                fore = ~ColorToRGB(fore) & 0xFFFFFF;
                back = ~ColorToRGB(back) & 0xFFFFFF;
                backStyle = bsSolid;
            }
            const int px = zx(glyph.X);
            const int py = zy(glyph.Baseline);
            // Lines outside the text area (a long memo in a small window) are laid out but not drawn.
            if (py - font.Ascent > shown.bottom() + 1 || py + font.Descent < shown.top())
                continue;
            int right = zx(glyph.X + glyph.Width);
            // The background reaches at least to the start of the next glyph on the same baseline,
            // so neighbouring cells leave no seam.
            if (!glyph.Gap && g + 1 < glyphs.size() && glyphs[g + 1].Baseline == glyph.Baseline)
                right = std::max(right, zx(glyphs[g + 1].X));
            const QRectF cell(px, py - font.Ascent, right - px, font.Ascent + font.Descent);
            // Backgrounds are painted at once while glyphs wait for flush, so the next cell's
            // background does not cut off a glyph that overhangs its own cell.
            if (backStyle != bsClear)
                painter.fillRect(cell, QBrush(QColor(ToRgb(back)), HatchOf(backStyle)));
            if (glyph.Gap) {
                if (format.FontStyle & (FontStyleUnderline | FontStyleStrikeOut)) {
                    painter.fillRect(QRectF(px, py + font.UnderlinePos, right - px, font.LineWidth),
                                     QColor(ToRgb(fore)));
                }
                continue;
            }
            const char16_t c = text[glyph.Index].unicode();
            if (!Drawable(c))
                continue;
            const int count = QChar::isHighSurrogate(c) && glyph.Index + 1 < length ? 2 : 1;
            quint32 glyphIndex = 0;
            int found = 1;
            // Glyph index 0 is the font's missing glyph. As the variable starts at 0, a failed
            // lookup takes the same fallback.
            font.Raw.glyphIndexesForChars(text.constData() + glyph.Index, count, &glyphIndex, &found);
            const QColor colour(ToRgb(fore));
            if (glyphIndex == 0) {
                // Not in the font: the painter finds a font that has it.
                flush();
                painter.setPen(colour);
                painter.setFont(font.Font);
                painter.drawText(QPointF(px, py), text.mid(glyph.Index, count));
                continue;
            }
            // The font table has one entry per format, so a change of format ends the run. The
            // edges of a selection end it as well when inverting changes the colour.
            if (runFont != &font || runColour != colour)
                flush();
            runFont = &font;
            runColour = colour;
            runGlyphs.append(glyphIndex);
            runPositions.append(QPointF(px, py));
        }
        // Draws the last run, which no later change of format has flushed.
        flush();
        painter.restore();
    }
    raster.EndDraw();

    // The layout is dropped with its key still empty, so the next paint starts from the first
    // character. Caret and positions are not scaled on this path.
    if (stopped) {
        lines_.clear();
        glyphs.clear();
        return;
    }
    laidOut_ = key;
    // Past every index, meaning that nothing has changed; the next paint is then limited only by
    // caret and selection.
    dirtyFrom_ = length + 1;
    if (Zoom != 1.0) {
        // The position after the end as well, so that a click past the text finds it at the zoom. The lines kept from
        // the last layout are at the zoom already.
        for (int k = restart; k <= length; ++k) {
            if (charX_[k] >= 0)  // -1 stays unknown
                charX_[k] = static_cast<int>(charX_[k] * Zoom);
            if (charY_[k] >= 0)
                charY_[k] = static_cast<int>(charY_[k] * Zoom);
        }
        CaretX = static_cast<int>(CaretX * Zoom);
        CaretY = static_cast<int>(CaretY * Zoom);
        CaretHeight = static_cast<int>(CaretHeight * Zoom);
    }
    if (!measuredAny) {
        // With an empty text the caret stands in the corner of the text area, at the pixel size of
        // the text font.
        CaretX = static_cast<int>(x0 * Zoom);
        CaretY = static_cast<int>(y0 * Zoom);
        CaretHeight = static_cast<int>(CharFormatFont(single).pixelSize() * Zoom);
    }
    // Catches a caret below the area where no glyph has overflowed, as after a line feed at the
    // end of the text.
    if (AutoHeight && CaretY + CaretHeight > static_cast<int>(ht * Zoom))
        NeededHeight = CaretY + CaretHeight + maxDescent;
    // Keeps the table in step with the caret, also after a final line feed, where the loop records
    // no position for the end of the text. CaretPos must lie between 0 and the text length.
    charX_[static_cast<std::size_t>(CaretPos)] = CaretX;
    charY_[static_cast<std::size_t>(CaretPos)] = CaretY;
}
