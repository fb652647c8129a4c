/*
 * Feeds hand-written mail texts to ReadMimeMessage and checks the MimeMessage that comes back,
 * then what TextsOf, ReportTextOf and SaveAttachment make of its parts. Multipart wraps raw parts
 * into a message and Kinds flattens the parsed parts into strings, so a test can compare kind,
 * type, file name and order in one step. Tables of cases carry the variants, and each row's first
 * texts name it in a failure. The parser runs in memory; files appear just where attachments are
 * saved, below the folder that Path gives.
 */
#include "net/mime_message.h"
#include "tests/support/program_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
/// A multipart message of these parts, each a header block, an empty line and a body.
QByteArray Multipart(const QByteArray& type, const QList<QByteArray>& parts, const QByteArray& header = {})
{
    // The outer boundary is fixed at b1, so a nested multipart among the parts has to bring a
    // different one, as b2 and inner do below. The line "preamble" stands before the first
    // delimiter, where MIME readers must ignore it; if it were read as a part, the comparisons of
    // Kinds would show an extra entry.
    QByteArray message = "From: ann@example.org\r\nSubject: Parts\r\n" + header +
                         "MIME-Version: 1.0\r\nContent-Type: " + type + "; boundary=\"b1\"\r\n\r\npreamble\r\n";
    // The line end added after a part belongs to the next delimiter, not to the part. A part that
    // ends in "Second" therefore reads back as "Second", without CRLF.
    for (const QByteArray& part : parts)
        message += "--b1\r\n" + part + "\r\n";
    return message + "--b1--\r\n";
}

QStringList Kinds(const MimeMessage& message)
{
    // One string for each part: "attachment image/png" for a part without a name, "attachment
    // application/pdf Bericht für März.pdf" for one with a name. Multipart containers do not show
    // up, since the parser lists just the leaves.
    QStringList kinds;
    for (const MimePart& part : message.Parts)
        kinds.append((part.Kind == MimePartKind::Text ? "text " : "attachment ") + part.ContentType +
                     (part.FileName.isEmpty() ? "" : " " + part.FileName));
    return kinds;
}

class MimeMessageTest : public ProgramTest {};

TEST_F(MimeMessageTest, ReadsNonAsciiHeadersAsOneLineTextsWithOneEntryForEachMailbox)
{
    // Each header holds one difficulty: a base64 word in From, a comma inside quotes and a folded
    // line with a group in To, two adjacent encoded words in Subject. The body is quoted-printable
    // in Latin-1, where =F6 is "ö" and the "=" at a line's end joins "a" and "nd" to "and".
    const MimeMessage message = ReadMimeMessage(
        "From: =?utf-8?b?SsO8cmdlbiBNw7xsbGVy?= <juergen@example.org>\r\n"
        "To: \"Doe, Jane\" <jane@example.org>, =?iso-8859-1?q?Ren=E9?= <rene@example.org>,\r\n"
        " Team: ann@example.org, bob@example.org;\r\n"
        "Cc: cy@example.org\r\n"
        "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe_aus_K=C3=B6ln?= =?utf-8?q?_und_mehr=0D=0ABcc:_eve@example.org?=\r\n"
        "Date: Wed, 12 Mar 2025 10:30:00 +0000\r\n"
        "X-Mailer-UID: UID42\r\n"
        "Content-Type: text/plain; charset=iso-8859-1\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "\r\n"
        "Sch=F6ne Gr=FC=DFe =3D a=\r\n"
        "nd more\r\n");
    // White space between two encoded words is dropped, so the space after "Köln" comes from the
    // "_" that starts the second word. The encoded CR and LF turn into one space each, which keeps
    // "Bcc:" inside the subject instead of starting a header line.
    EXPECT_EQ(message.Subject, "Grüße aus Köln und mehr  Bcc: eve@example.org");
    EXPECT_EQ(message.From, (MailboxAddress{"Jürgen Müller", "juergen@example.org"}));
    EXPECT_EQ(message.From.Text(), "Jürgen Müller <juergen@example.org>");
    // The quoted comma does not split "Doe, Jane", and the group "Team" vanishes while its two
    // members stay, with empty names. That makes four mailboxes out of three comma-separated
    // entries.
    EXPECT_EQ(message.To, (QList<MailboxAddress>{{"Doe, Jane", "jane@example.org"},
                                                 {"René", "rene@example.org"},
                                                 {"", "ann@example.org"},
                                                 {"", "bob@example.org"}}));
    EXPECT_EQ(message.Cc, (QList<MailboxAddress>{{"", "cy@example.org"}}));
    // The header gives the time in UTC and the message holds it as local time, so the expected
    // value is converted too and the test passes in any time zone.
    EXPECT_EQ(message.Date, DateTime(QDateTime(QDate(2025, 3, 12), QTime(10, 30), Qt::UTC).toLocalTime()));
    // Header names are found without regard to case: the message writes X-Mailer-UID.
    EXPECT_EQ(message.Header("x-mailer-uid"), "UID42");
    EXPECT_EQ(message.CharSet, "iso-8859-1");
    // An ASSERT, because Parts[0] is indexed next and must exist.
    ASSERT_EQ(Kinds(message), QStringList{"text text/plain"});
    // Decoded once: "=3D" is a plain "=" in the text and stays one.
    EXPECT_EQ(message.Parts[0].Text, "Schöne Grüße = and more\r\n");
    EXPECT_EQ(TextsOf(message, false).PlainBody, "Schöne Grüße = and more\r\n");
}

