#include "foundation/errors.h"
#include "foundation/text.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPalette>

#include <cmath>
#include <limits>
#include <optional>

// The conversions between texts and numbers, Booleans, colours and dates, for the screen and for files.

namespace {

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

/// The format without the unquoted runs of the given letters (in any case), and without the blanks that then end it.
QString WithoutFormatLetters(QStringView format, QStringView letters)
{
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c == u'\'' || !letters.contains(c, Qt::CaseInsensitive))
            result += c;
    }
    while (result.endsWith(u' '))
        result.chop(1);
    return result.trimmed();
}

/// A time format without the time zone, which our dates do not carry.
QString TimeFormat(bool longTime)
{
    return WithoutFormatLetters(QLocale().timeFormat(longTime ? QLocale::LongFormat : QLocale::ShortFormat), u"t");
}

/// The format without its AM/PM part, which makes the hours run to 24.
QString WithoutAmPm(QStringView format)
{
    return WithoutFormatLetters(format, u"ap");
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

/// The text that TextToTimeDef read last, and what it gave.
struct LastParsedDateTime {
    bool Valid = false;
    QString Text;
    QString Locale;
    int Today = 0;
    std::optional<DateTime> Value;
};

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

QString ShortDateFormat()
{
    return WithFourDigitYears(QLocale().dateFormat(QLocale::ShortFormat));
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
    // Reading a date by the locale's formats is slow, and a run of messages reads the same text again and again.
    ProgramState* program = ProgramState::Find();
    std::optional<DateTime> value;
    if (program) {
        LastParsedDateTime& last = program->Get<LastParsedDateTime>();
        const QString locale = QLocale().name();
        const int today = Today().DayNumber();
        if (!last.Valid || last.Text != text || last.Locale != locale || last.Today != today)
            last = {.Valid = true,
                    .Text = text.toString(),
                    .Locale = locale,
                    .Today = today,
                    .Value = ParseScreenDateTime(text)};
        value = last.Value;
    } else {
        value = ParseScreenDateTime(text);
    }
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
    // A stored date that is empty reads as day 0, 30 Dec 1899: it is shown as nothing. A time of day alone stays.
    if (kind != DateTextKind::Time && value.DayNumber() < 1)
        return {};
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
