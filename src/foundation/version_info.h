#pragma once

#include <QString>

// Which program runs, where it lies, which version it carries and on which system it runs. The program's version
// texts are compiled in; a file here carries no version block of its own.

/// The full name of the running program file.
QString ModuleFileName();
/// The folder of the program file, with "/".
QString AppFolder();

/// The file version as four numbers, such as "1.0.0.0"; empty for a file that carries none.
QString FileVersionText(const QString& fileName);
QString AppFileVersionText();
/// A value of the file's version texts: "ProductVersion", "ProductName", "FileVersion", "CompanyName",
/// or "FileDescription". "?.?" for a file or a name that has none.
QString VersionInfoValue(const QString& fileName, const QString& valueName);
/// The product version, after the product name and a blank when asked.
QString ProductVersionText(const QString& fileName, bool withProductName = false);
QString AppProductVersionText();

struct VersionDigits {
    QString Major;  ///< The digits before the first full stop.
    QString Minor;  ///< Every digit after it.
};
VersionDigits SplitVersionDigits(QStringView text);
VersionDigits AppProductVersionParts();
/// Major × 100 plus the first two digits of the minor part: "13.02" is 1302, "13.1" is 1310. 0 without a major.
int VersionNumber(QStringView text);
int FileProductVersionNumber(const QString& fileName);
/// Of the running program when the name is empty.
int ProductVersionNumber(const QString& fileName = {});
int ProductMajorVersion(const QString& fileName = {});

/// The codes of the Windows versions that stored settings and reports name; any other system is Unknown.
enum class WindowsVersion {
    Windows95 = 0,
    Windows98 = 1,
    WindowsMe = 2,
    WindowsNt = 3,
    Windows2000 = 4,
    WindowsXp = 5,
    WindowsVista = 6,
    Windows7 = 7,
    Windows8 = 8,
    Unknown = 9
};
WindowsVersion WindowsVersionCode();
/// The name of the system that the program runs on, such as "Debian GNU/Linux 12 (bookworm)".
QString WindowsVersionName();
/// True here: this system has what the Windows versions before them lacked.
bool IsVistaOrLater();
bool IsWin7OrLater();
/// A 32-bit program on a 64-bit system.
bool IsWow64();
/// The program runs under a debugger.
bool RunningInIde();
