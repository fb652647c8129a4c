/*
 * Drives the Outlook integration dialog as a user would and checks what reaches the settings, the
 * ini file and the product registry. The fixture installs a scripted mail store and scripted
 * prompts, then writes and loads an ini file. A test changes the shared settings, shows the dialog
 * with a script waiting for it, and compares the stored values afterwards. The script has to be in
 * place before the dialog is shown. RecordedRegistration replaces the add-in's host with a shell
 * script whose log tells which registrations ran.
 */
#include "app/component_registration.h"
#include "app/connect_layers.h"
#include "app/foundation_host.h"
#include "app/outlook_toolbar.h"
#include "app/settings_load.h"
#include "foundation/ini_file.h"
#include "foundation/product_registry.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings_folder.h"
#include "incoming/retrieval_run.h"
#include "mailstore/default_folders.h"
#include "members/group_editing.h"
#include "platform/program_state.h"
#include "tests/support/list_test.h"
#include "tests/support/scripted_program_store.h"
#include "tests/support/test_foundation_host.h"
#include "tests/ui/options/options_pages_fixture.h"
#include "tests/ui/support/window_test.h"
#include "ui/options/options_dialog.h"
#include "ui/options/other_page.h"
#include "ui/options/outlook_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <vector>

namespace {

/// Remembers where each folder choice started.
class FolderPrompts : public ScriptedPrompts {
public:
    QStringList StartedIn;

    QString ChooseFolder(const FolderChoice& choice) override
    {
        // Noted before the scripted answer is fetched, so a choice that is then cancelled still
        // leaves its starting folder here.
        StartedIn << choice.InitialFolder;
        return ScriptedPrompts::ChooseFolder(choice);
    }
};

// The program's own host except for the answer about Outlook's bitness, so a case can have a
// 64-bit Outlook on any machine.
class SixtyFourBitMailProgram : public ProgramFoundationHost {
public:
    bool OutlookIs64Bit() override { return true; }
};

// The member initialisers run before the constructor body, so the scripted store and prompts are
// already in place when the layers are connected and the settings loaded.
class OutlookOptions : public ListTest {
protected:
    /// The program's desktop store, as the program builds it at start.
    ScriptedMailHost& mailHost = UseScriptedProgramStore();

    OutlookOptions()
    {
        ConnectLayers();
        dm.DatabaseOpen = true;
        CreateGroup({.Name = "General"});
        // The file has to be there before LoadAllSettings reads it; the test of the Other page
        // relies on it to find Outlook selected.
        WriteFile(GetSettingsIniFileName(), "[Settings]\nEmailSoftware=1\n");
        LoadAllSettings(false);
    }

    QString Screenshot(const QString& name) const
    {
        // Only the presence of the variable counts, not its value. A scaled run thus writes its
        // pictures beside those of a plain run instead of over them.
        const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? "@2x" : "";
        return OptionsScreenshot(Path(), name + scale + ".png");
    }

    /// The dialog's OK as the user gives it, after the script has worked in it.
    void OkAfter(const std::function<void(WindowDriver&, TdlgOptionsOutlook&)>& script)
    {
        // Set up before ShowOutlookOptions because the script works the box while that call is
        // still running. The reference cast throws if another window turns up.
        const ExpectedDialog dialog([&](WindowDriver& box) {
            script(box, dynamic_cast<TdlgOptionsOutlook&>(box.Window()));
            box.Click("btnOK");
        });
        EXPECT_TRUE(ShowOutlookOptions());
    }