TEST_F(MimeMessageTest, TellsTextPartsFromAttachmentsInTheOrderOfTheMessage)
{
    // Six parts go in, and the first is a multipart/alternative of two texts, so seven entries
    // come out. The last literal is split before its "e" because a hex escape takes in as many hex
    // digits as follow: "\xdfe" would be one escape.
    const MimeMessage message = ReadMimeMessage(Multipart(
        "multipart/mixed",
        {"Content-Type: multipart/alternative; boundary=\"b2\"\r\n\r\n"
         "--b2\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nPlain\r\n"
         "--b2\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>HTML</p>\r\n--b2--",
         "Content-Type: text/plain\r\nContent-Disposition: attachment\r\n\r\nAttached without a name",
         "Content-Type: application/pdf; name=\"=?utf-8?q?Bericht_f=C3=BCr_M=C3=A4rz.pdf?=\"\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQK",
         "Content-Type: image/png\r\nContent-ID: <logo@example.org>\r\nContent-Transfer-Encoding: base64\r\n\r\n"
         "iVBORw0KGgo=",
         "Content-Type: text/plain; charset=windows-1252\r\n\r\nSignature \x96 \x80",
         "Content-Type: text/plain; charset=no-such-set\r\n\r\nUnknown set: Gr\xfc\xdf"
         "e"}));
    // A text type alone makes a text part; a disposition of "attachment" turns the second
    // text/plain into an attachment even without a name. The PDF and the PNG are attachments
    // although neither has a disposition, and the PNG has no name to show after its type.
    EXPECT_EQ(Kinds(message), QStringList({"text text/plain", "text text/html", "attachment text/plain",
                                           "attachment application/pdf Bericht für März.pdf", "attachment image/png",
                                           "text text/plain", "text text/plain"}));
    EXPECT_EQ(message.Parts[3].Data, "%PDF-1.4\n");
    // The angle brackets around the Content-ID are removed, which leaves the form that a "cid:"
    // link in HTML uses.
    EXPECT_EQ(message.Parts[4].ContentId, "logo@example.org");
    // In windows-1252 the bytes 0x96 and 0x80 are the dash and the euro sign; read as Latin-1 they
    // would be control characters.
    EXPECT_EQ(message.Parts[5].Text, "Signature – €");
    // A charset that nobody knows does not lose the text: the bytes 0xFC and 0xDF still come out
    // as "ü" and "ß".
    EXPECT_EQ(message.Parts[6].Text, "Unknown set: Grüße");
    // The differing charsets of the later parts, windows-1252 and no-such-set, do not replace this
    // one.
    EXPECT_EQ(message.CharSet, "utf-8");
}

