#pragma once

#include "foundation/ini_file.h"
#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QColor>
#include <QSet>
#include <QString>

#include <optional>
#include <span>
#include <variant>

// The key catalogues of the settings records. Each record lists its keys once, in one table of section, key and
// field; its load and its save both walk that table, so a key is never spelt twice. The defaults are the record's own
// member initializers: the load falls back to the field of a record made afresh.

/// How a field is kept in the file when that is not the plain form of its type.
enum class KeyForm {
    Plain,
    Inverted,     ///< A flag whose key says the opposite ("NeverShow..." for a "Show..." field).
    Scrambled,    ///< A secret: written only scrambled under the key + "X"; an older plain key is read while that is
                  ///< empty, and removed by the save.
    TimeOfDay,    ///< Only the time of day, as "hh:mm:ss".
    ReadOnly,     ///< Read for the settings of older versions, and left in the file as it is.
    WrittenOnly,  ///< Written for other readers; the load leaves the field as it is.
};

template <class Record>
struct SettingKey {
    using Field =
        std::variant<bool Record::*, int Record::*, quint8 Record::*, qint8 Record::*, quint16 Record::*,
                     QString Record::*, QColor Record::*, DateTime Record::*, double Record::*, TSmtpAddress Record::*>;

    const char* Section;  ///< Null when the caller names the section (a profile's section, for instance).
    const char* Key;
    Field Member;
    KeyForm Form = KeyForm::Plain;
    const char* OlderKey = nullptr;  ///< The key of an older layout, read by LoadKeys with KeyPlace::OlderKeys.
};

/// Where a table's keys are found when that is decided at run time.
struct KeyPlace {
    QString Section;  ///< For the keys without a section of their own.
    QString Prefix;   ///< Put before every key.
    /// Reads the older keys from this section instead (never written).
    std::optional<QString> OlderKeys;
};

/// The keys that a load could not take from the file, because they were missing or did not convert, by their names
/// in the table (without a prefix); their fields hold the defaults.
using UnreadKeys = QSet<QString>;

// The typed forms of one value; the templates below pick one by the field's type.
namespace SettingValue {
std::optional<bool> ReadBool(const IniFile& ini, const QString& section, const QString& key);
std::optional<int> ReadInt(const IniFile& ini, const QString& section, const QString& key);
std::optional<QString> ReadText(const IniFile& ini, const QString& section, const QString& key, KeyForm form);
std::optional<QColor> ReadColor(const IniFile& ini, const QString& section, const QString& key);
std::optional<DateTime> ReadDateTime(const IniFile& ini, const QString& section, const QString& key, KeyForm form);
std::optional<double> ReadFloat(const IniFile& ini, const QString& section, const QString& key);

void WriteBool(IniFile& ini, const QString& section, const QString& key, bool value);
void WriteInt(IniFile& ini, const QString& section, const QString& key, int value);
void WriteText(IniFile& ini, const QString& section, const QString& key, const QString& value, KeyForm form);
void WriteColor(IniFile& ini, const QString& section, const QString& key, QColor value);
void WriteDateTime(IniFile& ini, const QString& section, const QString& key, DateTime value, KeyForm form);
void WriteFloat(IniFile& ini, const QString& section, const QString& key, double value);
}  // namespace SettingValue

/// "hh:mm:ss" of the time of day.
QString TimeOfDayToText(DateTime time);
/// A time of day (day 0 with the time as its fraction) from "h:mm", "h:mm:ss" or either with " AM" or " PM" after
/// it; nothing for any other text.
std::optional<DateTime> TextToTimeOfDay(QStringView text);

template <class Record>
UnreadKeys LoadKeys(const IniFile& ini, Record& record, std::span<const SettingKey<Record>> keys,
                    const Record& defaults, const KeyPlace& place = {})
{
    UnreadKeys unread;
    for (const SettingKey<Record>& entry : keys) {
        const bool older = place.OlderKeys.has_value();
        if ((older && !entry.OlderKey) || entry.Form == KeyForm::WrittenOnly)
            continue;
        const QString section = older ? *place.OlderKeys : entry.Section ? QString(entry.Section) : place.Section;
        const QString key = older ? QString(entry.OlderKey) : place.Prefix + entry.Key;
        const bool read = std::visit(
            [&](auto member) {
                using Value = std::remove_reference_t<decltype(record.*member)>;
                std::optional<Value> value;
                if constexpr (std::is_same_v<Value, bool>) {
                    const std::optional<bool> flag = SettingValue::ReadBool(ini, section, key);
                    if (flag)
                        value = entry.Form == KeyForm::Inverted ? !*flag : *flag;
                } else if constexpr (std::is_same_v<Value, QString>) {
                    value = SettingValue::ReadText(ini, section, key, entry.Form);
                } else if constexpr (std::is_same_v<Value, TSmtpAddress>) {
                    if (const std::optional<QString> text = SettingValue::ReadText(ini, section, key, entry.Form)) {
                        value.emplace();
                        value->SetText(*text);
                    }
                } else if constexpr (std::is_same_v<Value, QColor>) {
                    value = SettingValue::ReadColor(ini, section, key);
                } else if constexpr (std::is_same_v<Value, DateTime>) {
                    value = SettingValue::ReadDateTime(ini, section, key, entry.Form);
                } else if constexpr (std::is_same_v<Value, double>) {
                    value = SettingValue::ReadFloat(ini, section, key);
                } else {
                    // The narrow integers keep the low bits of a larger stored number, as they always did.
                    if (const std::optional<int> number = SettingValue::ReadInt(ini, section, key))
                        value = static_cast<Value>(*number);
                }
                record.*member = value.value_or(defaults.*member);
                return value.has_value();
            },
            entry.Member);
        if (!read)
            unread.insert(entry.Key);
    }
    return unread;
}

template <class Record>
void SaveKeys(IniFile& ini, const Record& record, std::span<const SettingKey<Record>> keys, const KeyPlace& place = {})
{
    for (const SettingKey<Record>& entry : keys) {
        if (entry.Form == KeyForm::ReadOnly)
            continue;
        const QString section = entry.Section ? QString(entry.Section) : place.Section;
        const QString key = place.Prefix + entry.Key;
        std::visit(
            [&](auto member) {
                const auto& value = record.*member;
                using Value = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, bool>)
                    SettingValue::WriteBool(ini, section, key, entry.Form == KeyForm::Inverted ? !value : value);
                else if constexpr (std::is_same_v<Value, QString>)
                    SettingValue::WriteText(ini, section, key, value, entry.Form);
                else if constexpr (std::is_same_v<Value, TSmtpAddress>)
                    SettingValue::WriteText(ini, section, key, value.GetDisplayText(), entry.Form);
                else if constexpr (std::is_same_v<Value, QColor>)
                    SettingValue::WriteColor(ini, section, key, value);
                else if constexpr (std::is_same_v<Value, DateTime>)
                    SettingValue::WriteDateTime(ini, section, key, value, entry.Form);
                else if constexpr (std::is_same_v<Value, double>)
                    SettingValue::WriteFloat(ini, section, key, value);
                else
                    SettingValue::WriteInt(ini, section, key, value);
            },
            entry.Member);
    }
}
