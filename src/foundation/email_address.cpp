#include "foundation/email_address.h"

#include "foundation/person_names.h"
#include "foundation/text.h"

namespace {

QString UpperFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

/// What lies in the last brackets of an address text: "<...>" wins over "[...]".
QString BracketedPart(QStringView text)
{
    const QString angled = TextBefore(TextAfter(text, u"<"), u">");
    const QString squared = TextBefore(TextAfter(angled, u"["), u"]");
    // "ann@example.org [Ann Lee]" carries a name, not an address, in its brackets.
    const QString beforeSquare = TextBefore(angled, u"[", true);
    if (angled.contains(u'[') && !squared.contains(u'@') && beforeSquare.contains(u'@'))
        return beforeSquare;
    return squared;
}

/// Line breaks and NULs would let a name or an address become a header line or a server command of its own.
QString WithoutLineBreaks(QStringView text)
{
    QString result = text.toString();
    for (QChar& c : result)
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    return result;
}

}  // namespace

QString ExtractEmailAddress(QStringView text)
{
    QString result = TrimAll(text);
    if (HasBracketedAddress(result))
        result = BracketedPart(result);
    if (result.startsWith(u"MAILTO:", Qt::CaseInsensitive))
        result.remove(0, 7);
    return TrimAll(result);
}

bool HasBracketedAddress(QStringView text)
{
    return (text.contains(u'<') || text.contains(u'[')) && (text.indexOf(u'>', 1) > 0 || text.indexOf(u']', 1) > 0);
}

QString CleanDisplayName(QStringView text)
{
    if (text.contains(u'@'))
        return {};
    return TrimCharsBoth(text, u" \"'");
}

QString ExtractDisplayName(QStringView text)
{
    if (text.contains(u'<'))
        return CleanDisplayName(TextBefore(text, u"<"));
    if (text.contains(u'['))
        return CleanDisplayName(TextBefore(text, u"["));
    return CleanDisplayName(text);
}

QString ExtractDisplayNameOrAddress(QStringView text)
{
    const QString name = ExtractDisplayName(text);
    return name.isEmpty() ? ExtractEmailAddress(text) : name;
}

void SplitAddressAndName(QString& address, QString& name, bool normalise)
{
    address = WithoutLineBreaks(address);
    name = WithoutLineBreaks(name);
    if (!name.isEmpty())
        name = CleanDisplayName(name);
    if (name.isEmpty())
        name = ExtractDisplayName(address);
    if (normalise)
        name = CapitalizeName(NormalizeFullName(name, true));
    address = ExtractEmailAddress(address);
}

QString FormatAddressWithName(QStringView address, QStringView name)
{
    if (address.isEmpty())
        return {};
    const QString bare = TrimAll(WithoutLineBreaks(address));
    const QString cleanName = WithoutLineBreaks(name);
    if (cleanName.isEmpty() || bare.contains(u'<') || cleanName.compare(bare, Qt::CaseInsensitive) == 0)
        return bare;
    return cleanName + " <" + bare + ">";
}

bool LooksLikeEmailAddress(QStringView text)
{
    const qsizetype at = text.indexOf(u'@');
    return at > 0 && !text.endsWith(u'@') && text.indexOf(u'.', 1) > 0 && !text.contains(u' ');
}

bool IsExchangeAddress(QStringView text)
{
    return ContainsNoCase(u"/CN=", text);
}

QString ExtractUserName(QStringView text, bool capitalise)
{
    const QString user = TextBefore(ExtractEmailAddress(text), u"@");
    return capitalise ? ProperCaseName(user) : user;
}

QString ExtractDomain(QStringView text, bool withTopLevel, bool capitalise)
{
    QString domain = TextAfter(text, u"@");
    if (!withTopLevel)
        domain = TextBefore(domain, u".");
    return capitalise ? UpperFirst(domain) : domain;
}

QString ExtractTopLevelDomain(QStringView text)
{
    const qsizetype dot = text.lastIndexOf(u'.');
    return text.mid(dot + 1).toString();
}

QString DomainTail(QStringView text)
{
    QString domain = ExtractDomain(text);
    while (domain.size() >= 8 && domain.contains(u'.'))
        domain = TextAfter(domain, u".");
    return domain;
}

QString ReplaceDomain(QStringView address, QStringView other)
{
    return ExtractUserName(address) + "@" + ExtractDomain(other);
}

QString DomainWildcard(QStringView text)
{
    return "*@" + ExtractDomain(text, true, true);
}

bool IsDomainWildcard(QStringView text)
{
    const QString trimmed = TrimCharsLeft(text, u" ");
    return trimmed.size() >= 3 && trimmed.startsWith(u"*@");
}

bool SameEmailAddress(QStringView a, QStringView b)
{
    if (a.isEmpty())
        return false;
    return ExtractEmailAddress(a).toUpper() == ExtractEmailAddress(b).toUpper();
}

bool AddressInCommaList(QStringView address, QStringView list)
{
    if (address.isEmpty() || list.isEmpty())
        return false;
    const QString entries = "," + list.toString().toLower() + ",";
    const QString bare = ExtractEmailAddress(address).toLower();
    return entries.contains("," + bare + ",") || entries.contains("," + DomainWildcard(bare).toLower() + ",");
}

int StrToIntOrDefault(QStringView text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : static_cast<quint8>(fallback);
}

QStringList SplitAddressCommaText(const QString& text)
{
    QStringList entries;
    QString entry;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            entries.append(entry.trimmed());
            entry.clear();
        } else {
            entry += c;
        }
    }
    entries.append(entry.trimmed());
    entries.removeAll(QString());
    return entries;
}
