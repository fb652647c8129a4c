#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// The library's tree of named values: a hash table from keys to owned values, where a value is a text, a 32-bit
// integer, a double, a Boolean, a nested dictionary or a list of values. Picture formats keep their free-form
// metadata in one, store it as the object-notation text of Dump and read it back with Parse, which also reads the
// element notation of a picture's XMP packet into nested dictionaries.
//
// A walk visits the entries by the chain index of their key's hash, each chain in the order of insertion, so that
// Dump writes the same text as ever for the same content. Only chains that hold entries are kept, as a vector sorted
// by chain index: every dictionary asks for 5003 chains, and the element reader makes one or two dictionaries for
// each XMP element, so an array of heads for each would cost 40 KB an element and a walk 5003 steps; most
// dictionaries hold a few entries, which a sorted vector keeps in one small block.
//
// Assign copies the values themselves. A trip through the text would lose what the text form cannot carry: a text
// that ends in a backslash swallows the entries after it, and a double such as 1E20 reads back as the integer 0.

/// A value of a dictionary. Values are owned by the entry, list or dictionary that holds them.
class TPVDictionaryObject {
public:
    virtual ~TPVDictionaryObject() = default;
    /// The name that the text form writes for a value of a kind it has no notation for.
    virtual QString ClassName() const = 0;
    /// A deep copy.
    virtual std::unique_ptr<TPVDictionaryObject> Clone() const = 0;
};

class TPVDictionaryValueWideString final : public TPVDictionaryObject {
public:
    explicit TPVDictionaryValueWideString(QString value = {}) : Value(std::move(value)) {}
    QString ClassName() const override { return QStringLiteral("TPVDictionaryValueWideString"); }
    std::unique_ptr<TPVDictionaryObject> Clone() const override;
    QString Value;
};

class TPVDictionaryValueInteger final : public TPVDictionaryObject {
public:
    explicit TPVDictionaryValueInteger(qint32 value = 0) : Value(value) {}
    QString ClassName() const override { return QStringLiteral("TPVDictionaryValueInteger"); }
    std::unique_ptr<TPVDictionaryObject> Clone() const override;
    qint32 Value;
};

class TPVDictionaryValueDouble final : public TPVDictionaryObject {
public:
    explicit TPVDictionaryValueDouble(double value = 0) : Value(value) {}
    QString ClassName() const override { return QStringLiteral("TPVDictionaryValueDouble"); }
    std::unique_ptr<TPVDictionaryObject> Clone() const override;
    double Value;
};

class TPVDictionaryValueBoolean final : public TPVDictionaryObject {
public:
    explicit TPVDictionaryValueBoolean(bool value = false) : Value(value) {}
    QString ClassName() const override { return QStringLiteral("TPVDictionaryValueBoolean"); }
    std::unique_ptr<TPVDictionaryObject> Clone() const override;
    bool Value;
};

/// A list that owns its items, values of any kind (an item may be null).
class TPVDictionaryList final : public TPVDictionaryObject {
public:
    QString ClassName() const override { return QStringLiteral("TObjectList"); }
    std::unique_ptr<TPVDictionaryObject> Clone() const override;

    void Add(std::unique_ptr<TPVDictionaryObject> item) { Items.push_back(std::move(item)); }
    int Count() const { return static_cast<int>(Items.size()); }
    TPVDictionaryObject* Item(int index) const { return Items.at(static_cast<size_t>(index)).get(); }

    std::vector<std::unique_ptr<TPVDictionaryObject>> Items;
};

/// One entry: keys compare by exact UTF-16 units.
struct TPVDictionaryBucket {
    QString Key;
    std::unique_ptr<TPVDictionaryObject> Value;  ///< May be null.
    std::unique_ptr<TPVDictionaryBucket> Next;   ///< The next entry of the same chain.
};

/// A walk over all entries of a dictionary, through TPVDictionary::MoveNext.
struct TPVStrStrEnumerator {
    qint32 BucketIndex = 0;                  ///< The chain being walked.
    TPVDictionaryBucket* Current = nullptr;  ///< The entry last reached; null before the first.
};

