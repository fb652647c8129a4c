/*
 * Copies selected rows to the clipboard, exports a grid to a file, shapes the text of date and
 * number cells, and fits a grid's loading and layout to the database in use. ExportGrid settles
 * the file name and format and lifts the grouping, then WriteGridFile passes the rows one at a
 * time to a table file writer. Copying and exporting share one cancel flag, which each clears
 * before its loop. The layout rules depend on whether the member grid loads all its records, so a
 * change made by ApplyGridCacheSettings alters what a later LoadGridLayout applies.
 */
#include "ui/controls/grid_routines.h"

#include "database/data_module.h"
#include "database/database_info.h"
#include "exchange/table_files.h"
#include "foundation/clipboard.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "members/custom_fields.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "ui/controls/grid_helpers.h"

#include <QFileInfo>
#include <QFontMetrics>

namespace {

constexpr char kKeyedFilter[] = "Comma Separated Text File (*.csv)|*.csv|Microsoft Excel Spreadsheet (*.xls)|*.xls|"
                                "Name and Email List (*.txt)|*.txt|Email List Only (*.txt)|*.txt|"
                                "HTML File (*.html)|*.html";
constexpr char kPlainFilter[] = "Comma Separated Text File (*.csv)|*.csv|Microsoft Excel Spreadsheet (*.xls)|*.xls|"
                                "HTML File (*.html)|*.html";
// The place of "Email List Only" in kKeyedFilter, counted from one. Both text entries end in .txt,
// so only this number tells them apart; it must follow any change in the order of the filters.
constexpr int kEmailListOnlyFilter = 4;
// Stands for text that is not an integer. It has to be a number that no cell holds, since a cell
// with it would be shown empty.
constexpr int kNotANumber = -87654321;

bool IsMemberGrid(const DataGrid& grid)
{
    return grid.objectName() == QLatin1String(kMemberGridName);
}

/// The columns the user sees, in the order shown; those without a caption are left out of the files.
QList<int> ExportedColumns(const DataGrid& grid)
{
    QList<int> exported;
    for (const int column : GetGridColumns(&grid))
        if (grid.IsColumnVisible(column) && !grid.ColumnCaption(column).isEmpty())
            exported.append(column);
    return exported;
}

/// Grouping goes for the export, so that the file holds the records alone; it comes back at the end.
class UngroupedForExport {
public:
    // The grouping columns are noted in the initializer list, before the body clears them.
    explicit UngroupedForExport(DataGrid& grid) : m_grid(grid), m_grouping(grid.GroupColumns())
    {
        if (!m_grouping.isEmpty())
            ClearGridGrouping(grid);
    }
    ~UngroupedForExport()
    {
        // Each column goes in behind those already restored, which brings back the old order: for
        // columns 4 and 2, column 4 gets group index 0 and column 2 gets 1.
        for (const int column : m_grouping)
            m_grid.SetColumnGroupIndex(column, static_cast<int>(m_grid.GroupColumns().size()));
    }
    // A copy would restore the same grouping a second time.
    Q_DISABLE_COPY_MOVE(UngroupedForExport)

private:
    DataGrid& m_grid;
    QList<int> m_grouping;
};

struct ExportRequest {
    TableFileFormat Format = TableFileFormat::CommaSeparated;
    GridExportColumns Columns;
    // ExportGrid sets this only for comma separated files and when the date, key and text columns
    // all exist, so WriteGridFile uses the three numbers without a test.
    bool HistoryMode = false;
    // Changes the file only in the List format; in the others it affects just the key shown in the
    // progress message.
    bool WithNames = false;
};

QString KeyText(const DataGrid& grid, int row, const ExportRequest& request)
{
    // A grid without a key column still exports; its progress message then shows no key.
    if (request.Columns.Key < 0)
        return {};
    const QString key = grid.RowValueText(row, request.Columns.Key);
    if (request.WithNames && request.Columns.Name >= 0)
        return FormatAddressWithName(key, grid.RowValueText(row, request.Columns.Name));
    return key;
}

/// Writes the rows through the grid's own reader, which holds no more of them than its buffer: the caller's cursor
/// stays where it is, and a list of a million members is written without being held in memory.
bool WriteGridFile(DataGrid& grid, const QString& fileName, const ExportRequest& request, QString& error)
{
    SetProcessingCancelled(false);
    QList<int> columns;
    // A list has no columns and so no captions: each of its lines is the key text made in the row
    // loop.
    if (request.Format == TableFileFormat::List)
        columns = {};
    else if (request.HistoryMode)
        columns = {request.Columns.Date, request.Columns.Key, request.Columns.Text};
    else
        columns = ExportedColumns(grid);

    QStringList captions;
    TableFileOptions options{.Title = grid.windowTitle().isEmpty() ? grid.objectName() : grid.windowTitle(),
                             .ColumnWidths = {}};
    // Captions and widths are added in step, so the same position in both lists means the same
    // column.
    for (const int column : columns) {
        captions.append(grid.ColumnCaption(column));
        options.ColumnWidths.append(grid.ColumnWidth(column));
    }
    const auto writer = MakeTableFileWriter(request.Format, options);
    // When the file cannot be opened the loop is passed over, but Close and Error below still run.
    bool ok = writer->Open(fileName, captions);
    const int rows = grid.RowCount();
    for (int row = 0; ok && row < rows; ++row) {
        if (grid.IsGroupRow(row))
            continue;
        const QString key = KeyText(grid, row, request);
        // The first row reports at once, so that the window appears without waiting for the
        // interval; later rows report only when it is due.
        if (ProgressDue() || row == 0) {
            if (!UpdateProgress({.Caption = "Exporting to File",
                                 .Message = Format("Exporting record to file: %s", key),
                                 .Position = row + 1,
                                 .Total = rows}))
                break;
        }
        // Cancelling leaves `ok` alone, so a stopped export counts as a success and its file holds
        // the rows written so far.
        if (ProcessingCancelled())
            break;
        QStringList fields;
        if (request.Format == TableFileFormat::List) {
            fields = {key};
        } else {
            for (const int column : columns)
                fields.append(grid.CellText(row, column));
        }
        ok = writer->Write(fields);
    }
    // Close stands first because && would skip it after a failed write. The error is read after
    // it, so that a failure while closing is reported too.
    ok = writer->Close() && ok;
    error = writer->Error();
    return ok;
}

}  // namespace

