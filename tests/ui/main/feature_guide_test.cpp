/*
 * Checks the feature guide inside a real main window: which titles and texts it shows, which
 * entries and links it greys or hides, and where a click leads. The tests change what the guide
 * depends on, namely settings, provided pages and the window's actions, and then read its widgets
 * by object name. Settings are shared through Instance<T>(), so after changing one a test calls
 * SetPage() or Refresh() before it looks. Tests that click first bring the guide to the front
 * through a display mode, as the widget must be on screen.
 */
#include "foundation/settings/database_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/request_settings.h"
#include "tests/support/test_list_host.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/help_viewer.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/feature_guide.h"
#include "ui/main/main_window.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

namespace {

class FeatureGuideTest : public ProgramTest {
protected:
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();
    // Members are built in the order they are declared: the host is in place when the window is
    // made, and guide refers into a window that already exists. Reordering them breaks both.
    MainWindow window;
    FeatureGuide& guide = window.Guide();

    FeatureGuideTest() { window.resize(1280, 800); }

    /// Brings the guide to the front of the window's centre, as its modes do.
    void ShowGuide() { window.Display().ShowDisplayMode(dmFeatures); }

    /// Whether the user can use a link or entry: it and everything around it is enabled.
    static bool Usable(const QWidget& control) { return control.isEnabled(); }

