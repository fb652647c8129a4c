/*
 * Fills the percent places of a pattern with typed arguments. FormatArgs walks from one percent
 * sign to the next, ParsePlace reads what follows it, and Render makes the text, which is then
 * padded to the width. A place that cannot be read or has no argument stays in the result as text,
 * so a faulty pattern does not stop the caller.
 */
#include "foundation/format.h"

#include <QLocale>

#include <cmath>
#include <optional>

namespace {

// The parts of a place, read in the order index, ":", "-", width, ".", precision and type. An
// absent Precision lets Render pick a default, unlike a 0.
struct Place {
    std::optional<int> Index;
    bool LeftAligned = false;
    int Width = 0;
    std::optional<int> Precision;
    char Type = 0;
    qsizetype Length = 0;  ///< Of the text after the percent sign.
};

std::optional<Place> ParsePlace(QStringView text)
{
    constexpr int kLargestWidth = 999;
    qsizetype at = 0;
    const auto skip = [&](char16_t expected) { return at < text.size() && text[at] == expected && ++at; };
    const auto number = [&] {
        int value = 0;
        // Capping at each digit keeps the value from overflowing, however long the number.
        for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at)
            value = std::min(value * 10 + text[at].digitValue(), kLargestWidth);
        return value;
    };

    Place place;
    // The first number may be an index or a width, and only a ":" settles it: "%12d" is read again
    // from the start as width 12.
    if (const int index = number(); skip(u':'))
        place.Index = index;
    else
        at = 0;
    place.LeftAligned = skip(u'-');
    place.Width = number();
    if (skip(u'.'))
        place.Precision = number();
    if (at == text.size() || !QStringView(u"sdxfng").contains(text[at]))
        return std::nullopt;
    place.Type = text[at].toLatin1();
    place.Length = at + 1;
    return place;
}

QString RenderInteger(qint64 value, const Place& place)
{
    QString digits = QString::number(value, place.Type == 'x' ? 16 : 10).toUpper();
    const qsizetype sign = value < 0 ? 1 : 0;
    // Precision is the least count of digits, sign left out: "%.5d" with -42 lacks 3 zeros and
    // gives "-00042".
    const qsizetype missing = place.Precision.value_or(0) - (digits.size() - sign);
    return missing > 0 ? digits.insert(sign, QString(missing, u'0')) : digits;
}

QString Render(const FormatArg& arg, const Place& place)
{
    if (const auto* text = std::get_if<QString>(&arg.Value))
        return place.Precision ? text->left(*place.Precision) : *text;

    const auto* integer = std::get_if<qint64>(&arg.Value);
    const double real = integer ? static_cast<double>(*integer) : std::get<double>(arg.Value);
    switch (place.Type) {
    case 'f': return QString::number(real, 'f', place.Precision.value_or(2));
    case 'n': {
        QLocale locale;
        locale.setNumberOptions(QLocale::DefaultNumberOptions);
        return locale.toString(real, 'f', place.Precision.value_or(2));
    }
    case 'd':
    case 'x': return RenderInteger(integer ? *integer : std::llrint(real), place);
    default: return integer ? QString::number(*integer) : QString::number(real, 'g', place.Precision.value_or(15));
    }
}

}  // namespace

QString FormatArgs(QStringView pattern, std::span<const FormatArg> args)
{
    QString result;
    result.reserve(pattern.size() + 16 * static_cast<qsizetype>(args.size()));
    std::size_t next = 0;
    for (qsizetype percent = pattern.indexOf(u'%'); percent >= 0; percent = pattern.indexOf(u'%')) {
        result += pattern.first(percent);
        pattern = pattern.sliced(percent + 1);

        const auto place = ParsePlace(pattern);
        const std::size_t index = place && place->Index ? static_cast<std::size_t>(*place->Index) : next;
        if (!place || index >= args.size()) {
            result += u'%';
            // For "%%" the second sign is dropped, which leaves one. Other unreadable places keep
            // their text: "50% off" stays as it is.
            if (pattern.startsWith(u'%'))
                pattern = pattern.sliced(1);
            continue;
        }
        const QString text = Render(args[index], *place);
        result += place->LeftAligned ? text.leftJustified(place->Width) : text.rightJustified(place->Width);
        // An index also moves the places after it: "%1:s %s" uses arguments 1 and 2, counted from
        // 0.
        next = index + 1;
        pattern = pattern.sliced(place->Length);
    }
    result += pattern;
    return result;
}
