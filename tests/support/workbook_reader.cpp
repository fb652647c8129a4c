/*
 * Runs the Python script on the workbook and turns the JSON it prints, an array of pairs of a
 * sheet name and its rows, into WorkbookSheet values.
 */
#include "tests/support/workbook_reader.h"

#include "tests/support/program_test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

QList<WorkbookSheet> ReadWorkbook(const QString& fileName)
{
    QProcess process;
    process.start("python3", {SourcePath("tests/support/read_workbook.py"), fileName});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "read_workbook.py failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    QList<WorkbookSheet> sheets;
    for (const QJsonValue& sheet : QJsonDocument::fromJson(process.readAllStandardOutput()).array()) {
        WorkbookSheet read{.Name = sheet[0].toString(), .Rows = {}};
        for (const QJsonValue& row : sheet[1].toArray()) {
            QStringList cells;
            // A JSON value that is not a string, such as a bare number or null, becomes an empty
            // text here but still holds its column.
            for (const QJsonValue& cell : row.toArray())
                cells.append(cell.toString());
            read.Rows.append(cells);
        }
        sheets.append(read);
    }
    return sheets;
}
