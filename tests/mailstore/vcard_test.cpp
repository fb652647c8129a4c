#include "mailstore/vcard.h"
#include "tests/support/program_test.h"

#include <QDir>

namespace {

class VCardTest : public ProgramTest {};

TEST_F(VCardTest, AnUntouchedCardIsWrittenBackByteForByte)
{
    const QStringList fixtures = QDir(SourcePath("tests/mailstore/vcards")).entryList({"*.vcf"}, QDir::Files);
    ASSERT_FALSE(fixtures.isEmpty());
    for (const QString& name : fixtures) {
        const QByteArray original = ReadFile(SourcePath("tests/mailstore/vcards/" + name));
        QByteArray written;
        for (const VCard& card : ReadVCards(original))
            written += WriteVCard(card);
        EXPECT_EQ(written, original) << name.toStdString();
    }
    // Two cards in one file, a byte-order mark, text around them and a card cut off at the end.
    const QList<VCard> cards = ReadVCards("\xEF\xBB\xBFnoise\nBEGIN:VCARD\nVERSION:4.0\nFN:A\nEND:VCARD\n"
                                          "begin:vcard\r\nFN:B\r\nend:vcard\r\nBEGIN:VCARD\nFN:C\n");
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].Text(u"FN"), "A");
    EXPECT_EQ(cards[1].Version, "3.0");
    EXPECT_EQ(WriteVCard(cards[1]), "begin:vcard\r\nFN:B\r\nend:vcard\r\n");

    // A card inside a card, and lines that are no properties, survive too.
    const QByteArray odd = "BEGIN:VCARD\r\nVERSION:2.1\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Inner\r\nEND:VCARD\r\n"
                           "garbage\r\nX-ODD;P=\"unclosed:value\r\nFN:Outer\r\nEND:VCARD\r\n";
    const QList<VCard> nested = ReadVCards(odd);
    ASSERT_EQ(nested.size(), 1);
    EXPECT_EQ(nested[0].Text(u"FN"), "Outer");
    EXPECT_EQ(nested[0].Text(u"X-ODD"), "value");
    EXPECT_EQ(WriteVCard(nested[0]), odd);
}

TEST_F(VCardTest, ValuesWrittenAnewFoldEscapeAndReadBack)
{
    VCard card = ReadVCards("BEGIN:VCARD\r\nVERSION:4.0\r\nEND:VCARD\r\n").first();
    const QString note = QString("Grüße, from the ☃ café; line one\nline two \\ end ").repeated(4);
    card.SetText("NOTE", note);
    VCardProperty& title = card.Ensure("TITLE");
    title.SetParameter("X-SAID", {"he said \"yes\"; then: no", "^caret"});
    title.SetValue(JoinValue({"a;b", "c,d"}, ';'));

    const QByteArray written = WriteVCard(card);
    for (const QByteArray& line : written.split('\n')) {
        EXPECT_LE(line.size(), 76) << line.toStdString();  // 75 bytes and the CR.
        EXPECT_TRUE(QString::fromUtf8(line).toUtf8() == line) << "a fold split a character: " << line.toStdString();
    }
    const VCard read = ReadVCards(written).first();
    EXPECT_EQ(read.Text(u"NOTE"), note);
    EXPECT_EQ(read.Find(u"TITLE")->ParameterValues(u"x-said"), (QStringList{"he said \"yes\"; then: no", "^caret"}));
    EXPECT_EQ(SplitValue(read.Find(u"TITLE")->Value, ';'), (QStringList{"a;b", "c,d"}));

    // 2.1 keeps its own forms: bare types, and quoted-printable for what is not plain ASCII.
    VCard old = ReadVCards("BEGIN:VCARD\r\nVERSION:2.1\r\nTEL;WORK;VOICE:1\r\nEND:VCARD\r\n").first();
    old.Find(u"TEL")->SetValue("2");
    old.SetText("FN", "Zoë\nNew line");
    EXPECT_EQ(WriteVCard(old), "BEGIN:VCARD\r\nVERSION:2.1\r\nTEL;WORK;VOICE:2\r\n"
                               "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Zo=C3=AB=0D=0ANew line\r\nEND:VCARD\r\n");
    EXPECT_EQ(ReadVCards(WriteVCard(old)).first().Text(u"FN"), "Zoë\nNew line");
}

}  // namespace
