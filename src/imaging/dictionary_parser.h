#pragma once

#include <QString>

#include <memory>

class TPVDictionary;
class TPVDictionaryList;
class TPVDictionaryObject;

// The reader behind TPVDictionary::Parse. It reads two notations: the object notation that Dump writes (braces,
// brackets, quoted keys and texts, bare numbers and Booleans), and an element notation of angle-bracket elements with
// attributes, as a picture's XMP packet holds it, which becomes nested dictionaries. Keys met twice at one level
// collect into a list. Neither notation decodes character entities, and comments, declarations and character-data
// sections are no part of the element grammar. Both readers recurse, and fail past kDictionaryMaxDepth levels.

enum class TPVParseMode : quint8 { pmObjectNotation = 0, pmElementNotation = 1 };

class TPVDictionaryParser {
public:
    /// Chooses the notation by the first non-blank character, and fails at once when it is neither "{" nor "<".
    explicit TPVDictionaryParser(const QString& text);

    void ParseInto(TPVDictionary& dictionary);
    void Fail();

    QString Text;
    qsizetype TextLength = 0;
    qsizetype Position = 1;  ///< 1-based index of the next unit to read.
    bool Failed = false;     ///< Set as soon as the text departs from the grammar; never cleared.
    TPVParseMode Mode = TPVParseMode::pmObjectNotation;

private:
    bool AtEnd() const { return Position > TextLength; }
    QChar NextChar();
    QChar CurrentChar() const;
    void SkipBlanks();
    QChar NextNonBlank();
    QChar PeekNonBlank();
    QString ReadToken();
    QString ReadQuoted();
    bool IsDelimiter(QChar c) const;

    void ParseObjectBody(TPVDictionary& dictionary);
    std::unique_ptr<TPVDictionaryObject> ParseValue();
    std::unique_ptr<TPVDictionaryObject> ParseStringValue();
    std::unique_ptr<TPVDictionaryList> ParseArray();
    std::unique_ptr<TPVDictionaryObject> ParseBareValue();

    void ParseElementContent(TPVDictionary& dictionary);
    std::unique_ptr<TPVDictionary> ParseElementAttributes();

    /// Enters one more level of nesting; false, failing the parse, past the limit.
    bool Enter();

    int Depth = 0;
};

/// Adds the value under the key; a key that the dictionary (not one below it) already holds gets a list of its values
/// in the order met, and a first value that was itself a list is extended.
void AddOrCollect(TPVDictionary& dictionary, const QString& key, std::unique_ptr<TPVDictionaryObject> value);