TEST_F(MimeMessageTest, TakesTheLastTextOfEachKindAsTheBodyAndReportsAsReports)
{
    // The columns plain and html are the expected bodies, chosen separately: in the last case
    // "<p>Two</p>" wins among the HTML texts while "Plain" stays beside it. An empty html also
    // means that IsHtml must be false.
    const struct {
        const char* what;
        QList<QByteArray> parts;
        const char* plain;
        const char* html;
    } cases[] = {
        {"the second plain text wins",
         {"Content-Type: text/plain\r\n\r\nFirst", "Content-Type: text/plain\r\n\r\nSecond"},
         "Second",
         ""},
        {"a scanner's certificate after a body is passed over",
         {"Content-Type: text/plain\r\n\r\nBody", "Content-Type: text/plain; x-avg=cert; charset=us-ascii\r\n\r\nOK"},
         "Body",
         ""},
        {"an HTML text shorter than five characters is passed over",
         {"Content-Type: text/html\r\n\r\n<b>", "Content-Type: text/plain\r\n\r\nText"},
         "Text",
         ""},
        {"HTML and plain side by side",
         {"Content-Type: text/html\r\n\r\n<p>One</p>", "Content-Type: text/html\r\n\r\n<p>Two</p>",
          "Content-Type: text/plain\r\n\r\nPlain"},
         "Plain",
         "<p>Two</p>"},
    };
    for (const auto& [what, parts, plain, html] : cases) {
        // Attachments are switched on here, yet ReportParts must stay empty: the flag by itself
        // does not turn body texts into a report.
        const MessageTexts texts = TextsOf(ReadMimeMessage(Multipart("multipart/mixed", parts)), true);
        EXPECT_EQ(texts.PlainBody, plain) << what;
        EXPECT_EQ(texts.HtmlBody, html) << what;
        EXPECT_EQ(texts.IsHtml, !QString(html).isEmpty()) << what;
        EXPECT_EQ(texts.ReportParts, QStringList()) << what;
    }

    // A text attachment counts as a report only where attachments are saved.
    const MimeMessage withDetails = ReadMimeMessage(Multipart(
        "multipart/mixed", {"Content-Type: text/plain\r\n\r\nBody",
                            "Content-Type: text/plain; name=Details.txt\r\n\r\nRecipient: ann@example.org\r\nGone"}));
    EXPECT_EQ(TextsOf(withDetails, false).ReportParts, QStringList());
    const MessageTexts texts = TextsOf(withDetails, true);
    // The report text is split at its line ends, so "Recipient: ...\r\nGone" gives two entries,
    // while ReportText keeps the same lines in one string.
    EXPECT_EQ(texts.ReportParts, QStringList({"Recipient: ann@example.org", "Gone"}));
    EXPECT_EQ(texts.ReportText, "Recipient: ann@example.org\r\nGone");
    // The named text comes last and is text/plain, but the rule that the last text wins applies to
    // text parts and not to attachments.
    EXPECT_EQ(texts.PlainBody, "Body");
}

