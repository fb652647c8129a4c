#pragma once

#include <QRectF>

class LetterDocument;
class QPagedPaintDevice;
class QPainter;

// A letter laid out on its pages, for printing and for counting pages; the editor's own paged view
// (ui/letters/word_processor.h) follows the same rules. Each page shows the header in its top margin, the body
// between the margins and the footer in its bottom margin; placed pictures are drawn behind or over the text as
// their wrap mode says.

/// The number of pages the body fills on the letter's page.
int LetterPageCount(const LetterDocument& letter);

/// Prints every page of the letter into the device, on which the painter is active: the device's page size and
/// margins are set from the letter's page, and a new page is begun before each page but the job's first.
/// firstPage is true for the job's first page and false afterwards.
void PrintLetterPages(const LetterDocument& letter, QPagedPaintDevice& device, QPainter& painter, bool& firstPage);

/// Paints the body, laid out to the width of the rectangle (in the painter's units, device pixels), inside it;
/// nothing falls outside. For labels.
void PaintLetterInto(const LetterDocument& letter, QPainter& painter, const QRectF& rectangle);
