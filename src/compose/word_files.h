#pragma once

#include <QString>

// Word documents opened as messages. Their conversion to HTML comes with later work; until a converter is provided
// the program's default one says that it is not there.

/// The extension is ".doc" or ".docx", in any case.
bool IsWordFile(const QString& fileName);

class WordFileConverter {
public:
    virtual ~WordFileConverter() = default;
    /// Whether Word documents can be opened at all; the open dialog offers them only then.
    virtual bool Available() const { return false; }
    /// Converts the document into an HTML file; false with the reason, which the caller shows, when it cannot.
    virtual bool ConvertWordFile(const QString& document, const QString& htmlFile, QString& error);
};

/// The program's converter: Instance<WordFileConverter>() unless one is provided.
WordFileConverter& WordFiles();