TEST_F(MimeMessageTest, ReadsADeliveryStatusReportWithTheReturnedMessage)
{
    const MimeMessage report = ReadMimeMessage(
        Multipart("multipart/report; report-type=delivery-status",
                  {"Content-Type: text/plain\r\n\r\nYour message could not be delivered.",
                   "Content-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; mx.example.org\r\n\r\n"
                   "Final-Recipient: rfc822; gone@example.org\r\nAction: failed\r\nStatus: 5.1.1\r\n",
                   "Content-Type: text/rfc822-headers\r\n\r\nX-Mailer-UID: UID7\r\nSubject: News\r\n",
                   "Content-Type: message/rfc822\r\n\r\nFrom: list@example.org\r\nTo: gone@example.org\r\n"
                   "Subject: News\r\nContent-Type: multipart/mixed; boundary=\"inner\"\r\n\r\n"
                   "--inner\r\nContent-Type: text/plain\r\n\r\nThe news\r\n--inner\r\n"
                   "Content-Type: text/plain; name=inner.txt\r\n\r\nNot walked\r\n--inner--\r\n"}));
    // The returned message counts as one text part although it holds a multipart of its own. Its
    // inner parts must not appear here, or their texts would compete for the body of the report.
    EXPECT_EQ(Kinds(report), QStringList({"text text/plain", "text message/delivery-status", "text text/rfc822-headers",
                                          "text message/rfc822"}));
    const MessageTexts texts = TextsOf(report, false);
    EXPECT_EQ(texts.PlainBody, "Your message could not be delivered.");
    // Five entries come from the delivery status, with the empty line between its two blocks kept
    // as "", and two from the returned headers. The line end that closes each part adds no empty
    // entry.
    EXPECT_EQ(texts.ReportParts,
              QStringList({"Reporting-MTA: dns; mx.example.org", "", "Final-Recipient: rfc822; gone@example.org",
                           "Action: failed", "Status: 5.1.1", "X-Mailer-UID: UID7", "Subject: News"}));

    // The returned message is kept whole, as a file of its own.
    const MimePart& returned = report.Parts[3];
    EXPECT_TRUE(returned.Data.contains("Subject: News")) << returned.Data.toStdString();
    EXPECT_TRUE(returned.Data.contains("Not walked"));
    // The returned part has no name, so SaveAttachment has to supply one, and the message type
    // leads to "message.eml".
    const QString saved = SaveAttachment(returned, Path());
    EXPECT_EQ(QFileInfo(saved).fileName(), "message.eml");
    // Reading the saved file back proves that the bytes are a complete message. Only now are its
    // inner parts listed, and inner.txt becomes an attachment because it has a name.
    const MimeMessage again = ReadMimeMessage(ReadFile(saved));
    EXPECT_EQ(again.Subject, "News");
    EXPECT_EQ(Kinds(again), QStringList({"text text/plain", "attachment text/plain inner.txt"}));
}

TEST_F(MimeMessageTest, TheReportTextIsTheDeliveryStatusElseADetailsAttachmentElseADeliveryReportsHeaders)
{
    // The parts below are the building blocks of the table, each with its own address: a@ for the
    // status, d@ for the details file, h@ for the headers. The address in the result thus tells
    // which source was used.
    const QByteArray status = "Content-Type: message/delivery-status\r\n\r\nFinal-Recipient: rfc822; a@example.org";
    const QByteArray details =
        "Content-Type: text/plain\r\nContent-Disposition: attachment; filename=\"Details.txt\"\r\n\r\n"
        "Final-Recipient: rfc822; d@example.org";
    const QByteArray headers = "Content-Type: text/rfc822-headers\r\n\r\nTo: h@example.org";
    const QByteArray human = "Content-Type: text/plain\r\n\r\nYour message to a@example.org was not delivered";
    const QByteArray delivery = "multipart/report; report-type=delivery-status";
    // The flag withAttachments matters for the details file, which counts only when it is set. A
    // delivery status counts without the flag even if it is named and attached. Precedence goes by
    // kind and not by position: {details, status} still yields the status. Headers serve as a last
    // resort, and just under report-type=delivery-status, so a read receipt and a complaint give
    // "".
    const struct {
        const char* what;
        QByteArray type;
        QList<QByteArray> parts;
        bool withAttachments;
        const char* reportText;
    } cases[] = {
        {"a standard report", delivery, {human, status, headers}, false, "Final-Recipient: rfc822; a@example.org"},
        {"a delivery status that is named and attached",
         delivery,
         {human, "Content-Type: message/delivery-status; name=\"status.dsn\"\r\n"
                 "Content-Disposition: attachment; filename=\"status.dsn\"\r\n\r\nFinal-Recipient: rfc822; n@x.org"},
         false,
         "Final-Recipient: rfc822; n@x.org"},
        {"a status for addresses beyond ASCII",
         delivery,
         {"Content-Type: message/global-delivery-status\r\n\r\nFinal-Recipient: rfc822; g@example.org"},
         false,
         "Final-Recipient: rfc822; g@example.org"},
        {"two statuses",
         delivery,
         {status, status},
         false,
         "Final-Recipient: rfc822; a@example.org\r\n\r\nFinal-Recipient: rfc822; a@example.org"},
        {"the status before a details attachment",
         "multipart/mixed",
         {details, status},
         true,
         "Final-Recipient: rfc822; a@example.org"},
        {"a details attachment", "multipart/mixed", {human, details}, true, "Final-Recipient: rfc822; d@example.org"},
        {"a details attachment that is not saved", "multipart/mixed", {human, details}, false, ""},
        {"the headers of a delivery report without its status", delivery, {human, headers}, false, "To: h@example.org"},
        {"the headers of a read receipt",
         "multipart/report; report-type=disposition-notification",
         {human,
          "Content-Type: message/disposition-notification\r\n\r\nDisposition: manual-action/MDN-sent-manually;"
          " displayed",
          headers},
         true,
         ""},
        {"the headers of a complaint", "multipart/report; report-type=feedback-report", {human, headers}, true, ""},
        {"a plain message", "multipart/mixed", {human}, true, ""},
    };
    for (const auto& [what, type, parts, withAttachments, reportText] : cases) {
        const MimeMessage message = ReadMimeMessage(Multipart(type, parts));
        // Trimming removes line ends at the outer edges, which the table leaves out; the empty
        // line between two statuses is inside the text and is still compared.
        EXPECT_EQ(ReportTextOf(message, withAttachments).trimmed(), reportText) << what;
        // Both ways to the report text must agree exactly, so this comparison is not trimmed.
        EXPECT_EQ(TextsOf(message, withAttachments).ReportText, ReportTextOf(message, withAttachments)) << what;
    }
    // The name matches in upper case and with "delivery-" in front of it.
    EXPECT_TRUE(IsDetailsAttachment("delivery-DETAILS.TXT"));
}

