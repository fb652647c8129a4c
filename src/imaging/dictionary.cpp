/*
 * Implements a hash table with sparse, sorted chains and the value tree built on it. Insert, Get
 * and Remove hash the key to a chain index, find that chain by binary search and follow its linked
 * entries. Dump, Assign and the nested search all walk through MoveNext, whose enumerator points
 * straight at an entry, so that entry must not be removed during a walk. BucketCount and
 * HashFunction decide where entries lie and may change only while the table is empty.
 */
#include "imaging/dictionary.h"

#include "imaging/dictionary_parser.h"
#include "imaging/library_errors.h"
#include "imaging/number_helpers.h"

#include <algorithm>

namespace {

// Puts a backslash before each quote and copies other characters unchanged, so a"b becomes a\"b.
void AppendEscapedQuotes(QString& out, const QString& text)
{
    for (const QChar c : text) {
        if (c == u'"')
            out += u'\\';
        out += c;
    }
}

// Declared ahead because the two functions call each other for nested dictionaries.
void AppendValueText(QString& out, const TPVDictionaryObject* value);

// A dictionary with the integer 1 under "a" and a list of true and a missing item under "b" gives
// {"a":1,"b":[true,null]}, if the walk meets "a" first.
void AppendDictionaryText(QString& out, const TPVDictionary& dictionary)
{
    out += u'{';
    TPVStrStrEnumerator walk;
    bool first = true;
    while (dictionary.MoveNext(walk)) {
        if (!first)
            out += u',';
        first = false;
        out += u'"';
        AppendEscapedQuotes(out, walk.Current->Key);
        out += QStringLiteral("\":");
        AppendValueText(out, walk.Current->Value.get());
    }
    out += u'}';
}

// The value classes are final and none derives from another, so the order of the type tests does
// not affect the result.
void AppendValueText(QString& out, const TPVDictionaryObject* value)
{
    if (!value) {
        // An entry or item without a value has no notation of its own; "null" reads back as the integer 0, as a
        // missing value does.
        out += QStringLiteral("null");
    } else if (const auto* text = dynamic_cast<const TPVDictionaryValueWideString*>(value)) {
        out += u'"';
        AppendEscapedQuotes(out, text->Value);
        out += u'"';
    } else if (const auto* integer = dynamic_cast<const TPVDictionaryValueInteger*>(value)) {
        out += QString::number(integer->Value);
    } else if (const auto* number = dynamic_cast<const TPVDictionaryValueDouble*>(value)) {
        // Written with a point whatever the user's locale.
        out += FloatToWideStrDot(number->Value);
    } else if (const auto* flag = dynamic_cast<const TPVDictionaryValueBoolean*>(value)) {
        out += flag->Value ? QStringLiteral("true") : QStringLiteral("false");
    } else if (const auto* dictionary = dynamic_cast<const TPVDictionary*>(value)) {
        AppendDictionaryText(out, *dictionary);
    } else if (const auto* list = dynamic_cast<const TPVDictionaryList*>(value)) {
        out += u'[';
        for (size_t i = 0; i < list->Items.size(); ++i) {
            if (i > 0)
                out += u',';
            AppendValueText(out, list->Items[i].get());
        }
        out += u']';
    } else {
        out += value->ClassName();
    }
}

// Frees a chain from its head without a call per entry on the stack, however long it grew.
void FreeChain(std::unique_ptr<TPVDictionaryBucket> head)
{
    // The move empties the old head's Next before that entry is deleted, so each deletion frees
    // one entry and does not run on down the chain.
    while (head)
        head = std::move(head->Next);
}

}  // namespace

// For "ab" the sum goes from 97 to 97 * 16 + 98 = 1650; a following "c" makes it 26499, which
// modulo 5003 gives chain 1484.
quint32 DictionaryHash(QStringView key, quint32 bucketCount)
{
    quint32 h = 0;
    for (const QChar c : key) {
        h = (h << 4) + c.unicode();
        // The top four bits are folded into bits 4 to 7 and then cleared, so the next shift by
        // four pushes no bits out.
        const quint32 g = h & 0xF0000000u;
        if (g != 0) {
            h ^= g >> 24;
            h &= ~g;
        }
    }
    // A count of 0 would otherwise divide by zero.
    return bucketCount == 0 ? 0 : h % bucketCount;
}

bool IsPrime(quint32 n)
{
    if (n < 2)
        return false;
    if (n % 2 == 0)
        return n == 2;
    // The divisor is 64 bits wide because for the largest n it reaches 65537, whose square does
    // not fit 32 bits; wrapped, it would keep the loop going.
    for (quint64 d = 3; d * d <= n; d += 2)
        if (n % d == 0)
            return false;
    return true;
}

