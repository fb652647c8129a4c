#include "sending/smtp_delivery.h"
#include "tests/support/program_test.h"

namespace {

class SmtpMessage : public ProgramTest {
protected:
    static QByteArray Compose(const TVtMessage& message, const QString& encoding = {})
    {
        SmtpMessageParts parts;
        parts.From = MakeSmtpAddress("list@example.org", "The List");
        parts.To = {"ann@example.org"};
        parts.Subject = message.Subject;
        parts.Message = message;
        parts.TransferEncoding = encoding;
        return ComposeSmtpMessage(parts);
    }

    /// The transfer encoding of the part of this content type.
    static QByteArray EncodingOf(const QByteArray& message, const QByteArray& type)
    {
        QByteArrayList blocks;
        for (qsizetype from = 0; from >= 0;) {
            const qsizetype next = message.indexOf("\r\n--", from);
            blocks.append(message.mid(from, next < 0 ? -1 : next - from));
            from = next < 0 ? -1 : next + 4;
        }
        for (const QByteArray& block : blocks) {
            if (!block.contains("Content-Type: " + type))
                continue;
            const qsizetype line = block.indexOf("Content-Transfer-Encoding: ");
            if (line < 0)
                return "none";
            const qsizetype start = line + 27;
            return block.mid(start, block.indexOf("\r\n", start) - start);
        }
        return "no part";
    }
};

}  // namespace

TEST_F(SmtpMessage, PlainTextIsSevenBitOnlyWhenItsBytesAndLinesAllowIt)
{
    const struct {
        QString body;
        QString override;
        const char* expected;
    } cases[] = {{"id=42 and nothing else", "", "7bit"},
                 {QString::fromUtf8("Grüße aus Köln"), "", "quoted-printable"},
                 {QString(1200, 'a'), "", "quoted-printable"},
                 {QString(998, 'a') + "\r\n" + QString(998, 'b'), "", "7bit"},
                 {"id=42", "base64", "base64"}};
    for (const auto& [body, override, expected] : cases) {
        const QByteArray message = Compose(MakePlainVtMessage("Hello", body), override);
        EXPECT_EQ(EncodingOf(message, "text/plain"), expected) << body.left(20).toStdString();
        if (QByteArray(expected) == "7bit") {
            EXPECT_TRUE(message.contains(body.left(30).toUtf8()));
        }
    }
}

TEST_F(SmtpMessage, AnHtmlMessageKeepsItsPlainAlternativeSevenBitWhereItCan)
{
    const TVtMessage message =
        MakeVtMessage({.Subject = "News", .Body = "<p>id=42</p>", .PlainTextBody = "id=42", .HTML = true});
    const QByteArray text = Compose(message);
    EXPECT_TRUE(text.contains("multipart/alternative"));
    EXPECT_EQ(EncodingOf(text, "text/plain"), "7bit");
    EXPECT_EQ(EncodingOf(text, "text/html"), "quoted-printable");
}

TEST_F(SmtpMessage, DisplayNamesAreEncodedOrQuotedWithTheAddressOutside)
{
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {{"Ann Lee", "Ann Lee <ann@example.org>"},
                 {"Lee, Ann", "\"Lee, Ann\" <ann@example.org>"},
                 {"Zoë Lee", "=?utf-8?Q?"},
                 {"Ann\r\nBcc: Eve", "\"Ann Bcc: Eve\" <ann@example.org>"}};
    for (const auto& [name, expected] : cases) {
        const QByteArray mailbox = HeaderMailbox(MakeSmtpAddress("ann@example.org", QString::fromUtf8(name)), "utf-8");
        EXPECT_TRUE(mailbox.startsWith(expected)) << mailbox.toStdString();
        EXPECT_TRUE(mailbox.endsWith(" <ann@example.org>")) << mailbox.toStdString();
        EXPECT_FALSE(mailbox.contains('\n'));
    }
}
