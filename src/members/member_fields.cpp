#include "members/member_fields.h"

#include "database/change_reasons.h"
#include "database/current_member.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "database/tables.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/languages.h"
#include "foundation/member_address.h"
#include "foundation/person_names.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/text.h"
#include "members/custom_fields.h"
#include "members/group_editing.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/lookup_table.h"
#include "members/member_groups.h"
#include "members/member_history.h"
#include "members/member_host.h"
#include "members/member_records.h"
#include "members/member_values.h"
#include "members/membership.h"
#include "members/membership_changes.h"
#include "platform/clock.h"
#include "platform/program_state.h"

namespace {

bool IsDateField(const Field& field)
{
    return field.DataType() == FieldType::Date || field.DataType() == FieldType::DateTime;
}

bool IsIntegerField(const Field& field)
{
    switch (field.DataType()) {
    case FieldType::SmallInt:
    case FieldType::Word:
    case FieldType::Integer:
    case FieldType::AutoInc: return true;
    default: return false;
    }
}

QString DateValueText(const Field& field, bool forDisplay)
{
    const DateTime value = field.AsDateTime();
    if (field.IsNull() || value.Days() < 1)
        return {};
    return forDisplay ? ShortDateText(value) : DateTimeDisplayText(value);
}

/// An empty name field, guessed from the others while the setting asks for it.
QString GuessedName(const QString& fieldName)
{
    const Table& members = dmQV().tblMain;
    if (SameText(fieldName, u"FirstName"))
        return ExtractFirstName(members.Get(Member::FullName), true);
    if (SameText(fieldName, u"LastName"))
        return ExtractLastName(members.Get(Member::FullName));
    if (SameText(fieldName, u"FullName"))
        return MakeFullName(members.Get(Member::FirstName), members.Get(Member::LastName));
    return {};
}

bool CustomFieldValue(const QString& name, QString& value, bool askWhenUnknown)
{
    if (GetCustomFieldOfCurrentMemberByName(name, value, false))
        return true;
    if (CustomFieldExists(name) || CustomFieldExists(QString(name).replace(u' ', u'_')))
        return true;
    if (!askWhenUnknown)
        return false;
    return Confirm(Format("The field \"%s\" does not appear to be valid. Are you sure you want to continue?", name));
}

/// The text that a change assigns to an ordinary field; nothing when it changes nothing.
std::optional<QString> NewFieldText(const FieldChange& change, const Field& field)
{
    const bool set = change.Mode == FieldChangeMode::Set;
    const bool caseSensitive = change.Options & kFieldCaseSensitive;
    const QString present = field.AsString();
    if (set && (change.Options & kFieldAppendNotes) && SameText(field.Name(), u"Comments"))
        return present + "\r\n" + change.Value;
    if (SameText(field.Name(), u"Language"))
        return LanguageToCode(change.Value, u"");
    if (SameText(field.Name(), u"Sex"))
        return TextToSex(change.Value);
    if (set)
        return ReplaceAllText(change.Value, u"%CURRENT%", present, false);
    if (change.Options & kFieldWholeValue) {
        const bool same = caseSensitive ? present == change.FindText : SameText(present, change.FindText);
        return same ? std::optional<QString>(change.Value) : std::nullopt;
    }
    const QString replaced = ReplaceAllText(present, change.FindText, change.Value, caseSensitive);
    return replaced == present ? std::nullopt : std::optional<QString>(replaced);
}

void Assign(Field field, const QString& text)
{
    if (IsIntegerField(field) && (text.startsWith(u'+') || text.startsWith(u'-'))) {
        const qint64 change = ReadWholeNumber(text.mid(1).trimmed());
        field.SetValue(field.AsInteger() + (text.front() == u'+' ? change : -change));
    } else if (IsIntegerField(field)) {
        field.SetValue(ReadWholeNumber(text));
    } else if (SameText(field.Name(), u"Email")) {
        // The derived fields follow the address, so that searches and counts by domain stay right.
        SetCurrentMemberEmail(MakeSmtpAddress(text), false);
    } else if (SameText(field.Name(), u"Mobile")) {
        SetCurrentMemberMobile(text);
    } else {
        field.SetValue(text);
    }
}

void ChangeCustomField(const FieldChange& change)
{
    if (!CustomFieldExists(change.Field) && !CustomFieldExists(QString(change.Field).replace(u' ', u'_')))
        throw EError("Invalid custom field");
    const bool replace = change.Mode == FieldChangeMode::Replace;
    SetCustomFieldOfCurrentMember(change.Field, change.Value, replace, change.Options & 3, change.FindText);
}

}  // namespace

