#include "app/component_registration.h"
#include "app/connect_layers.h"
#include "app/outlook_toolbar.h"
#include "foundation/product_registry.h"
#include "foundation/registry.h"
#include "foundation/toolbar_host_registration.h"
#include "platform/program_state.h"
#include "tests/support/program_test.h"

#include <QDir>
#include <QFile>

namespace {

constexpr char kRegisteredText[] =
    "The Quorvane toolbar has been registered with Outlook.  You will need to restart Outlook to access it";

class ComponentRegistration : public ProgramTest {
protected:
    ComponentRegistration()
    {
        ConnectLayers();
        Instance<ComponentInstallation>().ToolbarHost = host;
    }

    QString EntryText() const { return QString::fromUtf8(ReadFile(ToolbarHostDesktopEntry())); }

    const QString host = WriteFile("opt/quorvane \"new\"/bin/addin-host", "#!/bin/sh\n");
};

}  // namespace

TEST_F(ComponentRegistration, TurningTheToolbarOnWritesTheEntryAndTheValuesAndOffTakesThemAway)
{
    prompts.Expect(kRegisteredText);
    SetOutlookToolbarExplorer(true);
    EXPECT_EQ(ToolbarHostDesktopEntry(), Path(".local/share/applications/quorvane-addin-host.desktop"));
    // The path goes into the entry quoted, with its quote and its backslashes escaped for the desktop.
    EXPECT_TRUE(EntryText().contains("\nExec=\"" + Path("opt/quorvane \\\\\"new\\\\\"/bin/addin-host") + "\"\n"))
        << EntryText().toStdString();
    EXPECT_TRUE(EntryText().startsWith("[Desktop Entry]\nType=Application\n"));
    EXPECT_EQ(ProductRegRead("OutlookToolbarRegistered"), "True");
    EXPECT_EQ(ProductRegRead("OutlookToolbarVersion"), "1301");
    EXPECT_EQ(ProductRegRead("OutlookToolbarExplorer"), "True");
    EXPECT_TRUE(GetOutlookToolbarRegistered());

    // Already registered: only the wish is written.
    QFile::remove(ToolbarHostDesktopEntry());
    SetOutlookToolbarExplorer(true);
    EXPECT_FALSE(QFile::exists(ToolbarHostDesktopEntry()));

    // Off unregisters, and says nothing when it went well.
    prompts.Shown.clear();
    WriteFile(ToolbarHostDesktopEntry(), "[Desktop Entry]\n");
    SetOutlookToolbarExplorer(false);
    EXPECT_FALSE(QFile::exists(ToolbarHostDesktopEntry()));
    EXPECT_EQ(ProductRegRead("OutlookToolbarRegistered"), "False");
    EXPECT_EQ(ProductRegRead("OutlookToolbarExplorer"), "False");
    EXPECT_EQ(prompts.Shown, QStringList());
}

TEST_F(ComponentRegistration, ARegistrationThatCannotWriteItsEntryOrItsValuesIsAFailure)
{
    const QString registry = RegistryFileName();
    const struct {
        const char* blocked;
        std::function<void()> block;
    } cases[] = {
        // A file where the applications folder should be, which root's rights do not get around.
        {"the entry", [this] { WriteFile(".local/share/applications", "not a folder"); }},
        {"the values", [registry] { QDir().mkpath(registry); }},
    };
    for (const auto& [blocked, block] : cases) {
        SCOPED_TRACE(blocked);
        block();
        prompts.Expect("Error encountered registering \"addin-host\":\r\n\r\n");
        prompts.Expect("Quorvane encountered errors attempting to register the DLL files that it uses.  Contact "
                       "Vantorel support for assistance.");
        EXPECT_FALSE(RegisterQVNDLLs(true, RegisterToolbarAddIn, true));
        // Nothing claims a registration that did not happen.
        EXPECT_FALSE(QFile::exists(ToolbarHostDesktopEntry()) && QFileInfo(ToolbarHostDesktopEntry()).isFile());
        EXPECT_FALSE(GetOutlookToolbarRegistered());
        EXPECT_FALSE(prompts.Shown.join('\n').contains(kRegisteredText));
        QFile::remove(Path(".local/share/applications"));
        QDir(registry).removeRecursively();
        prompts.Shown.clear();
    }
}

TEST_F(ComponentRegistration, AHostThatIsNotInstalledIsPassedOverAndClaimsNothing)
{
    QFile::remove(host);
    EXPECT_FALSE(ToolbarHostInstalled());
    EXPECT_TRUE(RegisterQVNDLLs(true, RegisterToolbarAddIn, true));
    EXPECT_EQ(prompts.Shown, QStringList()) << "no word of a registration that did not happen";
    EXPECT_FALSE(QFile::exists(ToolbarHostDesktopEntry()));
    EXPECT_EQ(ProductRegRead("OutlookToolbarRegistered"), "");
}

TEST_F(ComponentRegistration, TheMenuCommandAsksFirstAndRegistersEverything)
{
    prompts.Expect("Do you want Quorvane to re-register the DLL's it uses with Windows?", Answer::No);
    ConfirmRegisterComponents();
    EXPECT_FALSE(QFile::exists(ToolbarHostDesktopEntry()));

    prompts.Expect("Do you want Quorvane to re-register the DLL's it uses with Windows?", Answer::Yes);
    prompts.Expect("All of the DLL files that QVN uses have been registered.  You may need to restart Quorvane.");
    ConfirmRegisterComponents();
    EXPECT_TRUE(QFile::exists(ToolbarHostDesktopEntry()));
    EXPECT_TRUE(GetOutlookToolbarRegistered());
}
