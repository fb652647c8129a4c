#include "members/custom_fields.h"

#include "database/data_module.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "members/member_host.h"
#include "members/member_values.h"
#include "platform/clock.h"
#include "platform/program_state.h"

namespace {

const QString kDeletedMark = " (Deleted)";

TCustomFieldNameCache& Cache()
{
    return Instance<TCustomFieldNameCache>();
}

QString DatabasePath()
{
    return dmQV().DBQV.IsOpen() ? dmQV().DBQV.Folder() : QString();
}

bool CacheValid()
{
    return Cache().ID >= 1 && Cache().DatabasePath == DatabasePath();
}

void RememberField(const QString& name, int fieldId, bool deleted)
{
    Cache() = {.Name = name, .ID = fieldId, .DatabasePath = DatabasePath(), .Deleted = deleted};
}

/// The definitions unfiltered and in name order, as every look-up by name expects them.
Table& ResetCustomFieldList()
{
    Table& fields = dmQV().tblCustomFieldList;
    fields.SetFiltered(false);
    if (fields.IndexName() != "ByName")
        fields.SetIndexName("ByName");
    return fields;
}

bool CurrentDefinitionIsDeleted(const Table& fields)
{
    return fields.Get(CustomField::Deleted) || fields.Get(CustomField::Name).endsWith(kDeletedMark);
}

/// The value row of a member's field becomes the current row of the value cursor.
bool LocateCustomFieldValue(int memberId, int fieldId)
{
    Table& values = dmQV().tblAssignedCustomFields;
    values.SetFiltered(false);
    return values.Locate({"UserID", "FieldID"}, {memberId, fieldId});
}

double ValueAsNumber(CustomFieldType type, const QString& value)
{
    switch (type) {
    case CustomFieldType::Text:
    case CustomFieldType::Checkbox: return kNoCustomNumber;
    case CustomFieldType::Date: {
        const std::optional<DateTime> date = ReadDateText(value);
        return date ? date->Days() : kNoCustomNumber;
    }
    case CustomFieldType::Number: break;
    }
    return TextToFloatDef(value, kNoCustomNumber);
}

QString ReplacedValue(const QString& old, const QString& value, int flags, const QString& searchText)
{
    const bool caseSensitive = flags & kReplaceCaseSensitive;
    if (flags & kReplaceWholeValue) {
        const bool same = caseSensitive ? old == searchText : SameText(old, searchText);
        return same ? value : old;
    }
    return ReplaceAllText(old, searchText, value, caseSensitive);
}

/// Set mode: TODAY codes for dates, "+n" and "-n" for numbers, anything else as given.
QString SetValue(CustomFieldType type, const QString& old, const QString& value)
{
    if (type == CustomFieldType::Date && IsTodayCode(value))
        return ShortDateText(TodayCodeToDate(value));
    if (type == CustomFieldType::Number && (value.startsWith(u'+') || value.startsWith(u'-'))) {
        const qint64 change = ReadWholeNumber(value.mid(1).trimmed());
        // The stored number, not ValueFlo: that holds the no-number mark for a text that could not be read.
        const double current = TextToFloatDef(old, 0);
        return FloatText(value.front() == u'+' ? current + double(change) : current - double(change));
    }
    return value;
}

void SetCustomFieldValueOfCurrentMember(int fieldId, CustomFieldType type, const QString& value, bool replaceMode,
                                        int flags, const QString& searchText)
{
    const int memberId = dmQV().tblMain.Get(Member::Index);
    Table& values = dmQV().tblAssignedCustomFields;
    const bool exists = LocateCustomFieldValue(memberId, fieldId);
    const QString old = exists ? values.Get(CustomValue::Value) : QString();

    QString newValue;
    if (replaceMode) {
        newValue = ReplacedValue(old, value, flags, searchText);
        if (newValue == old)
            return;
    } else {
        newValue = SetValue(type, old, value);
    }

    try {
        if (newValue.isEmpty()) {
            if (exists)
                values.Delete();
            return;
        }
        const DateTime now = Now();
        if (exists) {
            values.Edit();
        } else {
            values.Append();
            values.Set(CustomValue::InsertionDate, now);
            values.Set(CustomValue::UserID, memberId);
            values.Set(CustomValue::FieldID, fieldId);
        }
        values.Set(CustomValue::EditDate, now);
        values.Set(CustomValue::Value, newValue);
        values.Set(CustomValue::ValueStr, newValue);
        values.Set(CustomValue::ValueFlo, ValueAsNumber(type, newValue));
        values.Post();
    } catch (const std::exception& error) {
        if (values.State() != CursorState::Browse)
            values.Cancel();
        throw EError(Format("Error encountered setting the custom field: %s", ErrorText(error)));
    }
}

int DefinitionCount()
{
    return static_cast<int>(dmQV().tblCustomFieldList.RecordCount());
}

}  // namespace

