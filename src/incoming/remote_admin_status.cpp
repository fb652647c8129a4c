// The status report of the open list, for the status command while the main window gives none of its own.

#include "database/data_module.h"
#include "database/database_info.h"
#include "foundation/format.h"
#include "foundation/text.h"
#include "incoming/remote_admin.h"

namespace {

// For queries that give a single number, such as COUNT(*); it runs against the database that is
// open at the moment.
qint64 Count(const QString& sql)
{
    return dmQV().DBQV.QueryValue(sql).AsInteger();
}

}  // namespace

QString BasicStatusReport()
{
    TdmQV& dm = dmQV();
    const QString folder = dm.DBQV.Folder();
    // The empty second entry becomes a blank line under the title.
    QStringList lines{"QUORVANE STATUS:", {}};
    lines << "Active Database: " + GetDatabaseNameOfFolder(folder) << "Folder: " + folder;
    lines << "Membership: " +
                 Format("%s members in %s groups", FormatThousands(Count("SELECT COUNT(*) FROM qvn_main")),
                        FormatThousands(Count("SELECT COUNT(*) FROM qvn_grps WHERE NOT COALESCE(GroupDeleted, 0)")));
    lines << "Outbox: " +
                 Format("%s sending tasks, %s automated messages",
                        FormatThousands(Count("SELECT COUNT(*) FROM qvn_task WHERE COALESCE(MessageType, 0) = 0")),
                        FormatThousands(Count("SELECT COUNT(*) FROM qvn_task WHERE COALESCE(MessageType, 0) <> 0")));
    return lines.join("\r\n");
}
