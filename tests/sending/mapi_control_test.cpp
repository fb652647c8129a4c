/*
 * Sends messages through TMapiControl with small shell scripts in place of the mail programs, then
 * compares the arguments and the input the scripts recorded. Send runs the compose program when
 * ShowDialog is set and sendmail otherwise, and returns the program's exit code or a code of its
 * own if it could not run it. The scripts and their records lie in the test's folder, and the
 * shared settings hold the script paths. The last test calls the message formatting functions
 * directly.
 */
#include "foundation/format.h"
#include "sending/mail_program_message.h"
#include "sending/mapi_control.h"
#include "tests/support/program_test.h"

#include <QFile>

namespace {

/// A stand-in for a mail program that keeps its arguments, one a line, and its input, and exits with a given code.
class MailProgramTest : public ProgramTest {
protected:
    TMapiControl mapi;
    TMailProgramSending& settings = Instance<TMailProgramSending>();

    QString FakeProgram(const QString& name, int exitCode)
    {
        // The text is unescaped in stages: C++ turns "\\n" into "\n", Format turns "%%" into "%",
        // and the shell's printf receives '%s\n', which it repeats for each argument. Every run
        // overwrites the records of the run before.
        const QString path = WriteFile(name, Format("#!/bin/sh\nprintf '%%s\\n' \"$@\" > '%s'\ncat > '%s'\nexit %d\n",
                                                    Path(name + ".args"), Path(name + ".input"), exitCode)
                                                 .toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QStringList Arguments(const QString& name)
    {
        QStringList lines = QString::fromUtf8(ReadFile(name + ".args")).split('\n');
        // The final line break leaves an empty last entry, which is dropped. An argument that
        // itself holds a line break comes back as several entries.
        lines.removeLast();
        return lines;
    }

    void Fill()
    {
        mapi.Subject = "Grüße from the list";
        mapi.Body = "Hello Zoë,\r\nsee you soon.";
        mapi.FromName = "News, Desk";
        mapi.FromAdress = "news@example.org";
        mapi.Recipients = {"Ann Lee <ann@example.org>", "bob@example.org"};
        mapi.CopyTo = {"carl@example.org"};
        mapi.BlindCopyTo = {"Hidden <dora@example.org>"};
        mapi.ShowDialog = false;
    }
};

QByteArray HeaderBlock(const QByteArray& message)
{
    // Keeps the line break of the last header line, so a search for "...\n" also matches there.
    // Without a blank line indexOf gives -1 and the result is empty.
    return message.left(message.indexOf("\n\n") + 1);
}

}  // namespace

TEST_F(MailProgramTest, SendmailGetsTheRecipientsAsArgumentsAndTheMessageOnItsInput)
{
    settings.SendmailPath = FakeProgram("sendmail", 0);
    Fill();
    int successes = 0;
    mapi.OnSuccess = [&] { ++successes; };
    ASSERT_EQ(mapi.Send(), 0);
    EXPECT_EQ(successes, 1);

    // To, Cc and Bcc recipients all arrive as bare addresses, after "--", which ends the options.
    // With "-i" a line holding a single dot does not end the message.
    EXPECT_EQ(Arguments("sendmail"), QStringList({"-i", "-f", "news@example.org", "--", "ann@example.org",
                                                  "bob@example.org", "carl@example.org", "dora@example.org"}));
    const QByteArray message = ReadFile("sendmail.input");
    const QByteArray head = HeaderBlock(message);
    EXPECT_TRUE(head.contains("From: \"News, Desk\" <news@example.org>\n")) << head.constData();
    // A second recipient goes on a folded line, which must begin with a blank to count as part of
    // the same header.
    EXPECT_TRUE(head.contains("To: Ann Lee <ann@example.org>,\n bob@example.org\n")) << head.constData();
    EXPECT_TRUE(head.contains("Cc: carl@example.org\n")) << head.constData();
    EXPECT_FALSE(message.contains("dora")) << "A blind copy must not show in the message";
    EXPECT_TRUE(head.contains("Subject: =?utf-8?B?" + QByteArray("Grüße from the list").toBase64() + "?=\n"));
    EXPECT_TRUE(head.contains("Content-Transfer-Encoding: quoted-printable\n"));
    // The two UTF-8 bytes of "ë" become =C3=AB, and the body's CRLF becomes a bare LF.
    EXPECT_TRUE(message.endsWith("\n\nHello Zo=C3=AB,\nsee you soon.")) << message.constData();
}

TEST_F(MailProgramTest, TheResultIsTheProgramsExitCode)
{
    QList<int> errors;
    mapi.OnMapiError = [&](int error) { errors.append(error); };
    for (const int code : {1, 75, 67}) {
        settings.SendmailPath = FakeProgram("sendmail", code);
        Fill();
        EXPECT_EQ(mapi.Send(), code);
        EXPECT_EQ(mapi.LastResult(), code);
    }
    // A program that cannot be started gives kNotRun, and OnMapiError hears of it just as it does
    // of a failing exit code.
    settings.SendmailPath = Path("no-such-sendmail");
    EXPECT_EQ(mapi.Send(), TMapiControl::kNotRun);
    EXPECT_EQ(errors, QList<int>({1, 75, 67, TMapiControl::kNotRun}));
}

TEST_F(MailProgramTest, AnAddressThatCouldActAsAnOptionOrAHeaderNeverReachesTheProgram)
{
    settings.SendmailPath = FakeProgram("sendmail", 0);
    // One case each for a leading hyphen, a line break inside the address and a blank inside it.
    const QStringList refused[] = {
        {"-oi@example.org"}, {"Ann <ann@example.org\r\nBcc: eve@example.org>"}, {"ann @example.org"}};
    for (const QStringList& recipients : refused) {
        Fill();
        mapi.Recipients = recipients;
        EXPECT_EQ(mapi.Send(), TMapiControl::kInvalidAddress) << recipients.first().toStdString();
    }
    Fill();
    mapi.FromAdress = "-bs";
    EXPECT_EQ(mapi.Send(), TMapiControl::kInvalidAddress);
    // The script writes this file whenever it runs, so its absence covers all four refused sends
    // above.
    EXPECT_FALSE(QFile::exists(Path("sendmail.args")));

    // Line breaks in a subject or a name become blanks rather than lines of their own.
    Fill();
    mapi.Subject = "Hi\r\nBcc: eve@example.org";
    mapi.Recipients = {"Ann\nBcc: eve@example.org <ann@example.org>"};
    ASSERT_EQ(mapi.Send(), 0);
    const QByteArray head = HeaderBlock(ReadFile("sendmail.input"));
    EXPECT_FALSE(head.contains("\nBcc:")) << head.constData();
    // CR and LF each turn into a blank, hence the two blanks after "Hi".
    EXPECT_TRUE(head.contains("Subject: Hi  Bcc: eve@example.org\n")) << head.constData();
}

TEST_F(MailProgramTest, AttachmentsTravelWholeAndKeepTheirNames)
{
    settings.SendmailPath = FakeProgram("sendmail", 0);
    // The length is given because the data holds a zero byte, where a constructor without a length
    // would stop.
    const QByteArray picture("\x89PNG\r\n\x1a\n\0\x01\x02 binary", 19);
    const QString first = WriteFile("files/Plan für 2025.png", picture);
    const QString second = WriteFile("files/notes.txt", "plain notes\n");
    Fill();
    mapi.Body = "See attached.";
    mapi.AttachedFiles = {first, second};
    ASSERT_EQ(mapi.Send(), 0);
    EXPECT_EQ(mapi.DisplayFileName(), QStringList({"Plan für 2025.png", "notes.txt"}));

    const QByteArray message = ReadFile("sendmail.input");
    EXPECT_TRUE(message.contains("Content-Type: multipart/mixed;\n boundary=\""));
    EXPECT_TRUE(message.contains("Content-Transfer-Encoding: 7bit\n\nSee attached.\n--"));
    EXPECT_TRUE(message.contains("Content-Type: image/png;"));
    // A name beyond ASCII is percent-encoded as UTF-8, "ü" as %C3%BC and a blank as %20, while a
    // plain name stays in quotes.
    EXPECT_TRUE(message.contains("filename*=utf-8''Plan%20f%C3%BCr%202025.png")) << message.constData();
    EXPECT_TRUE(message.contains("filename=\"notes.txt\""));
    // The 19 bytes make 28 base64 characters, short enough to be found on a single line.
    EXPECT_TRUE(message.contains(picture.toBase64() + "\n"));
    EXPECT_TRUE(message.trimmed().endsWith("--"));

    // The names add up until a reset; a missing file stops the send before the program runs.
    mapi.AttachedFiles = {Path("files/gone.pdf")};
    EXPECT_EQ(mapi.Send(), TMapiControl::kAttachmentNotFound);
    // Two names from the first send plus gone.pdf, whose name is noted although the file is
    // missing.
    EXPECT_EQ(mapi.DisplayFileName().size(), 3);
    mapi.Reset();
    EXPECT_TRUE(mapi.DisplayFileName().isEmpty());
    EXPECT_TRUE(mapi.Recipients.isEmpty());
}

TEST_F(MailProgramTest, TheDialogOpensTheComposeWindowWithTheMessageFilledIn)
{
    settings.ComposeProgram = FakeProgram("compose", 0);
    Fill();
    mapi.ShowDialog = true;
    mapi.AttachedFiles = {WriteFile("files/a.txt", "a")};
    ASSERT_EQ(mapi.Send(), 0);
    // The body is one argument with a line break in it, which Arguments splits into two entries.
    EXPECT_EQ(Arguments("compose"),
              QStringList({"--utf8", "--cc", "carl@example.org", "--bcc", "dora@example.org", "--subject",
                           "Grüße from the list", "--body", "Hello Zoë,", "see you soon.", "--attach",
                           Path("files/a.txt"), "ann@example.org", "bob@example.org"}));

    // Without recipients the user fills them in.
    mapi.Recipients.clear();
    mapi.CopyTo.clear();
    mapi.BlindCopyTo.clear();
    settings.ComposeProgram = FakeProgram("compose", 4);
    // An empty recipient list is not refused here: the compose program runs, and its exit code 4
    // comes back.
    EXPECT_EQ(mapi.Send(), 4);
}

TEST(MailProgramMessage, LongLinesAndEightBitTextAreQuotedPrintable)
{
    const QByteArray line(100, 'a');
    const QByteArray encoded = EncodeQuotedPrintable(line + " \n=x\ty ");
    for (const QByteArray& part : encoded.split('\n'))
        EXPECT_LE(part.size(), 76) << part.constData();
    // A blank at the end of a line becomes =20 and "=" becomes =3D, while a tab inside a line
    // stays as it is. The 100 letters force a soft break to keep within 76 characters.
    EXPECT_TRUE(encoded.endsWith("=20\n=3Dx\ty=20")) << encoded.constData();
    EXPECT_EQ(FormatMailbox({.Name = "Zoë", .Address = "zoe@example.org"}),
              "=?utf-8?B?" + QByteArray("Zoë").toBase64() + "?= <zoe@example.org>");
    EXPECT_EQ(FormatMailbox({.Name = "Say \"hi\"", .Address = "a@example.org"}), "\"Say \\\"hi\\\"\" <a@example.org>");
}