TEST_F(MimeMessageTest, AForwardedMessageIsATextPartUnlessItIsNamed)
{
    const QByteArray forwarded = "From: bob@example.org\r\nSubject: =?utf-8?q?F=C3=BCr_dich?=\r\n\r\nHello\r\n";
    const MimeMessage message = ReadMimeMessage(
        Multipart("multipart/mixed",
                  {"Content-Type: text/plain\r\n\r\nSee below", "Content-Type: message/rfc822\r\n\r\n" + forwarded,
                   "Content-Type: message/rfc822; name=\"old.eml\"\r\n\r\n" + forwarded}));
    // The two forwarded messages have the same bytes; the name alone makes the second an
    // attachment.
    EXPECT_EQ(Kinds(message),
              QStringList({"text text/plain", "text message/rfc822", "attachment message/rfc822 old.eml"}));
    // The part's Data is the whole forwarded message, headers included, so it can go through
    // ReadMimeMessage again. Its encoded subject is decoded then.
    EXPECT_EQ(ReadMimeMessage(message.Parts[1].Data).Subject, "Für dich");
    // The forwarded "Hello" comes after "See below" but does not take its place as the body.
    EXPECT_EQ(TextsOf(message, false).PlainBody, "See below");
    // Its text counts as a report where attachments are saved.
    EXPECT_TRUE(TextsOf(message, true).ReportParts.contains("Hello"));
}