    // A reference to the shared settings object, so assigning {} to it resets the program's own
    // settings and not a copy.
    TOutlookSettings& outlook = Instance<TOutlookSettings>();
    FolderPrompts& folders = Provide<Prompts, FolderPrompts>();
};

// Stands in for the add-in's host program and keeps a log of how it was called, one line for each
// run, in a file next to it.
class RecordedRegistration {
public:
    /// With the add-in's host there: a file that exists stands for it and for the library, and becomes a script
    /// that notes the arguments of each registration.
    explicit RecordedRegistration(const QString& host) : m_calls(host + ".calls")
    {
        // Both paths are set before the existence test, so with no file there the installation
        // names a host that is missing, which is the case of an add-in that is not installed.
        Instance<ComponentInstallation>().ToolbarHost = host;
        Instance<ComponentInstallation>().ToolbarLibrary = host;
        QFile script(host);
        if (!script.exists())
            return;
        script.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Appends, so several runs between two TakeCalls are all kept in order. The arguments are
        // joined by spaces, which is what TakeCalls splits on.
        script.write(QString("#!/bin/sh\necho \"$*\" >> '%1'\n").arg(m_calls).toUtf8());
        script.close();
        // A file made by WriteFile need not be executable, and the script can't be started
        // directly without this.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }

    /// Each registration, true for one that registers; read and forgotten.
    std::vector<bool> TakeCalls()
    {
        // A line with the separate word "/u" gives false and any other line gives true. The text
        // ends in a newline, so the last piece of the split is empty and is skipped. With no log
        // file the result is empty, meaning that nothing was called.
        std::vector<bool> calls;
        QFile file(m_calls);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    calls.push_back(!line.split(' ').contains("/u"));
        // Removing the log makes the next call report only what ran after this one.
        file.remove();
        return calls;
    }

private:
    QString m_calls;
};

}  // namespace

// Follows the values the whole way: OK in the inner dialog, Cancel in the outer one, a save, a
// reset and a load. The inner OK has to reach the settings at once, or the outer Cancel would lose
// it.
TEST_F(OutlookOptions, TheOtherPageOpensItAndCancellingTheOptionsKeepsItsChangesForTheNextSave)
{
    outlook.TriggerSendReceiveAfterOLE = false;
    outlook.OutlookPermanentlyDeleteItems = true;
    outlook.MailStoreSent = "Sent Messages";
    const QString maildir = Path("Maildir");
    const QString contacts = Path(".local/share/vdirsyncer/contacts/default");
    QDir().mkpath(maildir);
    QDir().mkpath(contacts);
    folders.ExpectChoice("Select your Maildir folder", maildir);
    folders.ExpectChoice("Select your vCard contacts folder", contacts);

    // The handlers are nested like the dialogs. The inner one is created inside the outer script,
    // before the click that opens the inner dialog.
    const ExpectedDialog options([&](WindowDriver& window) {
        window.Find<QTabWidget>("pgcOptions").setCurrentIndex(int(OptionsPageIndex::Other));
        const ExpectedDialog outlookOptions([&](WindowDriver& box) {
            auto& dialog = dynamic_cast<TdlgOptionsOutlook&>(box.Window());
            EXPECT_EQ(dialog.windowTitle(), "Outlook Integration Options");
            // What the settings hold, the store's folders among them.
            EXPECT_FALSE(dialog.chkTriggerSendReceive->isChecked());
            EXPECT_FALSE(dialog.chkCheckOutboxCount->isChecked());
            EXPECT_FALSE(dialog.chkAfterSendDelete->isChecked());
            EXPECT_EQ(dialog.cmbOutlookDelete->currentText(), "Permanently delete");
            EXPECT_TRUE(dialog.chkUseRedemption->isChecked());
            EXPECT_EQ(dialog.chkUseRedemption->text(), "Read &headers and sender addresses from the stored messages");
            EXPECT_FALSE(dialog.chkRetrieveExchangeAddresses->isChecked());
            EXPECT_EQ(dialog.edtMailStoreRoot->text(), "");
            EXPECT_EQ(dialog.edtMailStoreRoot->placeholderText(), QDir::homePath() + "/Mail");
            EXPECT_EQ(dialog.edtMailStoreSent->text(), "Sent Messages");
            EXPECT_EQ(dialog.edtMailStoreTrash->text(), "Trash");
            SaveScreenshot(dialog, Screenshot("outlook-options"));

            box.Click("btnMailStoreRoot");
            box.Click("btnMailStoreContacts");
            box.Tick("chkTriggerSendReceive");
            box.Tick("chkAfterSendDelete");
            box.Pick("cmbOutlookDelete", "Move to \"Deleted Items\"");
            box.Type("edtMailStoreTrash", "[Gmail]/Trash");
            box.Type("edtMailStoreDrafts", "  ");  // an empty name would make the Inbox the Drafts folder
            box.Type("edtMailStoreOutbox", "Queue");
            box.Click("btnOK");
        });
        window.Click("btnOutlookOptions");
        // Without this count a dialog that never opened would skip every expectation in its script
        // and the test would still pass.
        EXPECT_EQ(outlookOptions.Handled(), 1);
        window.Cancel();
    });
    ShowOptionsDialog(-1, false);
    EXPECT_EQ(options.Handled(), 1);
    // Each chooser started at the default folder, as nothing was set.
    EXPECT_EQ(folders.StartedIn, QStringList({QDir::homePath() + "/Mail", MailStoreContactsFolder({})}));

    ASSERT_TRUE(SaveAllSettings());
    // Clears the values in memory, so what is checked below can only have come back through the
    // saved file.
    outlook = {};
    LoadAllSettings(false);
    EXPECT_TRUE(outlook.TriggerSendReceiveAfterOLE);
    EXPECT_TRUE(outlook.OutlookDeleteMessageAfterSend);
    EXPECT_FALSE(outlook.OutlookPermanentlyDeleteItems);
    // The Exchange box was never touched, so the undecided -1 survives both OK and the round trip
    // through the file.
    EXPECT_EQ(outlook.RetrieveExchangeAddresses, -1);
    EXPECT_EQ(MailStoreRootFolder(outlook), maildir);
    EXPECT_EQ(MailStoreContactsFolder(outlook), contacts);
    EXPECT_EQ(DefaultFolderName(DefaultFolder::DeletedItems, outlook), "[Gmail]/Trash");
    // Set before the dialog was opened and not typed over, so OK has to keep it.
    EXPECT_EQ(DefaultFolderName(DefaultFolder::SentItems, outlook), "Sent Messages");
    // The two spaces typed for this folder count as no name, and the default name comes back.
    EXPECT_EQ(DefaultFolderName(DefaultFolder::Drafts, outlook), "Drafts");
    EXPECT_EQ(DefaultFolderName(DefaultFolder::Outbox, outlook), "Queue");
    const IniFile file(GetSettingsIniFileName());
    EXPECT_EQ(file.ReadString("Mail_Store", "MailStoreRoot"), maildir);
}

// A stored -1 stays until the box is ticked, which makes it 1. A stored 1 becomes 0 when OK finds
// the box unticked or unavailable: the 64-bit case with 1 stored ends at 0 with no action at all,
// while the same case with -1 keeps -1.
TEST_F(OutlookOptions, OkDecidesTheExchangeSettingOnlyWhereTheUserCouldTickIt)
{
    enum Action { Nothing, TickExchange, UntickExchange, UntickExtendedMapi };
    const struct {
        EmailSoftwareKind Software;
        bool SixtyFourBit;
        // Both -1 and 0 show an unticked box, but they are told apart after OK.
        qint8 Stored;
        Action Do;
        bool BoxEnabled;
        qint8 Expected;
    } cases[] = {
        {EmailSoftwareKind::Outlook, false, -1, Nothing, true, -1},
        {EmailSoftwareKind::Outlook, false, -1, TickExchange, true, 1},
        {EmailSoftwareKind::Outlook, false, 1, Nothing, true, 1},
        {EmailSoftwareKind::Outlook, false, 1, UntickExchange, true, 0},
        {EmailSoftwareKind::Outlook, false, 1, UntickExtendedMapi, true, 0},
        {EmailSoftwareKind::Outlook, false, -1, UntickExtendedMapi, true, -1},
        {EmailSoftwareKind::Outlook, true, -1, Nothing, false, -1},
        {EmailSoftwareKind::Outlook, true, 1, Nothing, false, 0},
        {EmailSoftwareKind::Other, false, -1, Nothing, false, -1},
        {EmailSoftwareKind::Other, false, 0, Nothing, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Software) << " 64-bit " << c.SixtyFourBit << " stored "
                                        << int(c.Stored) << " action " << c.Do);
        // Each case gets a new host, so the 64-bit answer of one case does not carry over into the
        // next.
        if (c.SixtyFourBit)
            TestFoundationHost::UseFresh<SixtyFourBitMailProgram>();
        else
            TestFoundationHost::UseFresh<ProgramFoundationHost>();
        Instance<TEmailSoftwareSetting>().EmailSoftware = quint8(c.Software);
        outlook = {};
        outlook.RetrieveExchangeAddresses = c.Stored;
        OkAfter([&](WindowDriver& box, TdlgOptionsOutlook& dialog) {
            EXPECT_EQ(dialog.chkUseRedemption->isEnabled(), c.BoxEnabled);
            EXPECT_EQ(dialog.chkRetrieveExchangeAddresses->isEnabled(), c.BoxEnabled);
            // The 64-bit build has no extended interface: the box shows it off.
            EXPECT_EQ(dialog.chkUseRedemption->isChecked(), !c.SixtyFourBit);
            // Holds for a disabled box too: a stored 1 is still shown ticked on 64-bit Outlook,
            // although OK then stores 0.
            EXPECT_EQ(dialog.chkRetrieveExchangeAddresses->isChecked(), c.Stored == 1);
            switch (c.Do) {
            case Nothing: break;
            case TickExchange: box.Tick("chkRetrieveExchangeAddresses"); break;
            case UntickExchange: box.Tick("chkRetrieveExchangeAddresses", false); break;
            case UntickExtendedMapi:
                box.Tick("chkUseRedemption", false);
                // The Exchange box depends on this one and is disabled at once, before OK. That is
                // why a stored 1 ends as 0 here without the Exchange box being clicked.
                EXPECT_FALSE(dialog.chkRetrieveExchangeAddresses->isEnabled());
                break;
            }
        });
        EXPECT_EQ(outlook.RetrieveExchangeAddresses, c.Expected);
        // Another mail program disables the box but leaves it ticked, so the setting stays on in
        // those cases.
        EXPECT_EQ(outlook.UseExtendedMAPI(false), !c.SixtyFourBit && c.Do != UntickExtendedMapi);
    }
}

