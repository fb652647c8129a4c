#include "database/member_field_catalogue.h"

#include "database/data_module.h"
#include "database/list_host.h"
#include "database/personalization_categories.h"
#include "database/recent_sent_messages.h"
#include "database/tables/member_table.h"
#include "foundation/languages.h"
#include "foundation/text.h"

namespace {

// The fields that the lists offer, with the pseudo fields between them, in the order in which they are offered.
// Bit: the option that the entry needs, 0 for none. A field entry is left out when its field is excluded or, with a
// category, when the field is not in it; a pseudo field with OnlyIn is offered without a category or in that one.
struct FieldEntry {
    const char* Name;
    const char* Label;  ///< Null where the name is shown.
    unsigned Bit = 0;
    bool IsField = true;
    const char* OnlyIn = nullptr;
};

constexpr FieldEntry kFieldEntries[] = {
    {"Email", "Email Address"},
    {"Group", nullptr, GroupFields, false},
    {"GroupMembership", "Group Membership Count", GroupFields},
    {"FullName", "Full Name"},
    {"FirstName", "First Name"},
    {"LastName", "Last Name"},
    {"Title", nullptr},
    {"Company", nullptr},
    {"Address", nullptr},
    {"City", nullptr},
    {"State", "State/Province"},
    {"ZIP", "ZIP/Postcode"},
    {"Country", nullptr},
    {"Phone", nullptr},
    {"Mobile", nullptr},
    {"Fax", nullptr},
    {"Sex", "Gender"},
    {"Birthday", nullptr, DateFields},
    {"BirthMonthDay", "Birthday (Annual)", AnnualBirthdayField},
    {"Language", nullptr},
    {"Comments", "Notes"},
    {"RecordDate", "Join Date", DateFields},
    {"Index", "Member ID"},
    {"LastReminder", "Last Reminder", DateFields},
    {"History", nullptr, HistoryField, false, "Other Fields"},
    {"NewUser", "New Member", YesNoFields},
    {"ActivityCount", "Activity Count", CounterFields},
    {"LastActivity", "Last Activity Date", DateFields},
    {"ClickCount", "Response Count", CounterFields},
    {"LastClick", "Last Response", DateFields},
    {"Recipients of Message", nullptr, SentMessageFields, false, "Sending Fields"},
    {"Read Message", nullptr, SentMessageFields, false, "Sending Fields"},
    {"Responded to Message", nullptr, SentMessageFields, false, "Sending Fields"},
    {"AdminSentCount", "Admin Sent Count", CounterFields},
    {"AdminSentDate", "Admin Sent Date", DateFields},
    {"AdminSentMsgID", "Last Admin Message"},
    {"Vacation", nullptr, YesNoFields},
    {"VacationSince", "On Vacation Since", DateFields},
    {"UserSentCount", "Member Sent Count", CounterFields},
    {"UserSentDate", "Member Sent Date", DateFields},
    {"SendRights", "Sending Rights", YesNoFields},
    {"Validated", nullptr, YesNoFields},
    {"BounceCount", "Undeliverable Message Count", CounterFields},
    {"LastBounce", "Last Undeliverable Message", DateFields},
    {"ReadReceiptCount", "Messages Read Count", CounterFields},
    {"LastReadReceipt", "Last Message Read", DateFields},
    {"Domain", nullptr},
    {"TLD", "Top Level Domain"},
    {"Tagged", "Checked", YesNoFields},
    {"CustomFields", "Custom Fields"},
};

struct Alias {
    const char* Label;
    const char* FieldName;
    bool AnyCase = false;
};

constexpr Alias kAliases[] = {
    {"Member ID", "Index", true},
    {"MemberID", "Index", true},
    {"Email Address", "Email", true},
    {"E-mail Address", "Email", true},
    {"E-mail", "Email", true},
    {"Email", "Email", true},
    {"Top Level Domain", "TLD"},
    {"Custom Fields", "CustomFields"},
    {"Notes", "Comments"},
    {"Join Date", "RecordDate"},
    {"Record Date", "RecordDate"},
    {"Group Membership", "GroupMembership"},
    {"Group Membership Count", "GroupMembership"},
    {"Bounces", "BounceCount"},
    {"Bounce Count", "BounceCount"},
    {"Last Bounce", "LastBounce"},
    {"Last Bounce Date", "LastBounce"},
    {"Number of Messages Read", "ReadReceiptCount"},
    {"On Vacation Since", "VacationSince"},
    {"Last Activity Date", "LastActivity"},
    {"Checked", "Tagged"},
    {"Processing Success", "SUCCESS"},
    {"Sender Email", "SENDEREMAIL"},
    {"Sender Full Name", "SENDERNAME"},
    {"Signature", "Signature"},
    {"Full Postal Address", "PostalAddress"},
    {"Birthday (Annual)", "BirthMonthDay"},
    {"Last Reminder", "LastReminder"},
};

struct FieldImage {
    const char* Name;
    int ImageIndex;
};

constexpr FieldImage kFieldImages[] = {
    {"Recipients of Message", 115},
    {"Responded to Message", 241},
    {"SUCCESS", 23},
    {"Group", 95},
    {"Email", 73},
    {"FullName", 188},
    {"Country", 45},
    {"Company", 125},
    {"Phone", 7},
    {"Fax", 8},
    {"Mobile", 9},
    {"Comments", 30},
    {"Language", 85},
    {"Birthday", 37},
    {"BirthMonthDay", 37},
    {"Validated", 23},
    {"NewUser", 90},
    {"Vacation", 143},
    {"CustomFields", 196},
    {"Any Custom Field", 196},
};
constexpr int kCustomFieldImage = 196;

constexpr const char* kSentMessageFields[] = {"Recipients of Message", "Responded to Message", "Read Message"};

bool SameName(QStringView name, const char* other)
{
    return SameText(name, QString::fromLatin1(other));
}

/// The members-table field of a name, ignoring case.
const FieldSpec* FindMemberField(QStringView name)
{
    for (const FieldSpec& field : Member::kFields)
        if (SameName(name, field.Name))
            return &field;
    return nullptr;
}

int MemberFieldOrdinal(const char* name)
{
    const FieldSpec* field = FindMemberField(QString::fromLatin1(name));
    return field ? static_cast<int>(field - Member::kFields) : -1;
}

QString LabelOf(const FieldSpec& field)
{
    return *field.Label ? QString::fromUtf8(field.Label) : QString::fromUtf8(field.Name);
}

bool CustomFieldExists(const QString& name)
{
    return !name.isEmpty() && dmQV().Host().CustomFieldExists(name);
}

bool EntryWanted(const FieldEntry& entry, unsigned options, const QString& category, const MemberFieldSet& excluded)
{
    if (entry.Bit && !(options & entry.Bit))
        return false;
    if (entry.OnlyIn)
        return category.isEmpty() || category == QLatin1String(entry.OnlyIn);
    if (entry.IsField) {
        const int ordinal = MemberFieldOrdinal(entry.Name);
        if (ordinal >= 0 && ordinal < static_cast<int>(excluded.size()) && excluded.test(ordinal))
            return false;
    }
    return category.isEmpty() || IsFieldInCategory(entry.Name, category, false);
}

}  // namespace

