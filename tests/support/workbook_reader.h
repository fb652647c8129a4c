#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// One sheet of a workbook as read back from its file.
struct WorkbookSheet {
    QString Name;
    QList<QStringList> Rows;
};

/// Reads a workbook file through read_workbook.py; a failure to read it fails the test and gives no sheets.
QList<WorkbookSheet> ReadWorkbook(const QString& fileName);