quint32 NextPrime(quint32 n)
{
    if (quint64(n) + 1 <= 2)
        return 2;
    // Widened before adding, so that 4294967295 does not wrap to 0. From 5000 the search tries
    // 5001, which is 3 * 1667, and stops at 5003.
    quint64 candidate = quint64(n) + 1;
    if (candidate % 2 == 0)
        ++candidate;
    // The largest prime below 2^32 is 4294967291: past it no chain count can be had, and that one serves.
    while (candidate <= 0xFFFFFFFFu && !IsPrime(static_cast<quint32>(candidate)))
        candidate += 2;
    return candidate > 0xFFFFFFFFu ? 4294967291u : static_cast<quint32>(candidate);
}

std::unique_ptr<TPVDictionaryObject> TPVDictionaryValueWideString::Clone() const
{
    return std::make_unique<TPVDictionaryValueWideString>(Value);
}

std::unique_ptr<TPVDictionaryObject> TPVDictionaryValueInteger::Clone() const
{
    return std::make_unique<TPVDictionaryValueInteger>(Value);
}

std::unique_ptr<TPVDictionaryObject> TPVDictionaryValueDouble::Clone() const
{
    return std::make_unique<TPVDictionaryValueDouble>(Value);
}

std::unique_ptr<TPVDictionaryObject> TPVDictionaryValueBoolean::Clone() const
{
    return std::make_unique<TPVDictionaryValueBoolean>(Value);
}

std::unique_ptr<TPVDictionaryObject> TPVDictionaryList::Clone() const
{
    auto copy = std::make_unique<TPVDictionaryList>();
    copy->Items.reserve(Items.size());
    // Null items are copied as null, so each item keeps its position.
    for (const auto& item : Items)
        copy->Add(item ? item->Clone() : nullptr);
    return copy;
}

TPVDictionary::TPVDictionary(quint32 requestedBuckets)
{
    InitBuckets(requestedBuckets, DictionaryHash);
}

TPVDictionary::~TPVDictionary()
{
    // Freeing through Clear avoids the recursion that the members' own destructors would run
    // through, one call per entry of a chain.
    Clear();
}

std::unique_ptr<TPVDictionaryObject> TPVDictionary::Clone() const
{
    // The count is already prime, so InitBuckets keeps it. The hash function must be set before
    // Assign, because Insert places the entries by it; with both equal, the copy is walked in the
    // same order.
    auto copy = std::make_unique<TPVDictionary>(BucketCount);
    copy->HashFunction = HashFunction;
    copy->Assign(*this);
    return copy;
}

void TPVDictionary::InitBuckets(quint32 count, TPVDictionaryHashFunction hashFunction)
{
    // Entries lie where the old count and hash put them and could not be found under new ones, so
    // they go first.
    Clear();
    // A request for 5000 gives 5003, and a request for 0 gives 2.
    BucketCount = IsPrime(count) ? count : NextPrime(count);
    HashFunction = hashFunction ? hashFunction : DictionaryHash;
}

void TPVDictionary::Clear()
{
    // Each chain leaves the vector before its entries are freed, which happens in a loop rather
    // than by recursion.
    while (!Chains.empty()) {
        auto head = std::move(Chains.back().Head);
        Chains.pop_back();
        FreeChain(std::move(head));
    }
    Chains.shrink_to_fit();
}

// Relies on Chains being sorted by Index. When the index has no chain, the result is the place
// where one belongs, so callers must compare Index themselves.
std::vector<TPVDictionary::Chain>::const_iterator TPVDictionary::ChainFrom(quint32 index) const
{
    return std::lower_bound(Chains.begin(), Chains.end(), index,
                            [](const Chain& chain, quint32 wanted) { return chain.Index < wanted; });
}

std::vector<TPVDictionary::Chain>::iterator TPVDictionary::ChainFrom(quint32 index)
{
    return std::lower_bound(Chains.begin(), Chains.end(), index,
                            [](const Chain& chain, quint32 wanted) { return chain.Index < wanted; });
}

TPVDictionaryBucket* TPVDictionary::FindBucket(const QString& key) const
{
    const quint32 index = HashFunction(key, BucketCount);
    const auto chain = ChainFrom(index);
    if (chain == Chains.end() || chain->Index != index)
        return nullptr;
    // Different keys can share a chain, so the key itself decides.
    for (TPVDictionaryBucket* entry = chain->Head.get(); entry; entry = entry->Next.get())
        if (entry->Key == key)
            return entry;
    return nullptr;
}

void TPVDictionary::Insert(const QString& key, std::unique_ptr<TPVDictionaryObject> value)
{
    const quint32 index = HashFunction(key, BucketCount);
    auto chain = ChainFrom(index);
    // Inserting at the lower bound keeps the vector sorted. It may also move the vector's storage,
    // so the iterator is taken anew from the result.
    if (chain == Chains.end() || chain->Index != index)
        chain = Chains.insert(chain, Chain{index, nullptr});
    // The link points at the owning pointer itself, so the head and the tail of the chain are
    // handled alike.
    std::unique_ptr<TPVDictionaryBucket>* link = &chain->Head;
    while (*link) {
        // Only the value changes; the entry keeps its place in the walk.
        if ((*link)->Key == key) {
            (*link)->Value = std::move(value);
            return;
        }
        link = &(*link)->Next;
    }
    *link = std::make_unique<TPVDictionaryBucket>();
    (*link)->Key = key;
    (*link)->Value = std::move(value);
}

