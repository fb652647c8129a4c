#include "foundation/ini_values.h"
#include "tests/support/program_test.h"

#include <QFile>

namespace {

/// The object as it comes back from its file, which trims blanks around every value.
IniFile Reread(const IniFile& ini)
{
    IniFile reread;
    reread.SetText(ini.ToText());
    return reread;
}

const QString kSmiley = QString::fromUtf8("😀");

}  // namespace

using IniValues = ProgramTest;

TEST_F(IniValues, LongTextsComeBackUnchangedThroughTheFile)
{
    const QString values[] = {
        "",
        " blanks at both ends ",
        "~tildes~",
        QString(1000, 'a'),
        QString(2500, 'b'),
        QString(999, 'c') + kSmiley + QString(1500, 'd'),   // a character across the first cut
        QString(1000, 'e') + "E~N~D" + QString(1000, 'f'),  // a whole chunk that looks like the end sign
        QString(599, 'i') + kSmiley + QString(600, 'j') + "/!/",
        QString(1197, 'k') + "/!/" + QString(597, 'l') + "/!/",  // chunks that end as the end sign does
    };
    for (const QString& value : values) {
        IniFile ini;
        IniWriteLongText(ini, "Message", "Body", value);
        IniWriteMultiLineText(ini, "Message", "Signature", value);
        const IniFile reread = Reread(ini);
        EXPECT_EQ(IniReadLongText(reread, "Message", "Body"), value);
        EXPECT_EQ(IniReadMultiLineText(reread, "Message", "Signature"), value);
        for (const QString& chunk : reread.ReadSection("Message"))
            EXPECT_FALSE(reread.ReadString("Message", chunk).startsWith(QStringView(kSmiley).last(1))) << chunk;
    }

    // Only signatures hold line breaks; the other long values are one line of comma text.
    IniFile ini;
    const QString lines = QString(600, 'g') + "\r\n" + QString(700, 'h') + "\r\n";
    IniWriteMultiLineText(ini, "Message", "Signature", lines);
    EXPECT_EQ(IniReadMultiLineText(Reread(ini), "Message", "Signature"), lines);
}

TEST_F(IniValues, LongTextsAreStoredInChunksWithAnEnd)
{
    const struct {
        QString value;
        QStringList keys;
        const char* lastValue;
    } cases[] = {
        {"", {"Body"}, "E~N~D"},
        {QString(1000, 'a'), {"Body", "Body_2"}, "E~N~D"},
        {QString(2500, 'a'), {"Body", "Body_2", "Body_3", "Body_4"}, "E~N~D"},
    };
    for (const auto& [value, keys, lastValue] : cases) {
        IniFile ini;
        IniWriteLongText(ini, "Message", "Body", value);
        EXPECT_EQ(ini.ReadSection("Message"), keys);
        EXPECT_EQ(ini.ReadString("Message", keys.last()), lastValue);
        if (!value.isEmpty()) {
            EXPECT_EQ(ini.ReadString("Message", "Body"), '~' + value.left(1000) + '~');
        }
    }

    IniFile ini;
    IniWriteMultiLineText(ini, "Profile", "Signature", "Regards,\r\nAnn");
    EXPECT_EQ(ini.ReadSectionValues("Profile"), QStringList({"Signature=~Regards,/-/Ann/!/~"}));
    IniWriteMultiLineText(ini, "Profile", "Signature", "");
    EXPECT_EQ(ini.ReadSectionValues("Profile"), QStringList({"Signature="}));
}

TEST_F(IniValues, AShorterValueLeavesNoChunksOfTheLongerOneBehind)
{
    IniFile ini;
    IniWriteLongText(ini, "Message", "Body", QString(3000, 'a'));
    IniWriteLongText(ini, "Message", "Body", "short");
    IniWriteMultiLineText(ini, "Message", "Signature", QString(1800, 'b'));
    IniWriteMultiLineText(ini, "Message", "Signature", QString(600, 'c'));
    EXPECT_EQ(ini.ReadSection("Message"), QStringList({"Body", "Body_2", "Signature", "Signature_2"}));
    EXPECT_EQ(IniReadMultiLineText(ini, "Message", "Signature"), QString(600, 'c'));
}

TEST_F(IniValues, ReadsLongTextsOfOlderFiles)
{
    // Before the end sign a value ended at its first missing chunk; signatures could end in "e~n~d" or "/!/" of any
    // case.
    IniFile ini;
    ini.SetText("[Message]\nBody=~one~\nSignature=~first/-/~\nSignature_2=~second/!/~\nSignature_3=~never read~\n"
                "Other=~a~\nOther_2=E~N~D\nOther_3=~never read~\n");
    EXPECT_EQ(IniReadLongText(ini, "Message", "Body"), "one");
    EXPECT_EQ(IniReadMultiLineText(ini, "Message", "Signature"), "first\r\nsecond");
    EXPECT_EQ(IniReadMultiLineText(ini, "Message", "Other"), "a");
    EXPECT_EQ(IniReadLongText(ini, "Message", "Missing"), "");
}

