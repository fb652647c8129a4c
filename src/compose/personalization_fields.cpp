/*
 * Builds the lists from which a user picks a personalization field, and the token or conditional
 * text that the choice puts into a message. The caller's flags say which kinds of field the
 * message can use, and its field list holds either available tokens or import columns.
 * AllCandidates gathers everything that the flags allow, and PersonalizationFieldCandidates
 * narrows it to one of the names that PersonalizationFieldCategories returns, so both must be
 * given the same flags and fields. The remaining functions turn a choice into text and keep no
 * state.
 */
#include "compose/personalization_fields.h"

#include "compose/conditional_text.h"
#include "compose/personalization_tokens.h"
#include "database/member_field_catalogue.h"
#include "database/personalization_categories.h"
#include "foundation/settings/request_settings.h"
#include "members/custom_fields.h"
#include "platform/program_state.h"

#include <algorithm>

namespace {

namespace Flag = PersonalizationFieldFlag;

constexpr char kReadFromFileName[] = "Read_From_File:";
constexpr char kReadFromFilePrefix[] = "%Read_From_File:";
constexpr char kCustomFieldsCategory[] = "Custom Fields";

/// A field that the picker may list: its category comes from its key, or is fixed.
struct Candidate {
    PersonalizationFieldItem Item;
    QString Key;  ///< As the categories name it.
    // When set, it alone decides the category and Key is not consulted; see InCategory.
    QString FixedCategory;
};

// For tokens that are not fields of the members table. The fixed category stays empty, so the key
// must be one that the categories know.
Candidate Named(const QString& caption, const QString& token, const QString& key)
{
    return {{caption, token, 9999}, key, {}};
}

/// A members-table field under a caption of its own, or under its display label when the caption is empty.
Candidate MemberField(const char* fieldName, const QString& caption = {})
{
    const QString name = QString::fromLatin1(fieldName);
    return {{caption.isEmpty() ? FieldNameToDisplayName(name) : caption, MakeFieldToken(name), -1}, name, {}};
}

// The order matters twice: it is the order shown within a category, and of several entries with
// the same token the first that fits the category is kept.
QList<Candidate> AllCandidates(quint8 flags, const QStringList& fields)
{
    QList<Candidate> all;
    if (flags & Flag::Acknowledgement) {
        all << Named("Processing Summary", "%Result%", "RESULT");
        // The English summary is offered only beside a localized one.
        if (Instance<TAutomatedMessages>().IsLocalized())
            all << Named("English Processing Summary", "%ResultInEnglish%", "RESULTINENGLISH");
    }
    if (flags & Flag::Group)
        all << Named("Group", "%Group%", "GROUP");
    all << MemberField("Email", "Email Address") << MemberField("FirstName", "First Name")
        << MemberField("LastName", "Last Name") << MemberField("FullName", "Full Name");
    // The postal address is added again among the address fields below. Both entries have the same
    // token, so the list shows just this earlier one.
    if (flags & Flag::Member)
        all << MemberField("Title") << MemberField("Company")
            << Named("Full Postal Address", "%PostalAddress%", "POSTALADDRESS");
    all << Named("Current Date", "%Date%", "DATE");
    if (flags & Flag::Member) {
        for (const char* field : {"Address", "City", "State", "ZIP", "Country", "Phone", "Mobile", "Fax"})
            all << MemberField(field);
        all << Named("Full Postal Address", "%PostalAddress%", "POSTALADDRESS")
            << MemberField("BounceCount", "Undeliverable Message Count")
            << MemberField("LastBounce", "Last Undeliverable Message")
            << MemberField("AdminSentDate", "Admin Sent Date") << MemberField("AdminSentCount", "Admin Sent Count")
            << MemberField("UserSentDate", "Member Sent Date") << MemberField("UserSentCount", "Member Sent Count")
            << MemberField("VacationSince", "On Vacation Since") << MemberField("LastReminder", "Last Reminder")
            << MemberField("Birthday") << MemberField("Sex", "Gender") << MemberField("Language")
            << MemberField("Index", "Member ID") << MemberField("RecordDate", "Join Date") << MemberField("Domain")
            << MemberField("TLD", "Top Level Domain") << MemberField("Comments") << MemberField("GroupMembership")
            << MemberField("LastGroupJoined") << MemberField("ActivityCount", "Activity Count")
            << MemberField("LastActivity", "Last Activity Date") << MemberField("ClickCount", "Response Count")
            << MemberField("LastClick", "Last Response");
        // Custom fields are named by the user, so their category is fixed here and not looked up
        // by key.
        for (const QString& name : CustomFieldNameList())
            all << Candidate{{name, MakeFieldToken(name), -1, true}, name, kCustomFieldsCategory};
    }
    // These entries have no key, because their category is fixed. The caption is the field key of
    // the token.
    if (flags & Flag::Available)
        for (const QString& token : WithoutConditionEntries(fields))
            all << Candidate{{TokenToFieldKey(token), token, 9999}, {}, kAvailableFieldsCategory};
    // The column "First Name" keeps its caption and gets the token "%Column:First_Name%". A column
    // whose name comes out empty is left out.
    if (flags & Flag::ImportColumns)
        for (const QString& column : fields)
            if (const QString name = QString(column).replace(u' ', u'_').trimmed(); !name.isEmpty())
                all << Candidate{{column, "%Column:" + name + u'%', 9999}, {}, kImportColumnsCategory};
    all << Named("Current Day of Month", "%CurrentDay%", "CURRENTDAY")
        << Named("Current Month", "%CurrentMonth%", "CURRENTMONTH")
        << Named("Current Year", "%CurrentYear%", "CURRENTYEAR")
        << Named("Sender Email", "%SenderEmail%", "SENDEREMAIL")
        << Named("Sender Full Name", "%SenderName%", "SENDERNAME") << Named("Signature", "%Signature%", "SIGNATURE")
        << Named("Read From File", ReadFromFileFieldToken("<Filename>"), "READ_FROM_FILE:")
        << Named("Random Number", "%Random:10%", "RANDOM:") << Named("Coded Date", "%DateCode%", "DATECODE");
    return all;
}

bool InCategory(const Candidate& candidate, const QString& category)
{
    // Must come first, as the list of all fields also takes the entries with a fixed category.
    if (category == QLatin1String(kAllPersonalizationFields))
        return true;
    if (!candidate.FixedCategory.isEmpty())
        return candidate.FixedCategory == category;
    return IsFieldInCategory(candidate.Key, category, true);
}

void PutOnTop(QStringList& list, const QString& name)
{
    // Removing before prepending keeps the name from appearing twice. The removal is
    // case-sensitive.
    list.removeAll(name);
    list.prepend(name);
}

}  // namespace

