#include "incoming/web_form_wizard_settings.h"

#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "foundation/mail_processing_options.h"
#include "foundation/settings/database_settings.h"
#include "foundation/web_form_mapping.h"
#include "members/custom_fields.h"
#include "platform/program_state.h"
#include "requests/web_forms.h"
#include "sending/sending_profiles.h"

#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int kFirstOtherField = 6;        // Company
constexpr int kLastTickedOtherField = 14;  // Mobile
constexpr int kLastOtherField = 18;        // Language

}  // namespace

QList<THTMLFormField> DefaultWebFormOtherFields(const QStringList& labels, bool withCustomFields)
{
    QList<THTMLFormField> fields;
    for (int number = kFirstOtherField; number <= kLastOtherField; ++number) {
        const QString label = labels.value(number);
        fields.append({number, label, label, number <= kLastTickedOtherField});
    }
    if (!withCustomFields)
        return fields;
    LoadCustomFieldNames();
    for (const QString& name : CustomFieldNameList()) {
        const bool checkbox = GetCustomFieldType(name) == int(CustomFieldType::Checkbox);
        fields.append(
            {checkbox ? THTMLFormField::kCustomCheckboxField : THTMLFormField::kCustomField, name, name, false});
    }
    return fields;
}

WebFormWizardSettings DefaultWebFormWizardSettings()
{
    const TWebFormMapping& schema = Instance<TWebFormMapping>();
    WebFormWizardSettings settings;
    settings.Group = Instance<TDatabaseSettings>().GetDefaultGroup();
    settings.OtherFields = DefaultWebFormOtherFields(schema.Fields, schema.FormsCustomFields);
    settings.DestEmail = Instance<TSendingProfiles>().GetSenderAddress(SendingRole::Automated).GetAddress();
    settings.Subject = GetWebFormSubject(Instance<TWebFormProcessing>().WebFormSubjects);
    return settings;
}

bool LoadWebFormWizardSettings(const QString& fileName, WebFormWizardSettings& settings, QString& error)
{
    if (!QFileInfo::exists(fileName))
        return true;
    IniFile ini;
    ini.SetFileName(fileName);
    if (!ini.Reload()) {
        error = "Cannot read " + fileName;
        return false;
    }
    const WebFormWizardSettings defaults = settings;
    settings.FormWidth = IniReadInt(ini, "Settings", "FormWidth", defaults.FormWidth);
    settings.FormHeight = IniReadInt(ini, "Settings", "FormHeight", defaults.FormHeight);
    const int type = IniReadInt(ini, "Settings", "WebFormType", 0);
    settings.FormType = type >= 0 && type < kWebFormTypeCount ? WebFormType(type) : WebFormType::QuickSubscribe;
    settings.Group = ini.ReadString("Settings", "Group", defaults.Group);
    settings.GroupMode = WebFormGroupMode(std::clamp(IniReadInt(ini, "Settings", "InsertGroupField", 0), 0, 2));
    settings.NameMode = WebFormNameMode(std::clamp(IniReadInt(ini, "Settings", "InsertNameField", 2), 0, 2));
    for (THTMLFormField& field : settings.OtherFields) {
        const QString key = field.SettingsKey();
        field.Checked = IniReadBool(ini, "Fields", key + "_Checked", true);
        field.DisplayText = ini.ReadString("Fields", key + "_Display", field.InputName);
    }
    settings.Style = ini.ReadString("Settings", "Style", "Default");
    settings.Heading = ini.ReadString("Settings", "Heading", "Sign Up to Mailing List");
    settings.FormMail = ini.ReadString("Settings", "FormMail", "../cgi-bin/formmail.pl");
    settings.HiddenFields.clear();
    for (const QString& name : ini.ReadSection("FormMailFields"))
        settings.HiddenFields.append(name + "=" + ini.ReadString("FormMailFields", name));
    settings.DestEmail = ini.ReadString("Settings", "DestEmail", defaults.DestEmail);
    settings.Subject = ini.ReadString("Settings", "Subject", defaults.Subject);
    settings.Filename = ini.ReadString("Settings", "Filename");
    return true;
}

bool SaveWebFormWizardSettings(const QString& fileName, const WebFormWizardSettings& settings, QString& error)
{
    IniFile ini;
    ini.SetFileName(fileName);
    IniWriteInt(ini, "Settings", "FormWidth", settings.FormWidth);
    IniWriteInt(ini, "Settings", "FormHeight", settings.FormHeight);
    IniWriteInt(ini, "Settings", "WebFormType", int(settings.FormType));
    ini.WriteString("Settings", "Group", settings.Group);
    IniWriteInt(ini, "Settings", "InsertGroupField", int(settings.GroupMode));
    IniWriteInt(ini, "Settings", "InsertNameField", int(settings.NameMode));
    ini.WriteString("Settings", "Style", settings.Style);
    ini.WriteString("Settings", "Heading", settings.Heading);
    ini.WriteString("Settings", "FormMail", settings.FormMail);
    ini.WriteString("Settings", "DestEmail", settings.DestEmail);
    ini.WriteString("Settings", "Subject", settings.Subject);
    ini.WriteString("Settings", "Filename", settings.Filename);
    for (const THTMLFormField& field : settings.OtherFields) {
        const QString key = field.SettingsKey();
        IniWriteBool(ini, "Fields", key + "_Checked", field.Checked);
        ini.WriteString("Fields", key + "_Display", field.DisplayText);
    }
    for (const QString& line : settings.HiddenFields) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            ini.WriteString("FormMailFields", line.left(equals), line.mid(equals + 1));
    }
    if (!ini.UpdateFile()) {
        error = "Cannot write " + fileName;
        return false;
    }
    return true;
}
