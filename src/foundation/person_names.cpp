#include "foundation/person_names.h"

#include "foundation/email_address.h"
#include "foundation/text.h"

#include <array>

namespace {

// The order counts: the longer "van de..." forms are found before "van" and "de".
constexpr std::array<QStringView, 11> kSurnamePrefixes = {u"van de", u"van den", u"van der", u"da",  u"de", u"del",
                                                          u"des",    u"du",      u"ten",     u"van", u"von"};

// The trailing blanks belong to the entries: "Mr " must not take the start of "Mrozek".
constexpr std::array<QStringView, 14> kTitles = {u"Attn:", u"Doctor", u"Mr.", u"Mr ", u"Mrs.", u"Mrs ",      u"Miss ",
                                                 u"Dr.",   u"Dr ",    u"Ms.", u"Ms ", u"Sir ", u"Professor", u"Prof."};

/// Upper-cases the first letter after the last blank, or the first letter of a text without a blank.
QString UpperLastWord(QString text)
{
    for (qsizetype i = text.lastIndexOf(u' ') + 1; i < text.size(); ++i)
        if (text[i].isLetter()) {
            text[i] = text[i].toUpper();
            break;
        }
    return text;
}

bool IsOneCase(QStringView text)
{
    return IsAllLowerCase(text) || IsAllUpperCase(text);
}

/// One character, "J." or "J.R.".
bool IsInitial(QStringView name)
{
    return name.size() == 1 || (name.size() == 2 && name[1] == u'.') ||
           (name.size() == 4 && name[1] == u'.' && name[3] == u'.');
}

struct WithoutTitle {
    QString Rest;
    bool Removed = false;
};

WithoutTitle RemoveTitle(const QString& name)
{
    for (const QStringView title : kTitles)
        if (name.startsWith(title, Qt::CaseInsensitive))
            return {TrimAll(QStringView(name).mid(title.size())), true};
    return {name, false};
}

/// "J.Smith" is an initial glued to a last name: it becomes "J. Smith".
QString SeparateGluedInitial(QString name)
{
    if (name.size() < 2 || name.contains(u' '))
        return name;
    const qsizetype dot = name.lastIndexOf(u'.', name.size() - 2);
    if (dot >= 0)
        name.insert(dot + 1, u' ');
    return name;
}

FullNameParts FirstAndLastWord(const QString& name)
{
    FullNameParts parts{.First = TextBefore(name, u" "), .Last = name.mid(name.lastIndexOf(u' ') + 1)};
    for (const QStringView prefix : kSurnamePrefixes) {
        const qsizetype at = name.indexOf(" " + prefix.toString() + " " + parts.Last, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            parts.Last = name.mid(at + 1);
            break;
        }
    }
    return parts;
}

QString SingleWordAsFirstName(const QString& name)
{
    if (name.size() <= 2)
        return {};
    for (const QChar c : name)
        if (c == u'-' || c == u'_' || c.isDigit())
            return {};
    return name;
}

}  // namespace

bool IsAllLowerCase(QStringView text)
{
    const QString lower = text.toString().toLower();
    return text == lower && text != text.toString().toUpper();
}

bool IsAllUpperCase(QStringView text)
{
    const QString upper = text.toString().toUpper();
    return text == upper && text != text.toString().toLower();
}

QString CapitalizeName(QStringView name)
{
    if (IsAllLowerCase(name) || (IsAllUpperCase(name) && name.size() > 5))
        return ProperCase(name, false);
    QString result = name.toString();
    if (!result.isEmpty())
        result[0] = result[0].toUpper();
    return UpperLastWord(result);
}

QString CapitalizeFirstName(QStringView name)
{
    if (IsOneCase(name))
        return ProperCase(name, false);
    return UpperLastWord(name.toString());
}

QString ProperCaseName(QStringView name)
{
    QString result = TrimAll(name);
    if (IsOneCase(result))
        result = result.toLower();
    return ProperCase(result, true);
}

bool StartsWithSurnamePrefix(QStringView text)
{
    for (const QStringView prefix : kSurnamePrefixes)
        if (text.startsWith(prefix, Qt::CaseInsensitive) && text.mid(prefix.size()).startsWith(u' '))
            return true;
    return false;
}

QString MakeFullName(QStringView first, QStringView last)
{
    return JoinNonEmpty(CapitalizeFirstName(TrimAll(first)), CapitalizeName(TrimAll(last)), u" ");
}

QString NormalizeFullName(QStringView text, bool guardPrefixes)
{
    const QString clean = CleanDisplayName(text);
    const qsizetype comma = clean.indexOf(u',');
    if (comma <= 0)
        return CapitalizeName(text);
    const QStringView beforeComma = QStringView(clean).left(comma);
    if (guardPrefixes && (beforeComma.contains(u' ') || beforeComma.contains(u'.')) && !StartsWithSurnamePrefix(text))
        return CapitalizeName(text);
    const QString last = TrimCharsRight(TrimAll(beforeComma), u",");
    const QString first = TrimAll(QStringView(clean).mid(comma + 1));
    return MakeFullName(first, last);
}

FullNameParts SplitFullName(QStringView text, bool keepInitials)
{
    FullNameParts parts;
    const WithoutTitle data = RemoveTitle(TrimAll(NormalizeFullName(text, false)));
    if (data.Rest.isEmpty())
        return parts;
    const QString name = SeparateGluedInitial(data.Rest);
    if (name.contains(u' '))
        parts = FirstAndLastWord(name);
    else
        parts.First = SingleWordAsFirstName(name);

    parts.Last = CapitalizeName(parts.Last);
    parts.First = CapitalizeFirstName(parts.First);
    if (parts.First.compare(u"The", Qt::CaseInsensitive) == 0)
        return {};
    // "Mr Lee" names a last name, not a first name.
    if (data.Removed && parts.Last.isEmpty())
        std::swap(parts.First, parts.Last);
    if (parts.Last.size() == 1)
        parts.Last.clear();
    if (!keepInitials && IsInitial(parts.First))
        parts.First.clear();
    return parts;
}

QString ExtractFirstName(QStringView text, bool keepInitials)
{
    return SplitFullName(text, keepInitials).First;
}

QString ExtractLastName(QStringView text)
{
    return SplitFullName(text, true).Last;
}
