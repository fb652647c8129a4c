#include "members/search_conditions.h"

#include "database/current_member.h"
#include "database/sql_dates.h"
#include "database/sql_names.h"
#include "database/tables.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "members/custom_fields.h"

namespace {

using E = SearchEvaluator;

constexpr char kGeneralDomains[] = ",AERO,BIZ,COM,COOP,EDU,GOV,INFO,INT,MIL,MUSEUM,NAME,NET,ORG,PRO,US,";

[[noreturn]] void UnknownEvaluator()
{
    throw EError("Unknown evaluator");
}

bool IsMobileField(const QString& field)
{
    QString name = field;
    name.remove('"');
    return name.compare(QLatin1String(Member::Mobile.Name), Qt::CaseInsensitive) == 0;
}

QString TextCondition(QString field, E evaluator, QString value, QString value2)
{
    if (!value.isEmpty() && IsMobileField(field)) {
        field = SqlField(Member::MobileRaw.Name);
        value = MobileDigits(value);
    }
    if (value.isEmpty() && evaluator == E::Contains)
        evaluator = E::HasNoText;
    else if (value.isEmpty() && evaluator == E::DoesNotContain)
        evaluator = E::HasText;
    // The dialect folds both sides of a comparison that ignores case, so the value goes as it was typed: upper-casing
    // it here would turn "ß" into "SS" and "ı" into "I", which fold to other letters.
    value = SqlText(value);
    value2 = SqlText(value2);

    switch (evaluator) {
    case E::Is: return Format("(UPPER(%s)=%s)", field, value);
    case E::IsNot: return Format("(UPPER(%s)<>%s)", field, value);
    case E::Contains: return Format("(OCCURS(%s IN UPPER(%s)) > 0)", value, field);
    case E::DoesNotContain: return Format("(OCCURS(%s IN UPPER(%s)) = 0)", value, field);
    case E::Less: return Format("UPPER(%s)<%s", field, value);
    case E::LessOrEqual: return Format("UPPER(%s)<=%s", field, value);
    case E::Greater: return Format("UPPER(%s)>%s", field, value);
    case E::GreaterOrEqual: return Format("UPPER(%s)>=%s", field, value);
    case E::HasText: return Format("(%s<>%s)", field, "''");
    case E::HasNoText: return Format("(%s=%s)", field, "''");
    case E::Between: return Format("(UPPER(%s)>=%s) AND (UPPER(%s)<=%s)", field, value, field, value2);
    case E::NotBetween: return Format("(UPPER(%s)<%s) OR (UPPER(%s)>%s)", field, value, field, value2);
    }
    UnknownEvaluator();
}

QString DateOrPlainCondition(const QString& field, E evaluator, QString value, QString value2, bool isDate)
{
    const bool wholeDay = isDate && !value2.isEmpty();
    if (isDate) {
        value = SqlText(value);
        value2 = SqlText(value2);
    }
    QString condition;
    switch (evaluator) {
    case E::Is:
        condition =
            wholeDay ? Format("(%s>=%s) AND (%s<%s)", field, value, field, value2) : Format("%s=%s", field, value);
        break;
    case E::IsNot:
        condition =
            wholeDay ? Format("(%s<%s) OR (%s>=%s)", field, value, field, value2) : Format("%s<>%s", field, value);
        break;
    case E::Less: condition = Format("%s<%s", field, value); break;
    case E::LessOrEqual: condition = Format("%s<=%s", field, value); break;
    case E::Greater: condition = Format("%s>%s", field, value); break;
    case E::GreaterOrEqual: condition = Format("%s>=%s", field, value); break;
    case E::Between: condition = Format("(%s>=%s) AND (%s<=%s)", field, value, field, value2); break;
    case E::NotBetween: condition = Format("(%s<%s) OR (%s>%s)", field, value, field, value2); break;
    default: UnknownEvaluator();
    }
    // An empty date is below every date, and must not count as before one.
    if (isDate && (evaluator == E::Less || evaluator == E::LessOrEqual || evaluator == E::NotBetween))
        condition = Format("(%s) AND (%s>%s)", condition, field, DateToSQLStr(true, DateTime::FromDays(1)));
    return condition;
}

bool IsTextKind(FieldValueKind kind)
{
    switch (kind) {
    case FieldValueKind::WholeNumber:
    case FieldValueKind::Date:
    case FieldValueKind::YesNo:
    case FieldValueKind::SentMessage:
    case FieldValueKind::AnnualBirthday: return false;
    default: return true;
    }
}

bool JoinsWithAnd(E evaluator)
{
    return evaluator == E::IsNot || evaluator == E::DoesNotContain || evaluator == E::HasNoText;
}

/// Adds the conditions of the search's field or of the fields of a category, one after another.
class ConditionBuilder {
public:
    ConditionBuilder(const SearchHitSearch& search, QString hitField)
        : m_search(search), m_evaluator(search.Evaluator), m_hitField(std::move(hitField))
    {
        m_values = search.Values.isEmpty() ? QStringList{QString()} : search.Values;
    }

