#include "foundation/text.h"

#include "foundation/errors.h"
#include "foundation/string_lists.h"
#include "platform/clock.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPalette>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace {

bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= u' ';
}

QChar UpperAZChar(QChar c)
{
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - (u'a' - u'A')) : c;
}

/// The position of sub in text ignoring the case of a to z, or -1. An empty sub is never found.
qsizetype IndexOfAZ(QStringView text, QStringView sub, qsizetype from = 0)
{
    if (sub.isEmpty())
        return -1;
    return UpperAZ(text).indexOf(UpperAZ(sub), from);
}

QString TrimBlanksAndControls(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && IsBlankOrControl(text[start]))
        ++start;
    while (end > start && IsBlankOrControl(text[end - 1]))
        --end;
    return text.mid(start, end - start).toString();
}

/// The integer that the text holds: optional blanks before it, a sign, and decimal digits or hexadecimal ones
/// after "$" or "0x". It must fit into 32 bits.
std::optional<qint32> ParseInt32(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const int digit = text[i] >= u'0' && text[i] <= u'9'                 ? text[i].unicode() - u'0'
                          : base == 16 && text[i] >= u'a' && text[i] <= u'f' ? text[i].unicode() - u'a' + 10
                          : base == 16 && text[i] >= u'A' && text[i] <= u'F' ? text[i].unicode() - u'A' + 10
                                                                             : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        if (value > qint64(std::numeric_limits<quint32>::max()))
            return std::nullopt;
    }
    if (base == 16)  // A hexadecimal number may give all 32 bits, as colours do.
        return static_cast<qint32>(static_cast<quint32>(negative ? -value : value));
    value = negative ? -value : value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(value);
}

// Screen formats. A locale whose short date shows two-digit years shows four here, so that a date read back from
// the screen keeps its century.

QString WithFourDigitYears(QString format)
{
    qsizetype i = 0;
    while ((i = format.indexOf(u'y', i)) >= 0) {
        qsizetype end = i;
        while (end < format.size() && format[end] == u'y')
            ++end;
        if (end - i == 2) {
            format.insert(i, u"yy");
            end += 2;
        }
        i = end;
    }
    return format;
}

QString ShortDateFormat()
{
    return WithFourDigitYears(QLocale().dateFormat(QLocale::ShortFormat));
}

/// A time format without the time zone, which our dates do not carry.
QString TimeFormat(bool longTime)
{
    QString format = QLocale().timeFormat(longTime ? QLocale::LongFormat : QLocale::ShortFormat);
    format.remove(QLatin1String(" t"));
    format.remove(u't');
    return format.trimmed();
}

/// The format without its AM/PM part, which makes the hours run to 24.
QString WithoutAmPm(QString format)
{
    format.remove(QLatin1String("AMPM"), Qt::CaseInsensitive);
    format.remove(QLatin1String("AP"), Qt::CaseInsensitive);
    while (format.endsWith(u' '))
        format.chop(1);
    return format;
}

/// A two-digit year is read as the one within fifty years of today.
QDate WithNearCentury(QDate date)
{
    if (date.isValid() && date.year() < Today().Date().year() - 50)
        return date.addYears(100);
    return date;
}

std::optional<QDate> ParseScreenDate(const QLocale& locale, const QString& text)
{
    for (const QString& format :
         {ShortDateFormat(), locale.dateFormat(QLocale::ShortFormat), locale.dateFormat(QLocale::LongFormat)}) {
        const QDate date = locale.toDate(text, format);
        if (date.isValid())
            return format.contains(QLatin1String("yyyy")) ? date : WithNearCentury(date);
    }
    return std::nullopt;
}

