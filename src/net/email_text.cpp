#include "net/email_text.h"

QString CharsetClause(const QString& charset)
{
    if (charset.isEmpty() || charset == "-")
        return {};
    return "; charset=\"" + charset + '"';
}

QString RemoveAllText(QString text, const QString& part)
{
    return part.isEmpty() ? text : text.remove(part);
}

QString DeleteLeft(const QString& text, qsizetype n)
{
    return n <= 0 ? text : text.mid(n);
}

QString KeepLeft(const QString& text, qsizetype n)
{
    return text.left(std::max<qsizetype>(0, n));
}

QString AddressFromAngleText(const QString& text)
{
    const qsizetype open = text.indexOf('<');
    if (open < 0)
        return text;
    return QString(text).remove('>').mid(open + 1).trimmed();
}

QString NameFromAngleText(const QString& text)
{
    QString name = text.left(text.indexOf('<') < 0 ? text.size() : text.indexOf('<')).trimmed();
    if (name.contains('@'))
        return {};
    if (name.startsWith('"'))
        name.remove(0, 1);
    if (name.endsWith('"'))
        name.chop(1);
    return name;
}

QString ExtractRecipientDomain(const QString& text)
{
    const QString address = AddressFromAngleText(text);
    const qsizetype at = address.indexOf('@');
    return at < 0 ? QString() : address.mid(at + 1);
}

bool IsSafeEnvelopeAddress(const QString& address)
{
    if (address.trimmed().isEmpty())
        return false;
    return std::none_of(address.begin(), address.end(),
                        [](QChar c) { return c.unicode() < 32 || c.unicode() == 127 || c == '<' || c == '>'; });
}