void CopyGridRowsToClipboard(DataGrid& grid, int keyColumn, int secondColumn, bool asNameValue)
{
    const auto hourglass = ShowHourglass();
    BigClipboardBegin();
    SetProcessingCancelled(false);
    const ProgressScope progress;
    const qint64 total = grid.SelectedCount();
    qint64 position = 0;
    QString pending;
    bool cancelled = false;
    // The last line is known only when the next non-empty one does not come.
    const auto add = [&](const QString& line) {
        // Holds each line back until the next one arrives. For lines A, B and C, A is added when B
        // comes, B when C comes, and C after the loop, marked as the last.
        if (!pending.isEmpty())
            BigClipboardAddLine(pending, false);
        pending = line;
    };
    for (const RowRanges::Range& range : grid.Selection().Ranges()) {
        for (int row = range.First; row <= range.Last && !cancelled; ++row) {
            if (grid.IsGroupRow(row))
                continue;
            const QString key = grid.RowValueText(row, keyColumn);
            ++position;
            if (!UpdateProgress({.Caption = "Copy Records",
                                 .Message = Format("Copying record to clipboard: %s", key),
                                 .Position = position,
                                 .Total = total}) ||
                ProcessingCancelled()) {
                cancelled = true;
                break;
            }
            // With a second column the line is either "key: text", such as "7: Open", or the key
            // and name joined as an address; without one it is the key alone. Empty lines are
            // dropped, though their rows count in the progress.
            QString line = key;
            if (asNameValue && secondColumn >= 0)
                line = key + ": " + grid.CellText(row, secondColumn);
            else if (secondColumn >= 0)
                line = FormatAddressWithName(key, grid.RowValueText(row, secondColumn));
            if (!line.isEmpty())
                add(line);
        }
        if (cancelled)
            break;
    }
    // Runs after a cancel as well, so the held line is not lost before BigClipboardEnd learns of
    // the cancel.
    if (!pending.isEmpty())
        BigClipboardAddLine(pending, true);
    BigClipboardEnd(cancelled);
    grid.RefreshData();
}

