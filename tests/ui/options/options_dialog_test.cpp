/*
 * Tests the options dialog on two levels. The first group gives it page doubles that write each
 * call into a shared journal, so that the order of loading, checking and writing back, and the
 * effect of a stop or an error, can be read from the lines. The second group opens the program's
 * own pages over a list and a settings file, and compares the files before and after OK and
 * Cancel. Handlers and expected prompts have to be registered before the call that opens a window,
 * because that call returns only once the window is closed.
 */
#include "app/connect_layers.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/settings_load.h"
#include "foundation/errors.h"
#include "foundation/ini_file.h"
#include "foundation/mail_processing_options.h"
#include "foundation/registry.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "incoming/retrieval_accounts.h"
#include "members/group_editing.h"
#include "platform/program_state.h"
#include "sending/all_sending_profiles.h"
#include "sending/sending_profiles.h"
#include "tests/support/list_test.h"
#include "tests/support/scripted_program_store.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/help_viewer.h"
#include "ui/options/options_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <map>

namespace {

using Index = OptionsPageIndex;

/// What the page doubles were asked, and how they answer.
struct Journal {
    QStringList Lines;
    // A check without an entry here passes, so a test names just the checks that should stop.
    std::map<OptionsCheck, CheckResult> Results;
    // The three throw points are empty by default. Setting one makes the double raise EError in
    // that call, after the call has been written to Lines.
    std::optional<OptionsCheck> ThrowAtCheck;
    std::optional<OptionsWriteBack> ThrowAtPiece;
    std::optional<OptionsPageIndex> ThrowAtLoad;
    // The context's Loaded flag as seen inside the calls, one entry for each call, to show on
    // which side of the two passes it changes.
    QList<bool> LoadedInLoad, LoadedInAfterLoad;
    QList<bool> GroupOptionsHidden;
    bool AutoEmailsOn = true;
    QStringList SubscribeWordsSeen;
};

// Stands in for all the pages and answers from the journal. It keeps a reference, so the journal
// must outlive the dialog; a test may change the answers while the dialog is open.
class PageDouble : public OptionsPage {
public:
    PageDouble(OptionsDialogContext& context, OptionsPageIndex index, Journal& journal)
        : OptionsPage(context, index), m_journal(journal)
    {
        // Only the Other page gets a real control, a picker with two groups, which the test of
        // Ctrl+A drives. The remaining doubles stay empty.
        if (index != OptionsPageIndex::Other)
            return;
        auto* picker = new TVtjvCheckTreeViewComboBox(this);
        picker->setObjectName("cmbResponseGroup");
        picker->SetCheckboxes(true);
        picker->SetGroups({{1, -1, "Friends"}, {2, -1, "News"}});
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(picker);
        layout->addStretch(1);
    }
    QString Caption() const override { return QString("Page %1").arg(int(Index())); }
    QString HelpTopic() const override { return "index18.htm"; }
    void Load() override
    {
        m_journal.Lines << QString("load %1").arg(int(Index()));
        m_journal.LoadedInLoad << Context().Loaded();
        if (m_journal.ThrowAtLoad == Index())
            throw EError("The list is locked");
        // Reads the working list during Load, not later, so that a test can tell whether the
        // dialog filled it before loading the pages.
        if (Index() == OptionsPageIndex::Commands)
            m_journal.SubscribeWordsSeen = Context().WorkingList(OptionsList::SubscribeSynonyms);
    }
    void AfterLoad() override
    {
        m_journal.Lines << QString("after %1").arg(int(Index()));
        m_journal.LoadedInAfterLoad << Context().Loaded();
    }
    CheckResult Check(OptionsCheck check) override
    {
        m_journal.Lines << QString("check %1 on %2").arg(int(check)).arg(int(Index()));
        // The line is written before the throw, so the last "check" line names the check that
        // failed.
        if (m_journal.ThrowAtCheck == check)
            throw EError("No Email Software selected!");
        const auto result = m_journal.Results.find(check);
        return result == m_journal.Results.end() ? CheckResult::Pass : result->second;
    }
    void WriteBack(OptionsWriteBack piece) override
    {
        m_journal.Lines << QString("write %1 on %2").arg(int(piece)).arg(int(Index()));
        if (m_journal.ThrowAtPiece == piece)
            throw EError("The disk is full");
    }
    // No value means that the tab has no picture; true and false choose between the two pictures.
    // With these answers tab 3 starts as on, tab 6 is off and the other tabs have none.
    std::optional<bool> TabPictureOn() const override
    {
        if (Index() == OptionsPageIndex::AutoEmails)
            return m_journal.AutoEmailsOn;
        if (Index() == OptionsPageIndex::MemberSending)
            return false;
        return std::nullopt;
    }
    void HideGroupOptions(bool hide) override { m_journal.GroupOptionsHidden << hide; }

private:
    Journal& m_journal;
};

// The journal belongs to the fixture, so it outlives the dialogs that the test bodies create on
// the stack.
class OptionsDialogTest : public ProgramTest {
protected:
    Journal journal;

