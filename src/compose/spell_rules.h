#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>

// How the spelling checker finds the words of a text: the rules that make it pass over parts of the text that are no
// words, and the walk over the words that remain.

/// A rule that makes the checker pass over a part of the text. The checker asks each rule at every character that
/// is not part of a word yet.
class TParserIgnoreBase {
public:
    virtual ~TParserIgnoreBase() = default;
    /// Whether the rule is asked before the checker's own rules.
    virtual bool ExecuteFirst() const { return false; }
    /// The number of characters from the position on that are no word; 0 when the rule ignores nothing there.
    virtual int IgnoreLength(QStringView text, int position) const = 0;
};

/// Personalization tokens ("%FirstName%", "%Field:Favourite_Colour%") and condition tags ("%CONDITION:Country=Canada%")
/// are no words. A token holds at most 21 characters after its "%", counted afresh after every ":" and "=", and no
/// blank, comma or full stop; "%%" is passed over, and so is a "%" followed by more than five characters to the end
/// of its line.
class TSpellCheckIgnorePersonalizationField : public TParserIgnoreBase {
public:
    bool ExecuteFirst() const override { return true; }
    int IgnoreLength(QStringView text, int position) const override;
};

/// Web and mail addresses: a run without blanks that starts like a web address or holds an "@" before a ".".
class TSpellCheckIgnoreInternetAddress : public TParserIgnoreBase {
public:
    int IgnoreLength(QStringView text, int position) const override;
};

/// A word of a text: where it starts and how many characters it has.
struct WordSpan {
    int Start = 0;
    int Length = 0;
    bool operator==(const WordSpan&) const = default;
};

/// The words of the text from the position on, with the parts that a rule ignores passed over. A word is a run of
/// letters and digits, with apostrophes inside it ("don't"); a position inside a word starts at that word's start.
QList<WordSpan> WordsOf(QStringView text, int from, const QList<const TParserIgnoreBase*>& rules);
/// The first word from the position on; Length 0 when there is none.
WordSpan NextWord(QStringView text, int from, const QList<const TParserIgnoreBase*>& rules);