void TPVDictionary::InsertString(const QString& key, const QString& text)
{
    Insert(key, std::make_unique<TPVDictionaryValueWideString>(text));
}

void TPVDictionary::InsertDictionary(const QString& key, std::unique_ptr<TPVDictionary> dictionary)
{
    Insert(key, std::move(dictionary));
}

void TPVDictionary::InsertList(const QString& key, std::unique_ptr<TPVDictionaryList> list)
{
    Insert(key, std::move(list));
}

TPVDictionaryObject* TPVDictionary::Get(const QString& key, bool allowMissing, bool searchNested) const
{
    // A present key settles the search even when its value is null: the result is then null, with
    // no nested search and no exception.
    if (const TPVDictionaryBucket* entry = FindBucket(key))
        return entry->Value.get();
    if (searchNested)
        if (TPVDictionaryObject* found = FindInChildren(key))
            return found;
    if (allowMissing)
        return nullptr;
    throw EPVException(QStringLiteral("Key \"%1\" not found").arg(key));
}

bool TPVDictionary::ContainsKey(const QString& key, bool searchNested) const
{
    // A key that is present with a null value therefore counts as not contained.
    return Get(key, true, searchNested) != nullptr;
}

// Searches depth first: each child looks among its own keys, then in its own children, before the
// next child is tried. Missing keys are allowed in these calls, or the first child without the key
// would throw.
TPVDictionaryObject* TPVDictionary::FindInChildren(const QString& key) const
{
    TPVStrStrEnumerator walk;
    while (MoveNext(walk))
        if (const auto* child = dynamic_cast<const TPVDictionary*>(walk.Current->Value.get()))
            if (TPVDictionaryObject* found = child->Get(key, true, true))
                return found;
    return nullptr;
}

bool TPVDictionary::Remove(const QString& key, bool freeValue)
{
    const quint32 index = HashFunction(key, BucketCount);
    const auto chain = ChainFrom(index);
    if (chain == Chains.end() || chain->Index != index)
        return false;
    std::unique_ptr<TPVDictionaryBucket>* link = &chain->Head;
    while (*link && (*link)->Key != key)
        link = &(*link)->Next;
    if (!*link)
        return false;
    // The entry is taken out of its link first, and its successor then fills the gap, so the rest
    // of the chain stays attached.
    std::unique_ptr<TPVDictionaryBucket> entry = std::move(*link);
    *link = std::move(entry->Next);
    // Releasing the pointer keeps the value alive when the entry is destroyed at the end of this
    // function.
    if (!freeValue)
        (void)entry->Value.release();
    // An empty chain may not stay: IsEmpty looks only at the vector, and MoveNext takes every
    // stored chain to have a head.
    if (!chain->Head)
        Chains.erase(chain);
    return true;
}

bool TPVDictionary::IsEmpty() const
{
    return Chains.empty();
}

bool TPVDictionary::MoveNext(TPVStrStrEnumerator& enumerator) const
{
    if (enumerator.Current && enumerator.Current->Next) {
        enumerator.Current = enumerator.Current->Next.get();
        return true;
    }
    // Before the first entry the search starts at BucketIndex itself, afterwards one above it.
    // With chains 7 and 40 of one entry each, it looks from 0, 8 and 41, and the last finds the
    // end. The cast to quint32 restores indices above the signed range, and the 64-bit sum cannot
    // wrap.
    const quint64 from = quint64(quint32(enumerator.BucketIndex)) + (enumerator.Current ? 1 : 0);
    const auto chain = from > 0xFFFFFFFFu ? Chains.end() : ChainFrom(static_cast<quint32>(from));
    if (chain == Chains.end()) {
        // The reset lets the same enumerator start another walk.
        enumerator = {};
        return false;
    }
    enumerator.BucketIndex = static_cast<qint32>(chain->Index);
    enumerator.Current = chain->Head.get();
    return true;
}

QString TPVDictionary::Dump() const
{
    QString out;
    AppendDictionaryText(out, *this);
    return out;
}

bool TPVDictionary::Parse(const QString& text)
{
    TPVDictionaryParser parser(text);
    parser.ParseInto(*this);
    return !parser.Failed;
}

void TPVDictionary::Assign(const TPVDictionary& source)
{
    // Clear would otherwise free the entries before they are copied.
    if (&source == this)
        return;
    Clear();
    TPVStrStrEnumerator walk;
    // This dictionary keeps its own chain count and hash, so its walk order can differ from the
    // source's when those differ.
    while (source.MoveNext(walk))
        Insert(walk.Current->Key, walk.Current->Value ? walk.Current->Value->Clone() : nullptr);
}