QString GetCustomFieldTypeName(int type)
{
    switch (CustomFieldType(type)) {
    case CustomFieldType::Text: return "Text";
    case CustomFieldType::Number: return "Number";
    case CustomFieldType::Date: return "Date";
    case CustomFieldType::Checkbox: return "Checkbox";
    }
    return {};
}

int GetCustomFieldTypeImageIndex(int type)
{
    switch (CustomFieldType(type)) {
    case CustomFieldType::Text: return 201;
    case CustomFieldType::Number: return 203;
    case CustomFieldType::Date: return 202;
    case CustomFieldType::Checkbox: return 134;
    }
    return -1;
}

QStringList& CustomFieldNameList()
{
    return Instance<CustomFieldNames>().Names;
}

int GetCustomFieldID(const QString& name, bool showMessage, bool useCache, bool includeDeleted)
{
    const QString wanted = TrimAll(name, true);
    Table& fields = dmQV().tblCustomFieldList;
    if (wanted.isEmpty() || !fields.Active())
        return -1;
    ResetCustomFieldList();
    // A cached deleted field answers only by its ID: by name it would be found though deleted fields were not asked.
    if (useCache && CacheValid() && !Cache().Deleted && Cache().Name == wanted)
        return Cache().ID;

    bool found = !fields.IsEmpty() && SameText(fields.Get(CustomField::Name), wanted);
    if (!found)
        found = fields.Locate({"Name"}, {wanted});
    if (!found && includeDeleted)
        found = fields.Locate({"Name"}, {wanted + kDeletedMark});
    if (found) {
        const int fieldId = fields.Get(CustomField::Index);
        RememberField(fields.Get(CustomField::Name), fieldId, CurrentDefinitionIsDeleted(fields));
        return fieldId;
    }
    if (showMessage)
        ShowError(Format("The Custom Field \"%s\" could not be found", wanted));
    return -1;
}

bool CustomFieldExists(const QString& name)
{
    return GetCustomFieldID(name, false, true, false) > 0;
}

QString GetCustomFieldName(int fieldId, bool useCache)
{
    if (useCache && CacheValid() && Cache().ID == fieldId)
        return RemoveText(Cache().Name, kDeletedMark);
    Table& fields = dmQV().tblCustomFieldList;
    if (!fields.Active() || fieldId <= 0)
        return {};
    fields.SetFiltered(false);
    if (!fields.FindId(fieldId))
        return {};
    const QString name = RemoveText(fields.Get(CustomField::Name), kDeletedMark);
    RememberField(name, fieldId, CurrentDefinitionIsDeleted(fields));
    return name;
}

int GetCustomFieldType(const QString& name)
{
    const QString wanted = TrimAll(name, true);
    Table& fields = dmQV().tblCustomFieldList;
    if (wanted.isEmpty() || !fields.Active())
        return -1;
    ResetCustomFieldList();
    if ((fields.IsEmpty() || !SameText(fields.Get(CustomField::Name), wanted)) && !fields.Locate({"Name"}, {wanted}))
        return -1;
    RememberField(fields.Get(CustomField::Name), fields.Get(CustomField::Index), CurrentDefinitionIsDeleted(fields));
    return fields.Get(CustomField::Type);
}

