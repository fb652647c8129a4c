#include "store/database_private.h"

IntegrityReport Database::CheckIntegrity()
{
    IntegrityReport report;
    Statement statement(*this, "PRAGMA main.integrity_check");
    while (statement.Step()) {
        const QString line = statement.Column(0).AsString();
        if (line != "ok")
            report.Problems << line;
    }
    report.Ok = report.Problems.isEmpty();
    return report;
}

IntegrityReport Database::Repair()
{
    return CheckIntegrity();
}

void Database::Optimize()
{
    d->Exec("VACUUM");
    d->Exec("ANALYZE");
}
