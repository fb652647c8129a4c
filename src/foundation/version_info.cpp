#include "foundation/version_info.h"

#include "platform/build_settings.h"
#include "platform/desktop.h"
#include "platform/folders.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

namespace {

constexpr auto kUnknownValue = "?.?";

bool IsProgramFile(const QString& fileName)
{
    const QString canonical = QFileInfo(fileName).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(ModuleFileName()).canonicalFilePath();
}

/// The version as four numbers: "1.2" becomes "1.2.0.0".
QString FourPartVersion(const QString& version)
{
    QStringList parts = version.split('.');
    while (parts.size() < 4)
        parts.append("0");
    return parts.mid(0, 4).join('.');
}

QString DigitsOf(QStringView text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    return digits;
}

}  // namespace

QString ModuleFileName()
{
    return QCoreApplication::applicationFilePath();
}

QString AppFolder()
{
    return ProgramFolder();
}

QString FileVersionText(const QString& fileName)
{
    return IsProgramFile(fileName) ? FourPartVersion(BuildSettings::Version()) : QString();
}

QString AppFileVersionText()
{
    // The running program is its own file: no need to resolve its path, which the mailer header asks for with
    // every message.
    return FourPartVersion(BuildSettings::Version());
}

QString VersionInfoValue(const QString& fileName, const QString& valueName)
{
    if (!IsProgramFile(fileName))
        return kUnknownValue;
    const struct {
        const char* name;
        QString value;
    } values[] = {
        {"ProductVersion", BuildSettings::Version()},
        {"ProductName", "Quorvane"},
        {"FileVersion", FourPartVersion(BuildSettings::Version())},
        {"CompanyName", "Vantorel"},
        {"FileDescription", "Desktop mailing-list manager"},
    };
    for (const auto& [name, value] : values)
        if (valueName == QLatin1String(name))
            return value;
    return kUnknownValue;
}

QString ProductVersionText(const QString& fileName, bool withProductName)
{
    const QString version = VersionInfoValue(fileName, "ProductVersion");
    return withProductName ? VersionInfoValue(fileName, "ProductName") + ' ' + version : version;
}

QString AppProductVersionText()
{
    return ProductVersionText(ModuleFileName());
}

VersionDigits SplitVersionDigits(QStringView text)
{
    const qsizetype stop = text.indexOf(u'.');
    if (stop < 0)
        return {.Major = DigitsOf(text)};
    return {.Major = DigitsOf(text.first(stop)), .Minor = DigitsOf(text.sliced(stop + 1))};
}

VersionDigits AppProductVersionParts()
{
    return SplitVersionDigits(AppProductVersionText());
}

int VersionNumber(QStringView text)
{
    const VersionDigits digits = SplitVersionDigits(text);
    if (digits.Major.isEmpty())
        return 0;
    const QString minor = digits.Minor.leftJustified(2, u'0', true);
    bool majorOk = false;
    bool minorOk = false;
    const int major = digits.Major.toInt(&majorOk);
    const int minorNumber = minor.toInt(&minorOk);
    if (!majorOk || !minorOk || major > 20'000'000)
        return 0;
    return major * 100 + minorNumber;
}

int FileProductVersionNumber(const QString& fileName)
{
    return VersionNumber(ProductVersionText(fileName));
}

int ProductVersionNumber(const QString& fileName)
{
    return FileProductVersionNumber(fileName.isEmpty() ? ModuleFileName() : fileName);
}

int ProductMajorVersion(const QString& fileName)
{
    return ProductVersionNumber(fileName) / 100;
}

WindowsVersion WindowsVersionCode()
{
    return WindowsVersion::Unknown;
}

QString WindowsVersionName()
{
    const QString name = QSysInfo::prettyProductName();
    return name.isEmpty() ? QSysInfo::kernelType() + ' ' + QSysInfo::kernelVersion() : name;
}

bool IsVistaOrLater()
{
    return true;
}

bool IsWin7OrLater()
{
    return true;
}

bool IsWow64()
{
    return QSysInfo::WordSize == 32 && QSysInfo::currentCpuArchitecture().contains("64");
}

bool RunningInIde()
{
    return RunningUnderDebugger();
}
