/*
 * Tests what the program does with a data grid beyond showing it: export to files, column texts,
 * partial loading, saved layouts and copying rows. The fixture ties a member grid to the list's
 * table; a test usually calls AddMembers, then Show, and then a routine, comparing the file,
 * clipboard or grid state with values worked out from the member's number. Exports take their file
 * name from scripted prompts, except in the last test, which uses the real save dialog. Several
 * tests also check that grouping, cursor or widths are as they were after the routine has run.
 */
#include "database/database_info.h"
#include "exchange/import_readers.h"
#include "foundation/clipboard.h"
#include "foundation/format.h"
#include "foundation/ini_file.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings_folder.h"
#include "tests/support/list_test.h"
#include "tests/support/workbook_reader.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/common_dialogs.h"
#include "ui/controls/grid_helpers.h"
#include "ui/controls/grid_routines.h"

#include <QFile>
#include <QTest>

namespace {

/// Reads an older workbook back: its header row, its last row and the number of rows below the header.
void ReadOlderWorkbook(const QString& fileName, QStringList& header, QStringList& last, qint64& records)
{
    // Receives the rows that the import reader finds and puts them straight into the caller's
    // variables, which it holds by reference.
    class Events : public ImportReaderEvents {
    public:
        Events(QStringList& header, QStringList& last, qint64& records)
            : m_header(header), m_last(last), m_records(records)
        {
        }
        void CreateStructure(const QList<ImportColumn>& columns) override
        {
            for (const ImportColumn& column : columns)
                m_header.append(column.Name);
        }
        bool Record(const QList<Value>& values, qint64 position, qint64) override
        {
            // Cleared for each row, so that the last row read is the one left at the end.
            m_last.clear();
            for (const Value& value : values)
                m_last.append(value.AsString());
            // Positions count from one, so that of the last row is also the number of rows.
            m_records = position;
            return true;
        }
        void RecordError(const QString&) override {}

    private:
        QStringList& m_header;
        QStringList& m_last;
        qint64& m_records;
    } events(header, last, records);
    MakeImportReader(ImportSourceType::Excel, fileName)->Read({.Source = fileName}, events);
}

/// A member grid on the list's members table, as the main window shows it.
class GridRoutinesTest : public ListTest {
protected:
    // Members are initialised in the order they are declared, so the grid must stay above the
    // column numbers, whose initialisers call AddColumn on it.
    DataGrid grid;
    int email = grid.AddColumn({.Name = "dxgMainEmail", .FieldName = "Email"});
    int name = grid.AddColumn({.Name = "dxgMainFullName", .FieldName = "FullName"});
    int city = grid.AddColumn({.Name = "dxgMainCity", .FieldName = "City"});
    int joined = grid.AddColumn({.Name = "dxgMainRecordDate", .FieldName = "RecordDate", .Width = 400});
    int bounces = grid.AddColumn({.Name = "dxgMainBounceCount", .FieldName = "BounceCount"});
    int legacy = grid.AddColumn({.Name = "dxgMainCustomFields", .FieldName = "CustomFields"});

    GridRoutinesTest()
    {
        // Layout sections are named after the grid and the column, as in dxgMain_dxgMainCity, so
        // the grid needs the name the program gives it.
        grid.setObjectName(kMemberGridName);
        grid.resize(900, 400);
        // The hook rewrites the text the grid is about to show. Exports take their texts the same
        // way, which is why numbers reach a file with their separators.
        grid.Column(joined).GetText = [this](const GridNode& node, QString& text) {
            GridDateColumnGetText(joined, node, text);
        };
        grid.Column(bounces).GetText = [this](const GridNode& node, QString& text) {
            GridNumberColumnGetText(bounces, node, text);
        };
        // Saving and loading a layout do nothing while this is false.
        dm.DatabaseOpen = true;
    }

    /// Members "m0000@example.org"... with names "Member 0"..., in the cities by i % 3.
    void AddMembers(int count)
    {
        static const char* const cities[] = {"Berlin", "Oslo", "Rome \"Centre\""};
        // One transaction around all the rows spares a commit for each, which tells when a test
        // adds 3000.
        Transaction transaction(dm.DBQV);
        for (int i = 0; i < count; ++i)
            dm.DBQV.Execute(R"(INSERT INTO qvn_main ("Email", "FullName", "City", "RecordDate", "BounceCount")
                               VALUES (?, ?, ?, ?, ?))",
                            {Format("m%s@example.org", QString::number(i).rightJustified(4, '0')),
                             Format("Member %d", i), cities[i % 3], DateTime(2024, 5, 1 + i % 28, 14, 30), 1000 * i});
        transaction.Commit(false);
        // The rows went in by SQL behind the back of tblMain, which has to read again to see them.
        dm.tblMain.Refresh();
        gDatabaseProperties().UniqueRecords = count;
    }

