#pragma once

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QTextFormat>

#include <algorithm>
#include <cmath>

class LetterDocument;
class QPagedPaintDevice;
class QPainter;
class QTextBlock;
class QTextDocument;
struct LetterPageSetup;

// A letter laid out on its pages, for printing and for counting pages; the editor's own paged view
// (ui/letters/word_processor.h) paints its pages with the same routine, so a letter prints as it shows. Each page
// shows the header in its top margin, the body between the margins and the footer in its bottom margin; placed
// pictures are drawn behind or over the text as their wrap mode says, those of the header and footer on every page.
//
// Text flows round a picture placed on its paragraph "Beside text" or "Surround with text" by the layout's own
// floats: the picture's object character refers to a float frame (QTextCursor::insertImage with a side), so that
// QTextDocument's layout keeps the lines clear of it, on every device alike. The placement itself stays on the
// picture's format properties, which are what the files keep; FlowPictures gives each such picture the float that
// its properties ask for. The float stands at the side of the column nearer the picture's centre and reaches from
// that edge, and from the top of the line holding the picture, to the picture's far edges, so the picture stands at
// its offsets with the text beside it on the other side only. QTextDocument's lines are single runs between the
// floats, so "Surround with text" keeps text to one side of the picture too, and a picture on the page ("Centered in
// page") cannot be a float: it is drawn over the text at its offsets.
//
// The body is paginated by QTextDocument itself: its page size is the area inside the margins and its own margin is
// 0, so page k holds the layout's band [k * height, (k + 1) * height), and lines, table rows and manual page breaks
// (PageBreak_AlwaysBefore and PageBreak_AlwaysAfter) fall as the layout puts them. The margins are left to the
// painting, which keeps the document's root frame, and with it the undo stack and the modified flag, untouched.

/// A letter's page in the units of a layout device (device pixels at its resolution).
struct LetterPageMetrics {
    qreal UnitsPerTwip = 96.0 / 1440.0;
    QSizeF Paper;
    /// The area inside the margins, on the paper.
    QRectF Body;
    /// Where the header begins and the footer ends, from the paper's top edge.
    qreal HeaderTop = 0;
    qreal FooterBottom = 0;

    qreal FromTwips(qreal twips) const { return twips * UnitsPerTwip; }
    /// The page, from 0, of a height in the laid-out body. The layout keeps positions in 64ths of a unit, so a line
    /// that starts a page may stand a hair above the page's exact start.
    int PageOf(qreal y) const
    {
        return Body.height() > 0 ? std::max(0, int(std::floor((y + 1.0 / 16) / Body.height()))) : 0;
    }
};

/// The page at the resolution; a body narrower or lower than a tenth of an inch is widened to that, so that the
/// layout always has room.
LetterPageMetrics MeasureLetterPage(const LetterPageSetup& page, qreal dpi);

/// The resolution a document is laid out at: its layout's paint device, else the screen's.
qreal LayoutResolution(const QTextDocument& document);

/// Readies a document for the letter's layout at the resolution: no margin of its own, the page size (a height of
/// -1 for an endless page), pictures sized for the resolution, placed pictures taking no room in their line, and
/// flowing pictures given their floats (FlowPictures).
void PrepareLetterLayout(QTextDocument& document, const QSizeF& pageSize, qreal dpi);

/// Whether a picture's format places it away from the text flow, drawn at its offset and taking no room: "Behind
/// text", "No alignment" and "Centered in page" (whose offsets centre it when it is placed so).
bool IsPlacedPicture(const QTextFormat& format);
/// Whether text flows round the picture: placed on its paragraph "Beside text" or "Surround with text".
bool IsFlowingPicture(const QTextFormat& format);
/// Gives every flowing picture of a document readied for the letter's layout a float on the side of the column its
/// offset is nearer; a picture that already has the right one keeps it. The change joins the document's last undo
/// step, and the modified flag stays. Whether anything changed.
bool FlowPictures(QTextDocument& document);
/// QTextDocument's layout keeps every float it has placed, also once the picture is gone (deleted, undone, or given a
/// float on the other side), and keeps the text clear of its room: this makes it forget those, and lays the document
/// out again when there were any. FlowPictures does it after its own change; an editor does it after every change.
/// Whether there were any.
bool ForgetRemovedFloats(QTextDocument& document);
/// Notes the floats that are in the document now, so that ForgetRemovedFloats knows them when they are removed
/// later. An editor that may make several changes before it calls that (undo and redo steps in a row) calls this as
/// each change is made; it does not change the document.
void NoteFloats(QTextDocument& document);

