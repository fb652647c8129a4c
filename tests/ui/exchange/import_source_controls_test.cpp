/*
 * Checks that the controls of an import source and the import engine stay in step. UpdateControls
 * works in both directions: when the engine has a source it fills the controls from it, and when
 * the engine has none it takes the source from the file box. The two prompts change the engine and
 * the file box together, and return true only when the source has changed. The fixture holds one
 * engine for the whole of a test, so a source set in one step is still in force in the next. File
 * choices, messages and dialogs are announced before the call that raises them.
 */
#include "exchange/import_engine.h"
#include "tests/support/test_exchange_host.h"
#include "tests/ui/support/window_test.h"
#include "ui/exchange/import_source_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

/// A window with the five source controls, as the dialogs that use the engine have them.
class SourceWindow : public QWidget {
public:
    SourceWindow()
    {
        auto* layout = new QVBoxLayout(this);
        // The list type is spelled out because the addresses have different pointer types, from
        // which the compiler could deduce no common one.
        for (QWidget* widget : std::initializer_list<QWidget*>{&fileLabel, &fileBox, &tableLabel, &tableList, &header})
            layout->addWidget(widget);
    }

    // The result points at the window's own members, so it must not be used after the window is
    // gone. The designated initialisers have to keep the order in which the struct declares its
    // fields.
    ImportSourceControls Controls()
    {
        return {.FileBox = &fileBox,
                .FileLabel = &fileLabel,
                .TableList = &tableList,
                .TableLabel = &tableLabel,
                .HeaderBox = &header};
    }

    // The layout makes these widgets children of the window, yet they are members and not heap
    // objects. Members are destroyed before the QWidget base, and each one leaves its parent at
    // that moment, so the base finds no child to delete a second time.
    QLabel fileLabel;
    QLineEdit fileBox;
    QLabel tableLabel;
    QComboBox tableList;
    QCheckBox header;
};

class ImportSourceControlsTest : public ProgramTest {
protected:
    ImportSourceControlsTest() { TestExchangeHost::Use(); }

    /// Where screenshots go when a developer asks for them.
    QString Screenshot(const QString& name) const
    {
        // An unset variable reads as an empty string, so both cases fall back to Path(). A folder
        // given by the variable needs no slash at its end.
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        return (folder.isEmpty() ? Path() : folder + '/') + name;
    }

    TdmImportWithSM engine;
};

}  // namespace

TEST_F(ImportSourceControlsTest, TheControlsFollowTheKindOfSource)
{
    // One row for each kind of source, with the labels and states expected for it. The table
    // column counts only in the round that hides unusable controls.
    const struct {
        const char* source;
        bool dataSource;
        const char* fileLabel;
        const char* tableLabel;
        bool table;
        bool header;
    } cases[] = {
        {"list.csv", false, "&Filename:", "&Worksheet:", false, true},
        {"book.xlsx", false, "&Filename:", "&Worksheet:", true, true},
        {"page.html", false, "&Filename:", "&Worksheet:", false, true},
        {"people.mdb", false, "&Filename:", "&Table Name:", true, false},
        {"DSN=members", true, "Data Sou&rce:", "&Table Name:", true, false},
    };
    // With hide, the table list disappears for kinds without tables. Without it the list stays
    // visible for each kind, as for list.csv, and the last check of the loop then demands that it
    // is disabled.
    for (const bool hide : {true, false}) {
        for (const auto& [source, dataSource, fileLabel, tableLabel, table, header] : cases) {
            SourceWindow window;
            WindowDriver driver(window);
            // The engine is not renewed between cases. The second round therefore goes from the
            // data source back to list.csv, and SetSourceFile has to end the data source mode or
            // the old label would stay.
            if (dataSource)
                engine.SetDataSource(source);
            else
                engine.SetSourceFile(Path(source));
            UpdateControls(engine, window.Controls(), hide);
            EXPECT_EQ(window.fileBox.text(), engine.SourceName()) << source;
            EXPECT_EQ(window.fileLabel.text(), fileLabel) << source;
            EXPECT_EQ(window.tableLabel.text(), tableLabel) << source;
            EXPECT_EQ(window.header.isEnabled(), header) << source;
            if (hide)
                EXPECT_EQ(window.tableList.isVisible(), table) << source;
            else
                EXPECT_TRUE(window.tableList.isVisible()) << source;
            // No table or one table leaves nothing to choose.
            EXPECT_FALSE(window.tableList.isVisible() && window.tableList.isEnabled()) << source;
        }
    }

    // The fixture's engine already has a source from the loop, so the opposite direction needs a
    // new one.
    TdmImportWithSM fresh;
    SourceWindow window;
    window.fileBox.setText("given.csv");
    UpdateControls(fresh, window.Controls(), false);
    EXPECT_EQ(fresh.SourceName(), "given.csv") << "the file box gives a source to an engine without one";
}

