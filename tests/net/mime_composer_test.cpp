#include "foundation/errors.h"
#include "net/mime_composer.h"
#include "net/mime_encoding.h"
#include "tests/support/mail_servers.h"
#include "tests/support/program_test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
class MimeComposerTest : public ProgramTest {
protected:
    /// What an independent parser makes of the message built.
    QJsonObject Parsed()
    {
        mime.Build();
        const QString file = WriteFile("message.eml", "Subject: Test\r\n" + mime.Header() + "\r\n" + mime.Body());
        const QString json = ParseWithPython(file);
        const QJsonObject parsed = QJsonDocument::fromJson(json.toUtf8()).object();
        EXPECT_FALSE(parsed.isEmpty()) << json.toStdString();
        EXPECT_EQ(parsed["defects"].toArray().size(), 0) << json.toStdString();
        return parsed;
    }

    TEmailServerMime mime;
};

TEST_F(MimeComposerTest, NestsOnlyTheContainersThatTheContentNeeds)
{
    const QString picture = WriteFile("logo.png", "\x89PNG picture");
    const QString attachment = WriteFile("report.pdf", "%PDF report");
    const struct {
        bool plain, html, pictures, attachments;
        const char* tree;
    } cases[] = {
        {true, false, false, false, "text/plain"},
        {true, true, false, false, "multipart/alternative(text/plain,text/html)"},
        {true, true, true, false, "multipart/related(multipart/alternative(text/plain,text/html),image/png)"},
        {true, true, false, true, "multipart/mixed(multipart/alternative(text/plain,text/html),application/pdf)"},
        {true, true, true, true,
         "multipart/mixed(multipart/related(multipart/alternative(text/plain,text/html),image/png),application/pdf)"},
        {true, false, false, true, "multipart/mixed(text/plain,application/pdf)"},
        {false, false, false, true, "application/pdf"},
    };
    for (const auto& [plain, html, pictures, attachments, tree] : cases) {
        mime.Reset();
        mime.SetMessageId("example.org");
        if (plain)
            mime.SetPlainText("Plain text");
        if (html)
            mime.SetHtmlText("<p>HTML text</p>");
        if (pictures)
            mime.AddFile(picture, true, "logo");
        if (attachments)
            mime.AddFile(attachment, false);
        const QJsonObject parsed = Parsed();
        EXPECT_EQ(parsed["tree"].toString(), tree);
        EXPECT_TRUE(mime.Header().startsWith("Message-ID: <20250312103000.")) << mime.Header().toStdString();
        EXPECT_EQ(mime.ContentLength, QString::number(mime.Body().size()));
    }
    // The last case: the message is the attachment itself.
    EXPECT_EQ(mime.HeaderValue("Content-Type"), "application/pdf");
    EXPECT_EQ(Parsed()["parts"][0]["base64"].toString(), QByteArray("%PDF report").toBase64());
}

TEST_F(MimeComposerTest, TextsNamesAndPicturesComeBackUnchangedThroughAnotherParser)
{
    mime.Charset = "utf-8";
    const QString plain = "Grüße, Zoë!\nid=42 and a long line: " + QString(120, 'x') + "\nend";
    const QString html = "<p>Grüße, <img src=\"cid:photo\"> ½ & id=42</p>";
    mime.SetPlainText(plain);
    mime.SetHtmlText(html);
    mime.AddFile(WriteFile("Straße Foto?.png", QByteArray(3000, '\xAB')), true, "photo");
    mime.AddFile(WriteFile("Ünïcode report.pdf", "%PDF"), false);
    mime.AddFile(WriteFile("plain.txt", "x"), true);

    const QJsonArray parts = Parsed()["parts"].toArray();
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts[0]["text"].toString(), plain);
    EXPECT_EQ(parts[1]["text"].toString(), html);
    EXPECT_EQ(parts[2]["filename"].toString(), "Straße Foto?.png");
    EXPECT_EQ(parts[2]["cid"].toString(), "<photo>");
    EXPECT_EQ(parts[2]["base64"].toString(), QByteArray(3000, '\xAB').toBase64());
    EXPECT_EQ(parts[3]["cid"].toString(), "<plain.txt>");
    EXPECT_EQ(parts[4]["filename"].toString(), "Ünïcode report.pdf");
    EXPECT_EQ(parts[4]["disposition"].toString(), "attachment");
    // The blank and the question mark are escaped inside the encoded word, in the name and the file name alike.
    const QByteArray body = mime.Body();
    EXPECT_EQ(body.count("\"=?utf-8?Q?Stra=C3=9Fe=20Foto=3F.png?=\""), 2);
}

TEST(QuotedPrintable, EscapesEqualsAndHighBytesAndBreaksSoftlyPastTheLimit)
{
    EXPECT_EQ(QuotedPrintable("a=b\xE9"), "a=3Db=E9");
    const QByteArray hundred(100, 'a');
    const QByteArray encoded = QuotedPrintable(hundred + "\r\n" + hundred);
    EXPECT_EQ(encoded,
              hundred.left(72) + "=\r\n" + hundred.mid(72) + "\r\n" + hundred.left(71) + "=\r\n" + hundred.mid(71));
}

TEST(DecodeTransfer, CopiesSevenBitContentAndRefusesBrokenUucode)
{
    EXPECT_EQ(DecodeTransfer("7bit", "id=42"), "id=42");
    EXPECT_EQ(DecodeTransfer("quoted-printable", "id=3D42=\r\n!"), "id=42!");
    EXPECT_EQ(DecodeTransfer("uucode", "#86)C\n"), "abc");
    EXPECT_THROW(DecodeTransfer("uucode", "#8~)C\n"), EError);
}

TEST(MimeHeaderLines, ReadAndSetValuesAndParametersByName)
{
    TEmailServerPart2 part;
    part.SetHeaderValue("Content-Type", "text/plain");
    part.SetHeaderParameter("content-type", "charset", "\"utf-8\"");
    part.SetHeaderParameter("Content-Type", "name", "\"a;b.txt\"");
    part.SetHeaderValue("CONTENT-TYPE", "text/html");
    part.SetHeaderParameter("Content-Type", "charset", "\"iso-8859-1\"");
    EXPECT_EQ(part.HeaderLines, QStringList{"Content-Type: text/html; charset=\"iso-8859-1\"; name=\"a;b.txt\""});
    EXPECT_EQ(part.HeaderParameter("Content-Type", "NAME"), "a;b.txt");
    EXPECT_EQ(part.HeaderValue("content-type"), "text/html");
    part.SetHeaderValue("Content-Type", "");
    EXPECT_EQ(part.HeaderLines, QStringList());
}

TEST(ContentTypeOfFile, TakesTheTableThenTheSystemDatabase)
{
    const struct {
        const char* name;
        const char* type;
    } cases[] = {{"a.PNG", "image/png"},
                 {"a.ico", "image/vnd.microsoft.icon"},
                 {"a.xhtm", "application/xhtml+xml"},
                 {"a.zip", "application/zip"},
                 {"a.unknownext", "application/octet-stream"},
                 {"noextension", "application/octet-stream"}};
    for (const auto& [name, type] : cases)
        EXPECT_EQ(ContentTypeOfFile(name), type) << name;
}
}  // namespace
