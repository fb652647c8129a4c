// The toolbar is registered by its real host program and library, built beside these tests.

#include "app/component_registration.h"
#include "app/connect_layers.h"
#include "app/outlook_toolbar.h"
#include "foundation/product_registry.h"
#include "foundation/registry.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "tests/support/program_test.h"
#include "tests/support/scripted_program_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

// Shared by two tests: one expects this message, the other makes sure that it does not appear
// after a failed registration.
constexpr char kRegisteredText[] =
    "The Quorvane toolbar has been registered.  You will need to restart addin-host to access it";

class ComponentRegistration : public ProgramTest {
protected:
    /// The program's desktop store, as the program builds it at start.
    ScriptedMailHost& mailHost = UseScriptedProgramStore();

    // Members are initialised before the constructor's body runs, so the scripted store is in
    // place by the time the layers are connected.
    ComponentRegistration() { ConnectLayers(); }

    QString Entry() const { return Path(".local/share/applications/quorvane-addin-host.desktop"); }
};

}  // namespace

TEST_F(ComponentRegistration, TurningTheToolbarOnWritesTheEntryAndTheValuesAndOffTakesThemAway)
{
    // Registration passes silently over a toolbar that is not installed, so without this check a
    // missing build would show up later as a puzzling missing entry.
    ASSERT_TRUE(ToolbarHostInstalled()) << ToolbarHostLocation().toStdString();
    prompts.Expect(kRegisteredText);
    SetOutlookToolbarExplorer(true);
    const QString entry = QString::fromUtf8(ReadFile(Entry()));
    EXPECT_TRUE(entry.contains("X-Quorvane-AddIn=" + ToolbarLibraryLocation())) << entry.toStdString();
    EXPECT_EQ(ProductRegRead("OutlookToolbarRegistered"), "True");
    EXPECT_EQ(ProductRegRead("OutlookToolbarVersion"), "1301");
    EXPECT_EQ(ProductRegRead("OutlookToolbarExplorer"), "True");

    // Already registered: only the wish is written.
    QFile::remove(Entry());
    // The entry was deleted by hand just before, so a second registration would betray itself by
    // writing the file again.
    SetOutlookToolbarExplorer(true);
    EXPECT_FALSE(QFile::exists(Entry()));

    // Off unregisters, and says nothing when it went well.
    prompts.Shown.clear();
    // The step above left no entry, so a stub stands in for it. Turning the toolbar off must
    // remove the file even though its content is not what registering wrote.
    WriteFile(Entry(), "[Desktop Entry]\n");
    SetOutlookToolbarExplorer(false);
    EXPECT_FALSE(QFile::exists(Entry()));
    EXPECT_EQ(ProductRegRead("OutlookToolbarRegistered"), "False");
    EXPECT_EQ(ProductRegRead("OutlookToolbarExplorer"), "False");
    EXPECT_EQ(prompts.Shown, QStringList());
}

TEST_F(ComponentRegistration, ARegistrationThatCannotWriteItsEntryOrItsValuesIsAFailure)
{
    const QString registry = RegistryFileName();
    const struct {
        const char* blocked;
        // Makes one of the two outputs unwritable. For the values, a folder is created at the path
        // of the registry file, so no file can be written there.
        std::function<void()> block;
    } cases[] = {
        // A file where the applications folder should be, which root's rights do not get around.
        {"the entry", [this] { WriteFile(".local/share/applications", "not a folder"); }},
        {"the values", [registry] { QDir().mkpath(registry); }},
    };
    for (const auto& [blocked, block] : cases) {
        SCOPED_TRACE(blocked);
        block();
        // Two messages are expected for one failure: first the one that names the library and the
        // exit code, then the general one from the caller.
        prompts.Expect("Error encountered registering \"libquorvane-addin.so\":\r\n\r\nThe toolbar's registration "
                       "ended with code 1");
        prompts.Expect("Quorvane encountered errors attempting to register the DLL files that it uses.  Contact "
                       "Vantorel support for assistance.");
        EXPECT_FALSE(RegisterQVNDLLs(true, RegisterToolbarAddIn, true));
        EXPECT_FALSE(GetOutlookToolbarRegistered());
        EXPECT_FALSE(prompts.Shown.join('\n').contains(kRegisteredText));
        // Both clean-up steps run after either case. The one that does not apply finds nothing of
        // its kind at its path, since QFile::remove does not delete a folder and removeRecursively
        // leaves a plain file alone. The next case therefore starts with its own obstacle and no
        // other.
        QFile::remove(Path(".local/share/applications"));
        QDir(registry).removeRecursively();
        prompts.Shown.clear();
    }
}

TEST_F(ComponentRegistration, AToolbarThatIsNotInstalledIsPassedOverAndClaimsNothing)
{
    // Nothing creates a library at this path, which is enough to make the toolbar count as not
    // installed.
    Instance<ComponentInstallation>().ToolbarLibrary = Path("lib/libquorvane-addin.so");
    EXPECT_FALSE(ToolbarHostInstalled());
    // True means that nothing went wrong, not that something was registered: a missing toolbar is
    // no failure.
    EXPECT_TRUE(RegisterQVNDLLs(true, RegisterToolbarAddIn, true));
    EXPECT_EQ(prompts.Shown, QStringList()) << "no word of a registration that did not happen";
    EXPECT_FALSE(QFile::exists(Entry()));
    EXPECT_EQ(ProductRegRead("OutlookToolbarRegistered"), "");
}

TEST_F(ComponentRegistration, TheMenuCommandAsksFirstAndRegistersEverything)
{
    prompts.Expect("Do you want Quorvane to re-register the DLL's it uses with Windows?", Answer::No);
    ConfirmRegisterComponents();
    // Declining must leave no entry behind. This also proves that the file found at the end of the
    // test was written by the second call.
    EXPECT_FALSE(QFile::exists(Entry()));

    prompts.Expect("Do you want Quorvane to re-register the DLL's it uses with Windows?", Answer::Yes);
    prompts.Expect("All of the DLL files that QVN uses have been registered.  You may need to restart Quorvane.");
    ConfirmRegisterComponents();
    EXPECT_TRUE(QFile::exists(Entry()));
    EXPECT_TRUE(GetOutlookToolbarRegistered());
}
