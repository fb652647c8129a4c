/*
 * Tells by its marker files which format a folder holds and describes it in text: three lines for
 * a list in the present format, one line for an older format or for no list. DescribesOlderFormat
 * reads that result back, so the line count and the constant texts tie the two together.
 */
#include "database/database_folder_description.h"

#include "database/database_info.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/text.h"

#include <QDir>

namespace {

/// The version from which the description leaves the version out.
constexpr int kCurrentVersion = 1300;

/// Folders of the older formats often come from systems that ignore letter case in file names.
bool HoldsFile(const QString& folder, const QString& fileName)
{
    if (!FolderExists(folder))
        return false;
    const QDir dir(folder);
    // Qt's name filters ignore case unless told otherwise, so "MEMROLL.DAT" is found as well.
    return !dir.entryList({fileName}, QDir::Files | QDir::Hidden).isEmpty();
}

QString ShortDateText(DateTime value)
{
    return DateTimeText(DateTextKind::ShortDate, 0, {}, value, false);
}

}  // namespace

QStringList DescribeDatabaseFolder(const QString& folder)
{
    if (!HoldsFile(folder, "qvn_main.dat")) {
        if (HoldsFile(folder, "DBInfo.ddt"))
            return {kV4FormatDatabaseText};
        if (HoldsFile(folder, "memroll.dat"))
            return {kV3FormatDatabaseText};
        return {kNoDatabaseFoundText};
    }
    // A local object, so describing another folder leaves the open list's properties alone.
    TDatabaseProperties properties;
    const DatabaseInfoDates dates = ReadDatabaseInfo(folder, "Unnamed Database", properties);
    QString name = properties.DatabaseName;
    // Version 1250 adds " (v12.50)" to the name; 1300 and above add nothing.
    if (dates.DBVersion < kCurrentVersion)
        name += Format(" (v%d.%d)", dates.DBVersion / 100, dates.DBVersion % 100);
    return {name,
            Format("%s members in %s groups", FormatThousands(properties.UniqueRecords),
                   FormatThousands(properties.Groups)),
            Format("Created: %s, Accessed: %s", ShortDateText(dates.CreateDate), ShortDateText(dates.EditDate))};
}

bool DescribesOlderFormat(const QStringList& description)
{
    return description.size() == 1 && (description[0] == QLatin1String(kV4FormatDatabaseText) ||
                                       description[0] == QLatin1String(kV3FormatDatabaseText));
}
