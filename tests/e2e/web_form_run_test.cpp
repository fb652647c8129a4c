#include "database/data_module.h"
#include "foundation/web_form_mapping.h"
#include "tests/e2e/program_run.h"
#include "tests/support/list_hosts.h"
#include "tests/ui/support/window_driver.h"
#include "ui/incoming/web_form_wizard_dialog.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QString kPython = "/usr/bin/python3";
const QStringList kRun{"/C", "/AUTOCLOSE", "/DIRECTDEBUG"};
const QString kOddGroup = R"(Say "hi" <b>)";

/// A form made by the wizard, put on a web site on loopback, filled in by a real browser, mailed by the site's
/// form-mail script into the list's mailbox and read by the program.
class WebFormRun : public ProgramRun {
protected:
    void SetUp() override
    {
        StartServers();
        WriteCompleteSettings();
        QDir().mkpath(Path("site"));
        QDir().mkpath(Path("list/import"));
        QDir().mkpath(Path("list/send"));
        Instance<TWebFormMapping>().Fields = TWebFormMapping::BuiltInFields();
    }

    ~WebFormRun() override
    {
        if (m_site.state() != QProcess::NotRunning) {
            m_site.kill();
            m_site.waitForFinished();
        }
    }

    /// Opens the list that the program made, as the user's program would have it open while the wizard runs.
    void OpenList()
    {
        UseListHosts();
        TdmQV& dm = dmQV();
        dm.DBQV.Open({.Folder = DataFolder() + "DB/"});
        dm.tblGroups.Open();
        dm.DatabaseOpen = true;
    }

    void CloseList()
    {
        TdmQV& dm = dmQV();
        dm.DatabaseOpen = false;
        dm.tblGroups.Close();
        dm.DBQV.Close();
    }

    /// Makes the form in the wizard's window, as the user would, with this fixed group, and saves it on the site.
    void MakeForm(const QString& group, const QString& file)
    {
        TdlgWebFormWizard wizard(nullptr);
        WindowDriver window(wizard);
        window.Click("btnNext");
        window.Type("cmbGroup", group);
        if (group == kOddGroup)
            prompts.Expect("unknown group", Answer::Yes);
        window.Click("btnNext");
        window.Click("btnNext");
        window.Type("edtFormMail", "/cgi-bin/formmail.pl");
        // Subscribed at once, with no confirmation asked.
        window.Find<QPlainTextEdit>("memHiddenFields")
            .setPlainText("subject=%SUBJECT%\nrecipient=%EMAIL%\nVerbosity=NoOptIns");
        window.Type("edtDestEmail", "list@example.org");
        window.Click("btnNext");
        prompts.ExpectChoice("Save Web Form", Path("site/" + file));
        window.Click("btnSave");
        window.Click("btnCancel");
    }

    /// The web site, with its form-mail script that keeps each post as a message in the outbox.
    void StartSite()
    {
        EndWithTestProcess(m_site);
        m_site.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_site.start(kPython, {SourcePath("tests/e2e/web_form_server.py"), Path("site"), Path("outbox")});
        ASSERT_TRUE(m_site.waitForStarted());
        const QDeadlineTimer deadline(30'000 * kTimeOutScale);
        while (!m_site.canReadLine() && !deadline.hasExpired() && m_site.state() == QProcess::Running)
            m_site.waitForReadyRead(100);
        const QString line = QString::fromUtf8(m_site.readLine()).trimmed();
        ASSERT_TRUE(line.startsWith("PORT ")) << line.toStdString();
        m_port = line.mid(5).toInt();
    }

    /// A visitor fills in the form in headless Chromium and submits it.
    void FillIn(const QString& file, const QStringList& fields)
    {
        QProcess browser;
        EndWithTestProcess(browser);
        browser.setProcessChannelMode(QProcess::MergedChannels);
        browser.start(kPython, QStringList{SourcePath("tests/e2e/fill_web_form.py"),
                                           QString("http://127.0.0.1:%1/%2").arg(m_port).arg(file)} +
                                   fields);
        ASSERT_TRUE(browser.waitForFinished(120'000 * kTimeOutScale)) << "the browser did not finish";
        ASSERT_EQ(browser.exitCode(), 0) << browser.readAll().toStdString();
    }

    /// The messages that the form-mail script sent, put into the list's mailbox, oldest first.
    QList<QByteArray> MailTheOutbox()
    {
        QList<QByteArray> messages;
        for (const QFileInfo& file : QDir(Path("outbox")).entryInfoList({"*.eml"}, QDir::Files, QDir::Name)) {
            messages.append(ReadFile(file.filePath()));
            EXPECT_TRUE(servers->DropMessage(messages.last()));
        }
        return messages;
    }

    QProcess m_site;
    int m_port = 0;
};

TEST_F(WebFormRun, ABrowserSubmitsTheWizardsFormAndTheProgramSubscribesTheVisitor)
{
    // The program's first run makes the list.
    ASSERT_TRUE(RunToEnd(kRun)) << DebugLog().toStdString();
    OpenList();
    MakeForm("General", "join.html");
    MakeForm(kOddGroup, "odd.html");
    CloseList();
    EXPECT_TRUE(QFile::exists(Path("site/Styles.css")));
    const QString odd = QString::fromUtf8(ReadFile(Path("site/odd.html")));
    EXPECT_TRUE(odd.contains(R"(name="Group" value="Say &quot;hi&quot; &lt;b&gt;")")) << odd.toStdString();

    StartSite();
    FillIn("join.html", {"E-mail=ann@example.org", "Full Name=Ann Lee"});
    FillIn("odd.html", {"E-mail=bob@example.org", "Full Name=Bob Ray"});
    const QList<QByteArray> mails = MailTheOutbox();
    ASSERT_EQ(mails.size(), 2);
    EXPECT_TRUE(mails[0].contains("\r\nSubject: Submission from your web site\r\n")) << mails[0].toStdString();
    for (const char* line : {"\r\nAction: SUBSCRIBE\r\n", "\r\nGroup: General\r\n", "\r\nE-mail: ann@example.org\r\n",
                             "\r\nFull Name: Ann Lee\r\n", "\r\nVerbosity: NoOptIns\r\n"})
        EXPECT_TRUE(mails[0].contains(line)) << line << mails[0].toStdString();
    // The browser posts the group as it was named, quote and angle bracket included.
    EXPECT_TRUE(mails[1].contains("\r\nGroup: " + kOddGroup.toUtf8() + "\r\n")) << mails[1].toStdString();

    ASSERT_TRUE(RunToEnd(kRun)) << DebugLog().toStdString();
    EXPECT_TRUE(servers->MailboxMessages().isEmpty()) << "left in the mailbox";
    EXPECT_EQ(Rows("SELECT m.FirstName, m.LastName, g.\"Group\" FROM qvn_main m JOIN qvn_link l ON l.UserID = "
                   "m.\"Index\" JOIN qvn_grps g ON g.\"Index\" = l.GroupID WHERE m.Email = 'ann@example.org'"),
              QStringList({"Ann|Lee|General"}));
    // A name that no group may have: the request is kept, as sent, among the list's processing errors.
    EXPECT_EQ(Rows("SELECT FullName, \"Group\" FROM qvn_errs WHERE Email = 'bob@example.org'"),
              QStringList({"Bob Ray|" + kOddGroup}));
}

}  // namespace