int GetCustomFieldTypeByID(int fieldId)
{
    Table& fields = dmQV().tblCustomFieldList;
    if (fieldId <= 0 || !fields.Active())
        return -1;
    ResetCustomFieldList();
    if (!fields.FindId(fieldId))
        return -1;
    RememberField(fields.Get(CustomField::Name), fieldId, CurrentDefinitionIsDeleted(fields));
    return fields.Get(CustomField::Type);
}

void LoadCustomFieldNames()
{
    QStringList& names = CustomFieldNameList();
    if (!names.isEmpty() && !names.front().isEmpty())
        return;
    names.clear();
    try {
        const Table& fields = dmQV().tblCustomFieldList;
        if (!fields.Active())
            return;
        // A cursor of its own, so that the definitions cursor keeps its row.
        Table list(dmQV().DBQV, "qvn_cust");
        list.Open();
        list.SetIndexName("ByName");
        for (list.First(); !list.Eof(); list.Next()) {
            const QString name = list.Get(CustomField::Name);
            if (!name.isEmpty() && !CurrentDefinitionIsDeleted(list))
                names << name;
        }
    } catch (const std::exception& error) {
        AddToDebugLog("LoadCustomFieldNames", "Error: %s", ErrorText(error));
    }
}

void ClearCustomFieldCache()
{
    CustomFieldNameList().clear();
    Cache() = {};
}

bool IsLegacyCustomFieldsField(const QString& name)
{
    return SameText(name, u"CustomFields");
}

bool GetACustomFieldOfCurrentMember(int memberId, int fieldId, QString& value, bool showErrors)
{
    value.clear();
    if (fieldId <= 0)
        return false;
    if (showErrors)
        AddToDebugLog("GetACustomFieldOfCurrentMember", "Field ID: %d", fieldId);
    bool found = false;
    try {
        found = LocateCustomFieldValue(memberId, fieldId);
        if (found)
            value = dmQV().tblAssignedCustomFields.Get(CustomValue::Value);
    } catch (const std::exception&) {
        found = false;
        if (showErrors)
            ShowWarning("An error was encountered retrieving your custom field");
    }
    AddToDebugLog("GetACustomFieldOfCurrentMember", "Value: %s", value);
    return found;
}

bool GetCustomFieldOfCurrentMemberByID(int fieldId, QString& value, bool showErrors)
{
    return GetACustomFieldOfCurrentMember(dmQV().tblMain.Get(Member::Index), fieldId, value, showErrors);
}

bool GetCustomFieldOfCurrentMemberByName(const QString& name, QString& value, bool showErrors)
{
    return GetCustomFieldOfMemberByName(dmQV().tblMain.Get(Member::Index), name, value, showErrors);
}

bool GetCustomFieldOfMemberByName(int memberId, const QString& name, QString& value, bool showErrors)
{
    int fieldId = GetCustomFieldID(name, false, true, false);
    if (fieldId < 1)
        fieldId = GetCustomFieldID(QString(name).replace(u' ', u'_'), false, true, false);
    if (fieldId < 1) {
        value.clear();
        return false;
    }
    return GetACustomFieldOfCurrentMember(memberId, fieldId, value, showErrors);
}

QString GetCustomFieldValueOfMember(int memberId, const QString& name)
{
    QString value;
    GetCustomFieldOfMemberByName(memberId, name, value, false);
    return value;
}

QString GetCustomFieldValueOfCurrentMember(const QString& name)
{
    return GetCustomFieldValueOfMember(dmQV().tblMain.Get(Member::Index), name);
}

void SetCustomFieldOfCurrentMember(const QString& name, const QString& value, bool replaceMode, int flags,
                                   const QString& searchText)
{
    int fieldId = GetCustomFieldID(name, false, false, false);
    if (fieldId < 1) {
        fieldId = CreateCustomField(name, CustomFieldType::Text, {});
        if (fieldId < 1)
            throw EError(Format("Error encountered setting the custom field: %s", name));
        MemberLayerHost().CustomFieldsChanged();
    }
    const int type = GetCustomFieldTypeByID(fieldId);
    SetCustomFieldValueOfCurrentMember(fieldId, static_cast<CustomFieldType>(type < 0 ? 0 : type), value, replaceMode,
                                       flags, searchText);
}