QString DisplayNameToFieldName(const QString& label)
{
    for (const FieldSpec& field : Member::kFields)
        if (LabelOf(field) == label)
            return field.Name;
    for (const Alias& alias : kAliases) {
        if (alias.AnyCase ? SameName(label, alias.Label) : label == QLatin1String(alias.Label))
            return alias.FieldName;
    }
    return label;
}

QString FieldNameToDisplayName(const QString& name)
{
    if (name.isEmpty() || name.contains(u' '))
        return name;
    const FieldSpec* field = FindMemberField(name);
    return field && *field->Label ? QString::fromUtf8(field->Label) : name;
}

bool IsKnownMemberField(const QString& name)
{
    if (name.isEmpty())
        return false;
    return SameText(name, u"Group") || SameText(name, u"History") || FindMemberField(name) != nullptr;
}

FieldValueKind GetFieldValueKind(const QString& name)
{
    for (const char* sentMessage : kSentMessageFields)
        if (SameName(name, sentMessage))
            return FieldValueKind::SentMessage;
    const struct {
        const char* Name;
        FieldValueKind Kind;
    } named[] = {{"AdminSentMsgID", FieldValueKind::SentMessage},
                 {"History", FieldValueKind::Text},
                 {"Group", FieldValueKind::Group},
                 {"Country", FieldValueKind::Country},
                 {"TLD", FieldValueKind::TopLevelDomain},
                 {"Language", FieldValueKind::Language},
                 {"Sex", FieldValueKind::Gender},
                 {"CustomFields", FieldValueKind::LegacyCustomFields},
                 {"BirthMonthDay", FieldValueKind::AnnualBirthday},
                 {"SUCCESS", FieldValueKind::YesNo},
                 {"Processing Success", FieldValueKind::YesNo}};
    for (const auto& [fieldName, kind] : named)
        if (SameName(name, fieldName))
            return kind;
    // The history filter items of the searches: "HIST:" and a history code.
    if (name.startsWith(QLatin1String("HIST:")))
        return FieldValueKind::HistoryFilterItem;
    if (const FieldSpec* field = FindMemberField(name)) {
        switch (field->Type) {
        case FieldType::Date:
        case FieldType::DateTime: return FieldValueKind::Date;
        case FieldType::AutoInc:
        case FieldType::SmallInt:
        case FieldType::Word:
        case FieldType::Integer: return FieldValueKind::WholeNumber;
        case FieldType::Boolean: return FieldValueKind::YesNo;
        default: return FieldValueKind::Text;
        }
    }
    return CustomFieldExists(name) ? FieldValueKind::CustomField : FieldValueKind::Unknown;
}

