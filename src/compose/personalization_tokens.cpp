#include "compose/personalization_tokens.h"

#include "compose/condition_evaluators.h"
#include "compose/personalization_dates.h"
#include "foundation/string_lists.h"
#include "foundation/text.h"
#include "foundation/text_patterns.h"

namespace {

/// Members-table fields with tokens of their own.
constexpr struct {
    const char16_t* Field;
    const char16_t* Token;
} kFieldTokens[] = {
    {u"Email", u"%Email%"},
    {u"FullName", u"%FullName%"},
    {u"FirstName", u"%FirstName%"},
    {u"LastName", u"%LastName%"},
    {u"Company", u"%Company%"},
    {u"Index", u"%MemberID%"},
    {u"SENDEREMAIL", u"%SenderEmail%"},
    {u"SENDERNAME", u"%SenderName%"},
    {u"Signature", u"%Signature%"},
    {u"DATE", u"%Date%"},
    {u"CurrentDay", u"%CurrentDay%"},
    {u"CurrentMonth", u"%CurrentMonth%"},
    {u"CurrentYear", u"%CurrentYear%"},
    {u"DateCode", u"%DateCode%"},
    {u"RESULT", u"%Result%"},
    {u"RESULTINENGLISH", u"%ResultInEnglish%"},
    {u"GROUP", u"%Group%"},
    {u"SUCCESS", u"%SUCCESS%"},
    {u"EMAIL_USER_NAME", u"%Email_User_Name%"},
    {u"EMAIL_DOMAIN_NAME", u"%Email_Domain_Name%"},
    {u"PostalAddress", u"%PostalAddress%"},
};

constexpr const char16_t* kComputedNames[] = {u"%SenderName%",       u"%SenderEmail%",     u"%Signature%",
                                              u"%Result%",           u"%ResultInEnglish%", u"%Email_User_Name%",
                                              u"%Email_Domain_Name%"};

}  // namespace

bool HasPersonalizationField(QStringView text)
{
    const qsizetype first = text.indexOf(u'%');
    if (first < 0)
        return false;
    const qsizetype second = text.indexOf(u'%', first + 1);
    return second >= 2;
}

bool ListHasPersonalizationField(const QStringList& lines)
{
    if (!lines.join(u'\n').contains(u'%'))
        return false;
    for (const QString& line : lines)
        if (HasPersonalizationField(line))
            return true;
    return false;
}

QString MakeFieldToken(const QString& name)
{
    for (const auto& entry : kFieldTokens)
        if (SameText(name, entry.Field))
            return QString::fromUtf16(entry.Token);
    return "%Field:" + TrimAll(QString(name).replace(u' ', u'_')) + u'%';
}

QString TokenToFieldKey(const QString& token)
{
    QString key = TrimAll(token);
    if (key.startsWith(u"%Field:", Qt::CaseInsensitive))
        key.remove(0, 7);
    else if (key.startsWith(u"%Column:", Qt::CaseInsensitive))
        key.remove(0, 8);
    if (key.startsWith(u'%'))
        key.remove(0, 1);
    if (key.endsWith(u'%'))
        key.chop(1);
    key = StripTokenSuffixes(key);
    if (SameText(key, u"MemberID"))
        return QStringLiteral("Index");
    if (!SameText(key, u"Email_User_Name") && !SameText(key, u"Email_Domain_Name"))
        key.replace(u'_', u' ');
    return key;
}

bool IsComputedToken(const QString& token)
{
    const QString trimmed = TrimAll(token);
    if (trimmed.startsWith(u"%Column:", Qt::CaseInsensitive))
        return false;
    if (trimmed.startsWith(u"%Read_From_File:", Qt::CaseInsensitive) ||
        trimmed.startsWith(u"%Random:", Qt::CaseInsensitive))
        return true;
    const QString bare = RemoveDateOffset(StripTokenSuffixes(trimmed));
    if (GetDateTokenKind(bare))
        return true;
    for (const char16_t* name : kComputedNames)
        if (SameText(bare, name))
            return true;
    return false;
}

bool IsNameToken(const QString& token)
{
    for (const char16_t* field : {u"FullName", u"FirstName", u"LastName"})
        if (token.contains(QStringView(field), Qt::CaseInsensitive))
            return true;
    return false;
}

QString EncodeLineBreaks(const QString& text)
{
    return TextToLines(text).join(u'|');
}

QString DecodeLineBreaks(const QString& text, bool asHtml)
{
    return QString(text).replace(u'|', asHtml ? QStringLiteral("<BR>") : QStringLiteral("\r\n"));
}

PersonalizationValues::PersonalizationValues(const QStringList& entries)
{
    for (const QString& entry : entries) {
        const qsizetype equals = entry.indexOf(u'=');
        if (equals <= 0)
            continue;
        // The first entry of a name is the one that counts, as in a name=value list.
        const QString name = entry.left(equals).toUpper();
        if (!m_values.contains(name))
            m_values.insert(name, entry.mid(equals + 1));
    }
}

QString PersonalizationValues::Value(const QString& name) const
{
    return m_values.value(name.toUpper());
}

QString LookupPersonalizationValue(const QString& token, const PersonalizationValues& values, bool isCondition)
{
    return values.Value(isCondition ? ConditionKey(token) : TokenToFieldKey(token));
}

QString LookupPersonalizationValue(const QString& token, const QStringList& values, bool isCondition)
{
    return LookupPersonalizationValue(token, PersonalizationValues(values), isCondition);
}

void SetListValue(QStringList& list, const QString& name, const QString& value)
{
    const QString prefix = name + u'=';
    for (QString& entry : list) {
        if (entry.startsWith(prefix, Qt::CaseInsensitive)) {
            entry = prefix + value;
            return;
        }
    }
    list.append(prefix + value);
}
