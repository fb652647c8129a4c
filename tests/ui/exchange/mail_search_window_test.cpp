/*
 * Searches a small mail store and checks the window that lists the hits. The fixture builds the
 * program's store over a folder tree of its own and puts three messages into two folders, two of
 * which name the member searched for. The search calls return no window, so the tests look for it
 * by object name among the visible top-level widgets. Opening a hit writes it to a message file
 * and passes its URL to the desktop opener, which one test replaces with a recorder to read the
 * files back.
 */
#include "app/program_mail_store.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/smtp_address.h"
#include "mailstore/mail_program/mail_program.h"
#include "mailstore/mail_program/outlook_folders.h"
#include "mailstore/mail_program/outlook_items.h"
#include "mailstore/mail_store.h"
#include "platform/desktop.h"
#include "platform/program_state.h"
#include "tests/ui/support/window_test.h"
#include "ui/exchange/mail_search_window.h"
#include "ui/exchange/program_mail_host.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

namespace {

// Stands in for the desktop, so that no mail program starts during a test. It reports success for
// each URL and keeps them in the order of opening.
class RecordingOpener : public DesktopOpener {
public:
    QList<QUrl> Opened;
    bool Open(const QUrl& url) override
    {
        Opened << url;
        return true;
    }
};

class MailSearchWindowTest : public ProgramTest {
protected:
    MailSearchWindowTest()
    {
        // The store below is made from these settings, so the root has to be set first for the
        // messages to land under the test's path.
        Instance<TOutlookSettings>().MailStoreRoot = Path("Mail");
        BuildProgramMailStore(std::make_unique<ProgramMailHost>());
        // The Maildir layout: each mail folder has cur, new and tmp. A subfolder is a directory
        // with a leading dot and dots between its levels, so .Lists.Club is the folder reached as
        // Lists//Club and shown as Lists / Club.
        for (const char* folder : {"Mail/cur", "Mail/new", "Mail/tmp", "Mail/.Lists.Club/cur", "Mail/.Lists.Club/new",
                                   "Mail/.Lists.Club/tmp"})
            QDir().mkpath(Path(folder));
        const MailStore store(Instance<TOutlookSettings>());
        // The member is the sender of this message and the recipient of the next, which lies in
        // the subfolder. The third does not name the member, so a search has to return two hits
        // and leave one message out.
        store.Inbox().Items().Add("From: Ann Smith <ann@example.org>\nSubject: Club news\n"
                                  "Date: Wed, 12 Mar 2025 10:15:00 +0100\n\nHello\n",
                                  true);
        store.GetFolderFromPath("Lists//Club")
            .Items()
            .Add("From: Bob <bob@example.net>\nTo: ann@example.org\nSubject: Re: the meeting on Friday\n"
                 "Date: Thu, 13 Mar 2025 08:00:00 +0100\n\nSee you.\n",
                 false);
        store.Inbox().Items().Add("From: Carol <carol@example.net>\nSubject: Other\n\nNothing\n", false);
    }

