/*
 * Loads the add-in module into a fake host and follows the two wishes, one for the main window's
 * bar and one for the message windows' bar, from the registry and back. Loading reads them and
 * sets bars and ribbon groups, folder switches and closing windows take a bar's visible state back
 * into its wish, and the options dialog changes the wishes alone. Unloading writes those that
 * differ from what was loaded, so the tests prepare values before AddInInitialize and check them
 * after AddInFinalize.
 */
#include "addin/addin_controls.h"
#include "addin/toolbar_addin_module.h"
#include "addin/toolbar_values.h"
#include "foundation/registry.h"
#include "tests/addin/fake_host.h"
#include "tests/support/program_test.h"
#include "tests/ui/support/window_driver.h"

#include <QCheckBox>
#include <QGuiApplication>

using namespace AddInHostInterface;

namespace {

// The module is built on host, so host has to be declared before it and is destroyed after it.
class ToolbarModule : public ProgramTest {
protected:
    bool Shown(RibbonTabKind tab) { return host.Groups[tab].Shown; }

    RecordedStarts& starts = Provide<ProgramStarter, RecordedStarts>();
    FakeHost host;
    ToolbarAddInModule module{host};
};

QString Screenshot(const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
    return folder.isEmpty() ? QString() : folder + '/' + name;
}

}  // namespace

// A number without a dot gives 3, so "16" is 3 while "16.0.4266.1001" is 6. The classes do not
// follow the order of versions either: 13 gets 6 but 14 gets 5.
TEST(ToolbarVersion, TheHostsVersionTextGivesItsClass)
{
    const struct {
        const char* version;
        int versionClass;
    } cases[] = {
        {"", 0},
        {"9", 3},
        {"16", 3},
        {"9.0.0.2711", 1},
        {"7.0", 1},
        {"10.0.6626", 2},
        {"11.0.8217", 3},
        {"12.0.6665.5000", 4},
        {"14.0.7268.5000", 5},
        {"13.0.1", 6},
        {"15.0.4420.1017", 6},
        {"16.0.4266.1001", 6},
    };
    for (const auto& [version, versionClass] : cases)
        EXPECT_EQ(OutlookVersionClass(version), versionClass) << version;
    // Only classes 1 to 4 qualify: "12.0.6665.5000" has class 4 and passes, "14.0.7268.5000" has
    // class 5 and does not.
    for (int versionClass = 0; versionClass <= 6; ++versionClass)
        EXPECT_EQ(UseForRibbon(versionClass), versionClass >= 1 && versionClass <= 4) << versionClass;
}

TEST_F(ToolbarModule, WithoutValuesEverythingIsShownAndErrorsAreOn)
{
    // Both bars start hidden, so that finding them shown proves that loading turned them on. The
    // version has to be set before loading too, because the ribbon setting checked at the end
    // follows from it: class 4 gives true.
    host.ExplorerBar.Shown = host.InspectorBar.Shown = false;
    host.VersionText = "12.0.6665.5000";
    module.AddInInitialize();
    EXPECT_TRUE(host.ExplorerBar.Shown);
    EXPECT_TRUE(host.InspectorBar.Shown);
    for (const RibbonTabKind tab : {RibbonTabKind::EmailInspector, RibbonTabKind::ContactInspector,
                                    RibbonTabKind::Explorer, RibbonTabKind::ContactsExplorer})
        EXPECT_TRUE(Shown(tab));
    EXPECT_TRUE(module.VerboseErrors());
    EXPECT_EQ(host.ExplorerBar.UseForRibbonSet, true);
}