    /// Saves the window once it has laid out the page brought to the front, as the event loop's next pass does.
    bool Screenshot(const QString& name)
    {
        QCoreApplication::processEvents();
        // Without the variable the picture goes to the test's own folder, so a screenshot is taken
        // in every run and its result can be asserted.
        return SaveScreenshot(window, qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name);
    }
};

TEST_F(FeatureGuideTest, EachPageHasItsTitle)
{
    // Page 7 repeats the title of page 0; the pages between 4 and 7 have no case here.
    const struct {
        int Page;
        QString Title;
    } cases[] = {{0, "Features of Quorvane"},         {1, "Mailing List Modes"},          {2, "Message Center Modes"},
                 {3, "History and Processing Modes"}, {4, "Graphs and Statistics Modes"}, {7, "Features of Quorvane"}};
    for (const auto& c : cases) {
        guide.SetPage(c.Page);
        EXPECT_EQ(guide.GetPageTitle(), c.Title) << c.Page;
    }
}

/// The history and statistics pages are there; the sending-task grid is not.
struct ProvidedHistory : NoHistoryPage {
    // Everything else is inherited from the page that is not there, so the guide gets a different
    // answer to this one question and no real page is needed.
    bool Provided() const override { return true; }
};
struct ProvidedStatistics : NoStatisticsPage {
    bool Provided() const override { return true; }
};

TEST_F(FeatureGuideTest, EntriesOfModesThatAreNotThereAreGreyed)
{
    // The pages are provided after the window was built, so the guide has to ask for them again
    // when SetPage() runs below.
    Provide<HistoryPage, ProvidedHistory>();
    Provide<StatisticsPage, ProvidedStatistics>();
    WindowDriver driver(window);
    Instance<TDatabaseSettings>().DisableStatistics = true;
    Instance<TDoubleOptInSettings>().SubscribeDoubleOptIn = false;
    guide.SetPage(FeatureGuide::StatisticsModes);
    // With statistics disabled these five entries are greyed although the statistics page is
    // provided, while 20, 21, 22 and 25 stay usable. The background colour is checked as well,
    // since a disabled box alone would not prove the grey.
    for (int mode : {23, 24, 26, 27, 28}) {
        const auto& box = driver.Find<QGroupBox>(QString("grpMode%1").arg(mode));
        EXPECT_FALSE(Usable(box)) << mode;
        EXPECT_FALSE(Usable(driver.Find(QString("btnMode%1").arg(mode)))) << mode;
        EXPECT_EQ(box.palette().color(QPalette::Window), QColor(242, 242, 242)) << mode;
    }
    for (int mode : {20, 21, 22, 25})
        EXPECT_TRUE(Usable(driver.Find(QString("grpMode%1").arg(mode)))) << mode;
    // No sending-task page, no archive folder in the mode tree, no double opt-in.
    for (int mode : {8, 11, 14})
        EXPECT_FALSE(Usable(driver.Find(QString("grpMode%1").arg(mode)))) << mode;
    // isEnabled() does not depend on visibility, so entries away from the current page can be
    // checked too: the button of mode 3 is on the mailing-list page while the statistics page is
    // set.
    for (int mode : {3, 4, 13, 15})
        EXPECT_TRUE(Usable(driver.Find(QString("grpMode%1").arg(mode)))) << mode;

    Instance<TDatabaseSettings>().DisableStatistics = false;
    // Subscribing stays without double opt-in, so mode 14 coming back shows that unsubscribing
    // with it is enough.
    Instance<TDoubleOptInSettings>().UnsubscribeDoubleOptIn = true;
    guide.Refresh();
    EXPECT_TRUE(Usable(driver.Find("grpMode23")));
    EXPECT_NE(driver.Find("grpMode23").palette().color(QPalette::Window), QColor(242, 242, 242));
    EXPECT_TRUE(Usable(driver.Find("grpMode14")));
    ShowGuide();
    // Set after ShowGuide(), because switching the display mode can choose a page itself and would
    // replace this one.
    guide.SetPage(FeatureGuide::MailingListModes);
    EXPECT_TRUE(Screenshot("feature-guide-modes.png"));
}

TEST_F(FeatureGuideTest, ALinkIsGreyedWhileItsCommandOrHelpPageIsMissing)
{
    WindowDriver driver(window);
    guide.SetPage(FeatureGuide::Features);
    // Help pages: the import, validation and contacts synchronisation pages are there; the page of the Outlook
    // address-book topic comes with its work.
    ASSERT_TRUE(QFile::exists(HelpFolder() + "index12.htm"));
    // These checks of the help folder are preconditions: if a page is added or removed, the test
    // stops here instead of reporting a wrong link. The absent index7.htm in particular has to
    // stay absent for the expectations below.
    ASSERT_TRUE(QFile::exists(HelpFolder() + "index62.htm"));
    ASSERT_TRUE(QFile::exists(HelpFolder() + "Synchronizing_Contacts_with_Outlook.htm"));
    ASSERT_FALSE(QFile::exists(HelpFolder() + "index7.htm"));
    EXPECT_TRUE(Usable(driver.Find("lnkImportMoreInfo")));
    EXPECT_TRUE(Usable(driver.Find("lnkValidateMoreInfo")));
    EXPECT_TRUE(Usable(driver.Find("lnkAddressBookMoreInfo")));
    EXPECT_TRUE(Usable(driver.Find("lnkHelpFileDoIt")));
    // Kept and put back, because the same link is usable with the software the test starts with
    // and greyed with Outlook. SetPage() after each change makes the guide look again.
    const quint8 software = Instance<TEmailSoftwareSetting>().EmailSoftware;
    Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(EmailSoftwareKind::Outlook);
    guide.SetPage(FeatureGuide::Features);
    EXPECT_FALSE(Usable(driver.Find("lnkAddressBookMoreInfo")));
    Instance<TEmailSoftwareSetting>().EmailSoftware = software;
    guide.SetPage(FeatureGuide::Features);

    // A command's link follows its action: missing, hidden or disabled greys it.
    const auto follows = [&](const QString& actionName, const QString& linkName) {
        // An action the window does not have must leave its link greyed, and there is nothing
        // further to switch.
        QAction* action = window.Actions().Action(actionName);
        if (!action) {
            EXPECT_FALSE(Usable(driver.Find(linkName))) << linkName;
            return;
        }
        action->setVisible(true);
        action->setEnabled(true);
        guide.Refresh();
        EXPECT_TRUE(Usable(driver.Find(linkName))) << linkName;
        // No Refresh() from here on: the link has to follow the action's own change. The action is
        // made visible again before it is disabled, so that hiding and disabling are tested one at
        // a time.
        action->setVisible(false);
        EXPECT_FALSE(Usable(driver.Find(linkName))) << linkName;
        action->setVisible(true);
        action->setEnabled(false);
        EXPECT_FALSE(Usable(driver.Find(linkName))) << linkName;
    };
    follows("actNewEmail", "lnkSendMessageDoIt");
    follows("actOptions", "lnkSendMessageSettings");
    follows("actFAQ", "lnkWebPage2");
    // The three actions were left disabled by the last step of follows(), so the picture shows
    // their links greyed.
    ShowGuide();
    EXPECT_TRUE(Screenshot("feature-guide.png"));
}

TEST_F(FeatureGuideTest, TopicsOfFeaturesThatAreNotThereAreOutOfSight)
{
    WindowDriver driver(window);
    guide.SetPage(FeatureGuide::Features);
    QAction* outlook = window.Actions().Action("actAddFromOutlook");
    ASSERT_NE(outlook, nullptr);
    // The mail program's command is hidden, as it is without a mail program.
    outlook->setVisible(false);
    guide.Refresh();
    // isHidden() reads the widget's own state and so works here, where the guide is not brought on
    // screen; isVisible() would be false for shown topics too.
    EXPECT_TRUE(driver.Find("grpEmailedMe").isHidden());
    EXPECT_FALSE(driver.Find("grpValidate").isHidden()) << "the address validation is there";
    EXPECT_FALSE(driver.Find("grpImport").isHidden());
    outlook->setVisible(true);
    guide.Refresh();
    EXPECT_FALSE(driver.Find("grpEmailedMe").isHidden());
}

TEST_F(FeatureGuideTest, MoreInfoOpensTheTopicInTheHelpWindow)
{
    ShowGuide();
    WindowDriver driver(window);
    guide.SetPage(FeatureGuide::Features);
    auto& link = driver.Find("lnkImportMoreInfo");
    // The click is meant for a link on screen, so the test stops if ShowGuide() did not bring it
    // there.
    ASSERT_TRUE(link.isVisible());
    QTest::mouseClick(&link, Qt::LeftButton);
    // Fetched after the click and checked for null, since the click is what opens the help window.
    const HelpViewer* viewer = Instance<HelpWindow>().Viewer;
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->CurrentTopic(), "index12.htm");
}