bool GetCurrentMemberFieldValue(const QString& name, bool forDisplay, QString& value, bool askWhenUnknown)
{
    value.clear();
    Table& members = dmQV().tblMain;
    if (SameText(name, u"PostalAddress")) {
        value = ComposePostalAddress().replace("\r\n", "|");
        return true;
    }
    std::optional<Field> field = members.FindField(name);
    if (!field)
        return CustomFieldValue(name, value, askWhenUnknown);
    const QString fieldName = field->Name();
    if (fieldName == "Index") {
        value = forDisplay ? QString::number(members.Get(Member::Index)) : GetCurrentMemberUID();
    } else if (fieldName == "LastGroupJoined") {
        value = GetGroupNameByID(members.Get(Member::LastGroupJoined), true);
    } else if (fieldName == "CustomFields") {
        value = GetCustomFieldsTextOfCurrentMember();
    } else if (fieldName == "GroupMembership") {
        value = GetCurrentMemberGroupName();
    } else if (fieldName == "Language") {
        value = LanguageCodeToName(members.Get(Member::Language));
    } else if (fieldName == "Sex") {
        TQVNAddress sex;
        sex.Sex = members.Get(Member::Sex);
        value = sex.GetSexText();
    } else if (fieldName == "Address") {
        value = AddressLinesToText(members.Get(Member::Address));
    } else if (IsDateField(*field)) {
        value = DateValueText(*field, forDisplay);
    } else {
        value = field->AsString();
        if (value.isEmpty() && Instance<TDatabaseSettings>().GuessFirstLastName)
            value = GuessedName(fieldName);
    }
    return true;
}

void ReplaceFieldOfCurrentMember(const FieldChange& change)
{
    Table& members = dmQV().tblMain;
    const bool set = change.Mode == FieldChangeMode::Set;
    if (!set && change.FindText.isEmpty())
        throw EError("Text to replace unspecified");
    if (!change.ConditionField.isEmpty() && change.ConditionEvaluator >= 0) {
        QString present;
        if (!GetCurrentMemberFieldValue(change.ConditionField, true, present, false))
            throw EError("Unknown Field: " + change.ConditionField);
        if (!MemberLayerHost().EvaluateCondition(present, change.ConditionEvaluator, change.ConditionValue,
                                                 change.Options & kFieldCaseSensitive))
            return;
    }
    if (change.Field == "History") {
        if (set)
            AddToHistoryForCurrentMember(HistoryCode::OtherCustomerHistory, change.Value, 0, Now());
        return;
    }
    if (SameText(change.Field, u"GROUP")) {
        if (!SetCurrentMemberGroups(change.Value,
                                    EncodeChangeReason(int(ChangeReason::RemoteAdjustment),
                                                       "Remote adjustment of group membership by Administrator"),
                                    false, true, -1, false))
            throw EError("Error encountered setting group membership for " + members.Get(Member::Email));
        return;
    }
    std::optional<Field> field = members.FindField(change.Field);
    if (!field) {
        ChangeCustomField(change);
        return;
    }
    try {
        if (IsDateField(*field)) {
            std::optional<DateTime> date;
            if (IsTodayCode(change.Value))
                date = TodayCodeToDate(change.Value);
            else
                date = ReadDateText(change.Value);
            members.Edit();
            if (SameText(field->Name(), u"Birthday"))
                SetCurrentMemberBirthday(date.value_or(DateTime()));
            else if (date)
                field->SetValue(*date);
            else
                field->SetValue(Value());
            UpdateModifyDate();
            members.Post();
            return;
        }
        const std::optional<QString> text = NewFieldText(change, *field);
        if (!text)
            return;
        members.Edit();
        Assign(*field, *text);
        UpdateModifyDate();
        members.Post();
    } catch (...) {
        if (members.State() == CursorState::Edit)
            members.Cancel();
        throw;
    }
}

void SetFieldOfCurrentMember(const QString& field, const QString& value, bool appendNotes)
{
    ReplaceFieldOfCurrentMember({.Field = field, .Value = value, .Options = appendNotes ? int(kFieldAppendNotes) : 0});
}