    void AddField(const QString& name)
    {
        const QString field = name.contains('"') ? name : SqlField(name);
        for (const QString& value : std::as_const(m_values)) {
            // A country's domain is searched as a part of the address's top-level domain, and from then on every
            // value is.
            if (m_search.Kind == FieldValueKind::TopLevelDomain && !value.isEmpty() &&
                !QString(kGeneralDomains).contains("," + value.toUpper() + ",")) {
                if (m_evaluator == E::Is)
                    m_evaluator = E::Contains;
                else if (m_evaluator == E::IsNot)
                    m_evaluator = E::DoesNotContain;
            }
            const QString condition = BuildFieldCondition({.Field = field,
                                                           .Evaluator = m_evaluator,
                                                           .Value = value,
                                                           .IsDate = m_search.Kind == FieldValueKind::Date,
                                                           .TextMode = IsTextKind(m_search.Kind),
                                                           .Value2 = m_search.Value2});
            const bool withAnd = JoinsWithAnd(m_evaluator);
            if (m_sql.isEmpty()) {
                m_sql = "\r\nWHERE ";
                if (withAnd && m_search.WithinHit >= 0)
                    m_sql += Format("(%s=%d) AND ", m_hitField, m_search.WithinHit);
                m_sql += condition;
            } else {
                m_sql += (withAnd ? " AND " : " OR ") + condition;
            }
        }
    }

    QString Sql() const { return m_sql; }

private:
    const SearchHitSearch& m_search;
    E m_evaluator;
    QString m_hitField;
    QStringList m_values;
    QString m_sql;
};

QString CustomValuesUpdate(const SearchHitSearch& search)
{
    ConditionBuilder builder(search, "M2." + SqlField(Member::SearchHit.Name));
    builder.AddField("L2." + SqlField(CustomValue::ValueStr.Name));
    // The field's test belongs to the join: a member without a value row then has an empty value, as the custom
    // fields store an empty value, and "has no text" or "is not" find that member.
    QString join;
    if (!search.CustomFieldName.isEmpty() && !builder.Sql().isEmpty()) {
        const int fieldId = GetCustomFieldID(search.CustomFieldName, false, true, false);
        if (fieldId > 0)
            join = Format(" AND (L2.%s=%d)", SqlField(CustomValue::FieldID.Name), fieldId);
    }
    return Format("UPDATE %s M2 SET M2.%s=%d \r\nFROM %s M2 LEFT OUTER JOIN %s L2 \r\nON (M2.%s = L2.%s)%s %s",
                  SqlTable(Member::kTable), SqlField(Member::SearchHit.Name), search.HitValue, SqlTable(Member::kTable),
                  SqlTable(CustomValue::kTable), SqlField(Member::Index.Name), SqlField(CustomValue::UserID.Name), join,
                  builder.Sql());
}

}  // namespace

QString BuildFieldCondition(const FieldCondition& condition)
{
    if (condition.TextMode)
        return TextCondition(condition.Field, condition.Evaluator, condition.Value, condition.Value2);
    return DateOrPlainCondition(condition.Field, condition.Evaluator, condition.Value, condition.Value2,
                                condition.IsDate);
}

QString BuildSearchHitUpdate(const SearchHitSearch& search)
{
    if (IsLegacyCustomFieldsField(search.FieldOrCategory))
        return CustomValuesUpdate(search);

    ConditionBuilder builder(search, SqlField(Member::SearchHit.Name));
    if (search.FieldOrCategory == "Common Fields") {
        for (const char* field : {"Email", "FullName", "LastName", "Company", "City", "State"})
            builder.AddField(field);
    } else if (search.FieldOrCategory == "Address Fields") {
        for (const char* field : {"Address", "City", "State", "ZIP", "Country"})
            builder.AddField(field);
    } else {
        builder.AddField(search.FieldOrCategory);
    }
    return Format("UPDATE %s SET %s=%d %s", SqlTable(Member::kTable), SqlField(Member::SearchHit.Name), search.HitValue,
                  builder.Sql());
}
