#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The HTML of the web forms that the list owner puts on a web site. A form posts its fields to a form-mail script
// on the web server, which mails them to the list; there the submission is read by the labels of the web-form
// schema (requests/web_forms.h). So every input is named after the schema's label of its field, and hidden fields
// carry the action and, where the member does not choose one, the group.
//
// The form is written line by line, as a person would lay it out in a page of their own: upper-case tags, CR LF
// line ends and two blanks for each level. Every text that comes from the user, the schema or the list (headings,
// labels, names, values, options) is escaped, so that a quote or "<" in it can neither break the page nor change
// the name under which a field posts.

/// The kinds of form, in the order of the wizard's list; the number is stored.
enum class WebFormType {
    QuickSubscribe = 0,
    FullSubscribe = 1,
    Unsubscribe = 2,
    UpdateEmailAddress = 3,
    UpdateDetails = 4,
    UpdateGroupMembership = 5,
    SubscriptionInformation = 6,
};
inline constexpr int kWebFormTypeCount = 7;

struct WebFormTypeInfo {
    const char* Title;
    const char* Description;
    int ImageIndex;  ///< Of the main window's small toolbar pictures.
    const char* DefaultHeading;
};
const std::array<WebFormTypeInfo, kWebFormTypeCount>& WebFormTypes();
/// The title and description of a type number; "ERROR!" for a number outside the list.
QString WebFormTypeTitle(int type);
QString WebFormTypeDescription(int type);

/// Whether the form asks for a group, and how. Stored as these numbers.
enum class WebFormGroupMode { Fixed = 0, OneGroup = 1, SeveralGroups = 2 };
/// Whether the form asks for a name, and how. Stored as these numbers.
enum class WebFormNameMode { None = 0, FirstAndLast = 1, FullName = 2 };

/// A field of the full forms beyond address, name and group.
struct THTMLFormField {
    static constexpr int kCustomField = 100;
    static constexpr int kCustomCheckboxField = 110;

    int FieldNumber = 0;  ///< Of the schema's fields; kCustomField or kCustomCheckboxField for a custom field.
    QString InputName;    ///< The schema's label, or the custom field's name.
    QString DisplayText;  ///< What the form shows beside it.
    bool Checked = false;

    bool IsCustom() const { return FieldNumber >= kCustomField; }
    /// What the settings file stores it under: the number, or a custom field's name.
    QString SettingsKey() const { return IsCustom() ? InputName : QString::number(FieldNumber); }
};

/// Everything that the wizard lets the user choose.
struct WebFormWizardSettings {
    int FormWidth = 0, FormHeight = 0;  ///< 0: the window's designed size.
    WebFormType FormType = WebFormType::QuickSubscribe;
    QString Group;  ///< The fixed group, sent hidden when the form does not ask for one.
    WebFormGroupMode GroupMode = WebFormGroupMode::Fixed;
    WebFormNameMode NameMode = WebFormNameMode::FullName;
    QList<THTMLFormField> OtherFields;  ///< In the order that the form shows them.
    QString Style = "Default";          ///< A style sheet of the shipped styles, without ".css"; empty for none.
    QString Heading = "Sign Up to Mailing List";
    QString FormMail = "../cgi-bin/formmail.pl";
    QStringList HiddenFields{"subject=%SUBJECT%", "recipient=%EMAIL%", "Verbosity=Normal"};
    QString DestEmail;  ///< Replaces "%EMAIL%" in the hidden fields.
    QString Subject;    ///< Replaces "%SUBJECT%" in the hidden fields.
    QString Filename;   ///< The last file saved.
};

/// What the form takes from the list and the program.
struct WebFormSources {
    QStringList Labels;  ///< The schema's labels, one for each standard field.
    QStringList Countries;
    QStringList Languages;
    QString SelectedLanguage;  ///< The acknowledgement language.
    QStringList GroupNames;
    QString DefaultGroup;
    QString WebsiteUrl;  ///< The maker's; empty leaves the address out.
};
/// The labels of the program's current schema, its lists and groups.
WebFormSources CurrentWebFormSources();

struct WebFormPage {
    bool WholePage = false;  ///< With head and body; else only the form, to paste into a page.
    bool Preview = false;    ///< For the wizard's own view: long lists are cut short.
    QString StyleSheet;      ///< The address that the page links; empty when no style is chosen.
};

QString BuildWebFormHTML(const WebFormWizardSettings& settings, const WebFormSources& sources, const WebFormPage& page);

/// The value of the hidden action field.
QString WebFormActionValue(const WebFormWizardSettings& settings);
/// Whether the form has a box in which the member chooses groups.
bool WebFormAsksForGroup(const WebFormWizardSettings& settings);
/// The hidden fields as the form writes them: name and value, placeholders filled in.
struct WebFormHiddenField {
    QString Name;
    QString Value;
};
QList<WebFormHiddenField> WebFormHiddenFields(const WebFormWizardSettings& settings);

/// The folder of the shipped style sheets, and the names of its sheets without extension, sorted; false when the
/// folder cannot be read.
QString WebFormStylesFolder();
bool WebFormStyleNames(QStringList& names);
/// The full path of a style's sheet; empty for no style.
QString WebFormStyleSheetPath(const QString& style);

/// Writes the whole page to the file, with the style's sheet copied beside it as "Styles.css" and linked; when the
/// copy fails the page links the sheet in the program's folder. False, with the reason, when the file cannot be
/// written.
bool SaveWebFormFile(const WebFormWizardSettings& settings, const WebFormSources& sources, const QString& fileName,
                     QString& error);
