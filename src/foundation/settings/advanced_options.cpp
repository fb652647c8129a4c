#include "foundation/settings/advanced_options.h"

#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/ini_values.h"
#include "foundation/scrambler.h"
#include "foundation/text.h"
#include "platform/folders.h"

#include <algorithm>

QString TAdvancedOption::DisplayName() const
{
    QString name;
    name.reserve(Key.size() + 8);
    for (qsizetype i = 0; i < Key.size(); ++i) {
        const QChar c = Key[i];
        const auto capital = [](QChar ch) { return ch >= u'A' && ch <= u'Z'; };
        if (i > 0 && capital(c) && !capital(Key[i - 1]))
            name += u' ';
        name += c;
    }
    if (name.size() >= 3 && name.endsWith(u" X"))
        name.chop(2);
    return name;
}

QString TAdvancedOption::DefaultText() const
{
    if (!Default.isEmpty())
        return Default;
    switch (ValueType) {
    case AdvancedOptionType::Boolean: return QStringLiteral("False");
    case AdvancedOptionType::Integer: return QStringLiteral("0");
    default: return {};
    }
}

QString AdvancedOptionsFileName()
{
    return SharedDataFolder() + kAdvancedOptionsFile;
}

QStringList SplitAdvancedOptionLine(const QString& line)
{
    QStringList fields;
    if (line.isEmpty())
        return fields;
    qsizetype at = 0;
    while (true) {
        while (at < line.size() && line[at].isSpace())
            ++at;
        QString field;
        if (at < line.size() && line[at] == u'"') {
            const qsizetype close = line.indexOf(u'"', at + 1);
            if (close < 0) {
                field = line.mid(at + 1);
                at = line.size();
            } else {
                field = line.mid(at + 1, close - at - 1);
                at = close + 1;
            }
            // Whatever stands between the closing quote and the next comma belongs to the field.
            const qsizetype comma = line.indexOf(u',', at);
            field += line.mid(at, comma < 0 ? -1 : comma - at);
            at = comma < 0 ? line.size() + 1 : comma + 1;
        } else {
            const qsizetype comma = line.indexOf(u',', at);
            field = line.mid(at, comma < 0 ? -1 : comma - at);
            at = comma < 0 ? line.size() + 1 : comma + 1;
        }
        fields.append(field.trimmed());
        if (at > line.size())
            break;
    }
    return fields;
}

AdvancedOptionType AdvancedOptionTypeFromText(const QString& text)
{
    const QString type = text.trimmed().toUpper();
    if (type == u"BOOLEAN")
        return AdvancedOptionType::Boolean;
    if (type == u"INTEGER")
        return AdvancedOptionType::Integer;
    if (type == u"XSTRING")
        return AdvancedOptionType::ScrambledString;
    return AdvancedOptionType::String;
}

void ParseAdvancedOption(const QString& line, int index, TAdvancedOption& option)
{
    const QStringList fields = SplitAdvancedOptionLine(line);
    const auto take = [&fields](int field, QString& into) {
        if (field >= fields.size())
            return false;
        into = fields[field];
        return true;
    };
    QString type;
    const bool whole = take(0, option.Category) && take(1, option.Section) && take(2, option.Key) && take(3, type) &&
                       take(4, option.Default) && take(5, option.Description);
    if (fields.size() > 3)
        option.ValueType = AdvancedOptionTypeFromText(type);
    if (!whole && (option.Section.isEmpty() || !option.Category.isEmpty()))
        throw EError(Format("Unable to access option #%d", index));
}

QStringList AdvancedOptionCategories(const QStringList& lines)
{
    QStringList categories;
    for (const QString& line : lines) {
        const QString category = line.section(u',', 0, 0).trimmed();
        if (!category.isEmpty())
            categories.append(category);
    }
    std::sort(categories.begin(), categories.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    categories.erase(
        std::unique(categories.begin(), categories.end(),
                    [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }),
        categories.end());
    categories.prepend(kFilterCategory);
    categories.prepend(kAllOptionsCategory);
    return categories;
}

bool AdvancedOptionListed(const TAdvancedOption& option, const QString& category, const QString& filter)
{
    if (category == QLatin1String(kAllOptionsCategory))
        return true;
    if (category == QLatin1String(kFilterCategory)) {
        if (filter.isEmpty())
            return false;
        return option.DisplayName().contains(filter, Qt::CaseInsensitive) ||
               option.Description.contains(filter, Qt::CaseInsensitive) ||
               option.Category.contains(filter, Qt::CaseInsensitive);
    }
    return option.Category.compare(category, Qt::CaseInsensitive) == 0;
}

QString StoredAdvancedOptionText(const IniFile& settings, const TAdvancedOption& option)
{
    const QString value = settings.ReadString(option.Section, option.Key);
    const bool numberOrFlag =
        option.ValueType == AdvancedOptionType::Integer || option.ValueType == AdvancedOptionType::Boolean;
    if (numberOrFlag && !settings.ValueExists(option.Section, option.Key))
        return option.DefaultText();
    return value;
}

QString ShownAdvancedOptionText(const IniFile& settings, const TAdvancedOption& option)
{
    const QString value = StoredAdvancedOptionText(settings, option);
    if (option.ValueType == AdvancedOptionType::ScrambledString)
        return MaskText(value, true);
    return value;
}

QString EditedAdvancedOptionText(const IniFile& settings, const TAdvancedOption& option)
{
    const QString value = StoredAdvancedOptionText(settings, option);
    if (option.ValueType == AdvancedOptionType::ScrambledString)
        return UnscrambleText(value);
    return value;
}

void WriteAdvancedOption(IniFile& settings, const TAdvancedOption& option, const QString& value)
{
    switch (option.ValueType) {
    case AdvancedOptionType::Integer: {
        bool ok = false;
        const int number = value.trimmed().toInt(&ok);
        if (!ok)
            throw EError(Format("'%s' is not a valid integer value", value));
        IniWriteInt(settings, option.Section, option.Key, number);
        break;
    }
    case AdvancedOptionType::Boolean: IniWriteBool(settings, option.Section, option.Key, TextToBool(value)); break;
    case AdvancedOptionType::String: settings.WriteString(option.Section, option.Key, value); break;
    case AdvancedOptionType::ScrambledString:
        settings.WriteString(option.Section, option.Key, ScrambleText(value));
        break;
    }
}

void ResetAdvancedOption(IniFile& settings, const TAdvancedOption& option)
{
    WriteAdvancedOption(settings, option, option.DefaultText());
}