// Trims the entries and drops blank ones and those that stand for a condition, which are no fields
// that could be inserted or compared.
QStringList WithoutConditionEntries(const QStringList& fields)
{
    QStringList names;
    for (const QString& field : fields) {
        const QString trimmed = field.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(u"CONDITION:", Qt::CaseInsensitive) &&
            !trimmed.startsWith(QLatin1String(kConditionOpener), Qt::CaseInsensitive))
            names << trimmed;
    }
    return names;
}

QStringList PersonalizationFieldCategories(quint8 flags, const QStringList& fields)
{
    QStringList categories;
    if (flags & Flag::Common)
        categories << "Common Fields";
    if (flags & Flag::Acknowledgement)
        categories << "Acknowledgement Fields";
    if (flags & Flag::Member) {
        categories << "Address Fields";
        // A category that would open an empty list is not offered; the same holds for the
        // available fields and import columns below.
        if (!CustomFieldNameList().isEmpty())
            categories << kCustomFieldsCategory;
        categories << "Sending Fields"
                   << "Other Fields";
    }
    // Tested on the filtered list, since a message may hold nothing but conditions.
    if ((flags & Flag::Available) && !WithoutConditionEntries(fields).isEmpty())
        categories << kAvailableFieldsCategory;
    if ((flags & Flag::ImportColumns) && !fields.isEmpty())
        categories << kImportColumnsCategory;
    // These two need no flag, so the result is never empty.
    categories << "Advanced Fields" << kAllPersonalizationFields;
    return categories;
}

QList<PersonalizationFieldItem> PersonalizationFieldCandidates(quint8 flags, const QStringList& fields,
                                                               const QString& category)
{
    QList<PersonalizationFieldItem> items;
    QStringList tokens;
    for (const Candidate& candidate : AllCandidates(flags, fields)) {
        // The category is tested before the token is noted. An entry of another category thus does
        // not hide a later one with the same token: an available field still shows under its own
        // category, though a standard field has its token.
        if (!InCategory(candidate, category) || tokens.contains(candidate.Item.Token, Qt::CaseInsensitive))
            continue;
        tokens << candidate.Item.Token;
        items << candidate.Item;
    }
    // Other categories keep the order of AllCandidates. The list of all fields mixes every kind,
    // so it goes by caption, and the stable sort leaves equal captions in their former order.
    if (category == QLatin1String(kAllPersonalizationFields))
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
            return a.Caption.compare(b.Caption, Qt::CaseInsensitive) < 0;
        });
    return items;
}

