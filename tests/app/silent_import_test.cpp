#include "app/exchange_host.h"
#include "app/main_window_services.h"
#include "app/program_start.h"
#include "exchange/exchange_windows.h"
#include "exchange/import_session.h"
#include "foundation/settings/database_settings.h"
#include "tests/requests/request_fixture.h"
#include "tests/support/test_exchange_host.h"

namespace {

/// The wizard's window, which a silent import must never show.
class CountedWizard : public TestExchangeWindows {
public:
    int Shown = 0;
    bool ShowImportWizard(ImportSession&) override
    {
        ++Shown;
        return false;
    }
};

class SilentImportTest : public RequestTest {
protected:
    SilentImportTest()
    {
        NewGroup("General");
        Instance<TDatabaseSettings>().DefaultGroup = "General";
        Provide<ExchangeHost, ProgramExchangeHost>();
    }

    CountedWizard& wizard = Provide<ExchangeWindows, CountedWizard>();
};

TEST_F(SilentImportTest, AnAddressListOrACsvFileIsImportedWithoutAnyWindowOrQuestion)
{
    const struct {
        const char* name;
        QByteArray content;
        QStringList imported;
    } cases[] = {
        {"list.txt",
         "\xEF\xBB\xBF"
         "ann@example.org\r\nbob@example.org\r\n",
         {"ann@example.org", "bob@example.org"}},
        {"members.csv",
         "Email,Name\r\n\"carl@example.org\",\"Carl, Jr.\"\r\ndora@example.org,Dora\r\n",
         {"carl@example.org", "dora@example.org"}},
    };
    for (const auto& [name, content, imported] : cases) {
        EXPECT_TRUE(ImportMailingListFile(true, WriteFile(name, content), true)) << name;
        for (const QString& address : imported)
            EXPECT_EQ(Members(address), 1) << name << " " << address.toStdString();
    }
    EXPECT_EQ(wizard.Shown, 0);
    EXPECT_TRUE(prompts.Shown.isEmpty());
    // No dialog bracket either: the timers of the run that imported stay as they were.
    EXPECT_TRUE(LifeCycle().MainWindowFree);
}

}  // namespace
