#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QPagedPaintDevice;

// Tables and contact cards drawn on pages, for PDF files and the printer. Rows come one at a time and each page is
// drawn as soon as it is full, so that a long list is never held whole. A table whose columns want more room than
// the page has is drawn in a smaller font, so that short values such as e-mail addresses keep to one line.

struct PagedOutputOptions {
    QString Title;   ///< Drawn above the first page's rows; empty for none.
    int Indent = 0;  ///< Blanks before each line of text.
    /// A table of more columns than an upright page takes turns the pages to landscape, when it begins the document:
    /// for a printer whose orientation the user did not choose.
    bool TurnForWideTables = false;
};

class PagedOutput {
public:
    virtual ~PagedOutput() = default;
    /// Starts a table: the captions head it and are repeated at the top of each page.
    virtual void BeginTable(const QStringList& captions) = 0;
    virtual void AddRow(const QStringList& fields) = 0;
    /// One contact card: its lines as HTML ("<B>name</B>", "<HR>" ...), escaped by the caller. A card is never split
    /// across pages unless it is taller than a page.
    virtual void AddCard(const QStringList& htmlLines) = 0;
    /// Draws what is left; false when the device failed.
    virtual bool Finish() = 0;
};

/// Draws on the device, which must stay open until Finish.
std::unique_ptr<PagedOutput> MakePagedOutput(QPagedPaintDevice& device, const PagedOutputOptions& options);
