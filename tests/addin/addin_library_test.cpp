/*
 * Tests the registration of the add-in twice: by calling its functions directly, and through the
 * built shared library as a host would load it. The direct tests follow the desktop entry and the
 * registry values, including what remains when either cannot be written. The library test resolves
 * the exported functions, creates a module against FakeHost, runs it from initializing to
 * destroying, and then registers through the exports.
 */
#include "addin/addin_registration.h"
#include "addin/toolbar_values.h"
#include "foundation/registry.h"
#include "tests/addin/fake_host.h"
#include "tests/support/program_test.h"

#include <QCoreApplication>
#include <QLibrary>

using namespace AddInHostInterface;

namespace {

using AddInRegistration = ProgramTest;

/// The module as the build made it, opened as a host opens it.
class AddInLibrary : public ProgramTest {
protected:
    // The library is expected beside the test program. Constructing the QLibrary does not load it;
    // the test does that itself, so a failure is reported with its reason.
    AddInLibrary() : library(QCoreApplication::applicationDirPath() + "/libquorvane-addin.so") {}

    template <class Function>
    Function Resolve(const char* name)
    {
        // An unknown symbol gives a null pointer, which callers have to check before the call.
        return reinterpret_cast<Function>(library.resolve(name));
    }

    QLibrary library;
};

// Returns the text after the first line that begins with the key and an equals sign, or an empty
// string without one. The equals sign is part of the match, so Exec does not find a longer key;
// for Exec the first five characters are cut off.
QString EntryValue(const QString& entry, const QString& key)
{
    for (const QString& line : entry.split('\n')) {
        if (line.startsWith(key + '='))
            return line.sliced(key.size() + 1);
    }
    return {};
}

}  // namespace

TEST_F(AddInRegistration, RegisteringWritesTheDesktopEntryAndThenTheValues)
{
    ASSERT_TRUE(RegisterAddIn("/opt/my \"mail\"/addin-host", "/opt/lib/libquorvane-addin.so"));
    const QString entry = ReadFile(AddInDesktopEntryPath());
    EXPECT_EQ(AddInDesktopEntryPath(), Path(".local/share/applications/quorvane-addin-host.desktop"));
    // Two layers of escaping meet here: quoting the argument turns each inner quote into a
    // backslash and a quote, and the string rules of desktop entries then double that backslash.
    EXPECT_EQ(EntryValue(entry, "Exec"), R"("/opt/my \\"mail\\"/addin-host")");
    EXPECT_EQ(EntryValue(entry, "X-Quorvane-AddIn"), "/opt/lib/libquorvane-addin.so");
    EXPECT_EQ(ToolbarRegRead(ToolbarValues::kRegistered), "True");
    EXPECT_EQ(ToolbarRegRead(ToolbarValues::kVersion), "1301");

    ASSERT_TRUE(UnregisterAddIn());
    EXPECT_FALSE(QFile::exists(AddInDesktopEntryPath()));
    EXPECT_EQ(ToolbarRegRead(ToolbarValues::kRegistered), "False");
    // Once more, with nothing left to remove.
    EXPECT_TRUE(UnregisterAddIn());
}

TEST_F(AddInRegistration, ARegistrationThatCannotWriteFails)
{
    // No entry: nothing reaches the registry.
    WriteFile(".local/share/applications", "a file where the folder belongs");
    EXPECT_FALSE(RegisterAddIn("/usr/bin/addin-host", "/usr/bin/libquorvane-addin.so"));
    EXPECT_EQ(ToolbarRegRead(ToolbarValues::kRegistered), "");
    EXPECT_FALSE(RegisterAddIn("/usr/bin/100%", "/usr/bin/libquorvane-addin.so"));

    // An entry but no registry.
    QFile::remove(Path(".local/share/applications"));
    // A folder under the registry's file name keeps it from being written as a file, so the entry
    // can succeed while the values fail. Both calls have to report that.
    ASSERT_TRUE(QDir().mkpath(RegistryFileName()));
    EXPECT_FALSE(RegisterAddIn("/usr/bin/addin-host", "/usr/bin/libquorvane-addin.so"));
    EXPECT_FALSE(UnregisterAddIn());
}

TEST_F(AddInLibrary, TheModuleExportsItsEntryPointsAndSpeaksOneVersion)
{
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    const auto create = Resolve<CreateFunction>(kCreateSymbol);
    const auto destroy = Resolve<DestroyFunction>(kDestroySymbol);
    const auto registerServer = Resolve<RegisterFunction>(kRegisterSymbol);
    const auto unregisterServer = Resolve<UnregisterFunction>(kUnregisterSymbol);
    // Checked together before any of them is called, as a missing export would be a call through
    // null.
    ASSERT_TRUE(create && destroy && registerServer && unregisterServer);
    // Its routines stay inside.
    EXPECT_EQ(library.resolve("_Z13TextToBoolDef11QStringViewb"), nullptr);

    FakeHost host;
    // A host that speaks another interface version gets no module at all.
    EXPECT_EQ(create(kHostInterfaceVersion + 1, &host), nullptr);
    AddInModule* module = create(kHostInterfaceVersion, &host);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->AddInName(), "Quorvane, Mailing List Management Software");
    EXPECT_EQ(module->ExplorerCommandBarTable().Buttons.size(), 7u);
    EXPECT_EQ(module->InspectorCommandBarTable().Buttons.size(), 4u);
    // ASSERT, unlike the counts before it: the loop over the tabs below would prove little with
    // the wrong number.
    ASSERT_EQ(module->RibbonTabs().size(), 4u);
    for (const auto* bar : {&module->ExplorerCommandBarTable(), &module->InspectorCommandBarTable()}) {
        for (const CommandBarButton& button : bar->Buttons)
            EXPECT_FALSE(button.Picture.isNull()) << button.Caption.toStdString();
    }
    for (const RibbonTabTable& tab : module->RibbonTabs()) {
        // One comparison covers both directions: every button has a picture, and no other kind of
        // control has one.
        for (const RibbonControl& control : tab.Controls)
            EXPECT_EQ(control.Picture.isNull(), control.Kind != RibbonControlKind::Button) << control.Id.toStdString();
    }

    // The fake bar starts out shown, so finding it hidden after AddInInitialize proves that the
    // module read this value.
    ToolbarRegWrite(ToolbarValues::kExplorer, "No");
    module->AddInInitialize();
    EXPECT_FALSE(host.ExplorerBar.Shown);
    // Stands for a user who shows the bar again; by the time the module is gone, the registry has
    // to hold the new state in place of "No".
    host.ExplorerBar.Shown = true;
    module->ExplorerBeforeFolderSwitch();
    module->AddInFinalize();
    destroy(module);
    // The library's registry is this user's, as ours is.
    EXPECT_EQ(ToolbarRegRead(ToolbarValues::kExplorer), "True");

    EXPECT_EQ(registerServer("/usr/bin/addin-host"), 0);
    // The exported function receives only the host's path, so the library has to find its own file
    // name for the entry.
    EXPECT_EQ(EntryValue(ReadFile(AddInDesktopEntryPath()), "X-Quorvane-AddIn"), library.fileName());
    // The exports report success as 0, while the functions behind the direct tests return true.
    EXPECT_EQ(unregisterServer(), 0);
    EXPECT_EQ(ToolbarRegRead(ToolbarValues::kRegistered), "False");
}