bool SetCustomFieldsOfCurrentMember(const QStringList& names, const QStringList* values, bool clearOthers)
{
    try {
        if (clearOthers) {
            DeleteCustomFieldValuesOfMember(dmQV().tblMain.Get(Member::Index));
            if (names.isEmpty())
                return true;
        }
        const int definitionsBefore = DefinitionCount();
        for (qsizetype i = 0; i < names.size(); ++i) {
            QString name = names[i], value;
            if (values) {
                value = i < values->size() ? values->at(i) : QString();
            } else {
                const SplitText parts = SplitAtText(names[i], u"=");
                name = parts.Before;
                value = parts.After;
            }
            if (value.isEmpty())
                continue;
            SetCustomFieldOfCurrentMember(name, DecodeLineBreaksOf(value));
        }
        if (DefinitionCount() != definitionsBefore)
            MemberLayerHost().CustomFieldsChanged();
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("SetCustomFieldsOfCurrentMember", "Error: %s", ErrorText(error));
        ShowWarning("Error encountered writing your custom fields");
        return false;
    }
}

bool GetCustomFieldsOfCurrentMember(QStringList& lines)
{
    lines.clear();
    try {
        Table& values = dmQV().tblAssignedCustomFields;
        values.SetFilter(Format("%s=%d", QString("\"UserID\""), dmQV().tblMain.Get(Member::Index)));
        values.SetFiltered(true);
        for (values.First(); !values.Eof(); values.Next())
            lines << GetCustomFieldName(values.Get(CustomValue::FieldID), true) + "=" +
                         EncodeLineBreaksOf(values.Get(CustomValue::Value));
        return true;
    } catch (const std::exception& error) {
        ShowWarning("Unable to retrieve custom fields of member: " + ErrorText(error));
        return false;
    }
}

QString GetCustomFieldsTextOfCurrentMember()
{
    QStringList lines;
    GetCustomFieldsOfCurrentMember(lines);
    return lines.join("\r\n");
}

void DeleteCustomFieldOfCurrentMember(const QString& name)
{
    const int fieldId = GetCustomFieldID(name, false, true, false);
    if (fieldId > 0 && LocateCustomFieldValue(dmQV().tblMain.Get(Member::Index), fieldId))
        dmQV().tblAssignedCustomFields.Delete();
}

void DeleteCustomFieldValuesOfMember(int memberId)
{
    dmQV().tblAssignedCustomFields.SetFiltered(false);
    // One prepared statement through the member's index: this runs for every member of a bulk removal.
    dmQV().DBQV.Execute("DELETE FROM \"qvn_clnk\" WHERE \"UserID\" = ?", {memberId});
}

int CreateCustomField(const QString& name, CustomFieldType type, const QString& description)
{
    try {
        const int existing = GetCustomFieldID(name, false, true, false);
        if (existing > 0)
            return existing;
        Table& fields = dmQV().tblCustomFieldList;
        fields.Append();
        fields.Set(CustomField::Name, TrimAll(name, true));
        fields.Set(CustomField::Type, static_cast<int>(type));
        fields.Set(CustomField::CategoryIndex, 0);
        fields.Set(CustomField::Description, description);
        fields.Set(CustomField::CreationDate, Now());
        fields.Set(CustomField::Deleted, false);
        fields.Set(CustomField::Locked, false);
        fields.Post();
        return static_cast<int>(fields.LastInsertId());
    } catch (const std::exception& error) {
        if (dmQV().tblCustomFieldList.State() == CursorState::Insert)
            dmQV().tblCustomFieldList.Cancel();
        ShowError("An error was encountered creating your custom field: " + ErrorText(error));
        return -1;
    }
}