    QString Screenshot(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        return (folder.isEmpty() ? Path() : folder + '/') + name;
    }
};

TEST_F(MailSearchWindowTest, AMemberSearchListsTheMessagesOfEveryFolderThatNameTheMember)
{
    SearchMemberInOutlook(ProgramMailStore(), MakeSmtpAddress("ann@example.org", "Ann Smith"),
                          SearchWindowPlace::Previous);
    QDialog* window = nullptr;
    // A closed window may still be among the top-level widgets, hence the test for visibility.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "dlgMailSearch" && top->isVisible())
            window = qobject_cast<QDialog*>(top);
    ASSERT_TRUE(window);
    WindowDriver driver(*window);
    auto& hits = driver.Find<QTreeWidget>("lvwHits");
    // The columns read below are 0 for the sender, 1 for the subject and 3 for the folder.
    ASSERT_EQ(hits.topLevelItemCount(), 2);
    // Newest first, with the folder it lies in.
    EXPECT_EQ(hits.topLevelItem(0)->text(1), "Re: the meeting on Friday");
    EXPECT_EQ(hits.topLevelItem(0)->text(3), "Lists / Club");
    EXPECT_EQ(hits.topLevelItem(1)->text(0), "Ann Smith");
    // The address and the name are each quoted and joined with OR, so a message that has just one
    // of them is found too.
    EXPECT_EQ(driver.Find<QLabel>("lblQuery").text(), "Search: \"ann@example.org\" OR \"Ann Smith\"");
    EXPECT_EQ(driver.Find<QLabel>("lblCount").text(), "2 messages found");
    EXPECT_TRUE(SaveScreenshot(*window, Screenshot("mail-search-window.png")));

    // A second search goes into the same window.
    SearchInOutlook(ProgramMailStore(), "\"Carol\"", SearchWindowPlace::Previous);
    // The tree still belongs to the first window. It can show the new result only because Previous
    // fills that window again.
    EXPECT_EQ(hits.topLevelItemCount(), 1);
    EXPECT_EQ(driver.Find<QLabel>("lblCount").text(), "1 message found");
    driver.Close();

    // A name without an address is not enough for a member search.
    prompts.Expect("Member does not have sufficient details to search.");
    SearchMemberInOutlook(ProgramMailStore(), MakeSmtpAddress("", "Ann"), SearchWindowPlace::Previous);

    // The versions before 2007 cannot search.
    OutlookVersion(ProgramMailStore(), "11.0");
    prompts.Expect("Error encountered launching your search: Searching is only available in Outlook 2007 or newer");
    SearchInOutlook(ProgramMailStore(), "\"Carol\"", SearchWindowPlace::New);
}

TEST_F(MailSearchWindowTest, AHitOpensAsAMessageFileByEnterDoubleClickOrOpenAndEnterLeavesTheWindowOpen)
{
    // Installed before the search, so that no hit can reach the real desktop.
    auto& opener = Provide<DesktopOpener, RecordingOpener>();
    SearchInOutlook(ProgramMailStore(), "\"ann@example.org\"", SearchWindowPlace::New);
    QDialog* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "dlgMailSearch" && top->isVisible())
            window = qobject_cast<QDialog*>(top);
    ASSERT_TRUE(window);
    // Mouse clicks go to positions in the tree, which are dependable only when the window is on
    // the screen and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    WindowDriver driver(*window);
    auto& hits = driver.Find<QTreeWidget>("lvwHits");
    ASSERT_EQ(hits.topLevelItemCount(), 2);
    // Nothing has been clicked yet, so the window itself must have made the first hit current; the
    // Enter key below relies on this.
    EXPECT_TRUE(driver.Find<QPushButton>("btnOpen").isEnabled());

    hits.setFocus();
    QTest::keyClick(&hits, Qt::Key_Return);
    ASSERT_EQ(opener.Opened.size(), 1);
    // Enter in a dialog can also press its default button, so the window must be shown to survive
    // the key.
    EXPECT_TRUE(window->isVisible());
    const QString first = opener.Opened.at(0).toLocalFile();
    // The colon of the subject is dropped, as not every file system accepts it in a name.
    EXPECT_TRUE(first.endsWith("/Re the meeting on Friday.eml")) << first.toStdString();
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(ReadFile(first).contains("Subject: Re: the meeting on Friday"));

    QTreeWidgetItem* second = hits.topLevelItem(1);
    const QRect place = hits.visualItemRect(second);
    // A real double click begins with a single one. The count of 2 afterwards shows that the
    // single click opened nothing and the double click opened the hit once.
    QTest::mouseClick(hits.viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseDClick(hits.viewport(), Qt::LeftButton, {}, place.center());
    ASSERT_EQ(opener.Opened.size(), 2);
    EXPECT_TRUE(ReadFile(opener.Opened.at(1).toLocalFile()).contains("Subject: Club news"));

    // The button acts on the hit that the clicks left current, and opens it again although it was
    // opened before.
    driver.Click("btnOpen");
    EXPECT_EQ(opener.Opened.size(), 3);
    driver.Close();
}

}  // namespace
