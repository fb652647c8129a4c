/*
 * Runs the real program twice over mail on disk and checks that a folder task exports web-form
 * replies to a CSV file and moves them to another folder. Replies are put on a local IMAP server,
 * mbsync pulls them to disk, the program handles them there, and a two-way sync carries the moves
 * back. Both runs share the CSV file, so the second has to extend what the first one wrote.
 */
#include "foundation/outlook_folder.h"
#include "tests/e2e/program_run.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/mail_servers.h"

#include <QDir>

namespace {

constexpr int kRunTimeoutMs = 120'000;

/// The list runs beside the mail that the user keeps on disk, in step with the mail server: a folder task exports
/// the web-form replies that arrive in one folder to a CSV file at each scheduled run, and files them away.
class FolderTaskRun : public ProgramRun {
protected:
    // Call this before the program is started: a process gets its environment at its start, and
    // the program has to find the servers' CA file there.
    void StartMailServers()
    {
        servers =
            std::make_unique<MailServers>(Path("servers"), MailServerSet{.Smtps = true, .Pop3 = true, .Imap = true});
        ASSERT_EQ(servers->Error(), "");
        ExtraEnvironment.insert("SSL_CERT_FILE", servers->CaFile());
    }

    // The number marks the message in its subject, minute and Message-ID. It must be a single
    // digit, as it follows a fixed 0 in the time: 3 gives 10:03:00.
    static QByteArray Reply(int number, const QByteArray& from, const QByteArray& body)
    {
        return "From: " + from + "\r\nTo: news@example.org\r\nSubject: Form " + QByteArray::number(number) +
               "\r\nDate: Wed, 12 Mar 2025 10:0" + QByteArray::number(number) + ":00 +0000\r\nMessage-ID: <form" +
               QByteArray::number(number) + "@example.net>\r\n\r\n" + body;
    }

    // A run that exceeds the limit, crashes or exits with a code other than 0 gives false. A late
    // program is killed and waited for, so that it no longer works on the files when the test goes
    // on.
    bool RunsToItsEnd()
    {
        Start({"/C", "/AUTOCLOSE", "/DIRECTDEBUG"});
        if (!m_program.waitForFinished(kRunTimeoutMs)) {
            m_program.kill();
            m_program.waitForFinished();
            return false;
        }
        return m_program.exitStatus() == QProcess::NormalExit && m_program.exitCode() == 0;
    }

    QStringList SubjectsOn(const QString& folder) const
    {
        QStringList subjects;
        for (const ImapServerMessage& message : servers->ImapMessages(folder))
            subjects.append(message.Subject);
        // Sorted, so that the checks don't depend on the order in which the server lists the
        // messages.
        subjects.sort();
        return subjects;
    }
};

TEST_F(FolderTaskRun, AScheduledRunExportsTheFoldersMessagesToCsvAndTheHeaderGrowsWithANewField)
{
    StartMailServers();
    ASSERT_TRUE(servers->ImapAppend("Forms", Reply(1, "Ann Lee <ann@example.org>", "Name: Ann\r\nCity: Oslo\r\n")));
    ASSERT_TRUE(servers->ImapAppend("Forms", Reply(2, "Bob Ray <bob@example.org>", "Name: Bob\r\nCity: Rome\r\n")));
    ASSERT_TRUE(servers->ImapCreateFolder("Exported"));
    const Mbsync mbsync(*servers, Path("Mail"), Mbsync::Layout::MaildirPlusPlus);
    DesktopToolRun sync = mbsync.Run(Mbsync::Pull);
    ASSERT_TRUE(sync.Ok()) << sync.Output.toStdString();

    WriteCompleteSettings();
    ChangeSetting("EmailSoftware=0", "EmailSoftware=1");
    QDir().mkpath(Path("list/import"));
    QDir().mkpath(Path("list/send"));
    const QString csv = Path("forms.csv");
    WriteFile(DataFolder() + "RetrievalTasks.ddt",
              "[Task_1]\nActive=True\nDisplayName=Export messages found in folder, Forms\n"
              "SelectedRetrievalFields=1000\nAction=77\nAfterMessageProcessing=2\nExportFileName=" +
                  csv.toUtf8() + "\nWebFormFieldDelimiter=:\nProcessFolder=" +
                  OutlookFolderToString({.Kind = -1, .Path = "Forms", .EntryID = {}}).toUtf8() + "\nMoveProcessed=" +
                  OutlookFolderToString({.Kind = -1, .Path = "Exported", .EntryID = {}}).toUtf8() + "\n");

    ASSERT_TRUE(RunsToItsEnd()) << DebugLog().toStdString();
    // Skipping empty parts drops the piece after the last line break, so the size is the header
    // plus the rows: 1 + 2 = 3.
    QStringList lines = QString::fromUtf8(ReadFile(csv)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << DebugLog().toStdString();
    EXPECT_EQ(lines[0], "Date,SenderEmail,SenderName,Subject,Name,City");
    // The match starts at the comma after the date, so neither the date's format nor the order of
    // the rows matters. Values with a space are quoted, single words are not.
    EXPECT_TRUE(lines.join('\n').contains(R"(,bob@example.org,"Bob Ray","Form 2",Bob,Rome)"))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.join('\n').contains(R"(,ann@example.org,"Ann Lee","Form 1",Ann,Oslo)"))
        << lines.join('\n').toStdString();

    // The next sync files the exported messages away on the server too, and brings a reply with a new field.
    ASSERT_TRUE(servers->ImapAppend(
        "Forms", Reply(3, "Cy Dale <cy@example.org>", "Name: Cy\r\nCity: Bern\r\nPhone: 555 0100\r\n")));
    sync = mbsync.Run(Mbsync::Both);
    ASSERT_TRUE(sync.Ok()) << sync.Output.toStdString();
    EXPECT_EQ(SubjectsOn("Exported"), (QStringList{"Form 1", "Form 2"}));
    EXPECT_EQ(SubjectsOn("Forms"), QStringList{"Form 3"});

    ASSERT_TRUE(RunsToItsEnd()) << DebugLog().toStdString();
    lines = QString::fromUtf8(ReadFile(csv)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "Date,SenderEmail,SenderName,Subject,Name,City,Phone");
    // The new row comes last, and the phone number is quoted for its space.
    EXPECT_TRUE(lines[3].endsWith(R"(,cy@example.org,"Cy Dale","Form 3",Cy,Bern,"555 0100")"))
        << lines[3].toStdString();
    // The rows written before keep their columns.
    EXPECT_TRUE(lines.join('\n').contains(R"(,ann@example.org,"Ann Lee","Form 1",Ann,Oslo)"))
        << lines.join('\n').toStdString();
    // This sync takes the second run's move of Form 3 to the server.
    sync = mbsync.Run(Mbsync::Both);
    ASSERT_TRUE(sync.Ok()) << sync.Output.toStdString();
    EXPECT_EQ(SubjectsOn("Exported"), (QStringList{"Form 1", "Form 2", "Form 3"}));
    EXPECT_FALSE(DebugLog().contains("[Prompts]")) << DebugLog().toStdString();
}

}  // namespace