TEST_F(IniValues, TypedValuesFallBackToTheDefault)
{
    IniFile ini;
    ini.SetText("[S]\nYes=yes\nMinusOne=-1\nOne=1\nNumber= 42 \nBad=4x\nFloat=1.5\nComma=2,5\nEmpty=\n"
                "Date=2024-02-29 13:45:10\nColor=clRed\n");
    EXPECT_TRUE(IniReadBool(ini, "S", "Yes", false));
    EXPECT_TRUE(IniReadBool(ini, "S", "MinusOne", false));
    EXPECT_FALSE(IniReadBool(ini, "S", "One", false));
    EXPECT_TRUE(IniReadBool(ini, "S", "Missing", true));
    EXPECT_EQ(IniReadInt(ini, "S", "Number", 0), 42);
    EXPECT_EQ(IniReadInt(ini, "S", "Bad", 7), 7);
    EXPECT_EQ(IniReadInt(ini, "S", "Missing", 7), 7);
    EXPECT_EQ(IniReadFloat(ini, "S", "Float", 0), 1.5);
    EXPECT_EQ(IniReadFloat(ini, "S", "Missing", 3.25), 3.25);
    EXPECT_EQ(IniReadDateTime(ini, "S", "Date", {}), DateTime(2024, 2, 29, 13, 45, 10));
    EXPECT_EQ(IniReadDateTime(ini, "S", "Bad", kTestTime), kTestTime);
    EXPECT_EQ(IniReadColor(ini, "S", "Color", Qt::blue), QColor(Qt::red));
    EXPECT_EQ(IniReadStringDef(ini, "S", "Empty", "default"), "default");
    EXPECT_EQ(IniReadStringDef(ini, "S", "Yes", "default"), "yes");

    IniFile written;
    IniWriteBool(written, "S", "B", true);
    IniWriteInt(written, "S", "I", -12);
    IniWriteDateTime(written, "S", "D", DateTime(2025, 1, 2, 3, 4, 5));
    IniWriteColor(written, "S", "C", QColor(Qt::red));
    IniWriteTrimmedString(written, "S", "T", "\t padded \r\n");
    EXPECT_EQ(written.ReadSectionValues("S"),
              QStringList({"B=True", "I=-12", "D=2025-01-02 03:04:05", "C=clRed", "T=padded"}));
}

TEST_F(IniValues, OneShotRoutinesReachTheFileAtOnce)
{
    const QString fileName = Path("Settings.ini");
    EXPECT_EQ(IniReadString(fileName, "Main", "Name", "default"), "default");
    EXPECT_EQ(IniFileReadInt(fileName, "Main", "Count", 5), 5);

    IniWriteString(fileName, "Main", "Name", "News");
    IniFileWriteInt(fileName, "Main", "Count", 12);
    IniFileWriteBool(fileName, "Other", "On", true);
    EXPECT_EQ(ReadFile(fileName), "[Main]\nName=News\nCount=12\n\n[Other]\nOn=True\n");
    EXPECT_EQ(IniReadString(fileName, "main", "name", ""), "News");
    EXPECT_EQ(IniFileReadInt(fileName, "Main", "Count", 5), 12);
    EXPECT_TRUE(IniFileReadBool(fileName, "Other", "On", false));

    // A failure is swallowed.
    IniWriteString(Path("no/such/folder/Settings.ini"), "Main", "Name", "News");
    EXPECT_FALSE(QFile::exists(Path("no/such/folder/Settings.ini")));
}

TEST_F(IniValues, SectionsAsLists)
{
    IniFile ini;
    ini.SetText("[First]\nA=1\n[List]\nx=one\nEmpty=\ny=two\n[Last]\nZ=9\n");
    EXPECT_EQ(IniReadStrings(ini, "List", false, false), QStringList({"one", "two"}));
    EXPECT_EQ(IniReadStrings(ini, "List", true, true), QStringList({"x=one", "Empty=", "y=two"}));

    const QStringList items = {"b=2", "a=1"};
    IniWriteStrings(&items, ini, "List", "Item", true);
    EXPECT_EQ(ini.ReadSectionValues("List"), items);
    IniWriteStrings(&items, ini, "List", "Item", false);
    EXPECT_EQ(ini.ReadSectionValues("List"), QStringList({"Item_1=b=2", "Item_2=a=1"}));
    EXPECT_EQ(ini.ReadSections(), QStringList({"First", "List", "Last"})) << "the section keeps its place";
    IniWriteStrings(nullptr, ini, "List", "Item", false);
    EXPECT_TRUE(ini.ReadSection("List").isEmpty());

    const QString fileName = WriteFile("List.ini", "[One]\nk=v\n[Two]\n");
    QStringList list = {"stale"};
    EXPECT_TRUE(IniReadSectionNames(list, fileName));
    EXPECT_EQ(list, QStringList({"One", "Two"}));
    EXPECT_TRUE(IniFileReadStrings(list, fileName, "One"));
    EXPECT_EQ(list, QStringList({"v"}));
}

TEST_F(IniValues, SafeNames)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"[Group]", "Group"},
        {" /News\r\nLetter/ ", "News__Letter"},
        {"a/b[c]d", "a_b_c_d"},
        {"plain name", "plain name"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(IniSafeName(QString(text)), expected) << text;
}
