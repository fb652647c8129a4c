/*
 * Keeps the program's own values under its registry key and derives start-up decisions from them.
 * Plain reads and writes pass through VendorRegRead and VendorRegWrite, while the web site
 * reminder holds a RegistryKey of its own because it reads and writes in one go.
 * DatabasePathToStored and StoredToDatabasePath are a pair: a change to the mark or the default
 * folder must suit both.
 */
#include "foundation/product_registry.h"

#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/ini_values.h"
#include "foundation/prompts.h"
#include "foundation/registry.h"
#include "foundation/text.h"
#include "platform/clock.h"

#include <QDir>

namespace {

/// Folders compare as written but for a closing "/" and "." or ".." steps.
QString Normalized(const QString& folder)
{
    // "/home/a/DB/../DB" and "/home/a/DB/" both become "/home/a/DB/". Letter case still counts.
    return AddSlash(QDir::cleanPath(folder));
}

}  // namespace

QString ProductRegRead(const QString& name)
{
    return VendorRegRead(ProductRegistry::kProduct, {}, name);
}

void ProductRegWrite(const QString& name, const QString& value)
{
    VendorRegWrite(ProductRegistry::kProduct, {}, name, value);
}

bool ReadEachDBHasOwnSettings()
{
    return HasSwitch(u"/OwnSettings") || TextToBoolDef(ProductRegRead(ProductRegistry::kEachDBHasOwnSettings), false);
}

QString DefaultDatabaseFolder()
{
    return VendorDataFolder() + "DB/";
}

QString DatabasePathToStored(const QString& folder)
{
    // An empty folder is passed on as empty and never takes the mark.
    if (!folder.isEmpty() && Normalized(folder) == Normalized(DefaultDatabaseFolder()))
        return ProductRegistry::kDefaultDatabaseMark;
    return folder;
}

QString StoredToDatabasePath(const QString& stored)
{
    const QString mark = ProductRegistry::kDefaultDatabaseMark;
    // The mark may be followed by a sub-folder: "%DB%\Sales" gives the default folder and "Sales".
    // Leading slashes go because the default folder already ends in one.
    if (!stored.startsWith(mark, Qt::CaseInsensitive))
        return stored;
    return DefaultDatabaseFolder() + TrimCharsLeft(QStringView(stored).sliced(mark.size()), u"/\\");
}

int SiteVisitCheckMonths(const IniFile& settings)
{
    return IniReadInt(settings, "Toolbox", "SiteVisitCheckFrequency", 3);
}

bool SiteVisitReminderDue(int monthsBetween, const QString& websiteUrl)
{
    if (websiteUrl.isEmpty())
        return false;
    RegistryKey key(VendorKeyPath(ProductRegistry::kProduct));
    bool known = false;
    const int lastDay = key.ReadString(ProductRegistry::kLastSiteVisit).trimmed().toInt(&known);
    // A failed write only means that the reminder comes again at the next start.
    try {
        if (!known) {
            key.WriteString(ProductRegistry::kLastSiteVisit, QString::number(Today().DayNumber()));
            return false;
        }
        // With a stored day of 1000 and 3 months, the reminder is due once the time is past day
        // 1090.
        if (Now() <= DateTime::FromDays(lastDay + 30.0 * monthsBetween))
            return false;
        // An empty value does not parse as a number, so the next start takes the first-start
        // branch above and counts from that day.
        key.WriteString(ProductRegistry::kLastSiteVisit, QString());
    } catch (const EError&) {
    }
    return true;
}

bool AskToVisitWebsite(int monthsBetween)
{
    // An unattended run gets No from the default Prompts, since the first button, Yes, would act.
    return MessageDialog({.Text = Format("You have not visited the Vantorel web site for over %d months.  There may be "
                                         "a new version of the software available for download.  Would you like to "
                                         "go to the Vantorel web site now?",
                                         monthsBetween),
                          .Type = MessageType::Information,
                          .Buttons = {Answer::Yes, Answer::No}}) == Answer::Yes;
}
