/*
 * Looks up words in a MyThes thesaurus, a pair of index and data files, and returns their meanings
 * as Qt strings. Open loads the first readable pair for a language and notes its encoding, which
 * Lookup uses to convert the word and the answers. Until an Open succeeds, Lookup returns nothing.
 */
#include "compose/thesaurus.h"

#include "foundation/debug_log.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <mythes.hxx>

struct Thesaurus::Private {
    std::unique_ptr<MyThes> Thes;
    QByteArray Encoding;
    QString OpenedIndex;
};

Thesaurus::Thesaurus() : d(std::make_unique<Private>()) {}

// Defined here because unique_ptr needs the complete Private to delete it.
Thesaurus::~Thesaurus() = default;

bool Thesaurus::Open(const QString& language, const QStringList& folders)
{
    QStringList search = folders;
    search.append(SharedDataFolder() + "spelling/");
    search += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "mythes", QStandardPaths::LocateDirectory);
    // For "en_US" these are "th_en_US_v2", "th_en_US" and "th_en".
    const QStringList names = {"th_" + language + "_v2", "th_" + language, "th_" + language.section(u'_', 0, 0)};
    // Folders outrank names: "th_en" in an earlier folder wins over "th_en_US_v2" in a later one.
    for (const QString& folder : search)
        for (const QString& name : names) {
            const QString index = QDir(folder).filePath(name + ".idx");
            const QString data = QDir(folder).filePath(name + ".dat");
            if (!QFileInfo(index).isReadable() || !QFileInfo(data).isReadable())
                continue;
            // The same index is already loaded, so a repeated Open costs only the search.
            if (d->Thes && d->OpenedIndex == index)
                return true;
            d->Thes =
                std::make_unique<MyThes>(QFile::encodeName(index).constData(), QFile::encodeName(data).constData());
            const char* encoding = d->Thes->get_th_encoding();
            d->Encoding = encoding ? QByteArray(encoding) : QByteArray("UTF-8");
            d->OpenedIndex = index;
            AddToDebugLog("Thesaurus", "Opened %s", index);
            return true;
        }
    // Closes a thesaurus opened before, so that Lookup does not answer from another language.
    d->Thes.reset();
    d->OpenedIndex.clear();
    return false;
}

bool Thesaurus::IsOpen() const
{
    return d->Thes != nullptr;
}

QList<ThesaurusMeaning> Thesaurus::Lookup(const QString& word) const
{
    QList<ThesaurusMeaning> meanings;
    if (!d->Thes || word.trimmed().isEmpty())
        return meanings;
    QStringEncoder encode(d->Encoding.constData());
    // An encoding name that Qt does not know falls back to UTF-8, here and in decode.
    if (!encode.isValid())
        encode = QStringEncoder(QStringConverter::Utf8);
    const auto decode = [&](const char* text) {
        QStringDecoder decoder(d->Encoding.constData());
        if (!decoder.isValid())
            decoder = QStringDecoder(QStringConverter::Utf8);
        return QString(decoder.decode(QByteArrayView(text))).trimmed();
    };
    for (const QString& form : {word.trimmed(), word.trimmed().toLower()}) {
        const QByteArray bytes = encode.encode(form);
        mentry* entries = nullptr;
        const int count = d->Thes->Lookup(bytes.constData(), int(bytes.size()), &entries);
        for (int i = 0; i < count; ++i) {
            ThesaurusMeaning meaning;
            meaning.Definition = decode(entries[i].defn);
            for (const char* note : {" (generic term)", " (similar term)", " (related term)"})
                meaning.Definition.remove(QString::fromLatin1(note));
            for (int s = 0; s < entries[i].count; ++s) {
                QString synonym = decode(entries[i].psyns[s]);
                // Antonyms are left out whole, while the other notes are only cut from the word.
                if (synonym.contains(QStringLiteral("(antonym)")))
                    continue;
                synonym.remove(QStringLiteral(" (generic term)")).remove(QStringLiteral(" (similar term)"));
                synonym.remove(QStringLiteral(" (related term)"));
                // Skips the looked-up word itself in any case, and repeats within a meaning.
                if (!synonym.isEmpty() && synonym.compare(form, Qt::CaseInsensitive) != 0 &&
                    !meaning.Synonyms.contains(synonym))
                    meaning.Synonyms.append(synonym);
            }
            meanings.append(meaning);
        }
        // MyThes allocated the entries; they are released only after their texts have been copied
        // into QStrings.
        if (count > 0)
            d->Thes->CleanUpAfterLookup(&entries, count);
        // Stops at the first form with meanings, or when the word was lower-case already and a
        // second lookup would be the same.
        if (!meanings.isEmpty() || form == word.trimmed().toLower())
            break;
    }
    return meanings;
}
