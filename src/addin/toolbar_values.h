#pragma once

#include <QString>

// The add-in's preferences: string values under the main program's registry key, which is all that the add-in and
// the main program share. The main program writes some of them while the add-in is loaded, so each is read and
// written on its own, one value at a time.

namespace ToolbarValues {
/// The bar and the ribbon groups in the main window; true when missing.
inline constexpr char kExplorer[] = "OutlookToolbarExplorer";
/// The bar in message and contact windows; true when missing.
inline constexpr char kInspectors[] = "OutlookToolbarInspectors";
/// Whether the add-in shows its error messages; true when missing.
inline constexpr char kShowErrors[] = "ShowOutlookToolbarErrors";
/// Written by registration only; the main program reads it.
inline constexpr char kRegistered[] = "OutlookToolbarRegistered";
/// The add-in's version, as the main program compares it.
inline constexpr char kVersion[] = "OutlookToolbarVersion";
/// The main program's file, which the main program writes at its start.
inline constexpr char kExePath[] = "EXEPath";

/// The add-in's version, shown as 13.01 and stored in kVersion without its point.
inline constexpr double kToolbarVersion = 13.01;
inline constexpr int kToolbarVersionNumber = 1301;
}  // namespace ToolbarValues

/// A value under the main program's key; empty when missing.
QString ToolbarRegRead(const QString& name);
/// Raises EError when the registry cannot be written.
void ToolbarRegWrite(const QString& name, const QString& value);

/// "True" or "False".
void VendorRegWriteBool(const QString& name, bool value);
void VendorRegWriteInt(const QString& name, int value);
/// "True", "Yes" and "-1" are true, "False", "No" and "0" false, in any case; anything else gives the default.
bool VendorRegReadBoolDef(const QString& name, bool fallback);

/// The host's version text as a small class: 0 for none; 1 for versions 7 to 9, 2 for 10, 3 for 11 and for any
/// text of one or two characters, 4 for 12, 5 for 14, 6 for every other. The tests run in that order.
int OutlookVersionClass(const QString& versionText);
/// The explorer bar stands beside the ribbon in hosts of the classes 1 to 4.
bool UseForRibbon(int versionClass);
