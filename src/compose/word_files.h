#pragma once

#include <QString>

#include <chrono>

// Word documents opened in the letter editor (as RTF) and in the message editor (as HTML).
//
// The office suite's soffice converts them, started for each document with a profile of its own in a private folder
// of this run: a copy of the suite that the user has open uses another profile, so the conversion never reaches it,
// never waits for it and never closes it. The document is copied into that folder under a name of ours before the
// suite sees it, so that nothing in the user's file name can be taken as an option. The profile forbids the suite to
// fetch what a document links on the network. Every process of a conversion carries a mark of its run in its
// environment, which a process that leaves the suite's process group keeps: when the conversion ends or times out,
// the group and every marked process are stopped.

/// The extension is ".doc" or ".docx", in any case.
bool IsWordFile(const QString& fileName);

class WordFileConverter {
public:
    virtual ~WordFileConverter() = default;
    /// Whether Word documents can be opened at all; the open dialog offers them only then. True when soffice is on the
    /// search path.
    virtual bool Available() const;
    /// Converts the document into the target file: RTF when the target ends ".rtf" (any case), HTML otherwise, with
    /// its pictures as files beside it. The target is written whole or not at all. False with the message that the
    /// caller shows, "An error was encountered converting your Word file: " and the reason, when it cannot.
    virtual bool ConvertWordFile(const QString& document, const QString& target, QString& error);

    /// How long one conversion may run before the suite is stopped.
    std::chrono::milliseconds TimeOut = std::chrono::seconds(120);
};

/// The program's converter: Instance<WordFileConverter>() unless one is provided.
WordFileConverter& WordFiles();
