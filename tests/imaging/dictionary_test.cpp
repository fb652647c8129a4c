/*
 * Checks a string-keyed dictionary from its hash up to its use of memory. Most cases take one
 * path: a text goes through Parse, values are fetched with Get and cast to the expected kind, and
 * Dump turns the result back into text to compare. Two input notations are covered, one of braces
 * and one of elements, and both fill the same kinds of value. Dump writes entries in hash chain
 * order, so expected strings follow the hash and not the order of the source. The last test reads
 * the process's own memory figures from /proc and therefore depends on Linux.
 */
#include "imaging/dictionary.h"
#include "imaging/library_errors.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The address sanitizer pads every block and keeps freed ones for a while, so the same parse takes a few times the
// memory there; the bound still tells a parse that stays bounded from one that grows with its input.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kMemoryScale = 3;
#else
constexpr qint64 kMemoryScale = 1;
#endif

// Gives null when the value is of another kind, so a fetch through it checks the stored kind as
// well as the value.
template <class Value>
Value* As(TPVDictionaryObject* object)
{
    return dynamic_cast<Value*>(object);
}

// Starts from an empty dictionary on each call and returns the dump even when the parse fails, so
// a caller can see what a broken text left behind. The flag is written only if a pointer was
// passed.
QString Dumped(const QString& text, bool* parsed = nullptr)
{
    TPVDictionary dictionary;
    const bool ok = dictionary.Parse(text);
    if (parsed)
        *parsed = ok;
    return dictionary.Dump();
}

TEST(DictionaryHash, IsTheElfHashOfTheUnitsModuloTheChainsAndChainCountsArePrime)
{
    EXPECT_EQ(DictionaryHash(u"", 5003), 0u);
    EXPECT_EQ(DictionaryHash(u"A", 5003), 65u);
    // Each unit shifts the hash by four bits before it is added: 65 * 16 + 66 = 1106, still below
    // 5003, so the modulo leaves it alone.
    EXPECT_EQ(DictionaryHash(u"AB", 5003), (65u * 16 + 66) % 5003);
    // Eight units push bits into the top nibble, which folds back and is cleared.
    quint32 h = 0;
    // The range over a literal includes its closing zero, which must not be hashed, hence the
    // break.
    for (const char16_t c : u"abcdefghij") {
        if (!c)
            break;
        h = (h << 4) + c;
        // The top nibble is folded into bits 4 to 7 and then cleared, so h stays below 2^28 and
        // the next shift by four loses nothing. A nibble of 0x60000000, for example, is folded in
        // as 0x60.
        if (const quint32 g = h & 0xF0000000u)
            h = (h ^ (g >> 24)) & ~g;
    }
    EXPECT_EQ(DictionaryHash(u"abcdefghij", 5003), h % 5003);
    // A chain count above any possible hash leaves the modulo without effect, which exposes the
    // raw value and its empty top nibble.
    EXPECT_LT(DictionaryHash(u"abcdefghij", 0xFFFFFFFFu), 0x10000000u);

    const struct {
        quint32 n, next;
    } primes[] = {{0, 2}, {1, 2}, {2, 3}, {7, 11}, {5000, 5003}, {5003, 5009}};
    // The result is strictly greater than the argument, even when that is prime itself: 2 gives 3
    // and 5003 gives 5009.
    for (const auto& [n, next] : primes)
        EXPECT_EQ(NextPrime(n), next) << n;
    EXPECT_TRUE(IsPrime(5003));
    EXPECT_FALSE(IsPrime(1));
    EXPECT_EQ(TPVDictionary().BucketCount, 5003u);
    // The requested count is a lower bound: 5000 is raised to the prime 5003.
    EXPECT_EQ(TPVDictionary(5000).BucketCount, 5003u);
}

