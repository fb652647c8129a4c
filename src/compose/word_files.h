#pragma once

#include <QString>

// Word documents opened in the letter editor (as RTF) and in the message editor (as HTML).

/// The extension is ".doc" or ".docx", in any case.
bool IsWordFile(const QString& fileName);

class WordFileConverter {
public:
    virtual ~WordFileConverter() = default;
    /// Whether Word documents can be opened at all; the open dialog offers them only then.
    virtual bool Available() const { return false; }
    /// Converts the document into the target file: RTF when the target ends ".rtf" (any case), HTML otherwise. False
    /// with the reason, which the caller shows, when it cannot.
    virtual bool ConvertWordFile(const QString& document, const QString& target, QString& error);
};

/// The program's converter: Instance<WordFileConverter>() unless one is provided.
WordFileConverter& WordFiles();