/// A placed picture where the layout puts it.
struct PlacedPicture {
    int Position = -1;  ///< Of its object character in the document.
    int Page = 0;       ///< Counted from 0.
    QRectF Rect;        ///< On that page's paper.
    bool BehindText = false;
    /// Text flows round it: the layout draws it in its float, and it is listed to be found and moved.
    bool Flowing = false;
    QImage Image;
};

/// The format of the character at the position as the layout sees it: a picture's float included, which
/// QTextCursor::charFormat() leaves out.
QTextCharFormat CharacterFormat(const QTextDocument& document, int position);

/// The placed pictures of a laid-out body, in document order.
QList<PlacedPicture> PlacedPictures(const QTextDocument& body, const LetterPageMetrics& metrics);

/// The offset in twips (ObjectOffsetX, ObjectOffsetY) that puts a placed picture's top left corner at the point on
/// its page's paper. A flowing picture's is measured across from the column's left edge and down from its float's
/// top, never above or left of them.
QPointF PlacedPictureOffset(const QTextDocument& body, const LetterPageMetrics& metrics, int position,
                            const QPointF& paperPoint);

/// Where a block's lines are measured from in the document (QTextLine::y() and x() add to it), and the rectangle
/// its lines fill.
QPointF BlockOriginInDocument(const QTextDocument& document, const QTextBlock& block);
QRectF BlockRectInDocument(const QTextDocument& document, const QTextBlock& block);

/// The number of pages of a laid-out body.
int LaidOutPageCount(const QTextDocument& body, const LetterPageMetrics& metrics);

/// What a page shows beside the letter itself. The editor fills it; printing leaves it empty.
struct LetterPageView {
    /// The body's cursor and selections; null paints neither.
    const QAbstractTextDocumentLayout::PaintContext* BodyContext = nullptr;
    bool Margins = false;            ///< A thin frame round the body.
    bool SpecialCharacters = false;  ///< Paragraph marks, tabs and blanks.
    bool FoldMark = false;           ///< On the first page.
    bool HeaderAndFooter = true;
    bool Paper = true;  ///< Fill the paper with its colour.
    QList<PlacedPicture> Pictures;
};

/// Paints one page of a laid-out letter. The painter's coordinates are the paper's in the layout's units; header
/// and footer are laid out to the body's width at the same resolution.
void PaintLetterPage(QPainter& painter, const LetterPageSetup& page, const QTextDocument& body,
                     const QTextDocument& header, const QTextDocument& footer, const LetterPageMetrics& metrics,
                     int pageIndex, const LetterPageView& view);

/// The number of pages the body fills on the letter's page.
int LetterPageCount(const LetterDocument& letter);

/// Gives the device the letter's paper size and margins. Printing does it before every page but the job's first;
/// the job's first page takes it when this is called before the painter begins.
void SetLetterPageLayout(QPagedPaintDevice& device, const LetterPageSetup& page);

/// Prints every page of the letter into the device, on which the painter is active: the device's page size and
/// margins are set from the letter's page, and a new page is begun before each page but the job's first.
/// firstPage is true for the job's first page and false afterwards.
void PrintLetterPages(const LetterDocument& letter, QPagedPaintDevice& device, QPainter& painter, bool& firstPage);

/// Paints the body, laid out to the width of the rectangle (in the painter's units, device pixels), inside it;
/// nothing falls outside. For labels.
void PaintLetterInto(const LetterDocument& letter, QPainter& painter, const QRectF& rectangle);
