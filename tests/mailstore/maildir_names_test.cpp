#include "mailstore/maildir_names.h"
#include "tests/support/program_test.h"

namespace {

bool HoldsALetter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

TEST(MaildirNames, TheUniquePartAndTheFlagsOfTheNamesThatToolsWrite)
{
    const struct {
        const char* name;
        const char* unique;
        const char* flags;
        const char* readAndFlagged;
        const char* withoutUid;
    } cases[] = {
        // A sync tool's: its number of the message on the server, then the flags.
        {"1700000000.12345_1.host,U=42:2,S", "1700000000.12345_1.host", "S", "1700000000.12345_1.host,U=42:2,FS",
         "1700000000.12345_1.host:2,S"},
        // A server's: size fields, no flags yet.
        {"1700000100.M5P77.host,S=512,W=530:2,", "1700000100.M5P77.host", "", "1700000100.M5P77.host,S=512,W=530:2,FS",
         "1700000100.M5P77.host,S=512,W=530:2,"},
        // Just delivered into "new/": no information at all.
        {"1700000200.M1P2Q3.host", "1700000200.M1P2Q3.host", "", "1700000200.M1P2Q3.host:2,FS",
         "1700000200.M1P2Q3.host"},
        // An old information form: replaced by the current one when flags are set.
        {"1700000300.x.host:1,abc", "1700000300.x.host", "", "1700000300.x.host:2,FS", "1700000300.x.host:1,abc"},
    };
    for (const auto& [name, unique, flags, readAndFlagged, withoutUid] : cases) {
        EXPECT_EQ(MaildirUniquePart(name), unique) << name;
        EXPECT_EQ(MaildirFlags(name), flags) << name;
        EXPECT_EQ(WithMaildirFlags(name, "SFS"), readAndFlagged) << name;
        EXPECT_EQ(WithoutFolderUid(name), withoutUid) << name;
        EXPECT_EQ(MessageEntryID(name), QString("M") + unique) << name;
    }
}

TEST(MaildirNames, EveryEntryIDFitsItsPlaceHoldsALetterAndNoFieldSeparator)
{
    const QString longUnique = QString(200, u'7') + ".host";
    const struct {
        QString entryID;
        QString differentFrom;
    } cases[] = {
        {MessageEntryID("1700000000.1.host,U=1:2,S"), {}},
        {MessageEntryID(longUnique + ":2,S"), MessageEntryID(QString(200, u'7') + ".other")},
        {MessageEntryID("1700000000.a~b.host:2,"), MessageEntryID("1700000000.a~c.host:2,")},
        {MessageEntryID("1234567890"), {}},
        {FolderEntryID({"Lists", "Club"}), FolderEntryID({"Lists.Club"})},
        {FolderEntryID({"Ärger", "Größe"}), {}},
        {FolderEntryID({"a~b"}), FolderEntryID({"a~c"})},
        {FolderEntryID({QString(150, u'x')}), FolderEntryID({QString(151, u'x')})},
        {kTopFolderEntryID, kInboxEntryID},
    };
    for (const auto& [entryID, differentFrom] : cases) {
        EXPECT_LE(entryID.size(), 120) << entryID;
        EXPECT_TRUE(HoldsALetter(entryID)) << entryID;
        EXPECT_FALSE(entryID.contains(u'~') || entryID.contains(u'\n')) << entryID;
        EXPECT_NE(entryID, differentFrom);
    }
    EXPECT_EQ(FolderEntryID({"Lists", "Club"}), "FS/Lists/Club");
}

class MaildirNamesTest : public ProgramTest {};

TEST_F(MaildirNamesTest, NewNamesDifferByTheCounterAndKeepTheHostOutOfTheFlags)
{
    const QString first = NewMaildirFileName(1);
    const QString second = NewMaildirFileName(2);
    EXPECT_NE(MaildirUniquePart(first), MaildirUniquePart(second));
    EXPECT_EQ(MaildirUniquePart(first), first);
    EXPECT_FALSE(first.contains(u'/'));
    // Two stores that count for themselves, at one instant of the stopped clock.
    EXPECT_NE(MaildirUniquePart(NewMaildirFileName(1)), MaildirUniquePart(first));
}

}  // namespace

TEST(MaildirNames, TheOrderOfArrivalComparesTheUnpaddedPartsAsNumbers)
{
    struct Case {
        const char* Earlier;
        const char* Later;
    };
    for (const Case& c : {Case{"1741770000.M12000P7Q2.host", "1741770000.M999000P7Q1.host"},
                          Case{"1741770000.M12000P7Q2.host", "1741770000.M12000P7Q10.host"},
                          Case{"1741770000.9_9.host,U=2:2,", "1741770000.9_10.host,U=3:2,S"},
                          Case{"1741769999.M999999P7Q99.host", "1741770000.M1P7Q1.host"},
                          Case{"1741770000.\u0663_1.host", "1741770000.\u0663_2.host"}}) {
        SCOPED_TRACE(c.Earlier);
        EXPECT_TRUE(MaildirArrivalOrderLess(QString::fromUtf8(c.Earlier), QString::fromUtf8(c.Later)));
        EXPECT_FALSE(MaildirArrivalOrderLess(QString::fromUtf8(c.Later), QString::fromUtf8(c.Earlier)));
    }
}
