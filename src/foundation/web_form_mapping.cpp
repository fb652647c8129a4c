#include "foundation/web_form_mapping.h"

#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/foundation_host.h"
#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "foundation/mail_processing_options.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "foundation/splash_screen.h"
#include "foundation/string_lists.h"
#include "foundation/text.h"
#include "platform/program_state.h"

#include <QFileInfo>

namespace {

const QString kDefaultDelimiter = ":";

// A blank at either end of an INI value does not survive, so the delimiter is stored with carets for blanks.
QString StoredDelimiter(const QString& delimiter)
{
    return ReplaceChar(delimiter, ' ', '^');
}

QString ReadDelimiter(const IniFile& ini)
{
    return ReplaceChar(ini.ReadString("Settings", "FormsFieldDelimiter", kDefaultDelimiter), '^', ' ');
}

QString WebFormsListFile()
{
    return GetSettingsFolder() + "WebForms.ddt";
}

QString SchemaFile(const QString& name)
{
    return WebFormSchemaFolder() + name + ".ini";
}

bool IsDefaultName(const QString& name)
{
    return name.isEmpty() || SameText(name, TWebFormMapping::kDefaultSchemaName);
}

IniFile ReadIni(const QString& path)
{
    IniFile ini;
    ini.SetFileName(path);
    if (!ini.Reload())
        throw EError(Format("The file %s cannot be read.", path));
    return ini;
}

void WriteIni(const IniFile& ini)
{
    if (!ini.UpdateFile())
        throw EError(Format("The file %s cannot be written.", ini.FileName()));
}

}  // namespace

QString WebFormSchemaFolder()
{
    return GetSettingsFolder() + "WebFormSchemas/";
}

const QStringList& TWebFormMapping::BuiltInFields()
{
    static const QStringList fields{"Action",  "E-mail", "Group",    "Full Name", "First Name", "Last Name", "Company",
                                    "Address", "City",   "State",    "Zip",       "Country",    "Phone",     "Fax",
                                    "Mobile",  "Title",  "Birthday", "Sex",       "Language:"};
    return fields;
}

void TWebFormMapping::SetSchemaName(const QString& name)
{
    const QString selected = IsDefaultName(name) ? kDefaultSchemaName : name;
    if (selected == m_schemaName)
        return;
    m_schemaName = selected;
    Load();
}

bool TWebFormMapping::IsDefaultSchema() const
{
    return IsDefaultName(m_schemaName);
}

QString TWebFormMapping::GetFieldDelimiter() const
{
    return FieldDelimiter.isEmpty() ? kDefaultDelimiter : FieldDelimiter;
}

QString TWebFormMapping::GetDisplayName() const
{
    return IsDefaultSchema() ? kDefaultSchemaName : DisplayName;
}

void TWebFormMapping::Load()
{
    AddToDebugLog("Load", "Loading Schema: %s", m_schemaName);
    try {
        const QString path = SchemaFile(m_schemaName);
        if (!IsDefaultSchema() && FileExistsSafe(path))
            LoadNamed(path);
        else
            LoadDefault();
        if (Fields.size() <= 1)
            Fields = BuiltInFields();
    } catch (const std::exception& error) {
        AddToDebugLog("Load", "Schema read Error: %s", error);
        ShowWarning("Error encountered loading your web form schema: " + ErrorText(error));
    }
}

void TWebFormMapping::LoadNamed(const QString& path)
{
    AddToDebugLog("Load", "Loading from filename: %s", path);
    const IniFile ini = ReadIni(path);
    TreatMultipleSpacesAsDelimiters = IniReadBool(ini, "Settings", "TreatMultipleSpacesAsDelimitersInWebForms", false);
    FormsCustomFields = IniReadBool(ini, "Settings", "FormsCustomFields", false);
    FieldDelimiter = ReadDelimiter(ini);
    DisplayName = ini.ReadString("Settings", "DisplayName");
    // Every value of the section in file order, whatever its key: files edited by hand number them freely.
    Fields.clear();
    for (const QString& key : ini.ReadSection("Fields"))
        Fields.append(ini.ReadString("Fields", key));
}