// Item 0 is shown when the toolbar is not registered, item 1 when it is registered with inspectors
// "False", and item 2 when it is registered otherwise, also with no inspectors value. Going from 0
// to 2 writes "True" twice and registers; from 2 to 1 it changes the values without registering
// again; from 2 to 0 it writes "False" twice and unregisters.
TEST_F(OutlookOptions, TheToolbarChoiceWritesItsValuesOnlyWhenItChanges)
{
    RecordedRegistration registration(WriteFile("bin/addin-host", "#!/bin/sh\n"));
    const struct {
        const char* Registered;
        const char* Inspectors;
        int Shown;
        int Chosen;
        const char* Explorer;  ///< As written; null for nothing written.
        // Null means that the value from before the dialog has to be left as it was.
        const char* InspectorsAfter;
        // The expected calls of the host: true registers, false unregisters, and an empty list
        // means it was not run.
        std::vector<bool> Registrations;
    } cases[] = {
        {nullptr, nullptr, 0, 0, nullptr, nullptr, {}},    {"True", nullptr, 2, 2, nullptr, nullptr, {}},
        {"true", "False", 1, 1, nullptr, "False", {}},     {nullptr, nullptr, 0, 2, "True", "True", {true}},
        {"False", "True", 0, 1, "True", "False", {true}},  {"True", "True", 2, 1, "True", "False", {}},
        {"True", "True", 2, 0, "False", "False", {false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shown " << c.Shown << " chosen " << c.Chosen);
        ProductRegWrite("OutlookToolbarRegistered", c.Registered ? c.Registered : "");
        ProductRegWrite("OutlookToolbarInspectors", c.Inspectors ? c.Inspectors : "");
        // Cleared for each case, so a value found here afterwards was written by this OK.
        ProductRegWrite("OutlookToolbarExplorer", "");
        registration.TakeCalls();
        // The message is expected only where the toolbar gets registered; unregistering and a mere
        // change of values have none scripted.
        if (c.Registrations == std::vector<bool>{true})
            folders.Expect("The Quorvane toolbar has been registered.");
        OkAfter([&](WindowDriver& box, TdlgOptionsOutlook& dialog) {
            EXPECT_EQ(dialog.cmbOutlookToolbar->currentIndex(), c.Shown);
            // Where the shown and chosen items are equal this picks the current one again, which
            // must count as no change.
            box.Pick("cmbOutlookToolbar", dialog.cmbOutlookToolbar->itemText(c.Chosen));
        });
        EXPECT_EQ(ProductRegRead("OutlookToolbarExplorer"), c.Explorer ? c.Explorer : "");
        EXPECT_EQ(ProductRegRead("OutlookToolbarInspectors"),
                  c.InspectorsAfter ? c.InspectorsAfter : (c.Inspectors ? c.Inspectors : ""));
        EXPECT_EQ(registration.TakeCalls(), c.Registrations);
    }
}

// RecordedRegistration is given a path where no file was made, so it only points the installation
// there and writes no script.
TEST_F(OutlookOptions, WithoutTheAddInTheToolbarIsShownButCannotBeChanged)
{
    // The registration is there, but the add-in's host program is not installed.
    const RecordedRegistration registration(Path("bin/addin-host"));
    ProductRegWrite("OutlookToolbarRegistered", "True");
    ProductRegWrite("OutlookToolbarInspectors", "False");
    OkAfter([](WindowDriver&, TdlgOptionsOutlook& dialog) {
        EXPECT_EQ(dialog.cmbOutlookToolbar->currentText(), "Only add to Main Outlook Window");
        EXPECT_FALSE(dialog.cmbOutlookToolbar->isEnabled());
    });
    // OK was pressed with a choice on display, yet nothing may be written for a box the user could
    // not change.
    EXPECT_EQ(ProductRegRead("OutlookToolbarExplorer"), "");
}

// The answer nullopt plays the user cancelling the chooser. The starting folders are compared as
// stored, with the slash at the end of the first one kept.
TEST_F(OutlookOptions, AFolderChooserThatIsCancelledKeepsTheFolderAndStartsThere)
{
    outlook.MailStoreRoot = Path("Mail/");
    outlook.MailStoreContacts = Path("cards");
    folders.ExpectChoice("Select your Maildir folder", std::nullopt);
    folders.ExpectChoice("Select your vCard contacts folder", std::nullopt);
    const ExpectedDialog dialog([](WindowDriver& box) {
        box.Click("btnMailStoreRoot");
        box.Click("btnMailStoreContacts");
        box.Cancel();
    });
    // Cancelling the dialog itself gives false, where OkAfter expects true.
    EXPECT_FALSE(ShowOutlookOptions());
    EXPECT_EQ(folders.StartedIn, QStringList({Path("Mail/"), Path("cards")}));
    EXPECT_EQ(outlook.MailStoreRoot, Path("Mail/"));
    EXPECT_EQ(outlook.MailStoreContacts, Path("cards"));
}

// Uses the pages' test frame instead of the real dialog, so the page's own controls can be reached
// directly.
TEST_F(OutlookOptions, TheOtherPageOffersItOnlyForTheDesktopMailProgram)
{
    TestOptionsDialog again;
    // Needed before the button is looked at, because the pages set their enabling in AfterLoad,
    // after all of them have loaded.
    again.Open();
    auto& offered = again.Get<OtherPage>(OptionsPageIndex::Other);
    WindowDriver window(again.Dialog());
    again.ActivatePage(OptionsPageIndex::Other);
    EXPECT_EQ(offered.cmbEmailSoftware->currentText(), "Outlook");
    EXPECT_TRUE(offered.btnOutlookOptions->isEnabled());
    // The button has to follow the box at once, without OK, and the change back shows that it is
    // enabled again as well.
    window.Pick("cmbEmailSoftware", "Eudora");
    EXPECT_FALSE(offered.btnOutlookOptions->isEnabled());
    window.Pick("cmbEmailSoftware", "Outlook");
    EXPECT_TRUE(offered.btnOutlookOptions->isEnabled());
    SaveScreenshot(again.Dialog(), Screenshot("options-other-page"));
}