using TPVDictionaryHashFunction = quint32 (*)(QStringView key, quint32 bucketCount);

/// The ELF hash over the key's UTF-16 units, modulo the bucket count; an empty key gives 0.
quint32 DictionaryHash(QStringView key, quint32 bucketCount);
bool IsPrime(quint32 n);
/// 2 when n + 1 is at most 2, else the smallest odd prime above n.
quint32 NextPrime(quint32 n);

/// The bucket count that every dictionary of the library asks for.
inline constexpr quint32 kDictionaryBuckets = 5003;
/// How deeply objects, lists and elements may nest in a text that Parse reads; a deeper text fails the parse, so
/// that neither the readers' recursion nor the freeing of what they built can exhaust the stack.
inline constexpr int kDictionaryMaxDepth = 256;

class TPVDictionary final : public TPVDictionaryObject {
public:
    explicit TPVDictionary(quint32 requestedBuckets = kDictionaryBuckets);
    ~TPVDictionary() override;
    TPVDictionary(const TPVDictionary&) = delete;
    TPVDictionary& operator=(const TPVDictionary&) = delete;

    QString ClassName() const override { return QStringLiteral("TPVDictionary"); }
    std::unique_ptr<TPVDictionaryObject> Clone() const override;

    /// Fixes the chain count (the requested count when it is prime, else the next prime) and the hash; drops every
    /// entry.
    void InitBuckets(quint32 count, TPVDictionaryHashFunction hashFunction);
    /// Frees every entry and its value.
    void Clear();

    /// A present key has its old value freed and replaced; a new key is appended at the tail of its chain.
    void Insert(const QString& key, std::unique_ptr<TPVDictionaryObject> value);
    void InsertString(const QString& key, const QString& text);
    void InsertDictionary(const QString& key, std::unique_ptr<TPVDictionary> dictionary);
    void InsertList(const QString& key, std::unique_ptr<TPVDictionaryList> list);

    /// The value of the key, looked for in the dictionaries nested below when searchNested is set (not in lists).
    /// Null for a key found nowhere when allowMissing is set; otherwise that raises EPVException "Key "%s" not found".
    TPVDictionaryObject* Get(const QString& key, bool allowMissing, bool searchNested) const;
    bool ContainsKey(const QString& key, bool searchNested) const;
    /// The first value of the key that a dictionary among the values holds, in walk order, or null.
    TPVDictionaryObject* FindInChildren(const QString& key) const;
    /// Unlinks the key's entry and answers whether there was one. Without freeValue the value is let go unfreed:
    /// the caller, who holds it from Get, owns it from then on.
    bool Remove(const QString& key, bool freeValue);
    bool IsEmpty() const;

    /// Moves the walk to the next entry, which becomes the enumerator's Current; at the end the enumerator starts
    /// over and the answer is false.
    bool MoveNext(TPVStrStrEnumerator& enumerator) const;

    /// The object-notation text of the whole dictionary, without blanks or line breaks.
    QString Dump() const;
    /// Adds what the text holds, in object or element notation, to the present content; false when the text departs
    /// from the grammar, which keeps everything added before that was noticed.
    bool Parse(const QString& text);
    /// Makes this dictionary a deep copy of the source.
    void Assign(const TPVDictionary& source);

    quint32 BucketCount = 0;
    TPVDictionaryHashFunction HashFunction = DictionaryHash;

private:
    struct Chain {
        quint32 Index;
        std::unique_ptr<TPVDictionaryBucket> Head;
    };

    TPVDictionaryBucket* FindBucket(const QString& key) const;
    /// The first chain whose index is index or above.
    std::vector<Chain>::const_iterator ChainFrom(quint32 index) const;
    std::vector<Chain>::iterator ChainFrom(quint32 index);

    std::vector<Chain> Chains;  ///< The chains that hold entries, by increasing index.
};