// A text that is neither yes nor no, such as "maybe" or an empty one, counts as true. The explorer
// value rules its bar and two of the groups, the inspectors value the other bar and the other two.
TEST_F(ToolbarModule, TheWishesAreReadWithTheirDefaults)
{
    const struct {
        const char* explorer;
        const char* inspectors;
        bool explorerShown;
        bool inspectorShown;
    } cases[] = {
        {"No", "0", false, false},
        {"maybe", "", true, true},
        {"false", "YES", false, true},
        {"-1", "False", true, false},
    };
    for (const auto& [explorer, inspectors, explorerShown, inspectorShown] : cases) {
        ToolbarRegWrite(ToolbarValues::kExplorer, explorer);
        ToolbarRegWrite(ToolbarValues::kInspectors, inspectors);
        // Wishes are read while loading, so each case gets a host and a module of its own.
        FakeHost loaded;
        ToolbarAddInModule fresh(loaded);
        fresh.AddInInitialize();
        EXPECT_EQ(loaded.ExplorerBar.Shown, explorerShown) << explorer;
        EXPECT_EQ(loaded.Groups[RibbonTabKind::Explorer].Shown, explorerShown) << explorer;
        EXPECT_EQ(loaded.Groups[RibbonTabKind::ContactsExplorer].Shown, explorerShown) << explorer;
        EXPECT_EQ(loaded.InspectorBar.Shown, inspectorShown) << inspectors;
        EXPECT_EQ(loaded.Groups[RibbonTabKind::EmailInspector].Shown, inspectorShown) << inspectors;
        EXPECT_EQ(loaded.Groups[RibbonTabKind::ContactInspector].Shown, inspectorShown) << inspectors;
        EXPECT_EQ(loaded.ExplorerBar.UseForRibbonSet, false);
    }
}

TEST_F(ToolbarModule, ShowingTheInspectorBarLeavesItsGroupsAlone)
{
    module.AddInInitialize();
    // Loading has turned this group on. It is switched off here so that a call which also touched
    // the groups would be noticed.
    host.Groups[RibbonTabKind::EmailInspector].Shown = false;
    module.ShowInspectorToolbar(true);
    EXPECT_TRUE(host.InspectorBar.Shown);
    EXPECT_FALSE(Shown(RibbonTabKind::EmailInspector));
}

TEST_F(ToolbarModule, ABarThatTheUserHidesBecomesTheWish)
{
    module.AddInInitialize();
    // Hidden by hand in a mail folder, then another folder is chosen.
    host.ExplorerBar.Shown = false;
    module.ExplorerBeforeFolderSwitch();
    EXPECT_FALSE(module.ToolbarInExplorer());

    // The host shows the bar again by hand: that is a wish too.
    host.ExplorerBar.Shown = true;
    module.ExplorerClose();
    EXPECT_TRUE(module.ToolbarInExplorer());

    // The inspector bar, closed by hand in a message window.
    host.InspectorBar.Shown = false;
    module.InspectorClose();
    EXPECT_FALSE(module.ToolbarInInspector());
    module.AddInFinalize();
    // Hidden and then shown again, the explorer wish is back at its loaded value and is not
    // written; the inspector wish still differs and is.
    EXPECT_EQ(ToolbarRegRead(ToolbarValues::kExplorer), "");
    EXPECT_EQ(ToolbarRegRead(ToolbarValues::kInspectors), "False");
}

TEST_F(ToolbarModule, ABarThatTheHostHidesInAnotherKindOfFolderIsNoWish)
{
    module.AddInInitialize();
    // Any other type than that of a mail folder will do here: the hidden bar then says nothing
    // about what the user wants.
    host.MainWindow.FolderItemType = 1;
    host.ExplorerBar.Shown = false;
    module.ExplorerBeforeFolderSwitch();
    EXPECT_TRUE(module.ToolbarInExplorer());
    // Closing must also leave the wish alone when there is no main window left to ask.
    host.HasExplorer = false;
    module.ExplorerClose();
    EXPECT_TRUE(module.ToolbarInExplorer());
}

TEST_F(ToolbarModule, UnloadWritesTheWishesThatTheAddInChangedAndTheVersion)
{
    module.AddInInitialize();
    // The main program turns the bar of the main window off while the host runs.
    ToolbarRegWrite(ToolbarValues::kExplorer, "False");
    // The module still holds the wish it loaded, which is true. Writing it back unchanged would
    // undo the False stored meanwhile.
    module.AddInFinalize();
    EXPECT_EQ(ToolbarRegRead(ToolbarValues::kExplorer), "False");
    EXPECT_EQ(ToolbarRegRead(ToolbarValues::kInspectors), "");
    EXPECT_EQ(ToolbarRegRead(ToolbarValues::kVersion), "1301");

    ToolbarAddInModule second(host);
    second.AddInInitialize();
    // This module loaded False, so true is a change and gets written.
    second.SetToolbarInExplorer(true);
    second.SetToolbarInInspector(false);
    second.AddInFinalize();
    EXPECT_EQ(ToolbarRegRead(ToolbarValues::kExplorer), "True");
    EXPECT_EQ(ToolbarRegRead(ToolbarValues::kInspectors), "False");
    EXPECT_EQ(ToolbarRegRead(ToolbarValues::kVersion), "1301");
}