std::optional<QTime> ParseScreenTime(const QLocale& locale, const QString& text)
{
    for (const QString& format :
         {TimeFormat(true), TimeFormat(false), WithoutAmPm(TimeFormat(true)), WithoutAmPm(TimeFormat(false))}) {
        const QTime time = locale.toTime(text, format);
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

/// A date, a date and a time, or a time alone. Date and time are read apart, so that no time zone can refuse the
/// hour that summer time skips.
std::optional<DateTime> ParseScreenDateTime(QStringView text)
{
    const QLocale locale;
    const QString trimmed = text.trimmed().toString();
    if (const std::optional<QDate> date = ParseScreenDate(locale, trimmed))
        return DateTime(*date);
    if (const std::optional<QTime> time = ParseScreenTime(locale, trimmed))
        return DateTime(QDate(), *time);
    for (qsizetype blank = trimmed.indexOf(u' '); blank > 0; blank = trimmed.indexOf(u' ', blank + 1)) {
        const std::optional<QDate> date = ParseScreenDate(locale, trimmed.left(blank));
        if (!date)
            continue;
        if (const std::optional<QTime> time = ParseScreenTime(locale, trimmed.mid(blank + 1).trimmed()))
            return DateTime(*date, *time);
    }
    return std::nullopt;
}

// The colour constants of stored settings. Their numbers hold red in the low byte.

struct NamedColor {
    const char* Name;
    quint32 Value;
};

constexpr NamedColor kNamedColors[] = {
    {"clBlack", 0x000000},      {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},       {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},     {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
};

/// System colours are written by name and read as what the desktop's palette gives today.
struct SystemColor {
    const char* Name;
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};

constexpr SystemColor kSystemColors[] = {
    {"clBtnFace", QPalette::Active, QPalette::Button},
    {"clBtnShadow", QPalette::Active, QPalette::Dark},
    {"clBtnHighlight", QPalette::Active, QPalette::Light},
    {"clBtnText", QPalette::Active, QPalette::ButtonText},
    {"clWindow", QPalette::Active, QPalette::Base},
    {"clWindowText", QPalette::Active, QPalette::Text},
    {"clWindowFrame", QPalette::Active, QPalette::Shadow},
    {"clHighlight", QPalette::Active, QPalette::Highlight},
    {"clHighlightText", QPalette::Active, QPalette::HighlightedText},
    {"clGrayText", QPalette::Disabled, QPalette::Text},
    {"clInactiveBorder", QPalette::Inactive, QPalette::Window},
    {"clInfoBk", QPalette::Active, QPalette::ToolTipBase},
    {"clInfoText", QPalette::Active, QPalette::ToolTipText},
};

QColor FromStoredNumber(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 ToStoredNumber(QColor color)
{
    return quint32(color.red()) | quint32(color.green()) << 8 | quint32(color.blue()) << 16;
}

QString DateTextByKind(DateTextKind kind, QStringView separator, DateTime value, const QString& timeFormat,
                       bool longTime)
{
    const QLocale locale;
    const QDate date = value.Date();
    const QTime time = value.Time();
    const QString sep = separator.toString();
    switch (kind) {
    case DateTextKind::ShortDate: return locale.toString(date, ShortDateFormat());
    case DateTextKind::ShortDateTime:
        return locale.toString(date, ShortDateFormat()) + sep + locale.toString(time, timeFormat);
    case DateTextKind::LongDate: return locale.toString(date, QLocale::LongFormat);
    case DateTextKind::LongDateTime:
        return locale.toString(date, QLocale::LongFormat) + sep + locale.toString(time, timeFormat);
    case DateTextKind::IsoDate: return date.toString(u"yyyy-MM-dd");
    case DateTextKind::IsoDateTime:
        return date.toString(u"yyyy-MM-dd") + sep + time.toString(longTime ? u"hh-mm-ss" : u"hh-mm");
    case DateTextKind::Time: return locale.toString(time, timeFormat);
    case DateTextKind::WeekdayName: return locale.toString(date, u"dddd");
    case DateTextKind::DayOfMonth: return locale.toString(date, u"d");
    case DateTextKind::MonthName: return locale.toString(date, u"MMMM");
    case DateTextKind::MonthNumber: return locale.toString(date, u"M");
    case DateTextKind::Year: return locale.toString(date, u"yyyy");
    }
    return {};
}

QLocale WithoutGroupSeparators(QLocale locale)
{
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

}  // namespace

QString UpperAZ(QStringView text)
{
    QString result = text.toString();
    for (QChar& c : result)
        c = UpperAZChar(c);
    return result;
}

bool SameText(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (UpperAZChar(a[i]) != UpperAZChar(b[i]))
            return false;
    return true;
}

// Tests

bool HasText(QStringView text)
{
    return !text.isEmpty();
}

bool ContainsNoCase(QStringView sub, QStringView text)
{
    return IndexOfAZ(text, sub) >= 0;
}

bool ContainsAnyChar(QStringView text, CharSet set)
{
    return std::any_of(text.begin(), text.end(), [set](QChar c) { return set.contains(c); });
}

bool IsIntegerText(QStringView text)
{
    return TextToIntDef(text, -12345) != -12345;
}

bool InCommaList(QStringView item, QStringView list, bool allowBlankAfterComma)
{
    if (item.isEmpty() || list.isEmpty())
        return false;
    const QString entry = QLatin1Char(',') + item.toString() + QLatin1Char(',');
    if (ContainsNoCase(entry, u',' + list.toString() + u','))
        return true;
    return allowBlankAfterComma &&
           ContainsNoCase(QStringLiteral(", ") + entry.mid(1), QStringLiteral(", ") + list.toString() + u',');
}

// Trimming

QString TrimChars(QStringView text, CharSet set, bool fromStart, bool fromEnd)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    if (fromStart)
        while (start < end && set.contains(text[start]))
            ++start;
    if (fromEnd)
        while (end > start && set.contains(text[end - 1]))
            --end;
    return text.mid(start, end - start).toString();
}

QString TrimCharsBoth(QStringView text, CharSet set)
{
    return TrimChars(text, set, true, true);
}

QString TrimCharsLeft(QStringView text, CharSet set)
{
    return TrimChars(text, set, true, false);
}

QString TrimCharsRight(QStringView text, CharSet set)
{
    return TrimChars(text, set, false, true);
}

QString TrimAll(QStringView text, bool alsoBreaks)
{
    // Breaks and blanks are control characters or blanks already, so the second flag changes nothing.
    Q_UNUSED(alsoBreaks);
    return TrimBlanksAndControls(text);
}

QString TrimTrailingBreaks(QStringView text)
{
    return TrimCharsRight(text, u"\r\n");
}

// Cutting

QString DeleteAllText(QStringView text, QStringView sub)
{
    QString result = text.toString();
    if (sub.isEmpty())
        return result;
    qsizetype at;
    while ((at = result.indexOf(sub)) >= 0)
        result.remove(at, sub.size());
    return result;
}

QString RemoveText(QStringView text, QStringView sub)
{
    return ReplaceAllText(text, sub, {}, false);
}

QString DropFirstCount(QStringView text, qsizetype count)
{
    return count > 0 ? text.mid(std::min(count, text.size())).toString() : text.toString();
}

QString DropFirstCountSafe(QStringView text, qsizetype count)
{
    if (count >= text.size())
        return {};
    return DropFirstCount(text, count);
}

QString KeepFirstCount(QStringView text, qsizetype count)
{
    // A negative count deletes nothing, unlike LeftCount, which then keeps nothing.
    return count < 0 ? text.toString() : text.left(count).toString();
}

QString LeftCount(QStringView text, qsizetype count)
{
    return count <= 0 ? QString() : text.left(count).toString();
}

QString DropLastCount(QStringView text, qsizetype count)
{
    return text.chopped(std::clamp<qsizetype>(count, 0, text.size())).toString();
}

QString LimitLength(QStringView text, qsizetype maxLength)
{
    return text.size() > maxLength ? LeftCount(text, maxLength) : text.toString();
}

QString ShortenText(QStringView text, qsizetype maxLength, bool addEllipsis)
{
    if (text.size() <= maxLength)
        return text.toString();
    QString result = TrimCharsRight(LeftCount(text, addEllipsis ? maxLength - 3 : maxLength), u" ,.:;_");
    if (addEllipsis)
        result += QLatin1String("...");
    return result;
}

// Splitting and joining

QString TextBefore(QStringView text, QStringView separator, bool emptyWhenAbsent)
{
    const qsizetype at = IndexOfAZ(text, separator);
    if (at < 0)
        return emptyWhenAbsent ? QString() : text.toString();
    return text.left(at).toString();
}

QString TextAfter(QStringView text, QStringView separator, bool emptyWhenAbsent)
{
    const qsizetype at = IndexOfAZ(text, separator);
    if (at < 0)
        return emptyWhenAbsent ? QString() : text.toString();
    return text.mid(at + separator.size()).toString();
}

SplitText SplitAtText(QStringView text, QStringView separator)
{
    return {TextBefore(text, separator, false), TextAfter(text, separator, true)};
}

SplitText3 SplitAtText3(QStringView text, QStringView separator)
{
    const SplitText rest = SplitAtText(TextAfter(text, separator, true), separator);
    return {TextBefore(text, separator, false), rest.Before, rest.After};
}

QString JoinNonEmpty(QStringView a, QStringView b, QStringView separator)
{
    if (!a.isEmpty() && !b.isEmpty())
        return a.toString() + separator.toString() + b.toString();
    return a.toString() + b.toString();
}

QString JoinList(const QStringList& list, QStringView separator, bool skipEmpty)
{
    QString result;
    bool first = true;
    for (const QString& item : list) {
        if (skipEmpty && item.isEmpty())
            continue;
        if (!first)
            result += separator;
        result += item;
        first = false;
    }
    return result;
}

QStringList SplitToList(QStringView text, QChar delimiter, SplitOptions options)
{
    QStringList list;
    if (text.isEmpty() || (text.size() == 1 && text[0] == delimiter))
        return list;
    const QString source = text.toString() + delimiter;
    QString item;
    bool inQuotes = false;
    bool lastWasQuote = false;
    qsizetype quoteOpenedAt = -1;
    // An opening quote that is never closed is read again as an ordinary character, so that a field such as
    // "J Smith" <j@x.org> keeps its text and the items after it.
    qsizetype literalQuoteAt = -1;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        if (options.HonourQuotes && !inQuotes && item.isEmpty() && c == u'"' && i != literalQuoteAt) {
            inQuotes = true;
            quoteOpenedAt = i;
        } else if (options.HonourQuotes && inQuotes && c == u'"' && !lastWasQuote && i + 1 < source.size() &&
                   source[i + 1] == delimiter) {
            inQuotes = false;
        } else if (inQuotes || c != delimiter) {
            if (!item.isEmpty() && c == u'"' && item.endsWith(u'"')) {
                lastWasQuote = false;
            } else {
                item += c;
                lastWasQuote = c == u'"';
            }
        } else {
            if (options.TrimItems)
                item = TrimAll(item);
            if (!item.isEmpty() || options.KeepEmpty)
                list.append(item);
            item.clear();
            lastWasQuote = false;
        }
        if (inQuotes && i + 1 == source.size()) {
            literalQuoteAt = quoteOpenedAt;
            i = quoteOpenedAt - 1;
            inQuotes = false;
            lastWasQuote = false;
            item.clear();
        }
    }
    return list;
}

QStringList SplitCommaList(QStringView text, bool honourQuotes, bool trimItems)
{
    return SplitToList(text, u',', {.KeepEmpty = false, .HonourQuotes = honourQuotes, .TrimItems = trimItems});
}

QStringList SplitQuotedList(QStringView text, QStringView separator, QuotedSplitOptions options)
{
    QStringList list;
    if (text.isEmpty() || text == separator)
        return list;
    if (separator.isEmpty()) {
        list.append(text.toString());
        return list;
    }
    QString rest = text.toString();
    if (!rest.endsWith(separator))
        rest += separator;
    while (true) {
        qsizetype at = rest.indexOf(separator);
        if (options.StripQuotes && options.QuotedKeepsSeparators && rest.startsWith(u'"')) {
            const qsizetype closing = rest.indexOf(u'"', 1);
            if (closing > 0) {
                const qsizetype after = rest.indexOf(separator, closing + 1);
                if (after >= 0)
                    at = after;
            }
        }
        QString item = TrimBlanksAndControls(QStringView(rest).left(at));
        if (options.StripQuotes) {
            if (item.startsWith(u'"'))
                item.remove(0, 1);
            if (item.endsWith(u'"'))
                item.chop(1);
        }
        if (!item.isEmpty() || options.KeepEmpty)
            list.append(item);
        const qsizetype next = at + separator.size();
        if (next >= rest.size())
            break;
        rest.remove(0, next);
        if (rest == separator)
            break;
    }
    return list;
}

QStringList CommaTextToList(QStringView text)
{
    QStringList list;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && IsBlankOrControl(text[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            for (++i; i < n; ++i) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    item += text[i];
                }
            }
        } else {
            const qsizetype start = i;
            while (i < n && !IsBlankOrControl(text[i]) && text[i] != u',')
                ++i;
            item = text.mid(start, i - start).toString();
        }
        list.append(item);
        skipBlanks();
        if (i < n && text[i] == u',') {
            if (i + 1 == n)
                list.append(QString());
            ++i;
            skipBlanks();
        }
    }
    return list;
}