TEST_F(MimeMessageTest, AnAttachmentsNameNeverLeavesItsFolder)
{
    // Each header is paired with the file name that must remain. The literal
    // "..\\\\..\\\\boot.ini" puts doubled backslashes into the header, quoting reduces them to
    // single ones, and what follows the last is kept. An encoded NUL cuts the name, so
    // "evil%00.sh" ends as "evil"; line ends and reserved characters are dropped, runs of dots
    // shrink to one. The long name is cut in its stem to 196 letters plus ".txt", 200 characters
    // in all.
    const struct {
        QByteArray header;
        QString safe;
    } cases[] = {
        {"name=\"../../../etc/passwd\"", "passwd"},
        {"name=\"..\\\\..\\\\boot.ini\"", "boot.ini"},
        {"name=\"/etc/cron.d/job\"", "job"},
        {"name=\"..\"", ""},
        {"name=\".bashrc\"", "bashrc"},
        {"name=\"a..b....pdf\"", "a.b.pdf"},
        {"name*=UTF-8''..%2F..%2Fevil%00.sh", "evil"},
        {"name=\"=?utf-8?q?x=0D=0Ay.txt?=\"", "xy.txt"},
        {"name=\"what?*<>|:.txt\"", "what.txt"},
        {"name=\"" + QByteArray(300, 'n') + ".txt\"", QString(196, 'n') + ".txt"},
    };
    const QString folder = Path("attachments");
    // The folder must exist before the link is made in it. The link's target is never created, so
    // it dangles.
    QDir().mkpath(folder);
    // A link that an attacker's name might try to write through.
    QFile::link(Path("outside.txt"), folder + "/passwd");
    for (const auto& [header, safe] : cases) {
        const MimeMessage message = ReadMimeMessage(
            Multipart("multipart/mixed", {"Content-Type: application/octet-stream; " + header + "\r\n\r\nDATA"}));
        ASSERT_EQ(message.Parts.size(), 1) << header.toStdString();
        const MimePart& part = message.Parts[0];
        EXPECT_EQ(part.FileName, safe) << header.toStdString();
        // The cases share one folder, so a name may already be taken when its file is saved. That
        // is so for "passwd", which the link occupies.
        const QString saved = SaveAttachment(part, folder);
        ASSERT_FALSE(saved.isEmpty()) << header.toStdString();
        // The right side has its links resolved and the left side does not, so SaveAttachment has
        // to return a path that is resolved already.
        EXPECT_EQ(QFileInfo(saved).absolutePath(), QFileInfo(folder).canonicalFilePath()) << header.toStdString();
        EXPECT_FALSE(QFileInfo(saved).isSymLink()) << header.toStdString();
        EXPECT_EQ(ReadFile(saved), "DATA");
    }
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(QFile::exists(Path("outside.txt")));
    // QFile::exists returns false for a dangling link, so a plain check would call "passwd" free.
    // The suffix shows that the link was seen and the next name used.
    EXPECT_TRUE(QFile::exists(folder + "/passwd [2]"));
    // This is the file of the case name="..", the one row where no usable name is left and a
    // made-up one has to serve.
    EXPECT_TRUE(QFile::exists(folder + "/att250312"));
}

TEST_F(MimeMessageTest, ReadsWhatItCanOfMalformedOrDeeplyNestedMail)
{
    // Level 0 is opened here, and each turn of the loop starts a part of the level before and
    // declares the next boundary, up to 19999. That makes 20000 multiparts around one text, and
    // none of them is closed. A reader that called itself for each level would need as many stack
    // frames.
    QByteArray deep = "Subject: Deep\r\nContent-Type: multipart/mixed; boundary=\"0\"\r\n\r\n";
    for (int depth = 1; depth < 20000; ++depth)
        deep += "--" + QByteArray::number(depth - 1) + "\r\nContent-Type: multipart/mixed; boundary=\"" +
                QByteArray::number(depth) + "\"\r\n\r\n";
    deep += "--19999\r\nContent-Type: text/plain\r\n\r\nBottom\r\n";
    // A null subject means that no particular subject is expected. The garbage case passes its
    // length, 8, because it starts with a NUL byte that would otherwise end the string at once.
    const struct {
        const char* what;
        QByteArray message;
        const char* subject;
    } cases[] = {
        {"nested twenty thousand deep", deep, "Deep"},
        {"no header at all", "just some text", ""},
        {"nothing", "", ""},
        {"binary garbage", QByteArray("\0\xff\xfe\r\n\r\n\x01", 8), ""},
        {"a boundary that never comes", "Subject: Open\r\nContent-Type: multipart/mixed; boundary=x\r\n\r\n--x\r\n",
         "Open"},
        {"broken encodings",
         "Subject: =?utf-8?b?####?= =?x-unknown?q?abc?=\r\nContent-Transfer-Encoding: base64\r\n\r\n@@@!!!", nullptr},
    };
    for (const auto& [what, text, subject] : cases) {
        const MimeMessage message = ReadMimeMessage(text);
        if (subject) {
            EXPECT_EQ(message.Subject, subject) << what;
        }
        // The result is not looked at: what counts is that the call returns for each of these
        // messages.
        TextsOf(message, true);
    }
}
}  // namespace