QString ComposePostalAddress()
{
    const Table& members = dmQV().tblMain;
    QStringList lines;
    const auto add = [&](const QString& line) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && (lines.isEmpty() || lines.back() != trimmed))
            lines << trimmed;
    };
    QString name = members.Get(Member::FullName);
    if (name.isEmpty())
        name = MakeFullName(members.Get(Member::FirstName), members.Get(Member::LastName));
    const QString company = members.Get(Member::Company);
    switch (Instance<TPersonalizationSettings>().PersonalizationPostalAddressRecipient) {
    case 0: add(name.isEmpty() ? company : name); break;
    case 1: add(company.isEmpty() ? name : company); break;
    default: add(name); add(company);
    }
    for (const QString& line : members.Get(Member::Address).split(u'\n'))
        add(QString(line).remove(u'\r'));
    add(members.Get(Member::City));
    add(JoinNonEmpty(members.Get(Member::State), members.Get(Member::ZIP), u" "));
    const QString country = members.Get(Member::Country);
    const QString skip = Instance<TPersonalizationSettings>().PersonalizationSkipCountry;
    if (skip.isEmpty() || !SameCountry(country, skip))
        add(country);
    return lines.join("\r\n");
}

void AddExampleMember()
{
    Table& members = dmQV().tblMain;
    try {
        members.SetFiltered(false);
        if (!members.IsEmpty())
            return;
        gDatabaseProperties().ContainsExampleEntry = true;
        const DateTime now = Now();
        members.Append();
        SetCurrentMemberEmail(MakeSmtpAddress(kExampleMemberAddress), false);
        members.Set(Member::RecordDate, now);
        members.Set(Member::GroupMembership, 0);
        members.Set(Member::LastGroupJoined, -1);
        members.Set(Member::BounceCount, 0);
        members.Set(Member::LastBounce, DateTime());
        members.Set(Member::NewUser, true);
        members.Set(Member::AdminSentDate, DateTime());
        members.Set(Member::AdminSentCount, 0);
        members.Set(Member::AdminSentMsgID, 0);
        members.Set(Member::UserSentDate, DateTime());
        members.Set(Member::UserSentCount, 0);
        members.Set(Member::SendRights, !MemberLayerHost().DefaultNoMemberSending());
        members.Set(Member::Tagged, false);
        members.Set(Member::PlainText, false);
        members.Set(Member::SearchHit, 0);
        members.Set(Member::GroupHit, 0);
        members.Set(Member::ClickCount, 0);
        members.Set(Member::LastClick, DateTime());
        members.Set(Member::ActivityCount, 0);
        members.Set(Member::LastActivity, now);
        members.Set(Member::Vacation, false);
        members.Set(Member::Language, LanguageToCode(u"English", u"EN"));
        members.Set(Member::LastReminder, now);
        UpdateModifyDate();
        members.Post();

        const QStringList customFields{"Web Site=https://www.example.com"};
        SetCurrentMemberAddressFields({.FullName = "Alex Example",
                                       .Fields = MakeQVNAddress({.Sex = "F",
                                                                 .Birthday = DateTime(1980, 6, 15),
                                                                 .FirstName = "Alex",
                                                                 .LastName = "Example",
                                                                 .Company = "Example Trading Ltd",
                                                                 .Address = "1 Sample Street",
                                                                 .City = "Springfield",
                                                                 .ZIP = "12345",
                                                                 .Country = "United States",
                                                                 .Title = "Ms."}),
                                       .SelfEdit = true,
                                       .CustomFields = &customFields,
                                       .Language = "English"});
        AddUserToGroup(
            members.Get(Member::Index), GetDefaultGroupID(),
            {.InsertionInfo = EncodeChangeReason(int(ChangeReason::ExampleMember)), .UpdateStatistics = true});
    } catch (const std::exception&) {
        // The example is a convenience; a new list works without it.
        if (members.State() != CursorState::Browse)
            members.Cancel();
    }
}

void RemoveExampleMember()
{
    if (!gDatabaseProperties().ContainsExampleEntry)
        return;
    try {
        Table& members = dmQV().tblMain;
        bool removed = false;
        if (members.Locate({"Email"}, {QString(kExampleMemberAddress)}))
            // It was never a person, so it leaves no removed-list row, history or statistics behind.
            removed = RemoveCurrentMemberAndSubbedGroups(RemovedByAdministrator, "Removal of Example Member", false,
                                                         Now(), -1, false, false);
        // A filtered table may hide the example member, who then stays to be found later.
        if (removed || !members.Filtered())
            gDatabaseProperties().ContainsExampleEntry = false;
    } catch (const std::exception&) {
    }
}