bool ExportGrid(DataGrid& grid, const GridExportColumns& columns, bool historyMode)
{
    // Filled in by the prompt through the pointer; 0 matches no filter.
    int chosenFilter = 0;
    const QString fileName = PromptForSaveFile({.Title = "Export",
                                                .Filter = columns.Key >= 0 ? kKeyedFilter : kPlainFilter,
                                                .InitialPath = AddSlash(DocumentsFolder()),
                                                .SuggestedName = "Export.csv",
                                                .ChosenFilter = &chosenFilter});
    if (fileName.isEmpty())
        return false;
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (!ConfirmOverwrite(fileName))
        return false;

    // The extension picks the format, and the chosen filter only decides about names. List is the
    // starting value and stays for .txt or an unknown extension when there is a key column:
    // "Members.txt" under the third filter gives names and addresses, under the fourth addresses
    // alone. Without a key column the same name gives a comma separated file.
    ExportRequest request{.Format = TableFileFormat::List,
                          .Columns = columns,
                          .HistoryMode = historyMode && columns.Date >= 0 && columns.Key >= 0 && columns.Text >= 0,
                          .WithNames = chosenFilter != kEmailListOnlyFilter};
    // An older workbook as the filter offers; a name of the current kind, typed by the user, gets that kind.
    if (extension == "xls")
        request.Format = TableFileFormat::Excel97;
    else if (extension == "xlsx")
        request.Format = TableFileFormat::Spreadsheet;
    else if (extension == "htm" || extension == "html")
        request.Format = TableFileFormat::Html;
    else if (extension == "csv" || (extension == "txt" && columns.Key < 0))
        request.Format = TableFileFormat::CommaSeparated;
    else if (columns.Key < 0)
        request.Format = TableFileFormat::CommaSeparated;
    // Other formats write the visible columns even when the caller asked for history mode.
    if (request.Format != TableFileFormat::CommaSeparated)
        request.HistoryMode = false;

    const auto hourglass = ShowHourglass();
    const ProgressScope progress;
    QString error;
    bool ok = false;
    {
        // Grouping is lifted before WriteGridFile picks its columns, because a grouping column is
        // shown again only then and would otherwise be missing from the file. The block ends
        // before the warning, so the user sees the grid with its grouping back.
        const UngroupedForExport ungrouped(grid);
        grid.BeginUpdate();
        try {
            // Exceptions are caught here so that EndUpdate still runs; `ok` stays false and the
            // message goes to the log.
            ok = WriteGridFile(grid, fileName, request, error);
        } catch (const std::exception& failure) {
            error = QString::fromUtf8(failure.what());
        }
        grid.EndUpdate();
    }
    if (!ok) {
        AddToDebugLog("ExportGrid", "%s: %s", fileName, error);
        SetProgressError();
        ShowWarning("An error was encountered saving your file");
        return false;
    }
    return true;
}

void GridDateColumnGetText(int column, const GridNode& node, QString& text)
{
    if (text.isEmpty() || !node.IsValid())
        return;
    // The stored value is tried first, and the cell's text only when that gives no date. A number
    // or date is taken as it is, even when zero, while stored text counts only if it converts to a
    // date that is not zero.
    const Value value = node.Grid->RowValue(node.Row, column);
    DateTime moment;
    if (value.IsDateTime() || value.IsFloat() || value.IsInteger()) {
        moment = value.AsDateTime();
    } else if (const DateTime stored = value.AsDateTime(); value.IsText() && !stored.IsZero()) {
        moment = stored;
    } else if (const QString trimmed = text.trimmed(); trimmed == "0" || trimmed.startsWith("1899-12-30")) {
        // "0" and the day 1899-12-30, as in "1899-12-30 00:00:00", mean no date, so the cell is
        // emptied below.
        moment = DateTime();
    } else if (const DateTime read = FileTextToDateTime(trimmed); !read.IsZero()) {
        moment = read;
    } else {
        // Text that cannot be read as a date stays as it was.
        return;
    }
    if (moment.IsZero()) {
        text.clear();
        return;
    }
    text = DateTimeText(DateTextKind::ShortDateTime, 0, u" ", moment, false);
    // Measured in the view's own font. In a column of 100 pixels with an average character of 6,
    // the text may take 100 - 12 - 4 = 84 pixels; at 90 the time is left out.
    const QFontMetrics metrics(node.Grid->View().font());
    // The cell's margins are part of the column: a time that would be cut off leaves the date alone.
    if (metrics.horizontalAdvance(text) > node.Grid->ColumnWidth(column) - 2 * metrics.averageCharWidth() - 4)
        text = DateTimeText(DateTextKind::ShortDate, 0, {}, moment, false);
}