TEST_F(ToolbarModule, AnUnloadThatCannotWriteSaysSo)
{
    module.AddInInitialize();
    module.SetToolbarInExplorer(false);
    // A directory in the place of the registry file makes the write fail. mkpath cannot replace a
    // file, so no value may have been stored before this step.
    ASSERT_TRUE(QDir().mkpath(RegistryFileName()));
    prompts.Expect("An error was encountered closing the Quorvane toolbar: ");
    module.AddInFinalize();
}

TEST_F(ToolbarModule, OptionsOkWithoutAClickIsCancel)
{
    module.AddInInitialize();
    // Stays empty if the dialog never opens, and the comparison with true below then fails.
    std::optional<bool> busy;
    // The steps for the dialog have to be ready before the click, which returns only after the
    // dialog has closed.
    const ExpectedDialog dialog([&](WindowDriver& options) {
        busy = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        EXPECT_EQ(options.Window().windowTitle(), "Quorvane Toolbar (v13.01)");
        EXPECT_TRUE(options.Find<QCheckBox>("chkExplorerToolbar").isChecked());
        EXPECT_TRUE(options.Find<QCheckBox>("chkInspectorsToolbar").isChecked());
        if (const QString file = Screenshot("addin-toolbar-options.png"); !file.isEmpty())
            options.SaveScreenshot(file);
        options.Click("btnOK");
    });
    module.ExplorerButtonClick(static_cast<int>(AddInAction::Options));
    EXPECT_EQ(busy, true);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(prompts.Shown.isEmpty());
    module.AddInFinalize();
    EXPECT_EQ(ToolbarRegRead(ToolbarValues::kExplorer), "");
}

TEST_F(ToolbarModule, OptionsChangeTheWishesForTheNextStart)
{
    module.AddInInitialize();
    const ExpectedDialog dialog([](WindowDriver& options) {
        options.Tick("chkInspectorsToolbar", false);
        options.Click("btnOK");
    });
    prompts.Expect("Your changes will take effect when you restart addin-host");
    module.RibbonClick(RibbonTabKind::ContactInspector, "adxRibbonDialogBoxLauncherAE8AE7FB4745442993FE097CBC08A731");
    EXPECT_TRUE(module.ToolbarInExplorer());
    EXPECT_FALSE(module.ToolbarInInspector());
    // The bars stay as they are until the host asks again.
    EXPECT_TRUE(host.InspectorBar.Shown);
    // One bar is still wanted, so the add-in must stay registered.
    EXPECT_TRUE(starts.Runs.isEmpty());
}

// With no bar left to show, OK also runs the host program from the library's own folder to
// unregister it. Both wishes are still written at unload, so False is what a later registration
// would find.
TEST_F(ToolbarModule, ClearingBothBoxesUnregistersTheAddIn)
{
    module.AddInInitialize();
    const ExpectedDialog dialog([](WindowDriver& options) {
        options.Tick("chkExplorerToolbar", false);
        options.Tick("chkInspectorsToolbar", false);
        options.Click("btnOK");
    });
    prompts.Expect("Your changes will take effect when you restart addin-host");
    module.ExplorerButtonClick(static_cast<int>(AddInAction::Options));

    ASSERT_EQ(starts.Runs.size(), 1);
    const QString library = AddInModulePath();
    EXPECT_EQ(starts.Runs[0].Program, QFileInfo(library).absolutePath() + "/addin-host");
    EXPECT_EQ(starts.Runs[0].Arguments, (QStringList{"/s", "/u", library}));
    module.AddInFinalize();
    EXPECT_EQ(ToolbarRegRead(ToolbarValues::kExplorer), "False");
    EXPECT_EQ(ToolbarRegRead(ToolbarValues::kInspectors), "False");
}