TEST_F(FeatureGuideTest, TheAddressBookTopicFollowsTheEmailSoftware)
{
    WindowDriver driver(window);
    const struct {
        EmailSoftwareKind Kind;
        QString Title;
        QString Detail;
    } cases[] = {
        {EmailSoftwareKind::Eudora, "Add e-mail addresses from my Eudora address book to my mailing list",
         "Select \"Home > Add from Eudora Address Book\" to retrieve addresses from the Address Book in Eudora and add "
         "them to your mailing list"},
        {EmailSoftwareKind::Outlook, "Synchronize my mailing list with Contacts in my Outlook address book",
         "Select \"Home > Sync with Outlook\" to retrieve addresses from your Outlook Address Book and add them to "
         "your "
         "mailing list"},
        {EmailSoftwareKind::None, "Add e-mail addresses from my Windows Address Book to my mailing list",
         "Select \"Home > Add from Address Book\" to retrieve addresses from your Windows Address Book and add them to "
         "your mailing list"},
    };
    for (const auto& c : cases) {
        Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(c.Kind);
        // Setting the page again is what rewrites the topic's texts for the new software; the same
        // group box is used for the three cases.
        guide.SetPage(FeatureGuide::Features);
        const auto& box = driver.Find<QGroupBox>("grpAddressBook");
        // Direct children only, which keeps labels inside nested widgets out. The order is that of
        // the box's children: title first, then detail. The size check protects the two index
        // reads.
        const QList<QLabel*> labels = box.findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        ASSERT_GE(labels.size(), 2);
        EXPECT_EQ(labels[0]->text(), c.Title);
        EXPECT_EQ(labels[1]->text(), c.Detail);
    }
}

TEST_F(FeatureGuideTest, AnEntrySwitchesTheWindowToItsMode)
{
    // Needed for the second case: it starts in the history mode and clicks an entry there.
    Provide<HistoryPage, ProvidedHistory>();
    WindowDriver driver(window);
    const struct {
        int ParentMode;
        int Page;
        QString Control;
        int Mode;
    } cases[] = {{dmMailingList, FeatureGuide::MailingListModes, "btnMode3", dmAllMembers},
                 {dmHistory, FeatureGuide::HistoryModes, "lnkMode16", dmRemovedMembers}};
    for (const auto& c : cases) {
        // The parent mode makes the guide show the page with its entries; the asserts confirm it
        // before the click, since the control belongs to that page.
        window.Display().ShowDisplayMode(c.ParentMode);
        ASSERT_EQ(guide.CurrentPage(), c.Page);
        ASSERT_EQ(guide.GetPageTitle(), FeatureGuide::PageTitle(c.Page));
        QTest::mouseClick(&driver.Find(c.Control), Qt::LeftButton);
        // The switch may come after the click has returned, so it is waited for. One case clicks a
        // button and the other a link, which covers both ways into a mode.
        EXPECT_TRUE(driver.WaitFor([&] { return window.Display().GetDisplayMode() == c.Mode; }, c.Control));
    }
}

}  // namespace