void FillValueList(QStringList& list, FieldValueKind kind)
{
    list.clear();
    switch (kind) {
    case FieldValueKind::YesNo: list << QStringLiteral("True") << QStringLiteral("False"); break;
    case FieldValueKind::Country: list = dmQV().Host().CountryNames(); break;
    case FieldValueKind::TopLevelDomain: list = dmQV().Host().TopLevelDomains(); break;
    case FieldValueKind::Language: FillLanguageList(list, false); break;
    case FieldValueKind::Gender:
        list << QStringLiteral("Female") << QStringLiteral("Male") << QStringLiteral("Unspecified");
        break;
    case FieldValueKind::Group: list = dmQV().Host().GroupNames(); break;
    case FieldValueKind::SentMessage: ListRecentSentMessages(list); break;
    default: break;
    }
}

void FillMemberFieldList(QStringList& list, unsigned options, const QString& category, const MemberFieldSet& excluded)
{
    QStringList entries;
    for (const FieldEntry& entry : kFieldEntries)
        if (EntryWanted(entry, options, category, excluded))
            entries << QString::fromUtf8(entry.Label ? entry.Label : entry.Name);
    if ((options & CustomFieldNames) && (category.isEmpty() || IsFieldInCategory("CustomFields", category, false)))
        entries << dmQV().Host().CustomFieldNames();
    if (category.isEmpty())
        list = entries;
    else
        list << entries;
}

int GetFieldImageIndex(const QString& label)
{
    const QString name = DisplayNameToFieldName(label);
    for (const FieldImage& image : kFieldImages)
        if (SameName(name, image.Name))
            return image.ImageIndex;
    return CustomFieldExists(name) ? kCustomFieldImage : -1;
}

QString GetFieldDisplayValue(const QString& fieldName, const QString& storedValue)
{
    if (SameText(fieldName, u"Sex")) {
        if (SameText(storedValue, u"M"))
            return QStringLiteral("Male");
        if (SameText(storedValue, u"F"))
            return QStringLiteral("Female");
        return {};
    }
    if (SameText(fieldName, u"Language"))
        return LanguageCodeToName(storedValue);
    if (SameText(fieldName, u"BirthMonthDay")) {
        if (storedValue == u"0" || storedValue.size() < 3)
            return {};
        return storedValue.left(storedValue.size() - 2) + u'/' + storedValue.right(2);
    }
    return storedValue;
}