void TWebFormMapping::LoadDefault()
{
    AddToDebugLog("Load", "Loading from default");
    if (FileExistsSafe(WebFormsListFile())) {
        QStringList fields;
        if (!LoadListFromFile(fields, WebFormsListFile()))
            throw EError(Format("The file %s cannot be read.", WebFormsListFile()));
        Fields = fields;
    }
    const IniFile settings = ReadIni(GetSettingsIniFileName());
    TreatMultipleSpacesAsDelimiters =
        IniReadBool(settings, "MessageChecking", "TreatMultipleSpacesAsDelimitersInWebForms", false);
    FormsCustomFields = IniReadBool(settings, "Settings", "FormsCustomFields", false);
    FieldDelimiter = ReadDelimiter(settings);
    DisplayName.clear();

    const bool olderForm = !settings.ReadString("Settings", "FormsCustomFieldsDelimiter").isEmpty() &&
                           settings.ReadString("Settings", "FormsFieldDelimiter").isEmpty() && !Fields.isEmpty();
    if (olderForm) {
        HideSplashScreen();
        UpgradeFieldDelimiter(Instance<TWebFormProcessing>().ProcessWebForms);
    }
}

bool TWebFormMapping::SaveChanges()
{
    AddToDebugLog("SaveChanges", "Saving Schema: %s", m_schemaName);
    bool saved = true;
    try {
        if (m_schemaName.isEmpty())
            throw EError("Schema not initialized");
        if (IsDefaultSchema())
            SaveDefault();
        else
            SaveNamed();
    } catch (const std::exception& error) {
        AddToDebugLog("SaveChanges", "Schema Write Error: %s", error);
        ShowWarning("Error encountered writing your web form schema: " + ErrorText(error));
        saved = false;
    }
    Foundation().ClearSchemaNameCache();
    return saved;
}

void TWebFormMapping::SaveDefault()
{
    AddToDebugLog("SaveChanges", "Saving as default");
    if (!SaveListToFile(Fields, WebFormsListFile()))
        throw EError(Format("The file %s cannot be written.", WebFormsListFile()));
    IniFile settings = ReadIni(GetSettingsIniFileName());
    settings.WriteString("Settings", "FormsFieldDelimiter", StoredDelimiter(GetFieldDelimiter()));
    IniWriteBool(settings, "Settings", "FormsCustomFields", FormsCustomFields);
    IniWriteBool(settings, "MessageChecking", "TreatMultipleSpacesAsDelimitersInWebForms",
                 TreatMultipleSpacesAsDelimiters);
    WriteIni(settings);
}

void TWebFormMapping::SaveNamed()
{
    const QString folder = WebFormSchemaFolder();
    if (!ForceFolder(folder))
        throw EError("Cannot create folder: " + folder);
    const QString path = SchemaFile(m_schemaName);
    AddToDebugLog("SaveChanges", "Saving to filename: %s", path);
    IniFile ini = ReadIni(path);
    ini.WriteString("Settings", "FormsFieldDelimiter", StoredDelimiter(GetFieldDelimiter()));
    IniWriteBool(ini, "Settings", "FormsCustomFields", FormsCustomFields);
    IniWriteBool(ini, "Settings", "TreatMultipleSpacesAsDelimitersInWebForms", TreatMultipleSpacesAsDelimiters);
    ini.WriteString("Settings", "DisplayName", GetDisplayName());
    ini.EraseSection("Fields");
    for (qsizetype i = 0; i < Fields.size(); ++i)
        ini.WriteString("Fields", "Field_" + QString::number(i + 1), Fields[i]);
    WriteIni(ini);
}

QString TWebFormMapping::LookupSchemaDisplayName(const QString& name)
{
    if (IsDefaultName(name))
        return {};
    try {
        const QString path = SchemaFile(name);
        if (!FileExistsSafe(path))
            return {};
        return ReadIni(path).ReadString("Settings", "DisplayName");
    } catch (const std::exception& error) {
        AddToDebugLog("LookupSchemaDisplayName", "Schema read Error: %s", error);
        return {};
    }
}

QString TWebFormMapping::NewSchemaName()
{
    return QFileInfo(UniqueFileName(WebFormSchemaFolder() + "Schema.ini", "_", 2)).completeBaseName();
}

void TWebFormMapping::UpgradeFieldDelimiter(bool reportFailure)
{
    QChar delimiterChar;
    for (const QString& name : std::as_const(Fields)) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('%'))
            continue;
        if (!trimmed.back().isLetterOrNumber()) {
            delimiterChar = trimmed.back();
            // Whatever followed the delimiter belongs to it: "Name: " gives ": ".
            FieldDelimiter = delimiterChar + name.mid(name.indexOf(delimiterChar) + 1);
            break;
        }
    }
    if (delimiterChar.isNull()) {
        if (reportFailure)
            ShowError("Your web form processing settings could not be updated.  You will need to check them under "
                      "File > Options, Email Processing, Web Forms.");
        return;
    }
    const QString strip = QString(' ') + delimiterChar;
    for (QString& name : Fields)
        name = TrimCharsRight(name, strip);
    ShowInformation("Your web form processing settings have been updated.  We recommend you check them under File > "
                    "Options, Email Processing, Web Forms.");
}
