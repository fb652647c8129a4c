#include "foundation/settings/setting_keys.h"

#include "foundation/ini_values.h"
#include "foundation/scrambler.h"
#include "foundation/text.h"

#include <QTime>

#include <cmath>
#include <limits>

namespace SettingValue {

// The typed readers give the caller's default both for a missing key and for one that does not convert. Two reads
// with different defaults tell a stored value from neither.

std::optional<bool> ReadBool(const IniFile& ini, const QString& section, const QString& key)
{
    const bool value = IniReadBool(ini, section, key, false);
    if (value != IniReadBool(ini, section, key, true))
        return std::nullopt;
    return value;
}

std::optional<int> ReadInt(const IniFile& ini, const QString& section, const QString& key)
{
    const int value = IniReadInt(ini, section, key, 0);
    if (value != IniReadInt(ini, section, key, 1))
        return std::nullopt;
    return value;
}

std::optional<QString> ReadText(const IniFile& ini, const QString& section, const QString& key, KeyForm form)
{
    if (form == KeyForm::Scrambled) {
        const QString scrambledKey = key + 'X';
        const QString scrambled = ini.ReadString(section, scrambledKey);
        if (!scrambled.isEmpty())
            return UnscrambleText(scrambled);
        if (ini.ValueExists(section, key))
            return ini.ReadString(section, key);
        if (ini.ValueExists(section, scrambledKey))
            return QString();
        return std::nullopt;
    }
    if (!ini.ValueExists(section, key))
        return std::nullopt;
    return ini.ReadString(section, key);
}

std::optional<QColor> ReadColor(const IniFile& ini, const QString& section, const QString& key)
{
    const QColor value = IniReadColor(ini, section, key, QColor());
    if (!value.isValid())
        return std::nullopt;
    return value;
}

std::optional<DateTime> ReadDateTime(const IniFile& ini, const QString& section, const QString& key, KeyForm form)
{
    if (form == KeyForm::TimeOfDay)
        return TextToTimeOfDay(ini.ReadString(section, key));
    // A millisecond before day 0 is no date that the program ever stores.
    const DateTime unread = DateTime::FromMSecs(-1);
    const DateTime value = IniReadDateTime(ini, section, key, unread);
    if (value == unread)
        return std::nullopt;
    return value;
}

std::optional<double> ReadFloat(const IniFile& ini, const QString& section, const QString& key)
{
    const double value = IniReadFloat(ini, section, key, std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(value))
        return std::nullopt;
    return value;
}

void WriteBool(IniFile& ini, const QString& section, const QString& key, bool value)
{
    IniWriteBool(ini, section, key, value);
}

void WriteInt(IniFile& ini, const QString& section, const QString& key, int value)
{
    IniWriteInt(ini, section, key, value);
}

void WriteText(IniFile& ini, const QString& section, const QString& key, const QString& value, KeyForm form)
{
    if (form == KeyForm::Scrambled) {
        ini.WriteString(section, key + 'X', ScrambleText(value));
        ini.DeleteKey(section, key);
        return;
    }
    ini.WriteString(section, key, value);
}

void WriteColor(IniFile& ini, const QString& section, const QString& key, QColor value)
{
    IniWriteColor(ini, section, key, value);
}

void WriteDateTime(IniFile& ini, const QString& section, const QString& key, DateTime value, KeyForm form)
{
    if (form == KeyForm::TimeOfDay)
        ini.WriteString(section, key, TimeOfDayToText(value));
    else
        IniWriteDateTime(ini, section, key, value);
}

void WriteFloat(IniFile& ini, const QString& section, const QString& key, double value)
{
    ini.WriteString(section, key, FloatToFileText(value));
}

}  // namespace SettingValue

QString TimeOfDayToText(DateTime time)
{
    return time.Time().toString(u"HH:mm:ss");
}

std::optional<DateTime> TextToTimeOfDay(QStringView text)
{
    QString clock = text.trimmed().toString();
    int addHours = 0;
    bool twelveHour = false;
    for (const auto& [suffix, hours] : {std::pair{u"AM", 0}, std::pair{u"PM", 12}}) {
        if (clock.endsWith(suffix, Qt::CaseInsensitive)) {
            clock = clock.chopped(2).trimmed();
            addHours = hours;
            twelveHour = true;
        }
    }
    QTime time;
    for (const char* pattern : {"H:mm:ss", "H:mm", "H:mm:ss.zzz"}) {
        time = QTime::fromString(clock, QString::fromLatin1(pattern));
        if (time.isValid())
            break;
    }
    if (!time.isValid())
        return std::nullopt;
    if (twelveHour) {
        if (time.hour() < 1 || time.hour() > 12)
            return std::nullopt;
        time = time.addSecs(((time.hour() % 12) + addHours - time.hour()) * 3600);
    }
    return DateTime::FromMSecs(time.msecsSinceStartOfDay());
}