TEST_F(ImportSourceControlsTest, UpdatingTheControlsEmptiesTheTable)
{
    const QString file = WriteFile("list.csv", "Email\nann@x.org\n");
    QString error;
    // The load gives the engine content to lose; without it the final check could pass on an
    // engine that was never open.
    ASSERT_TRUE(engine.LoadContentFromFile({.FileName = file}, error));
    // UpdateControls needs a source here, otherwise it would turn to the file box, which is empty
    // in a new window.
    engine.SetSourceFile(file);
    SourceWindow window;
    UpdateControls(engine, window.Controls(), true);
    EXPECT_FALSE(engine.IsOpen());
}

TEST_F(ImportSourceControlsTest, TheFilePromptStartsInTheFilesFolder)
{
    // The engine has no source yet, so the starting folder can come only from the box:
    // lists/old.csv gives lists/.
    QLineEdit box(Path("lists/old.csv"));
    prompts.ExpectChoice("Select an Import File", Path("lists/new.xlsx"));
    EXPECT_TRUE(PromptForImportFilename(engine, box));
    EXPECT_EQ(prompts.OpenedIn, Path("lists/"));
    EXPECT_EQ(box.text(), Path("lists/new.xlsx"));
    EXPECT_EQ(engine.SourceName(), Path("lists/new.xlsx"));
    EXPECT_FALSE(engine.DataSourceMode());

    // No value stands for a cancelled choice, which must leave the box as it was.
    prompts.ExpectChoice("Select an Import File", std::nullopt);
    EXPECT_FALSE(PromptForImportFilename(engine, box));
    EXPECT_EQ(box.text(), Path("lists/new.xlsx"));
}

TEST_F(ImportSourceControlsTest, TheDataSourceDialogEditsTheConnectionString)
{
    QLineEdit box(Path("list.csv"));
    {
        // The handler is registered before the call, because PromptForDataSource returns only once
        // the dialog has closed. The block ends this registration before the next dialog is
        // expected.
        const ExpectedDialog dialog([this](WindowDriver& window) {
            EXPECT_EQ(window.Window().windowTitle(), "Data Source");
            EXPECT_EQ(window.Find<QLineEdit>("edtConnectionString").text(), "") << "a file is no connection string";
            EXPECT_FALSE(window.Find<QWidget>("btnOK").isEnabled());
            window.Type("edtConnectionString", "DSN=nowhere;UID=ann;PWD=Sekret99");
            prompts.Expect("The connection failed: ");
            window.Click("btnTestConnection");
            SaveScreenshot(window.Window(), Screenshot("import-data-source.png"));
            window.Click("btnOK");
        });
        EXPECT_TRUE(PromptForDataSource(engine, nullptr, box));
    }
    // The password typed above may reach the engine and the box, but no message shown to the user,
    // not even the one about the failed connection.
    EXPECT_FALSE(prompts.Shown.join(u'\n').contains("Sekret99")) << prompts.Shown.join(u'\n').toStdString();
    EXPECT_TRUE(engine.DataSourceMode());
    EXPECT_EQ(engine.SourceName(), "DSN=nowhere;UID=ann;PWD=Sekret99");
    EXPECT_EQ(box.text(), engine.SourceName());

    {
        // OK alone does not make the result true; the string must differ from the one the engine
        // holds.
        const ExpectedDialog unchanged([](WindowDriver& window) {
            EXPECT_EQ(window.Find<QLineEdit>("edtConnectionString").text(), "DSN=nowhere;UID=ann;PWD=Sekret99");
            window.Click("btnOK");
        });
        EXPECT_FALSE(PromptForDataSource(engine, nullptr, box)) << "an unchanged string is no change";
    }
    {
        const ExpectedDialog cancelled([](WindowDriver& window) {
            window.Type("edtConnectionString", "DSN=other");
            window.Cancel();
        });
        EXPECT_FALSE(PromptForDataSource(engine, nullptr, box));
    }
    // Read after both dialogs, so it covers the unchanged string as well as the cancelled edit.
    EXPECT_EQ(engine.SourceName(), "DSN=nowhere;UID=ann;PWD=Sekret99");
}