void GridNumberColumnGetText(int /*column*/, const GridNode& /*node*/, QString& text)
{
    // Text that is no integer, such as "n/a", empties the cell.
    const int number = TextToIntDef(text.trimmed(), kNotANumber);
    text = number == kNotANumber ? QString() : FormatThousands(number);
}

bool ApplyGridCacheSettings(DataGrid& grid)
{
    const TDatabaseUsageSettings& usage = Instance<TDatabaseUsageSettings>();
    const qint32 members = gDatabaseProperties().UniqueRecords;
    const bool loadAll = usage.LoadAllRecords(members);
    bool changed = false;
    // The buffer size matters only to a grid that loads partly, so a new size alone changes
    // nothing while all records are loaded. A partial grid with 200 against a setting of 500 is
    // updated, and the result is true.
    if (grid.LoadAllRecords() != loadAll || (!loadAll && grid.PartialBufferCount() != usage.GetDBCacheSize())) {
        // The size is set before the mode, so a grid that turns partial already has its new buffer
        // size.
        if (!loadAll)
            grid.SetPartialBufferCount(usage.GetDBCacheSize());
        grid.SetLoadAllRecords(loadAll);
        changed = true;
    }
    AddToDebugLog("ApplyGridCacheSettings", "Load All Records: %s (%d/%d)", BoolToText(loadAll),
                  static_cast<int>(usage.DBUsageProfile), members);
    return changed;
}

void NoMemberGrid::SortByColumnClick(DataGrid& grid, int column, ColumnSort sorting)
{
    // A click on a column without an index leaves the present order alone.
    if (grid.SortIndexFor(column))
        grid.SortByColumn(column, sorting);
}

GridLayoutRules GridLayoutRulesFor(DataGrid& grid)
{
    GridLayoutRules rules;
    // The rules hold the grid by reference, so they must not outlive it.
    rules.AlwaysHidden = [&grid](int column) { return IsLegacyCustomFieldsField(grid.Column(column).FieldName); };
    // Three cases follow: the member grid with all records gets its grouping and the default
    // sorting; the member grid in parts gets no grouping and the ApplySort below; any other grid
    // gets no grouping and the default sorting. The mode is read now, so rules made before a
    // change of mode no longer fit.
    rules.ApplyGrouping = IsMemberGrid(grid) && grid.LoadAllRecords();
    if (IsMemberGrid(grid) && !grid.LoadAllRecords()) {
        // The member grid in parts sorts only through an index of the members table, as a header click does.
        rules.ApplySort = [&grid](int column, ColumnSort sorting) {
            // The old state is cleared first, which is all that a saved None needs.
            grid.SetColumnSorting(column, ColumnSort::None);
            if (sorting == ColumnSort::None)
                return;
            Instance<MemberGridHooks>().SortByColumnClick(grid, column, sorting);
            // A descending column reads the index from its other end, so the first row shown is the index's last.
            if (Table* members = grid.Cursor(); members && members->Active()) {
                // Asks the grid and not `sorting`, because the hook decides which sort the column
                // really gets.
                if (grid.ColumnSorting(column) == ColumnSort::Descending)
                    members->Last();
                else
                    members->First();
            }
        };
    }
    return rules;
}

void LoadGridLayout(DataGrid& grid, const QList<int>& columns, const QString& suffix)
{
    // Without an open database the grid keeps the layout it has.
    if (!dmQV().DatabaseOpen)
        return;
    MemberGridHooks& hooks = Instance<MemberGridHooks>();
    // The look comes before the load, so that the saved layout is applied over it; the custom
    // field columns are set up after the load and have the last word.
    if (!IsMemberGrid(grid))
        hooks.ApplyMemberGridLook(grid);
    // The columns and suffix must match those given to SaveGridLayout, or the saved sections are
    // not found.
    LoadGridLayoutFromFile(GetSettingsFilePath(kGridLayoutsFileName), grid, columns, suffix, GridLayoutRulesFor(grid));
    if (IsMemberGrid(grid))
        hooks.SetUpCustomFieldColumns(grid);
}

void SaveGridLayout(DataGrid& grid, const QList<int>& columns, const QString& suffix)
{
    if (!dmQV().DatabaseOpen)
        return;
    // A failed write is only logged: the user is not told, and the caller gets no result.
    if (!SaveGridLayoutToFile(GetSettingsFilePath(kGridLayoutsFileName), grid, columns, suffix))
        AddToDebugLog("SaveGridLayout", "The layout of %s cannot be written", grid.objectName());
}