void DeleteCustomField(int fieldId)
{
    try {
        Table& fields = dmQV().tblCustomFieldList;
        fields.SetFiltered(false);
        if (!fields.FindId(fieldId))
            throw EError("Cannot locate field");
        bool valuesDeleted = true;
        try {
            dmQV().DBQV.Execute("DELETE FROM \"qvn_clnk\" WHERE \"FieldID\" = ?", {fieldId});
        } catch (const std::exception& error) {
            AddToDebugLog("DeleteCustomField", "Error: %s", ErrorText(error));
            valuesDeleted = false;
        }
        if (valuesDeleted)
            fields.Delete();
        else
            MarkCustomFieldDeleted();
        ClearCustomFieldCache();
    } catch (const std::exception& error) {
        ShowError("Error encountered deleting your custom field: " + ErrorText(error));
    }
}

void MarkCustomFieldDeleted()
{
    Table& fields = dmQV().tblCustomFieldList;
    fields.Edit();
    const QString name = fields.Get(CustomField::Name);
    if (!name.contains(kDeletedMark))
        fields.Set(CustomField::Name, name + kDeletedMark);
    fields.Set(CustomField::Deleted, true);
    fields.Post();
}

bool IsValidCustomFieldName(const QString& name)
{
    if (ContainsAnyChar(name, u"=\"%'")) {
        ShowInformation(Format("The field \"%s\" is not valid and could not be added.\r\n\r\nField names cannot "
                               "contain the following characters: = \" %% '",
                               name));
        return false;
    }
    return true;
}

QString DecodeLineBreaksOf(const QString& text, bool html)
{
    return QString(text).replace(u'|', html ? QString("<BR>") : QString("\r\n"));
}

QString EncodeLineBreaksOf(const QString& text)
{
    QString result = text;
    result.replace("\r\n", "|");
    result.replace(u'\n', u'|');
    result.replace(u'\r', u'|');
    return result;
}

namespace {

void AddCustomFieldGridRow(CustomFieldGrid& grid, const QString& name, const QString& value, bool keepExisting)
{
    const QString encoded = EncodeLineBreaksOf(value);
    for (QStringList& row : grid.Rows)
        if (!row.isEmpty() && row[0] == name) {
            if (!(keepExisting && row.value(1).size() > 0))
                row = {name, encoded};
            return;
        }
    if (grid.Rows.size() == 1 && grid.Rows[0].value(0).isEmpty())
        grid.Rows[0] = {name, encoded};
    else
        grid.Rows.append({name, encoded});
}

}  // namespace

void FillCustomFieldGrid(CustomFieldGrid& grid, bool keepExisting)
{
    if (!keepExisting)
        grid.Rows = {{QString(), QString()}};
    try {
        Table list(dmQV().DBQV, "qvn_cust");
        list.Open();
        list.SetIndexName("ByName");
        const int memberId = dmQV().tblMain.Get(Member::Index);
        for (list.First(); !list.Eof(); list.Next()) {
            if (CurrentDefinitionIsDeleted(list))
                continue;
            QString value;
            GetACustomFieldOfCurrentMember(memberId, list.Get(CustomField::Index), value, false);
            AddCustomFieldGridRow(grid, list.Get(CustomField::Name), value, keepExisting);
        }
    } catch (const std::exception&) {
        ShowWarning("An error was encountered retrieving your custom fields");
    }
}

bool EditCustomFieldGridValue(CustomFieldGrid& grid, const QString& caption, bool datesAsDates)
{
    if (grid.SelectedRow < 0 || grid.SelectedRow >= grid.Rows.size()) {
        Beep();
        return false;
    }
    try {
        QStringList& row = grid.Rows[grid.SelectedRow];
        const QString name = row.value(0);
        const QString value = DecodeLineBreaksOf(row.value(1));
        const bool asDate = datesAsDates && GetCustomFieldType(name) == int(CustomFieldType::Date);
        const std::optional<QString> edited =
            PromptForText({.Caption = caption,
                           .Label = Format(asDate ? "Select date for \"%s\"" : "Specify a value for \"%s\"", name),
                           .Text = value});
        if (!edited)
            return false;
        const QString encoded = EncodeLineBreaksOf(*edited);
        row = {name, encoded};
        if (grid.OnSetEditText)
            grid.OnSetEditText(1, grid.SelectedRow, encoded);
        return true;
    } catch (const std::exception&) {
        ShowWarning("An error was encountered editing the selected field.");
        return false;
    }
}