    void Show()
    {
        grid.SetCursor(&dm.tblMain);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // A key of -1 stands for no column, which suits the formats that write the visible columns as
    // they are.
    bool Export(const QString& file, const GridExportColumns& columns = {.Key = -1}, bool history = false)
    {
        prompts.ExpectChoice("Export", file);
        return ExportGrid(grid, columns, history);
    }

    QString LayoutFile() const { return GetSettingsFilePath(kGridLayoutsFileName); }
};

TEST_F(GridRoutinesTest, CommaSeparatedExportOfAGroupedGridWritesTheRowsUngroupedAndKeepsTheGrouping)
{
    AddMembers(3);
    grid.SetLoadAllRecords(true);
    grid.SetColumnVisible(legacy, false);
    Show();
    grid.SetColumnGroupIndex(city, 0);
    const int groupedRows = grid.RowCount();
    // Group headings count as rows, so three members in three cities make more than three. That
    // number serves below to see that the grouping came back.
    ASSERT_GT(groupedRows, 3);

    const QString file = Path("Export.csv");
    ASSERT_TRUE(Export(file));
    const QStringList lines = QString::fromUtf8(ReadFile(file)).split("\r\n");
    // The header, three members, and an empty piece after the last line break.
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    // Ungrouped, the grouping column shows among the others, and its quotes are doubled.
    EXPECT_EQ(lines[0], R"("E-mail","Full Name","City","Join Date","Undeliverable Message Count")");
    // The start and the end of the line are checked apart, leaving out the date between them,
    // whose form can differ with the settings.
    EXPECT_TRUE(lines[1].startsWith(R"("m0000@example.org","Member 0","Berlin",")")) << lines[1].toStdString();
    EXPECT_TRUE(lines[3].startsWith(R"("m0002@example.org","Member 2","Rome ""Centre""",")"));
    EXPECT_TRUE(lines[1].endsWith(R"(","0")"));
    // The export writes the number as shown, and the quotes keep its comma from splitting the
    // field.
    EXPECT_TRUE(lines[3].endsWith(R"(","2,000")")) << lines[3].toStdString();
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(grid.GroupColumns(), QList<int>{city});
    EXPECT_EQ(grid.RowCount(), groupedRows);
}

TEST_F(GridRoutinesTest, ListsWriteNamesAndAddressesOrAddressesAlone)
{
    AddMembers(2);
    Show();
    const GridExportColumns columns{.Key = email, .Name = name};
    const QString file = Path("Export.txt");
    const struct {
        int filter;
        QByteArray expected;
    } cases[] = {
        {3, "Member 0 <m0000@example.org>\r\nMember 1 <m0001@example.org>\r\n"},
        {4, "m0000@example.org\r\nm0001@example.org\r\n"},
    };
    for (const auto& [filter, expected] : cases) {
        prompts.ChosenFilter = filter;
        // Allowed and not expected, because the first case finds no file to overwrite and the
        // second finds that of the first.
        prompts.Allow("overwrite", Answer::Yes);
        ASSERT_TRUE(Export(file, columns));
        EXPECT_EQ(ReadFile(file), expected) << filter;
    }

    // The history form: the date, key and text columns only.
    ASSERT_TRUE(Export(Path("History.csv"), {.Key = email, .Name = -1, .Date = joined, .Text = city}, true));
    const QStringList lines = QString::fromUtf8(ReadFile(Path("History.csv"))).split("\r\n");
    // The columns follow the roles of the history form and not their order in the grid, where the
    // date comes after the address and the city.
    EXPECT_EQ(lines[0], R"("Join Date","E-mail","City")");
    EXPECT_TRUE(lines[1].endsWith(R"(","m0000@example.org","Berlin")")) << lines[1].toStdString();
}

TEST_F(GridRoutinesTest, AWorkbookOfAGridThatLoadsInPartsIsStreamedAndLeavesTheCursorAlone)
{
    AddMembers(3000);
    grid.SetPartialBufferCount(300);
    grid.SetColumnVisible(legacy, false);
    Show();
    // Puts the cursor on a row in the middle, so that an export which walks the table with this
    // cursor would be noticed.
    ASSERT_TRUE(dm.tblMain.Locate({"Email"}, {"m0100@example.org"}));
    const qint64 current = dm.tblMain.GetBookmark().Id;

    const QString file = Path("Members.xlsx");
    ASSERT_TRUE(Export(file));
    // Two buffers of 300 rows at the most: the export of 3000 rows did not pull them all into the
    // grid's cache.
    EXPECT_LE(grid.Rows().CachedRows(), 600);
    EXPECT_EQ(dm.tblMain.GetBookmark().Id, current);
    const QList<WorkbookSheet> sheets = ReadWorkbook(file);
    ASSERT_EQ(sheets.size(), 1);
    ASSERT_EQ(sheets[0].Rows.size(), 3001);
    EXPECT_EQ(sheets[0].Rows[0],
              (QStringList{"E-mail", "Full Name", "City", "Join Date", "Undeliverable Message Count"}));
    // Row 0 is the header, so row 3000 holds member 2999. As 2999 % 3 is 2, the city is the third
    // one.
    EXPECT_EQ(sheets[0].Rows[3000].mid(0, 3), (QStringList{"m2999@example.org", "Member 2999", "Rome \"Centre\""}));
    EXPECT_EQ(sheets[0].Rows[3000][4], "2,999,000");

    // An older workbook is one of that kind, and HTML holds the same rows.
    ASSERT_TRUE(Export(Path("Old.xls")));
    // The file keeps the name that was asked for and is not turned into the newer kind.
    EXPECT_FALSE(QFile::exists(Path("Old.xlsx")));
    QStringList header;
    QStringList last;
    qint64 records = 0;
    ReadOlderWorkbook(Path("Old.xls"), header, last, records);
    EXPECT_EQ(header, sheets[0].Rows[0]);
    EXPECT_EQ(records, 3000);
    EXPECT_EQ(last.mid(0, 3), (QStringList{"m2999@example.org", "Member 2999", "Rome \"Centre\""}));
    ASSERT_TRUE(Export(Path("Members.html")));
    const QByteArray html = ReadFile(Path("Members.html"));
    // The header is a table row too, hence one more than the members.
    EXPECT_EQ(html.count("<tr>"), 3001);
    EXPECT_TRUE(html.contains("<td>Rome &quot;Centre&quot;</td>"));
}

TEST_F(GridRoutinesTest, AFileThatCannotBeWrittenIsReportedAndCancelWritesNothing)
{
    AddMembers(2);
    Show();
    prompts.Expect("An error was encountered saving your file");
    EXPECT_FALSE(Export(Path("missing/Export.csv")));
    // On Linux this device can be opened but fails on writing as if the disk were full, so it
    // covers an error that comes after the file is open. It exists already, so the question about
    // overwriting comes first.
    if (QFile::exists("/dev/full")) {
        prompts.Expect("overwrite", Answer::Yes);
        prompts.Expect("An error was encountered saving your file");
        EXPECT_FALSE(Export("/dev/full"));
    }
    // No value is the answer of a user who cancels. No error message is expected here, though the
    // result is false as well.
    prompts.ExpectChoice("Export", std::nullopt);
    EXPECT_FALSE(ExportGrid(grid, {}, false));
}

TEST_F(GridRoutinesTest, DateAndNumberColumnTexts)
{
    AddMembers(1);
    // A second row without a date or a count, for the texts of empty fields.
    dm.DBQV.Execute(R"(INSERT INTO qvn_main ("Email", "RecordDate", "BounceCount") VALUES ('z@example.org', ?, NULL))",
                    {DateTime()});
    dm.tblMain.Refresh();
    Show();
    const QString wide = grid.CellText(0, joined);
    // The member joined at 14:30, which the wide column shows on a twelve-hour clock.
    EXPECT_TRUE(wide.contains("2:30")) << wide.toStdString();
    EXPECT_EQ(grid.CellText(1, joined), "");
    grid.SetColumnWidth(joined, 40);
    EXPECT_FALSE(grid.CellText(0, joined).contains("2:30"));
    // The narrow text is the beginning of the wide one, so the column loses its time while the
    // date keeps its form.
    EXPECT_EQ(grid.CellText(0, joined), wide.left(grid.CellText(0, joined).size()));

    const struct {
        QString text;
        QString shown;
    } numbers[] = {{"1234567", "1,234,567"}, {"-5", "-5"}, {"abc", ""}, {"", ""}, {"-87654321", ""}};
    for (const auto& [text, shown] : numbers) {
        // The routine changes the text in place, so each case hands it a copy.
        QString given = text;
        GridNumberColumnGetText(bounces, {&grid, 0}, given);
        EXPECT_EQ(given, shown) << text.toStdString();
    }
}

TEST_F(GridRoutinesTest, LargeListsLoadInPartsUnderTheUsageProfile)
{
    TDatabaseUsageSettings& usage = Instance<TDatabaseUsageSettings>();
    const struct {
        quint8 profile;
        qint32 members;
        bool loadAll;
    } cases[] = {
        {TDatabaseUsageSettings::Automatic, 9999, true},   {TDatabaseUsageSettings::Automatic, 10000, false},
        {TDatabaseUsageSettings::SmallList, 500000, true}, {TDatabaseUsageSettings::LargeList, 10, false},
        {TDatabaseUsageSettings::SharedList, 10, false},
    };
    for (const auto& [profile, members, loadAll] : cases) {
        usage.DBUsageProfile = profile;
        gDatabaseProperties().UniqueRecords = members;
        // Starts from the opposite mode, so the first call has something to change and returns
        // true. The second finds the grid as it should be and returns false.
        grid.SetLoadAllRecords(!loadAll);
        EXPECT_TRUE(ApplyGridCacheSettings(grid));
        EXPECT_EQ(grid.LoadAllRecords(), loadAll) << members;
        EXPECT_FALSE(ApplyGridCacheSettings(grid));
    }
    usage.DBCacheSize = 50;
    EXPECT_EQ(grid.PartialBufferCount(), 500);
    usage.DBCacheSize = 2000;
    // The last case left the load mode as it should be, so the true comes from the new buffer
    // size.
    EXPECT_TRUE(ApplyGridCacheSettings(grid));
    EXPECT_EQ(grid.PartialBufferCount(), 2000);
}

/// The member grid's hooks, recording what the layout asked of them.
class RecordingGridHooks : public NoMemberGrid {
public:
    void SortByColumnClick(DataGrid& sorted, int column, ColumnSort sorting) override
    {
        // Notes the request and then carries it out, because the test also looks at the sorting
        // the grid ends up with.
        Clicks.append({column, sorting});
        sorted.SortByColumn(column, sorting);
    }
    void SetUpCustomFieldColumns(DataGrid&) override { ++CustomFieldSetUps; }

    QList<std::pair<int, ColumnSort>> Clicks;
    int CustomFieldSetUps = 0;
};

TEST_F(GridRoutinesTest, LayoutsOfTheMemberGridUnderPartialLoadingSortThroughTheHeaderAndNeverGroup)
{
    AddMembers(50);
    grid.SetLoadAllRecords(false);
    Show();
    {
        // Writes a layout that asks for more than partial loading allows: grouping by city, and
        // the custom fields column shown. The block closes the file before LoadGridLayout reads
        // it.
        IniFile ini(LayoutFile());
        ini.WriteString("dxgMain_dxgMainCity", "GroupIndex", "0");
        ini.WriteString("dxgMain_dxgMainEmail", "Sorted", "2");
        ini.WriteString("dxgMain_dxgMainEmail", "Visible", "True");
        ini.WriteString("dxgMain_dxgMainCustomFields", "Visible", "True");
        ini.WriteString("dxgMain_dxgMainFullName", "Index", "0");
        ini.WriteString("dxgMain_dxgMainFullName", "Width", "222");
        ASSERT_TRUE(ini.UpdateFile());
    }
    const RecordingGridHooks& hooks = Provide<MemberGridHooks, RecordingGridHooks>();
    const auto& clicks = hooks.Clicks;
    const int& customFieldSetUps = hooks.CustomFieldSetUps;
    // Places the cursor on m0049, the row that has to be current still after the layout has sorted
    // the grid.
    dm.tblMain.Last();

    LoadGridLayout(grid);
    EXPECT_EQ(clicks, (QList<std::pair<int, ColumnSort>>{{email, ColumnSort::Descending}}));
    EXPECT_EQ(customFieldSetUps, 1);
    // The file has GroupIndex 0 for the city, but grouping needs all the rows, so it is passed
    // over while the grid loads in parts.
    EXPECT_TRUE(grid.GroupColumns().isEmpty());
    // Hidden although the file says Visible is True, so the stored value does not decide for this
    // column.
    EXPECT_FALSE(grid.IsColumnVisible(legacy));
    EXPECT_EQ(grid.ColumnPosition(name), 0);
    EXPECT_EQ(grid.ColumnWidth(name), 222);
    EXPECT_EQ(grid.ColumnSorting(email), ColumnSort::Descending);
    grid.RefreshData();
    EXPECT_EQ(grid.CellText(0, email), "m0049@example.org");
    EXPECT_EQ(dm.tblMain.FieldByName("Email").AsString(), "m0049@example.org");

    // Loading all records, the same layout groups.
    grid.SetLoadAllRecords(true);
    LoadGridLayout(grid);
    EXPECT_EQ(grid.GroupColumns(), QList<int>{city});
    // Still the one click from before: with all records loaded, the sorting is applied without
    // going through the header hook.
    EXPECT_EQ(clicks.size(), 1);

    // A layout saved and loaded round trip, and nothing at all without an open list.
    grid.ClearGrouping();
    grid.SetColumnWidth(city, 123);
    SaveGridLayout(grid);
    EXPECT_TRUE(GridLayoutExists(LayoutFile(), grid, {}));
    EXPECT_EQ(IniFile(LayoutFile()).ReadString("dxgMain_dxgMainCity", "Width"), "123");
    // With no open list, neither call may act. The width of 77 stays in the grid, so nothing was
    // loaded, and the file keeps 123, so nothing was saved.
    dm.DatabaseOpen = false;
    grid.SetColumnWidth(city, 77);
    SaveGridLayout(grid);
    LoadGridLayout(grid);
    EXPECT_EQ(grid.ColumnWidth(city), 77);
    EXPECT_EQ(IniFile(LayoutFile()).ReadString("dxgMain_dxgMainCity", "Width"), "123");
}

TEST_F(GridRoutinesTest, CopyingSelectedRowsPutsOneLineForEachOnTheClipboard)
{
    AddMembers(5);
    Show();
    grid.ClearSelection();
    // The range includes both ends. With row 4 added, row 3 is left out, which shows that the copy
    // follows the selection and not its outer limits.
    grid.SelectRange(1, 2);
    grid.SelectRow(4);
    // True gives the address, a colon and the second column; false gives the second column
    // followed by the address in angle brackets. Line breaks stand between the rows, with none
    // after the last.
    CopyGridRowsToClipboard(grid, email, bounces, true);
    EXPECT_EQ(GetClipboardText(), "m0001@example.org: 1,000\r\nm0002@example.org: 2,000\r\nm0004@example.org: 4,000");
    CopyGridRowsToClipboard(grid, email, name, false);
    EXPECT_EQ(GetClipboardText(),
              "Member 1 <m0001@example.org>\r\nMember 2 <m0002@example.org>\r\nMember 4 <m0004@example.org>");
}

TEST_F(GridRoutinesTest, TheSaveDialogsChosenListKindDecidesWhetherNamesAreWritten)
{
    AddMembers(2);
    Show();
    // The scripted prompts would name the filter themselves; here the choice has to travel from
    // the dialog's type list to the export.
    Provide<Prompts, DialogPrompts>();
    const QString file = Path("Members.txt");
    const ExpectedDialog dialog([&](WindowDriver& save) {
        save.Pick("fileTypeCombo", "Email List Only (*.txt)");
        save.Type("fileNameEdit", file);
        if (const QString shot = qEnvironmentVariable("GRID_SCREENSHOT"); !shot.isEmpty())
            save.SaveScreenshot(shot);
        save.Accept();
    });
    ASSERT_TRUE(ExportGrid(grid, {.Key = email, .Name = name}, false));
    // The names are missing although the call passes a name column, so the list kind picked in the
    // dialog has the last word.
    EXPECT_EQ(ReadFile(file), "m0000@example.org\r\nm0001@example.org\r\n");
}

}  // namespace