    // Set by hand, because the tests on this fixture never call LoadAllSettings.
    OptionsDialogTest() { Instance<SettingsState>().SettingsLoaded = true; }

    // Makes one factory for each page index. The lambda copies i, since the loop has moved on by
    // the time the dialog calls it, and reaches the journal through this.
    OptionsPageFactories Doubles()
    {
        OptionsPageFactories factories;
        for (int i = 0; i < kOptionsPageCount; ++i)
            factories[i] = [this, i](OptionsDialogContext& context) {
                return std::make_unique<PageDouble>(context, Index(i), journal);
            };
        return factories;
    }

    // The pattern is anchored to the start of the line, so the word selects by the kind of call.
    // The order of the calls is kept.
    QStringList LinesStarting(const QString& word) const
    {
        return journal.Lines.filter(QRegularExpression("^" + word));
    }
    // The file's existence serves as proof of a save. That works only while nothing else creates
    // the file, so a test that saves more than once has to delete it in between.
    static bool SettingsSaved() { return QFile::exists(GetSettingsIniFileName()); }
};

TEST_F(OptionsDialogTest, ShowingLoadsEveryPageOnceThenSetsTheFlagBeforeTheEnablingAndThePictures)
{
    TdlgOptions dialog(nullptr, Doubles());
    EXPECT_TRUE(journal.Lines.isEmpty()) << "the pages load when the dialog shows";
    WindowDriver window(dialog);

    // Both lists keep the journal's order, so they show the order of the pages within each pass as
    // well as their number.
    const QStringList loads = LinesStarting("load"), afters = LinesStarting("after");
    EXPECT_EQ(loads.size(), kOptionsPageCount);
    EXPECT_EQ(afters.size(), kOptionsPageCount);
    EXPECT_EQ(QSet<QString>(loads.begin(), loads.end()).size(), kOptionsPageCount) << "each page loads once";
    // The last load comes before the first AfterLoad: the dialog finishes one pass over the pages
    // before it starts the next, and does not call both on a page in turn.
    EXPECT_LT(journal.Lines.lastIndexOf(loads.last()), journal.Lines.indexOf(afters.first()));
    // Loaded is still false in every Load and already true in every AfterLoad, so the flag changes
    // between the two passes.
    EXPECT_EQ(journal.LoadedInLoad, QList<bool>(kOptionsPageCount, false));
    EXPECT_EQ(journal.LoadedInAfterLoad, QList<bool>(kOptionsPageCount, true));
    EXPECT_TRUE(dialog.Loaded());
    // Pages that read what others show come after them: the e-mail software first, the accounts before the groups.
    EXPECT_EQ(loads.mid(0, 3), (QStringList{"load 11", "load 1", "load 0"}));
    // The second pass has its own order, which is not that of the loads: page 5 comes first here,
    // while the loads begin with page 11.
    EXPECT_EQ(afters.mid(0, 4), (QStringList{"after 5", "after 0", "after 6", "after 4"}));

    // Only the pages with a picture show one, on or off, and a page's change is shown when it asks.
    QTabWidget& tabs = dialog.PageControl();
    // Tab 3 answers true and tab 6 false, so their icon names give the "on" and "off" pictures to
    // compare with below.
    const QString on = tabs.tabIcon(3).name(), off = tabs.tabIcon(6).name();
    EXPECT_FALSE(on.isEmpty());
    EXPECT_FALSE(off.isEmpty());
    EXPECT_NE(on, off);
    // Both are drawn, from the theme or its stand-in.
    EXPECT_FALSE(tabs.tabIcon(3).pixmap(16).isNull());
    EXPECT_FALSE(tabs.tabIcon(6).pixmap(16).isNull());
    // The doubles on these ten tabs return no value, which must give an empty icon and not the
    // "off" one.
    for (int tab : {0, 1, 2, 4, 5, 7, 8, 9, 10, 11})
        EXPECT_TRUE(tabs.tabIcon(tab).isNull()) << tab;
    EXPECT_TRUE(window.SaveScreenshot(qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + "/options-tabs.png"));
    // Changing the answer does not reach the tab by itself; UpdateTabPictures asks the pages
    // again, and tab 3 then carries the picture that tab 6 has.
    journal.AutoEmailsOn = false;
    dialog.UpdateTabPictures();
    EXPECT_EQ(tabs.tabIcon(3).name(), off);

    // The tab's text comes from the double's Caption. The double sets no object name for itself,
    // so "tabDatabase" is given to the page outside it.
    EXPECT_EQ(tabs.tabText(4), "Page 4");
    EXPECT_EQ(dialog.Page(Index::Database).objectName(), "tabDatabase");
}

TEST_F(OptionsDialogTest, OkRunsEveryCheckOnItsPageThenWritesEveryPieceInOrderAndSavesTheSettings)
{
    TdlgOptions dialog(nullptr, Doubles());
    WindowDriver window(dialog);
    // Drops the lines of the load passes, so the whole journal can be compared with the expected
    // sequence.
    journal.Lines.clear();
    window.Click("btnOK");

    // The pages that hold each check's controls, in the order of the checks.
    const int checkPages[] = {0, 4, 5, 4, 3, 6, 0, 4, 1, 1, 6, 6, 6, 10, 6, 6, 11, 10};
    // The position in each array is the number of the check or piece and the value is the page
    // asked. Entry 2 of checkPages is 5, which gives "check 2 on 5".
    QStringList expected;
    for (int check = 0; check < int(std::size(checkPages)); ++check)
        expected << QString("check %1 on %2").arg(check).arg(checkPages[check]);
    // A page can own several pieces that are not neighbours: page 10 writes pieces 7, 9, 10 and
    // 11. The order therefore follows the pieces and not the pages.
    const int piecePages[] = {6, 4, 0, 3, 2, 7, 6, 10, 4, 10, 10, 10, 9, 8, 1, 5, 11};
    for (int piece = 0; piece < int(std::size(piecePages)); ++piece)
        expected << QString("write %1 on %2").arg(piece).arg(piecePages[piece]);
    // Comparing the whole list also proves that no write comes before the last check, and that
    // nothing is called twice.
    EXPECT_EQ(journal.Lines, expected);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(SettingsSaved());
}

TEST_F(OptionsDialogTest, AStoppingCheckKeepsTheDialogOpenWithNothingWritten)
{
    const struct {
        OptionsCheck Check;
        CheckResult Result;
        Index ActiveAfter;
    } cases[] = {
        {OptionsCheck::SendingDays, CheckResult::StopAtPage, Index::IspLimits},
        {OptionsCheck::BackupAddress, CheckResult::StopAtPage, Index::Database},
        // A stop without a page leaves the page the user was on.
        {OptionsCheck::MemberSendingModeration, CheckResult::Stop, Index::OptIn},
    };
    for (const auto& [check, result, activeAfter] : cases) {
        // Clears both the recorded lines and the planned answers, so a case does not see those of
        // the one before.
        journal = {};
        journal.Results[check] = result;
        TdlgOptions dialog(nullptr, Doubles());
        WindowDriver window(dialog);
        // Starts on a page that neither StopAtPage case names. A jump to the check's page is then
        // visible, and so is the lack of one after a plain Stop.
        dialog.ActivatePage(Index::OptIn);
        window.Click("btnOK");

        EXPECT_TRUE(dialog.isVisible()) << int(check);
        EXPECT_EQ(dialog.CurrentPage(), activeAfter) << int(check);
        EXPECT_TRUE(LinesStarting("write").isEmpty()) << int(check);
        // The space after the number matters: without it "check 1" would also match "check 10".
        EXPECT_TRUE(LinesStarting("check").last().startsWith(QString("check %1 ").arg(int(check))))
            << "no check runs after the one that stopped";
        EXPECT_FALSE(SettingsSaved());

        // Once the cause is mended, OK goes through.
        journal.Results.clear();
        // The same dialog is used again, which shows that a stopped OK leaves it able to run the
        // checks from the start.
        window.Click("btnOK");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // This OK saved the settings. The file has to go, or the next case would find it and fail
        // its test that nothing was saved.
        QFile::remove(GetSettingsIniFileName());
    }
}

TEST_F(OptionsDialogTest, AnErrorInTheChecksKeepsTheDialogOpenAndOneInTheWriteBackClosesItUnsaved)
{
    journal.ThrowAtCheck = OptionsCheck::EmailSoftware;
    TdlgOptions dialog(nullptr, Doubles());
    WindowDriver window(dialog);
    // The expected text is the dialog's own opening followed by the message of the exception
    // thrown in the double.
    prompts.Expect("An error was encountered saving your options: No Email Software selected!");
    window.Click("btnOK");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(LinesStarting("write").isEmpty());

    // The checks now pass, so the second OK reaches the write-back and fails there.
    journal.ThrowAtCheck.reset();
    journal.ThrowAtPiece = OptionsWriteBack::Blocking;
    prompts.Expect("An error was encountered saving your options: The disk is full");
    window.Click("btnOK");
    // An error in this phase still closes the dialog as accepted, unlike one in the checks,
    // because the pieces before Blocking have already been written back by then. Only the settings
    // file stays unwritten.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    // Blocking is the last piece asked, so the error ends the sequence and the pieces after it are
    // not called.
    EXPECT_EQ(LinesStarting("write").last(), QString("write %1 on 8").arg(int(OptionsWriteBack::Blocking)));
    EXPECT_FALSE(SettingsSaved());
}

TEST_F(OptionsDialogTest, ADialogThatCouldNotReadItsSettingsCannotWriteThemBack)
{
    journal.ThrowAtLoad = Index::Database;
    TdlgOptions dialog(nullptr, Doubles());
    // Registered after the dialog is built but before the driver shows it, since the pages load,
    // and the error appears, on showing.
    prompts.Expect("An error was encountered reading your options: The list is locked");
    WindowDriver window(dialog);
    // The failed load leaves the flag false, skips the AfterLoad pass and disables OK. Fields that
    // were never filled therefore cannot overwrite the stored options, and Cancel is the way out.
    EXPECT_FALSE(dialog.Loaded());
    EXPECT_TRUE(LinesStarting("after").isEmpty());
    EXPECT_FALSE(window.Find<QPushButton>("btnOK").isEnabled());
    window.Cancel();
    EXPECT_TRUE(LinesStarting("write").isEmpty());
}

TEST_F(OptionsDialogTest, TheWorkingListsAreCopiesThatOnlyOkPutsBack)
{
    Instance<TMailingListCommandOptions>().SubscribeWords.SetEntries({"JOIN"});
    Instance<TBlockingOptions>().ExceptionList.SetEntries({"spam"});
    // Cancel goes first on purpose: it must leave the stored lists as they were, so the pass with
    // OK starts from the same entries.
    for (const bool ok : {false, true}) {
        journal = {};
        TdlgOptions dialog(nullptr, Doubles());
        WindowDriver window(dialog);
        EXPECT_EQ(journal.SubscribeWordsSeen, QStringList{"JOIN"}) << "filled before the pages load";
        dialog.WorkingList(OptionsList::SubscribeSynonyms) << "ENROL";
        // Emptying the list checks that OK also puts back an empty copy, instead of taking it for
        // "nothing changed".
        dialog.WorkingList(OptionsList::BlockedTexts) = QStringList{};
        if (ok)
            window.Click("btnOK");
        else
            window.Cancel();
        // ENROL was added after JOIN but comes first in the result: the stored entries are in
        // sorted order, not in the order of adding.
        EXPECT_EQ(Instance<TMailingListCommandOptions>().SubscribeWords.Entries(),
                  ok ? QStringList({"ENROL", "JOIN"}) : QStringList{"JOIN"});
        EXPECT_EQ(Instance<TBlockingOptions>().ExceptionList.Entries(), ok ? QStringList{} : QStringList{"spam"});
    }
}

TEST_F(OptionsDialogTest, CancelAndEscapeWriteNothing)
{
    // Both ways out must reject the dialog before a check or a write is asked for, so the journal
    // holds no lines of either kind.
    for (const bool escape : {false, true}) {
        journal = {};
        TdlgOptions dialog(nullptr, Doubles());
        WindowDriver window(dialog);
        if (escape)
            window.Cancel();
        else
            window.Click("btnCancel");
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(LinesStarting("check").isEmpty());
        EXPECT_TRUE(LinesStarting("write").isEmpty());
        EXPECT_FALSE(SettingsSaved());
    }
}

TEST_F(OptionsDialogTest, OnlyThatPageHidesTheOtherTabsKeepingTheLimitsBesideSending)
{
    // Visible lists the tab indexes that remain. Sending is the exception with two tabs, 4 and 5;
    // the other pages stand alone.
    const struct {
        Index Page;
        QList<int> Visible;
    } cases[] = {{Index::Sending, {4, 5}}, {Index::Groups, {0}}, {Index::Blocking, {8}}};
    for (const auto& [page, visible] : cases) {
        TdlgOptions dialog(nullptr, Doubles());
        // Called before the driver shows the dialog, so the page asked for is already the current
        // one when the window opens.
        dialog.ShowOnlyPage(page);
        WindowDriver window(dialog);
        QList<int> shown;
        for (int tab = 0; tab < kOptionsPageCount; ++tab)
            if (dialog.PageControl().isTabVisible(tab))
                shown << tab;
        EXPECT_EQ(shown, visible) << int(page);
        EXPECT_EQ(dialog.CurrentPage(), page);
    }

    // A check that stops at a page whose tab is hidden shows that page with its tab.
    journal.Results[OptionsCheck::BackupAddress] = CheckResult::StopAtPage;
    TdlgOptions dialog(nullptr, Doubles());
    dialog.ShowOnlyPage(Index::Groups);
    WindowDriver window(dialog);
    window.Click("btnOK");
    EXPECT_EQ(dialog.CurrentPage(), Index::Database);
    EXPECT_TRUE(dialog.PageControl().isTabVisible(int(Index::Database)));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(OptionsDialogTest, CtrlAInAGroupPickerWithCheckBoxesChecksEveryGroup)
{
    TdlgOptions dialog(nullptr, Doubles());
    WindowDriver window(dialog);
    // The picker sits on this page, and a tab widget hides the pages that are not current.
    dialog.ActivatePage(Index::Other);
    window.PressOn("cmbResponseGroup", Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(window.Find<TVtjvCheckTreeViewComboBox>("cmbResponseGroup").Text(), "Friends,News");
}

TEST_F(OptionsDialogTest, HelpOpensTheTopicOfThePageShown)
{
    TdlgOptions dialog(nullptr, Doubles());
    WindowDriver window(dialog);
    window.Click("btnHelp");
    // Stops the test here if no viewer was created, because the next lines dereference it.
    ASSERT_TRUE(Instance<HelpWindow>().Viewer);
    EXPECT_TRUE(Instance<HelpWindow>().Viewer->CurrentTopic().startsWith("index18.htm"));
    // The viewer is held by the shared HelpWindow instance and not by this dialog, so it would
    // stay open after the dialog is gone.
    Instance<HelpWindow>().Viewer->close();
}

/// The dialog with the program's own pages, over an open list and a full settings file.
/// The dialog with the program's own pages, over an open list with two groups.
class OptionsOverAList : public ListTest {
protected:
    OptionsOverAList()
    {
        // The program's layers, connected as at start-up, over an open list.
        ConnectLayers();
        dm.DatabaseOpen = true;
        // The settings written below name these groups, General as the default group and News for
        // the responses, so both have to exist before the dialog shows them.
        for (const char* group : {"General", "News"})
            CreateGroup({.Name = group});
    }

    /// A new user's settings: the defaults with the e-mail software chosen, as the set-up wizard leaves them.
    void StartWithDefaults()
    {
        // Just one key is given, so the rest of the options take their defaults on loading. The
        // save at the end then writes them out, and later comparisons start from a file in the
        // program's own form.
        WriteFile(GetSettingsIniFileName(), "[Settings]\nEmailSoftware=0\n");
        LoadAllSettings(false);
        LifeCycle().SetCloseToTray(Instance<TProgramSettings>().CloseToTray);
        EXPECT_TRUE(SaveAllSettings());
    }

    /// A settings file with every key, and the list's messages and a retrieval account.
    void StartWithFullSettings()
    {
        IniFile full(SourcePath("tests/app/fixtures/full_settings.ini"));
        // Taken from the locale of the machine that runs the test, so the stored format agrees
        // with the system's own wherever that is.
        full.WriteString("Defaults", "SystemDateFormat", QLocale().dateFormat(QLocale::ShortFormat));
        // The values of the file that the dialog shows, as a user would have them.
        const struct {
            const char* Section;
            const char* Key;
            const char* Value;
        } values[] = {
            {"Settings", "DefaultGroup", "General"},
            {"Settings", "AckLanguage", "English"},
            {"Settings", "AcknowledgementFailureEmail", "owner@example.org"},
            {"Settings", "AddAddress", "join@example.org"},
            {"Settings", "RemoveAddress", "leave@example.org"},
            {"MessageChecking", "WebFormProcessingSchema", ""},
            {"AutoProcessing", "ResponseGroups", "News"},
            {"Member_Sending", "MemberSendingDefaultGroup", "General"},
            {"Member_Sending", "ForwardingAddresses", "friend@example.org"},
            {"Member_Sending", "PermittedMemberSendingGroup", "News"},
            {"Member_Sending", "MemberMessageDetermination", "2"},
            {"SendingRestrictions", "TimeRestrictionDays", "1111100"},
        };
        for (const auto& [section, key, value] : values)
            full.WriteString(section, key, value);
        // The fixture was read from the source tree. Giving the object a new file name before
        // UpdateFile sends the changes to the test's settings folder and leaves the fixture as it
        // is.
        full.SetFileName(GetSettingsIniFileName());
        EXPECT_TRUE(full.UpdateFile());
        LoadAllSettings(false);
        // The start-up hands these to the main window, which the dialog asks.
        LifeCycle().SetCloseToTray(Instance<TProgramSettings>().CloseToTray);
        // The list's own automatic messages, without which their boxes show unchecked.
        for (const char* message : {"Subscribe", "Unsubscribe", "Modify", "VacationMode", "Default_Welcome", "Birthday",
                                    "Default_Reminder", "Default_SubDoubleOpt", "Default_UnsubDoubleOpt"})
            WriteFile(GetSettingsFolder() + message + ".qvn", "[General]\nSubject=About your membership\n");
        // Starts from the program's default account and fills in what a POP mailbox needs, so the
        // dialog has one account to list. The wizard test later expects exactly this one.
        TRetrievalAccount account = DefaultRetrievalAccount();
        account.Name = "List mail";
        account.AccountType = int(RetrievalMethod::Pop);
        account.Pop.Host = "pop.example.org";
        account.Pop.Username = "list";
        Instance<TRetrievalAccounts>().SetDefaultAccount(account);
        // What a save of the loaded settings writes: opening the dialog is measured against it.
        EXPECT_TRUE(SaveAllSettings());
    }

    // Opens the dialog twice, first leaving with OK and then with Cancel, and compares the files
    // around each visit. A difference means that a control did not give back the value it was
    // loaded with.
    void ExpectOkAndCancelChangeNothing()
    {
        for (const bool ok : {true, false}) {
            const auto before = Snapshot();
            // The handler must exist before ShowOptionsDialog, which does not return until the
            // handler has closed the dialog.
            const ExpectedDialog dialog([ok](WindowDriver& options) {
                if (ok)
                    options.Click("btnOK");
                else
                    options.Cancel();
            });
            ShowOptionsDialog(-1, false);
            // Without this the comparison would also succeed if the dialog had never opened.
            EXPECT_EQ(dialog.Handled(), 1);
            // Whatever Cancel left in memory shows in the next save.
            if (!ok) {
                // Cancel writes no file, so a change it left in the settings in memory would go
                // unnoticed. Saving here brings such a change into the second snapshot.
                EXPECT_TRUE(SaveAllSettings());
            }
            const QStringList differences = Differences(before, Snapshot());
            EXPECT_TRUE(differences.isEmpty()) << (ok ? "OK:\n" : "Cancel:\n") << differences.join('\n').toStdString();
        }
    }

    /// Every file of the settings folder and the registry, by name.
    static std::map<QString, QByteArray> Snapshot()
    {
        std::map<QString, QByteArray> files;
        // The registry file is added by its own path, so it is covered wherever it lies.
        QStringList paths{RegistryFileName()};
        const QDir folder(GetSettingsFolder());
        for (const QString& name : folder.entryList(QDir::Files))
            paths << folder.filePath(name);
        for (const QString& path : paths) {
            QFile file(path);
            // A file that cannot be opened gets a marker as its content. If the registry file is
            // created later, it then shows up as a change.
            files[path] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
        }
        return files;
    }

    /// The keys of the INI files whose values differ, and the other files that differ.
    static QStringList Differences(const std::map<QString, QByteArray>& before,
                                   const std::map<QString, QByteArray>& after)
    {
        QStringList differences;
        for (const auto& [path, content] : after) {
            const auto old = before.find(path);
            if (old == before.end()) {
                differences << "new file " + path;
                continue;
            }
            // Equal bytes need no closer look; the INI files are parsed only when their content
            // differs.
            if (old->second == content)
                continue;
            if (!path.endsWith(".ini")) {
                differences << "changed " + path;
                continue;
            }
            // INI files are compared by value, so a different order of keys does not count as a
            // change. A key that the earlier file lacks reads as "(none)" and gives a line such as
            // "Settings/DefaultGroup: (none) -> General".
            IniFile was, is;
            was.SetText(old->second);
            is.SetText(content);
            for (const QString& section : is.ReadSections())
                for (const QString& key : is.ReadSection(section))
                    if (was.ReadString(section, key, "(none)") != is.ReadString(section, key))
                        differences << section + '/' + key + ": " + was.ReadString(section, key, "(none)") + " -> " +
                                           is.ReadString(section, key);
        }
        return differences;
    }
};

class RealOptionsDialog : public OptionsOverAList {
protected:
    // By the time this body runs, the base class has connected the layers and created the groups,
    // and the member below has put the scripted store in place. Loading the settings relies on
    // that order.
    RealOptionsDialog() { StartWithFullSettings(); }

    /// The program's desktop store, as the program builds it at start: the wizard checks the mail program's classes.
    ScriptedMailHost& mailHost = UseScriptedProgramStore();
};

TEST_F(RealOptionsDialog, OpeningAndOkChangesNoSettingAndCancelWritesNothing)
{
    ExpectOkAndCancelChangeNothing();
}

TEST_F(OptionsOverAList, ForANewUserOpeningAndOkChangesNoSettingAndCancelWritesNothing)
{
    StartWithDefaults();
    // The defaults send to several hidden addresses at once with no To address, which OK warns about.
    prompts.Expect("have not specified a To address", Answer::No);
    // One expected warning is enough for the two visits: the check behind it runs on OK, while
    // Cancel runs no checks.
    ExpectOkAndCancelChangeNothing();
}

TEST_F(RealOptionsDialog, OpensAtThePageAskedForAndAloneWhenAsked)
{
    const struct {
        int Page;
        bool Only;
        int Expected;
        QList<int> Visible;
    } cases[] = {
        {int(Index::Commands), false, int(Index::Commands), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {-1, false, int(Index::Commands), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},  // the last page
        {int(Index::Sending), true, int(Index::Sending), {4, 5}},
        {int(Index::Groups), true, int(Index::Groups), {0}},
    };
    for (const auto& [page, only, expected, visible] : cases) {
        // The loop's names are structured bindings, which a lambda may not capture by default in
        // C++17, so they are captured by name. The reference to visible stays valid because the
        // handler runs inside ShowOptionsDialog, within the same pass of the loop.
        const ExpectedDialog dialog(
            [&, page = page, only = only, expected = expected, &visible = visible](WindowDriver& options) {
                // ShowOptionsDialog creates the dialog itself, so the test has no object to ask
                // and finds the tabs by their object name.
                auto& tabs = options.Find<QTabWidget>("pgcOptions");
                QList<int> shown;
                for (int tab = 0; tab < kOptionsPageCount; ++tab)
                    if (tabs.isTabVisible(tab))
                        shown << tab;
                EXPECT_EQ(shown, visible) << page;
                EXPECT_EQ(tabs.currentIndex(), expected) << page;
                // Opened only to edit the groups, the Groups page hides their options.
                EXPECT_EQ(options.Find("grpGroupOptions").isHidden(), page == 0 && only) << page;
                options.Cancel();
            });
        ShowOptionsDialog(page, only);
    }
}

TEST_F(RealOptionsDialog, TheWizardOfTheOtherPageShowsItsChoicesOnEveryPageAndOkKeepsThem)
{
    // Separate messages before, so that the wizard's several hidden addresses change the count.
    Instance<TSendingSettings>().MessageRecipientCount = 1;
    // Writes the starting count to the file as well, so the 50 read back at the end can only come
    // from the wizard and OK.
    ASSERT_TRUE(SaveAllSettings());
    // The wizard switched the only mailbox off.
    prompts.Expect("You do not have any active retrieval accounts", Answer::Yes);
    // Two handlers are nested: the outer one drives the options dialog, and within it the inner
    // one is registered just before the button that opens the wizard.
    const ExpectedDialog dialog([](WindowDriver& options) {
        options.Find<QTabWidget>("pgcOptions").setCurrentIndex(int(Index::Other));
        const ExpectedDialog wizard([](WindowDriver& steps) {
            // The steps follow the wizard's pages, with the choices of a page made before Next
            // leaves it. Choosing no retrieval here is what later shows the mailbox as unchecked
            // and the automated sending as off.
            steps.Tick("rbEmailNone");
            steps.Click("btnNext");
            steps.Tick("rbRetrieveNone");
            steps.Click("btnNext");
            steps.Tick("rbSendSMTP");
            steps.Click("btnNext");
            steps.Type("edtSMTPServer", "smtp.new.example.org");
            steps.Click("btnNext");
            steps.Type("edtSenderName", "Village News");
            steps.Type("edtReplyAddress", "news@new.example.org");
            steps.Tick("rbMultipleRecipients");
            steps.Type("edtDefaultToAddress", "Readers <readers@new.example.org>");
            steps.Click("btnNext");
            steps.Click("btnFinish");
        });
        options.Click("btnEmailWizard");
        EXPECT_EQ(wizard.Handled(), 1);

        // Every control that shows what the wizard wrote shows it now.
        const int admin = Instance<TSendingProfiles>().GetStoredRoleProfileID(SendingRole::Administrator);
        EXPECT_EQ(options.Find<QComboBox>("cmbEmailSoftware").currentData().toInt(), int(EmailSoftwareKind::None));
        EXPECT_TRUE(options.Find<QRadioButton>("rdbEmailMultipleRecipients").isChecked());
        // The count was 1 before the wizard, so 50 shows that choosing several recipients replaced
        // it and that the control was filled again.
        EXPECT_EQ(options.Find<QSpinBox>("spnEmailMultipleRecipientsCount").value(), 50);
        EXPECT_EQ(options.Find<QComboBox>("cmbToAddress").currentText(), "Readers <readers@new.example.org>");
        EXPECT_EQ(SendingProfileItemID(options.Find<QComboBox>("cmbAdminSendingProfile").currentData().toString()),
                  admin);
        EXPECT_FALSE(options.Find<QCheckBox>("chkAutomatedSendMethodEnabled").isChecked());
        const auto& accounts = options.Find<QListWidget>("cbxRetrievalAccounts");
        // The next line reads the first item, and item(0) is null when the list is empty.
        ASSERT_EQ(accounts.count(), 1);
        EXPECT_EQ(accounts.item(0)->checkState(), Qt::Unchecked) << "the mailbox is read no more";
        EXPECT_EQ(options.Find<QLineEdit>("edtMemberSendingAccount").text(), "None");
        options.Click("btnOK");
    });
    ShowOptionsDialog(int(Index::Sending), false);
    EXPECT_EQ(dialog.Handled(), 1);

    // What the next start reads.
    Instance<TSendingProfiles>() = {};
    // Both collections are emptied before loading, so the values checked below come from the saved
    // files and not from what the wizard left in memory.
    Instance<TRetrievalAccounts>().Clear();
    LoadAllSettings(false);
    EXPECT_EQ(Instance<TEmailSoftwareSetting>().EmailSoftware, quint8(EmailSoftwareKind::None));
    EXPECT_EQ(Instance<TSendingSettings>().MessageRecipientCount, 50);
    EXPECT_EQ(Instance<TProgramSettings>().DefaultToAddress.GetDisplayText(), "Readers <readers@new.example.org>");
    TSendingProfiles& profiles = Instance<TSendingProfiles>();
    const TSendingProfile profile = profiles.GetProfile(SendingRole::Administrator);
    EXPECT_EQ(profile.SendingMethod, MethodNumber(SendingMethod::Smtp));
    EXPECT_EQ(profile.SmtpSettings.Host, "smtp.new.example.org");
    EXPECT_EQ(profile.Sender.GetAddress(), "news@new.example.org");
    EXPECT_EQ(profiles.GetStoredRoleProfileID(SendingRole::Automated), kNoProfileID);
    // The account is kept and only switched off, which is why the list in the dialog still had one
    // entry.
    EXPECT_FALSE(Instance<TRetrievalAccounts>().GetDefaultAccount().Enabled);
}

TEST_F(RealOptionsDialog, EveryPageFitsTheScreen)
{
    // Without factories the dialog builds the program's own pages, whose real sizes are measured
    // here.
    TdlgOptions dialog(nullptr);
    WindowDriver window(dialog);
    // The pages as loaded, on a 1280 x 800 screen less the window frame and a panel: the test's screen is smaller.
    const QSize size = dialog.PreferredSize();
    // The limits leave 40 pixels of the 1280 for the frame, and 80 of the 800 for the frame and
    // the panel.
    EXPECT_LE(size.width(), 1240);
    EXPECT_LE(size.height(), 720);
    dialog.resize(size);
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path());
    for (int tab = 0; tab < kOptionsPageCount; ++tab) {
        dialog.ActivatePage(Index(tab));
        // The tab's widget is the scroll area around the page and not the page itself, so the
        // scroll bars are asked here and the page is fetched from the dialog below.
        const auto& scroll = *qobject_cast<QScrollArea*>(dialog.PageControl().currentWidget());
        // The layout settles through events after the page changes, so the scroll bars may still
        // be visible for a moment. Waiting for them avoids a failure that depends on timing.
        window.WaitFor(
            [&] { return !scroll.verticalScrollBar()->isVisible() && !scroll.horizontalScrollBar()->isVisible(); },
            QString("page %1 shown whole").arg(tab));
        // The number is padded to two digits, so page 3 gives options-03.png and the files sort in
        // the order of the pages.
        EXPECT_TRUE(window.SaveScreenshot(folder + QString("/options-%1.png").arg(tab, 2, 10, QChar('0'))));
        // The boxes and headings span the page with the same margin on both sides, and the buttons under them end
        // where the boxes end.
        const OptionsPage& page = dialog.Page(Index(tab));
        for (QWidget* follower : page.WidthFollowers()) {
            // Hidden widgets are left out by the layout, so their geometry says nothing about the
            // margins.
            if (follower->isHidden())
                continue;
            // A follower may sit inside nested containers, so its corner is translated into the
            // page's coordinates before the margins are measured.
            const QRect place(follower->mapTo(&page, QPoint(0, 0)), follower->size());
            // QRect's right() is the last pixel inside the rectangle, hence the 1. On a page 600
            // wide, a box at 20 with width 560 ends at 579, and 600 - 1 - 579 gives 20, the same
            // as its left margin.
            const int rightMargin = page.width() - 1 - place.right();
            // A button does not start at the left margin, so its own left edge is no measure. Its
            // right margin is compared with the left margin of the Groups page's layout instead,
            // to within one pixel.
            if (qobject_cast<QAbstractButton*>(follower))
                EXPECT_NEAR(rightMargin, dialog.Page(Index::Groups).layout()->contentsMargins().left(), 1)
                    << tab << " " << follower->objectName().toStdString();
            else
                EXPECT_NEAR(rightMargin, place.left(), 1) << tab << " " << follower->objectName().toStdString();
        }
    }
}

}  // namespace