PersonalizationFieldPanel PanelForField(const QString& token, bool isCustomField)
{
    if (token.startsWith(QLatin1String(kReadFromFilePrefix), Qt::CaseInsensitive))
        return PersonalizationFieldPanel::File;
    // Whole tokens are compared, so a date token that already carries an offset does not match
    // here.
    for (const char* dateToken : {"%Date%", "%CurrentDay%", "%CurrentMonth%", "%CurrentYear%", "%DateCode%"})
        if (token.compare(QLatin1String(dateToken), Qt::CaseInsensitive) == 0)
            return PersonalizationFieldPanel::Date;
    // Goes by the text of the token, not by the type of the custom field.
    if (isCustomField && token.contains(u"Date%", Qt::CaseInsensitive))
        return PersonalizationFieldPanel::Date;
    return PersonalizationFieldPanel::None;
}

// Puts the offset before the closing "%": "%Date%" with minus, 3 and "Weeks" becomes "%Date-3w%".
// The sign comes from minus alone, so number should be positive, and the token should carry no
// offset yet, as a second one would simply be appended.
QString AddDateOffset(const QString& token, bool minus, int number, const QString& period)
{
    if (number == 0 || period.isEmpty())
        return token;
    QString text = token;
    if (text.endsWith(u'%'))
        text.chop(1);
    // Only the first letter of the period is used. It must be one of the units that GetDateOffset
    // accepts, or the offset is not recognized when the token is read.
    return text + (minus ? u'-' : u'+') + QString::number(number) + period.front().toLower() + u'%';
}

QString ReadFromFileFieldToken(const QString& file)
{
    return QLatin1String(kReadFromFilePrefix) + (file.isEmpty() ? QStringLiteral("???") : file) + u'%';
}

// Takes off one "%" at each end, cleans what lies between and puts both back, so that "%" stands
// only at the ends. "%Field:100% Club%" becomes "%Field:100^_Club%".
QString PersonalizationFieldAnswer(const QString& selectedField)
{
    QString inner = selectedField;
    if (inner.startsWith(u'%'))
        inner.remove(0, 1);
    if (inner.endsWith(u'%'))
        inner.chop(1);
    inner.replace(u'%', u'^');
    // The file token's path is read as it stands when the message goes out.
    if (!inner.startsWith(QLatin1String(kReadFromFileName), Qt::CaseInsensitive))
        inner.replace(u' ', u'_');
    return u'%' + inner + u'%';
}

QStringList ConditionalTextFields(quint8 flags, const QStringList& fields)
{
    QStringList names;
    const QStringList listed = WithoutConditionEntries(fields);
    // With import columns the caller's list is used even when it is empty, and only the four
    // standard names below result. Available fields with nothing left after filtering fall back to
    // the members table.
    if ((flags & Flag::ImportColumns) || ((flags & Flag::Available) && !listed.isEmpty())) {
        for (const QString& entry : listed)
            if (const QString key = TokenToFieldKey(entry); !key.isEmpty() && !names.contains(key, Qt::CaseInsensitive))
                names << key;
        // Each missing name is put in front of the one before, so the loop runs backwards: with
        // all four missing the list begins Email, FirstName, LastName, FullName. A name already
        // present stays where it is.
        for (const char* name : {"FullName", "LastName", "FirstName", "Email"})
            if (!names.contains(QLatin1String(name), Qt::CaseInsensitive))
                names.prepend(name);
    } else {
        // Without the member flag no extra kinds of field are asked for.
        const unsigned options =
            (flags & Flag::Member) ? (CounterFields | DateFields | YesNoFields | CustomFieldNames) : 0u;
        FillMemberFieldList(names, options);
        // The older text field of all custom values holds no value that a condition could compare.
        names.removeAll(FieldNameToDisplayName("CustomFields"));
        names.removeAll("Custom Fields");
    }
    if (flags & Flag::Acknowledgement)
        PutOnTop(names, "Processing Success");
    // Comes after the line for acknowledgements, so that Group stands first when both flags are
    // set.
    if (flags & Flag::Group)
        PutOnTop(names, "Group");
    return names;
}

// Joins opener, field, evaluator, value, "%" and text, then the closing mark. The field "First
// Name" with no evaluator, the value "Ann" and the text "Hi" gives "First_Name=Ann%Hi" between the
// two marks.
QString BuildConditionalText(const ConditionalTextBlock& block)
{
    QString evaluator = block.Evaluator.trimmed();
    QString value;
    // The two evaluators with "~" compare with nothing, so NOTHING takes the place of the value
    // and whatever the block holds as its value is ignored.
    if (evaluator == u"=~")
        evaluator = QStringLiteral("=NOTHING");
    else if (evaluator == u"<>~")
        evaluator = QStringLiteral("<>NOTHING");
    else {
        if (evaluator.isEmpty())
            evaluator = QStringLiteral("=");
        value = block.Value;
    }
    QString text = QLatin1String(kConditionOpener) + QString(block.Field).replace(u' ', u'_') + evaluator + value +
                   u'%' + block.Text;
    // An empty else text leaves out the else mark as well.
    if (!block.ElseText.isEmpty())
        text += QLatin1String(kConditionElse) + block.ElseText;
    return text + QLatin1String(kConditionEnd);
}