QString ListToCommaText(const QStringList& list)
{
    return DelimitedListText(list, u',');
}

QString CommaTextToLines(QStringView text)
{
    QString result;
    for (const QString& line : CommaTextToList(text))
        result += line + QLatin1String("\r\n");
    return result;
}

QString LinesToCommaText(QStringView text)
{
    return ListToCommaText(TextToLines(text));
}

QString LinesToSeparator(QStringView text, QStringView separator)
{
    return text.toString().replace(QLatin1String("\r\n"), separator.toString());
}

QString SeparatorToLines(QStringView text, QChar character)
{
    return text.toString().replace(character, QLatin1String("\r\n"));
}

// Replacing and shaping

QString ReplaceAllText(QStringView text, QStringView oldText, QStringView newText, bool caseSensitive)
{
    QString result = text.toString();
    if (oldText.isEmpty())
        return result;
    return result.replace(oldText.toString(), newText.toString(),
                          caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

QString ReplaceChar(QStringView text, QChar oldChar, QChar newChar)
{
    return text.toString().replace(oldChar, newChar);
}

QString FilterChars(QStringView text)
{
    QString result;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            result += c;
    return result;
}

QString ProperCase(QStringView text, bool keepOthers)
{
    QString result = text.toString();
    for (qsizetype i = 0; i < result.size(); ++i) {
        const bool startsWord = i == 0 || result[i - 1] == u' ' || result[i - 1] == u'-' || result[i - 1] == u'.';
        if (startsWord)
            result[i] = result[i].toUpper();
        else if (!keepOthers)
            result[i] = result[i].toLower();
    }
    return result;
}

QString QuoteText(QStringView text, bool force)
{
    if (!force && text.isEmpty())
        return {};
    return u'"' + text.toString() + u'"';
}

QString UrlEncode(QStringView text, bool encodeAmpersand)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString result;
    for (const char byte : text.toUtf8()) {
        const auto b = static_cast<unsigned char>(byte);
        const bool encode =
            b < 32 || b >= 128 || QByteArrayView(" #%*+<>").contains(byte) || (encodeAmpersand && b == '&');
        if (encode) {
            result += u'%';
            result += QChar(kHex[b >> 4]);
            result += QChar(kHex[b & 0xF]);
        } else {
            result += QChar(b);
        }
    }
    return result;
}

QString AddSlash(QStringView folder)
{
    QString result = TrimBlanksAndControls(folder);
    if (!result.isEmpty() && !result.endsWith(u'/') && !result.endsWith(u'\\'))
        result += u'/';
    return result;
}

QString TextOrDefault(const QString& text, const QString& fallback)
{
    return text.isEmpty() ? fallback : text;
}

QString TextIf(bool flag, const QString& text)
{
    return flag ? text : QString();
}

QString ChooseStr(bool flag, const QString& a, const QString& b)
{
    return flag ? a : b;
}

int ChooseInt(bool flag, int a, int b)
{
    return flag ? a : b;
}

// Conversions

QString BoolToText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool TextToBoolDef(QStringView text, bool fallback)
{
    for (const char16_t* yes : {u"True", u"Yes", u"-1"})
        if (SameText(text, yes))
            return true;
    for (const char16_t* no : {u"False", u"No", u"0"})
        if (SameText(text, no))
            return false;
    return fallback;
}

bool TextToBool(QStringView text)
{
    const bool asTrue = TextToBoolDef(text, true);
    if (asTrue != TextToBoolDef(text, false))
        throw EVtFunctionError("Not a boolean string");
    return asTrue;
}

int TextToIntDef(QStringView text, int fallback)
{
    return ParseInt32(text).value_or(fallback);
}

DateTime TextToTimeDef(QStringView text, DateTime fallback)
{
    if (text.isEmpty())
        return fallback;
    const std::optional<DateTime> value = ParseScreenDateTime(text);
    // Later than this is no date that a user means; the database cannot hold it either.
    if (!value || value->Days() > 111000.0)
        return fallback;
    return *value;
}

double TextToFloatDef(QStringView text, double fallback)
{
    bool ok = false;
    const double value = WithoutGroupSeparators(QLocale()).toDouble(text.trimmed(), &ok);
    return ok ? value : fallback;
}

QColor TextToColorDef(QStringView text, QColor fallback)
{
    for (const NamedColor& named : kNamedColors)
        if (SameText(text, QString::fromLatin1(named.Name)))
            return FromStoredNumber(named.Value);
    for (const SystemColor& system : kSystemColors)
        if (SameText(text, QString::fromLatin1(system.Name)))
            return (qGuiApp ? QGuiApplication::palette() : QPalette()).color(system.Group, system.Role);
    if (SameText(text, u"clNone") || SameText(text, u"clDefault"))
        return QColor();
    const std::optional<qint32> number = ParseInt32(text);
    if (!number)
        return fallback;
    return FromStoredNumber(static_cast<quint32>(*number));
}

QString ColorToText(QColor color)
{
    if (!color.isValid())
        return QStringLiteral("clNone");
    const quint32 value = ToStoredNumber(color);
    for (const NamedColor& named : kNamedColors)
        if (named.Value == value)
            return QLatin1String(named.Name);
    return u'$' + QString::number(value, 16).toUpper().rightJustified(8, u'0');
}

int ClampInt(int value, int min, int max)
{
    if (value > max)
        return max;
    if (value < min)
        return min;
    return value;
}

qint64 RoundUp(double value)
{
    const double whole = std::trunc(value);
    return static_cast<qint64>(whole) + (whole != value ? 1 : 0);
}

qint64 RoundHalfEven(double value)
{
    const double whole = std::round(value);
    // std::round takes halves away from zero: step back to the even neighbour.
    if (std::abs(value - std::trunc(value)) == 0.5 && std::fmod(whole, 2.0) != 0.0)
        return static_cast<qint64>(whole - std::copysign(1.0, value));
    return static_cast<qint64>(whole);
}

qint64 PercentOf(qint64 value, double percent)
{
    return RoundHalfEven(static_cast<double>(value) * percent / 100.0);
}

int PercentDone(qint64 part, qint64 whole, bool adjust)
{
    if (whole == 0)
        return 0;
    int result = static_cast<int>(RoundHalfEven(static_cast<double>(part) / static_cast<double>(whole) * 100.0));
    if (adjust && result == 100 && part < whole)
        result = 99;
    if (adjust && result == 0 && part > 0)
        result = 1;
    return result;
}

QString FormatThousands(qint64 value)
{
    return QLocale().toString(value);
}

QString FormatDecimals(int decimals, bool stripZeros, double value)
{
    const QLocale locale = WithoutGroupSeparators(QLocale());
    QString result = locale.toString(value, 'f', std::max(decimals, 0));
    const QString point = locale.decimalPoint();
    if (stripZeros && result.contains(point))
        while (result.endsWith(u'0'))
            result.chop(1);
    if (result.endsWith(point))
        result.chop(point.size());
    return result;
}

QString DateTimeText(DateTextKind kind, int mode, QStringView separator, DateTime value, bool longTime)
{
    QString timeFormat = TimeFormat(longTime);
    if (mode != 0)
        timeFormat = WithoutAmPm(timeFormat);
    QString result = DateTextByKind(kind, separator, value, timeFormat, longTime);
    if (mode == 1 || mode == 2) {
        const QString replacement = mode == 1 ? QStringLiteral("-") : QString();
        for (const QChar c : {u':', u'\\', u'/'})
            result.replace(c, replacement);
    }
    return result;
}

// Fixed forms of files

QString DateTimeToFileText(DateTime value)
{
    return value.Date().toString(u"yyyy-MM-dd") + u' ' + value.Time().toString(u"hh:mm:ss");
}

DateTime FileTextToDateTime(QStringView text, DateTime fallback)
{
    const QString trimmed = text.trimmed().toString();
    const QDate date = QDate::fromString(trimmed.left(10), u"yyyy-MM-dd");
    if (!date.isValid())
        return fallback;
    const QString timeText = trimmed.mid(10).trimmed();
    if (timeText.isEmpty())
        return DateTime(date);
    for (const char16_t* format : {u"hh:mm:ss", u"hh:mm"}) {
        const QTime time = QTime::fromString(timeText, format);
        if (time.isValid())
            return DateTime(date, time);
    }
    return fallback;
}

QString FloatToFileText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

double FileTextToFloat(QStringView text, double fallback)
{
    bool ok = false;
    const double value = WithoutGroupSeparators(QLocale::c()).toDouble(text.trimmed(), &ok);
    return ok ? value : fallback;
}
