// The dictionary's text forms read from any text, as UTF-8 or (after a first byte of 1) as raw UTF-16 units: whatever
// it adds must walk, copy and write out again, a copy must write the same text, and the written text must read back
// without harm.
#include "fuzz/fuzz_program.h"
#include "imaging/dictionary.h"

#include <cstdlib>
#include <cstring>

namespace {

int CountEntries(const TPVDictionary& dictionary)
{
    int count = 0;
    TPVStrStrEnumerator walk;
    while (dictionary.MoveNext(walk))
        ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    QString text;
    if (size > 0 && data[0] == 1) {
        text.resize(static_cast<qsizetype>((size - 1) / 2));
        std::memcpy(text.data(), data + 1, static_cast<size_t>(text.size()) * 2);
    } else {
        text = FuzzText(data, size);
    }
    TPVDictionary dictionary;
    dictionary.Parse(text);
    const QString dumped = dictionary.Dump();
    if (dictionary.IsEmpty() != (CountEntries(dictionary) == 0))
        std::abort();

    TPVDictionary copy;
    copy.Assign(dictionary);
    if (copy.Dump() != dumped)
        std::abort();

    TPVDictionary again;
    again.Parse(dumped);
    again.Dump();

    // Every key found by the walk is found by a look-up and leaves with its removal.
    TPVStrStrEnumerator walk;
    QStringList keys;
    while (copy.MoveNext(walk))
        keys << walk.Current->Key;
    for (const QString& key : keys)
        if (!copy.Remove(key, true) || copy.ContainsKey(key, false))
            std::abort();
    if (!copy.IsEmpty())
        std::abort();
    return 0;
}
