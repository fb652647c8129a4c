#pragma once

#include "foundation/compound_file_reader.h"
#include "exchange/table_files.h"

#include <QStringList>

#include <functional>
#include <memory>

// Word documents of the older binary kind (".doc"): the reading of their tables and the building of a document
// with one table. Both work on the document's streams ("WordDocument", the table stream, "Data"), which live in a
// compound file.

/// One row of a document's table at the top level: the number of its table, counted from 0 in the order of the
/// document, and the text of each cell. False ends the walk.
using WordRowVisitor = std::function<bool(int table, const QStringList& cells)>;

/// A Word 97 (or later) binary document, read from its streams.
class WordBinaryDocument {
public:
    /// Reads the file information block, the piece table and the paragraph tables; raises EError when the streams
    /// are not a Word document of that kind, when the document is encrypted, or when they are damaged.
    explicit WordBinaryDocument(const NamedStreams& streams);
    ~WordBinaryDocument();
    WordBinaryDocument(const WordBinaryDocument&) = delete;
    WordBinaryDocument& operator=(const WordBinaryDocument&) = delete;

    /// Walks the rows of the tables of the main text (not the headers, notes or text boxes). Cells that span
    /// several columns of their table's grid are followed by empty cells for the columns they cover, and nested
    /// tables are left out of the cells that hold them. Raises EError when the text is damaged.
    void Walk(const WordRowVisitor& visitor) const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

/// Where a document's streams are written, one after another, each in one piece.
class StreamSink {
public:
    virtual ~StreamSink() = default;
    virtual bool BeginStream(const QString& name) = 0;
    virtual bool Write(const QByteArray& bytes) = 0;
};

/// Builds a Word 97 document holding the title as a paragraph (when there is one) and one table, row by row. The
/// text and the paragraph tables grow in temporary files, so memory does not grow with the rows.
class WordDocumentBuilder {
public:
    /// Word's tables hold at most this many columns.
    static constexpr int kMaxColumns = 63;

    explicit WordDocumentBuilder(TableFileOptions options);
    ~WordDocumentBuilder();
    WordDocumentBuilder(const WordDocumentBuilder&) = delete;
    WordDocumentBuilder& operator=(const WordDocumentBuilder&) = delete;

    /// The captions give the table its columns; they are its first row, in bold, when the options want captions.
    bool Begin(const QStringList& captions);
    bool AddRow(const QStringList& fields);
    /// Writes the streams into sink.
    bool Finish(StreamSink& sink);
    QString Error() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
