#pragma once

#include "foundation/ini_file.h"
#include "platform/build_settings.h"

#include <QString>

// The values that the program keeps under its own registry key, "SOFTWARE\Vantorel\Quorvane" of the current user,
// and the maker's shared key beside it.

namespace ProductRegistry {
inline constexpr char kProduct[] = "Quorvane";
/// The maker's key that all its programs share.
inline constexpr char kCommon[] = "Common";

inline constexpr char kEachDBHasOwnSettings[] = "EachDBHasOwnSettings";
inline constexpr char kInstallDir[] = "InstallDir";
inline constexpr char kExePath[] = "EXEPath";
inline constexpr char kVersion[] = "Version";
inline constexpr char kDatabasePath[] = "DatabasePath";
inline constexpr char kRecentSearchFields[] = "RecentSearchFields";
/// Under the maker's shared key.
inline constexpr char kCorePath[] = "QuorvaneCore_Path";
inline constexpr char kMailingListNodeExpanded[] = "MailingListNodeExpanded";
inline constexpr char kMessageCenterNodeExpanded[] = "MessageCenterNodeExpanded";
inline constexpr char kHistoryParentNodeExpanded[] = "HistoryParentNodeExpanded";
inline constexpr char kStatisticsParentNodeExpanded[] = "StatisticsParentNodeExpanded";
inline constexpr char kLastSiteVisit[] = "LastSiteVisit";
/// The sub-key of the main window's placement.
inline constexpr char kFormPos[] = "FormPos";
/// Stands for the default database folder in kDatabasePath.
inline constexpr char kDefaultDatabaseMark[] = "%DB%";
}  // namespace ProductRegistry

/// A value under the program's key; empty when missing.
QString ProductRegRead(const QString& name);
/// Writes a value under the program's key; an empty value deletes it. Raises EError as RegWriteValue does.
void ProductRegWrite(const QString& name, const QString& value);

/// "/OwnSettings" among the first four parameters, else the registry value (false when missing).
bool ReadEachDBHasOwnSettings();

/// The folder of the database that the program makes for a new user: "DB/" in the per-user data folder.
QString DefaultDatabaseFolder();
/// What kDatabasePath stores for a database folder: "%DB%" for the default folder, so that the value survives a
/// move of the user's data folder; any other folder as it is.
QString DatabasePathToStored(const QString& folder);
/// The database folder that a stored kDatabasePath names.
QString StoredToDatabasePath(const QString& stored);

/// The months between reminders of the web site: Toolbox/SiteVisitCheckFrequency of Settings.ini, 3 when missing.
int SiteVisitCheckMonths(const IniFile& settings);
/// Whether to remind the user of the maker's web site at this start: true when the day of the last reminder lies
/// more than 30 days times monthsBetween ago, and the day is then forgotten; a first start only notes today. Never
/// true without a web-site address.
bool SiteVisitReminderDue(int monthsBetween, const QString& websiteUrl = BuildSettings::WebsiteUrl());
/// Asks whether to visit the web site now; true for Yes. The caller opens it.
bool AskToVisitWebsite(int monthsBetween);
