#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The thesaurus of the spelling checker: the meanings of a word and the words of like meaning for each.

struct ThesaurusMeaning {
    QString Definition;  ///< such as "(noun) metropolis"
    QStringList Synonyms;
};

class Thesaurus {
public:
    Thesaurus();
    ~Thesaurus();

    /// Opens the thesaurus of the language ("en_US") from the folders, or the system's; false when there is none.
    bool Open(const QString& language, const QStringList& folders = {});
    bool IsOpen() const;
    /// The meanings of the word; its lower-case form is looked up when the word has none. Empty when unknown.
    QList<ThesaurusMeaning> Lookup(const QString& word) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