TEST(DictionaryText, ReadsAndWritesTheObjectNotation)
{
    // The dump is compared for failing texts too. Among the bare values, -1.25e1 is -12.5, and
    // $1F, x10 and -0X10 are hexadecimal for 31, 16 and -16. A bare word that is no number and not
    // exactly true or false reads as 0 and does not fail the parse; a tab before the 5 is enough
    // to cause that.
    const struct {
        const char16_t* text;
        const char16_t* dump;
        bool parses;
    } cases[] = {
        {u"{}", u"{}", true},
        {u"  {\"e\":[]}", u"{\"e\":[]}", true},
        // Repeated keys collect into a list, and extend one that was there.
        {u"{\"a\":1,\"a\":2}", u"{\"a\":[1,2]}", true},
        {u"{\"a\":1,\"a\":2,\"a\":3}", u"{\"a\":[1,2,3]}", true},
        {u"{\"a\":[1,2],\"a\":3}", u"{\"a\":[1,2,3]}", true},
        {u"{\"a\":{\"x\":1},\"a\":{\"x\":2}}", u"{\"a\":[{\"x\":1},{\"x\":2}]}", true},
        // Only an escaped double quote is unescaped; other backslashes stay both ways.
        {u"{\"q\":\"say \\\"hi\\\"\"}", u"{\"q\":\"say \\\"hi\\\"\"}", true},
        {u"{\"p\":\"C:\\dir\\n\"}", u"{\"p\":\"C:\\dir\\n\"}", true},
        // Bare values.
        {u"{\"d\":2.0}", u"{\"d\":2}", true},
        {u"{\"d\":0.5}", u"{\"d\":0.5}", true},
        {u"{\"d\":-1.25e1}", u"{\"d\":-12.5}", true},
        {u"{\"b\":true,\"c\":false}", u"{\"b\":true,\"c\":false}", true},
        {u"{\"b\":True}", u"{\"b\":0}", true},
        {u"{\"t\":\t5}", u"{\"t\":0}", true},
        {u"{\"h\":$1F,\"i\":x10,\"j\":-0X10}", u"{\"h\":31,\"i\":16,\"j\":-16}", true},
        {u"{\"n\":1E20,\"o\":null,\"s\":'x'}", u"{\"n\":0,\"o\":0,\"s\":0}", true},
        {u"{\"m\":}", u"{\"m\":0}", true},
        {u"{\"m\":,\"n\":7}", u"{\"m\":0,\"n\":7}", true},
        {u"{\"a\":1} trailing words", u"{\"a\":1}", true},
        // Failures keep what was added before them.
        {u"[1,2]", u"{}", false},
        {u"plain", u"{}", false},
        {u"", u"{}", false},
        {u"{\"a\":1,\"b\" 2}", u"{\"a\":1}", false},
        {u"{\"a\":1,\"b\":\"cut", u"{\"a\":1,\"b\":\"cut\"}", false},
        {u"{x:1}", u"{\"\":1}", false},
        {u"{\"a\":[1,2 3]}", u"{\"a\":[1,2]}", false},
    };
    for (const auto& c : cases) {
        bool parsed = false;
        EXPECT_EQ(Dumped(QString::fromUtf16(c.text), &parsed), QString::fromUtf16(c.dump))
            << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(parsed, c.parses) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(DictionaryText, ValueKindsThroughTheTextFormAndParseAddsToWhatIsThere)
{
    TPVDictionary dictionary;
    dictionary.Insert("whole", std::make_unique<TPVDictionaryValueDouble>(2.0));
    dictionary.Insert("half", std::make_unique<TPVDictionaryValueDouble>(0.5));
    dictionary.Insert("yes", std::make_unique<TPVDictionaryValueBoolean>(true));
    dictionary.InsertString("quote", "a \"b\"");

    TPVDictionary loaded;
    loaded.InsertString("kept", "x");
    ASSERT_TRUE(loaded.Parse(dictionary.Dump()));
    // The text form has no mark for a double: 2.0 is written as 2 and comes back as an integer,
    // while 0.5 keeps its kind.
    EXPECT_EQ(As<TPVDictionaryValueInteger>(loaded.Get("whole", false, false))->Value, 2);
    EXPECT_EQ(As<TPVDictionaryValueDouble>(loaded.Get("half", false, false))->Value, 0.5);
    EXPECT_TRUE(As<TPVDictionaryValueBoolean>(loaded.Get("yes", false, false))->Value);
    EXPECT_EQ(As<TPVDictionaryValueWideString>(loaded.Get("quote", false, false))->Value, "a \"b\"");
    // Parse merges into the dictionary and does not clear it first, so the entry made before the
    // call is still there.
    EXPECT_NE(loaded.Get("kept", true, false), nullptr);
}

TEST(DictionaryText, TheDumpFollowsTheChainIndexNotTheOrderOfInsertion)
{
    TPVDictionary dictionary;
    // "c", "b" and "a" hash to 99, 98 and 97; U+13EC hashes to 5100, which shares the chain of "a" and so comes
    // before it, having come first.
    const QString colliding(QChar(0x13EC));
    // The key U+13EC lands on chain 97 because 5100 - 5003 = 97. The four keys go in against chain
    // order, so a dump in order of insertion would fail the comparison below.
    for (const QString& key : {QString("c"), QString("b"), colliding, QString("a")})
        dictionary.Insert(key, std::make_unique<TPVDictionaryValueInteger>(key.front().unicode()));
    EXPECT_EQ(dictionary.Dump(), QString("{\"%1\":5100,\"a\":97,\"b\":98,\"c\":99}").arg(colliding));

    TPVStrStrEnumerator walk;
    QStringList keys;
    while (dictionary.MoveNext(walk))
        keys << walk.Current->Key;
    EXPECT_EQ(keys, QStringList({colliding, "a", "b", "c"}));
    // Running off the end resets the enumerator; it does not stay on chain 99, where the last
    // entry was.
    EXPECT_EQ(walk.BucketIndex, 0);
    EXPECT_EQ(walk.Current, nullptr);

    // Removing the head of a chain keeps the rest of it in place.
    EXPECT_TRUE(dictionary.Remove(colliding, true));
    EXPECT_EQ(dictionary.Dump(), "{\"a\":97,\"b\":98,\"c\":99}");
    dictionary.Clear();
    EXPECT_TRUE(dictionary.IsEmpty());
    EXPECT_EQ(dictionary.Dump(), "{}");
}

TEST(DictionaryText, ReadsTheElementNotation)
{
    TPVDictionary dictionary;
    // Attributes, in either kind of quote, become string entries of the element's dictionary. What
    // stands between the tags goes into a nested dictionary under "#content", with its text under
    // "#text".
    ASSERT_TRUE(dictionary.Parse("<?xpacket begin='' id=\"abc\"?>\n"
                                 "<x:meta xmlns:x=\"ns:meta/\" b='2'>  hello &amp; bye \n</x:meta>\n"
                                 "<list><li>one</li><li>two</li><empty/></list>\n"
                                 "<?xpacket end=\"w\"?>"));
    // The packet's two instructions collect into a list under their target.
    const auto* packet = As<TPVDictionaryList>(dictionary.Get("xpacket", false, false));
    ASSERT_NE(packet, nullptr);
    ASSERT_EQ(packet->Count(), 2);
    const auto* begin = As<TPVDictionary>(packet->Item(0));
    EXPECT_EQ(As<TPVDictionaryValueWideString>(begin->Get("id", false, false))->Value, "abc");
    EXPECT_EQ(As<TPVDictionaryValueWideString>(begin->Get("begin", false, false))->Value, "");
    EXPECT_EQ(As<TPVDictionary>(packet->Item(1))->Dump(), "{\"end\":\"w\"}");

    const auto* meta = As<TPVDictionary>(dictionary.Get("x:meta", false, false));
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(As<TPVDictionaryValueWideString>(meta->Get("xmlns:x", false, false))->Value, "ns:meta/");
    EXPECT_EQ(As<TPVDictionaryValueWideString>(meta->Get("b", false, false))->Value, "2");
    const auto* content = As<TPVDictionary>(meta->Get("#content", false, false));
    // The white space around the text is trimmed, but the entity is kept as written and not
    // decoded.
    EXPECT_EQ(content->Dump(), "{\"#text\":\"hello &amp; bye\"}");

    const auto* list =
        As<TPVDictionary>(As<TPVDictionary>(dictionary.Get("list", false, false))->Get("#content", false, false));
    // Sibling elements of one name collect into a list, as repeated keys do in the object
    // notation. The single "empty" element below stays a plain dictionary, and having neither
    // attributes nor content it has no "#content" entry.
    const auto* items = As<TPVDictionaryList>(list->Get("li", false, false));
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(As<TPVDictionary>(items->Item(1))->Dump(), "{\"#content\":{\"#text\":\"two\"}}");
    EXPECT_EQ(As<TPVDictionary>(list->Get("empty", false, false))->Dump(), "{}");

    // A closing name that differs leaves its ">" to be read as text of the element around it.
    TPVDictionary mismatched;
    ASSERT_TRUE(mismatched.Parse("<a><b>t</c></a>"));
    // The nested search reaches the content inside "a". That it holds "b" tells it from the
    // content of "b" itself.
    const auto* around = As<TPVDictionary>(mismatched.Get("#content", false, true));
    EXPECT_EQ(As<TPVDictionaryValueWideString>(around->Get("#text", false, false))->Value, ">");
    EXPECT_NE(around->Get("b", true, false), nullptr);

    // Comments and declarations are no part of the grammar.
    for (const char* text : {"<a><!-- a note --></a>", "<!DOCTYPE x SYSTEM 'y'><a/>", "<a b></a>"}) {
        // The third text fails for another reason than the first two: its attribute has no value.
        TPVDictionary other;
        EXPECT_FALSE(other.Parse(text)) << text;
    }
}

TEST(Dictionary, LooksUpRemovesAndSearchesNestedDictionariesButNotLists)
{
    TPVDictionary dictionary;
    ASSERT_TRUE(dictionary.Parse("{\"top\":1,\"one\":{\"two\":{\"deep\":\"found\"}},\"list\":[{\"hidden\":1}]}"));
    // With the second argument true a missing key gives null, and with false it throws. The third
    // argument extends the search into nested dictionaries.
    EXPECT_EQ(dictionary.Get("deep", true, false), nullptr);
    EXPECT_EQ(As<TPVDictionaryValueWideString>(dictionary.Get("deep", false, true))->Value, "found");
    EXPECT_TRUE(dictionary.ContainsKey("deep", true));
    // The key sits in a dictionary that is an item of a list, and the search does not go into
    // lists.
    EXPECT_FALSE(dictionary.ContainsKey("hidden", true));
    try {
        dictionary.Get("hidden", false, true);
        FAIL() << "a missing key was found";
    } catch (const EPVException& error) {
        EXPECT_EQ(error.Message(), "Key \"hidden\" not found");
    }

    // The pointer is taken before the removal, because Remove with false unlinks the entry without
    // deleting its value. The caller then owns it, so the unique_ptr below must take it over.
    TPVDictionaryObject* value = dictionary.Get("one", false, false);
    EXPECT_TRUE(dictionary.Remove("one", false));
    EXPECT_FALSE(dictionary.ContainsKey("one", false));
    std::unique_ptr<TPVDictionaryObject> kept(value);
    EXPECT_EQ(As<TPVDictionary>(kept.get())->Dump(), "{\"two\":{\"deep\":\"found\"}}");
    EXPECT_FALSE(dictionary.Remove("one", true));

    // Insert replaces the value of a key that exists, whereas Parse would collect both into a
    // list. In the dump "list" comes first because it hashes to chain 922 and "top" to 1566.
    dictionary.Insert("top", std::make_unique<TPVDictionaryValueBoolean>(false));
    EXPECT_EQ(dictionary.Dump(), "{\"list\":[{\"hidden\":1}],\"top\":false}");
}

TEST(Dictionary, AssignCopiesTheValuesThemselves)
{
    TPVDictionary source;
    // In text the last backslash would stand right before the closing quote and be read back as an
    // escaped quote, so the string would run on.
    source.InsertString("path", "C:\\folder\\");  // a text form would lose the entries after it
    // These two would not survive a trip through text either: 1e20 would come back as 0 and 2.0 as
    // an integer. Assign therefore has to copy value by value.
    source.Insert("big", std::make_unique<TPVDictionaryValueDouble>(1e20));
    source.Insert("whole", std::make_unique<TPVDictionaryValueDouble>(2.0));
    source.Insert("none", nullptr);
    auto nested = std::make_unique<TPVDictionary>();
    nested->InsertString("inner", "x");
    auto list = std::make_unique<TPVDictionaryList>();
    list->Add(std::make_unique<TPVDictionaryValueInteger>(-7));
    nested->InsertList("items", std::move(list));
    source.InsertDictionary("nested", std::move(nested));

    TPVDictionary copy;
    copy.InsertString("gone", "y");
    copy.Assign(source);
    EXPECT_EQ(copy.Dump(), source.Dump());
    EXPECT_FALSE(copy.ContainsKey("gone", false));
    EXPECT_EQ(As<TPVDictionaryValueWideString>(copy.Get("path", false, false))->Value, "C:\\folder\\");
    EXPECT_EQ(As<TPVDictionaryValueDouble>(copy.Get("big", false, false))->Value, 1e20);
    EXPECT_EQ(As<TPVDictionaryValueDouble>(copy.Get("whole", false, false))->Value, 2.0);
    // A missing key would throw here, so null means that the entry was copied along with its empty
    // value.
    EXPECT_EQ(copy.Get("none", false, false), nullptr);
    // A deep copy: changing the source leaves the copy as it was.
    As<TPVDictionaryValueWideString>(source.Get("inner", false, true))->Value = "changed";
    EXPECT_EQ(As<TPVDictionaryValueWideString>(copy.Get("inner", false, true))->Value, "x");
    // Assign drops the old entries of its target, as "gone" showed, so assigning a dictionary to
    // itself must not empty it before the copy is made.
    copy.Assign(copy);
    EXPECT_EQ(As<TPVDictionaryValueWideString>(copy.Get("inner", false, true))->Value, "x");
}

// The resident memory at its peak since the last reset.
qint64 PeakResidentKiB()
{
    // The kernel writes a line such as "VmHWM:   12345 kB". Six characters of label are cut off
    // and the first word left is the number. A result of -1 means that the file or the line could
    // not be read.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    return -1;
}

// The resident memory at this moment, in the same unit as the peak, so that the two can be
// subtracted.
qint64 ResidentKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    return -1;
}

void ResetPeakResident()
{
    // Writing 5 makes Linux set the recorded peak back to the current resident size. If the file
    // cannot be opened, the old peak stays.
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

TEST(DictionaryText, LargeAndDeepTextsStayWithinMemory)
{
    const auto repeated = [](const char* piece, int times) {
        QString text;
        text.reserve(static_cast<qsizetype>(qstrlen(piece)) * times);
        for (int i = 0; i < times; ++i)
            text += QLatin1String(piece);
        return text;
    };
    // The 100,000 elements share 1,000 names, so each name occurs 100 times and the parse has to
    // gather long lists under repeated keys.
    QString wide = "<x:meta><rdf:RDF>";
    for (int i = 0; i < 100000; ++i)
        wide += QString("<e%1 a=\"%1\">v</e%1>").arg(i % 1000);
    wide += "</rdf:RDF></x:meta>";

    // The deep texts must be refused without using up memory or the stack. The last case fixes the
    // exact border: kDictionaryMaxDepth + 1 nested objects still parse.
    const struct {
        const char* what;
        QString text;
        bool parses;
    } cases[] = {
        {"100,000 elements", wide, true},
        {"10,000 elements deep", repeated("<a>", 10000) + repeated("</a>", 10000), false},
        {"10,000 objects deep", "{\"a\":" + repeated("{\"a\":", 10000), false},
        {"10,000 lists deep", "{\"a\":" + repeated("[", 10000), false},
        {"objects at the limit",
         repeated("{\"a\":", kDictionaryMaxDepth + 1) + "1" + repeated("}", kDictionaryMaxDepth + 1), true},
    };
    for (const auto& c : cases) {
        // The reset comes before the first reading, so that the difference below covers this case
        // alone and not the peak of an earlier one.
        ResetPeakResident();
        const qint64 before = ResidentKiB();
        {
            // The inner block destroys the dictionary before the peak is read, so memory used
            // while taking it down counts too.
            TPVDictionary dictionary;
            EXPECT_EQ(dictionary.Parse(c.text), c.parses) << c.what;
        }
        const qint64 peak = PeakResidentKiB();
        // Rules out the -1 of a failed reading, which would make the difference meaningless.
        ASSERT_GT(before, 0);
        // The figures are in KiB, so the bound is 100 MiB, or 300 MiB under the address sanitizer.
        EXPECT_LT(peak - before, kMemoryScale * 100 * 1024) << c.what;
    }
}

}  // namespace
