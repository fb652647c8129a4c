#include "incoming/web_form_html.h"

#include "foundation/country_list.h"
#include "foundation/languages.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/web_form_mapping.h"
#include "members/group_names.h"
#include "platform/build_settings.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "requests/web_forms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

using T = WebFormType;

constexpr int kInputWidth = 196;
constexpr int kInputSize = 200;
constexpr int kGroupListRows = 10;
constexpr char kSubmit[] = R"(<DIV ALIGN="RIGHT"><input type="submit" value="Submit"></DIV>)";
constexpr char kNotFilled[] = "(Not filled during Preview)";

QString Esc(const QString& text)
{
    return text.toHtmlEscaped();
}

/// The lines of the page, each indented by its level and ended with CR LF.
class HtmlLines {
public:
    void Add(int level, const QString& line) { m_text += QString(level * 2, u' ') + line + QStringLiteral("\r\n"); }
    void Empty() { m_text += u"\r\n"; }
    QString Text() const { return m_text; }

private:
    QString m_text;
};

/// One row of the table: a label, a control, and whether it carries the Submit button.
struct FieldRow {
    QString Label;
    QString Control;
    bool GroupList = false;  ///< A list of several groups: its label at the top, the button at the bottom.
    bool CarriesSubmit = false;
};

QString Label(int field, const WebFormSources& sources, const char* fallback = nullptr)
{
    const QString label = sources.Labels.value(field);
    return label.isEmpty() && fallback ? QString(fallback) : label;
}

QString TextInput(const QString& name)
{
    return QString(R"(<input name="%1" style="WIDTH: %2px" size="%3">)")
        .arg(Esc(name))
        .arg(kInputWidth)
        .arg(kInputSize);
}

struct ListOption {
    QString Text;
    bool Selected = false;
};

QString SelectList(const QString& name, const QList<ListOption>& options, bool multiple = false)
{
    QString html = multiple ? QString(R"(<Select name="%1" style="WIDTH: %2px" Multiple Size="%3">)")
                                  .arg(Esc(name))
                                  .arg(kInputWidth)
                                  .arg(kGroupListRows)
                            : QString(R"(<Select name="%1" style="WIDTH: %2px">)").arg(Esc(name)).arg(kInputWidth);
    html += u"\r\n";
    for (const ListOption& option : options)
        html += QString(option.Selected ? "      <option selected>%1</option>" : "      <option>%1</option>")
                    .arg(Esc(option.Text)) +
                QStringLiteral("\r\n");
    return html + "    </Select>";
}

/// The options of a list with one of them selected; the preview holds only the selected one.
QList<ListOption> OptionsOf(const QStringList& items, const QString& selected, bool preview)
{
    if (preview)
        return {{selected, true}, {kNotFilled, false}};
    QList<ListOption> options;
    for (const QString& item : items)
        options.append({item, item.compare(selected, Qt::CaseInsensitive) == 0});
    return options;
}

QString GroupListControl(const WebFormWizardSettings& settings, const WebFormSources& sources, bool preview)
{
    const QString name = Label(int(WebFormField::Group), sources, "Group");
    if (settings.GroupMode == WebFormGroupMode::SeveralGroups) {
        QList<ListOption> options;
        for (const QString& group : sources.GroupNames)
            options.append({group, false});
        return SelectList(name, options, true);
    }
    const bool unsubscribe = settings.FormType == T::Unsubscribe;
    QStringList groups = sources.GroupNames;
    if (unsubscribe)
        groups.prepend("All Groups");
    return SelectList(name, OptionsOf(groups, unsubscribe ? "All Groups" : sources.DefaultGroup, preview));
}

QString OtherFieldControl(const THTMLFormField& field, const WebFormSources& sources, bool preview)
{
    switch (field.FieldNumber) {
    case 11: return SelectList(field.InputName, OptionsOf(sources.Countries, "USA", preview));
    case 18: return SelectList(field.InputName, OptionsOf(sources.Languages, sources.SelectedLanguage, preview));
    case 17: return SelectList(field.InputName, {{"", true}, {"Female", false}, {"Male", false}});
    case THTMLFormField::kCustomCheckboxField: {
        const QString name = Esc(field.InputName);
        return QString(R"(<input type="checkbox" id="%1" name="%1"><label for="%1">%2</label>)")
            .arg(name, Esc(field.DisplayText));
    }
    default: return TextInput(field.InputName);
    }
}

bool IsCompact(T type)
{
    return type == T::QuickSubscribe || type == T::Unsubscribe || type == T::SubscriptionInformation;
}

bool AsksForName(T type)
{
    return type == T::QuickSubscribe || type == T::FullSubscribe || type == T::UpdateDetails;
}

QList<FieldRow> FieldRows(const WebFormWizardSettings& settings, const WebFormSources& sources, bool preview)
{
    const T type = settings.FormType;
    QList<FieldRow> rows;
    int addressRow = 0, nameRow = -1, groupRow = -1;
    if (type == T::UpdateEmailAddress) {
        rows.append({"Old Email:", TextInput(Label(int(WebFormField::Email), sources, "E-mail"))});
        // The new address travels in the full-name field, where the change of address looks for it.
        rows.append({"New Email:", TextInput(Label(int(WebFormField::FullName), sources, "Full Name"))});
    } else {
        rows.append({"Email:", TextInput(Label(int(WebFormField::Email), sources, "E-mail"))});
    }
    if (AsksForName(type) && settings.NameMode == WebFormNameMode::FullName) {
        nameRow = int(rows.size());
        rows.append({"Full Name:", TextInput(Label(int(WebFormField::FullName), sources))});
    } else if (AsksForName(type) && settings.NameMode == WebFormNameMode::FirstAndLast) {
        rows.append({"First Name:", TextInput(Label(int(WebFormField::FirstName), sources))});
        nameRow = int(rows.size());
        rows.append({"Last Name:", TextInput(Label(int(WebFormField::FirstName) + 1, sources))});
    }
    if (WebFormAsksForGroup(settings)) {
        groupRow = int(rows.size());
        const bool several = settings.GroupMode == WebFormGroupMode::SeveralGroups;
        rows.append({several ? "Groups:" : "Group:", GroupListControl(settings, sources, preview), several});
    }
    if (type == T::FullSubscribe || type == T::UpdateDetails) {
        for (const THTMLFormField& field : settings.OtherFields) {
            if (!field.Checked || field.InputName.isEmpty())
                continue;
            const bool checkbox = field.FieldNumber == THTMLFormField::kCustomCheckboxField;
            rows.append(
                {checkbox ? QString() : Esc(field.DisplayText) + ":", OtherFieldControl(field, sources, preview)});
        }
    }
    if (IsCompact(type)) {
        int button = addressRow;
        if (groupRow >= 0)
            button = groupRow;
        else if (type != T::Unsubscribe && type != T::SubscriptionInformation && nameRow >= 0)
            button = nameRow;
        rows[button].CarriesSubmit = true;
    }
    return rows;
}

void AddRows(HtmlLines& lines, const QList<FieldRow>& rows, bool compact)
{
    for (const FieldRow& row : rows) {
        lines.Add(1, "<TR>");
        lines.Add(2, QString(row.GroupList ? R"(<TD VALIGN="TOP">%1</TD>)" : "<TD>%1</TD>").arg(row.Label));
        lines.Add(2, "<TD>" + row.Control + "</TD>");
        if (compact) {
            const QString cell = row.CarriesSubmit ? QString(kSubmit) : QStringLiteral("&nbsp;");
            lines.Add(2, QString(row.GroupList ? R"(<TD VALIGN="BOTTOM">%1</TD>)" : "<TD>%1</TD>").arg(cell));
        }
        lines.Add(1, "</TR>");
    }
    if (!compact) {
        lines.Add(1, "<TR>");
        lines.Add(2, "<TD>&nbsp;</TD>");
        lines.Add(2, QString("<TD>") + kSubmit + "</TD>");
        lines.Add(1, "</TR>");
    }
}

void AddHead(HtmlLines& lines, const WebFormWizardSettings& settings, const WebFormSources& sources,
             const WebFormPage& page)
{
    lines.Add(0, "<HTML>");
    lines.Add(0, "<HEAD>");
    lines.Add(1, "<!--          Created with Quorvane          -->");
    lines.Add(1, "<!--               Vantorel Software                -->");
    if (!sources.WebsiteUrl.isEmpty())
        lines.Add(1, "<!--          " + sources.WebsiteUrl + "          -->");
    lines.Add(1, R"(<meta http-equiv="Content-Type" content="text/html;charset=utf-8">)");
    if (page.Preview)
        lines.Add(1, "<META HTTP-EQUIV='MSThemeCompatible' CONTENT='Yes'>");
    lines.Add(1, "<TITLE>" + Esc(settings.Heading) + "</TITLE>");
    lines.Add(1, QString(R"(<LINK REL="stylesheet" HREF="%1" TYPE="text/css">)").arg(Esc(page.StyleSheet)));
    lines.Add(0, "</HEAD>");
    lines.Add(0, "<BODY>");
    if (!settings.Heading.isEmpty())
        lines.Add(1, R"(<H2 align="center">)" + Esc(settings.Heading) + "</H2>");
    lines.Empty();
}

void AddFoot(HtmlLines& lines, const WebFormSources& sources)
{
    lines.Empty();
    lines.Add(1, "<P>&nbsp;</P>");
    lines.Add(1, R"(<P align="center">)");
    lines.Add(1, R"(<SPAN CLASS="boldtext">Quorvane</SPAN>: Your mailing lists, run from your own computer)");
    if (sources.WebsiteUrl.isEmpty()) {
        lines.Add(1, R"(<BR><SPAN CLASS="boldtext">Vantorel Software</SPAN>)");
    } else {
        QString shown = sources.WebsiteUrl;
        shown.remove(QRegularExpression("^[a-z]+://", QRegularExpression::CaseInsensitiveOption));
        lines.Add(1, QString(R"(<BR><SPAN CLASS="boldtext">Vantorel Software - <A HREF="%1">%2</A></SPAN>)")
                         .arg(Esc(sources.WebsiteUrl), Esc(shown)));
    }
    lines.Add(1, "</P>");
    lines.Add(0, "</BODY>");
    lines.Add(0, "</HTML>");
}

QString HiddenInput(const QString& name, const QString& value)
{
    return QString(R"(<input type="hidden" name="%1" value="%2">)").arg(Esc(name), Esc(value));
}

bool SendsFixedGroup(const WebFormWizardSettings& settings)
{
    const T type = settings.FormType;
    return (type == T::QuickSubscribe || type == T::FullSubscribe || type == T::Unsubscribe ||
            type == T::UpdateGroupMembership) &&
           settings.GroupMode == WebFormGroupMode::Fixed && !settings.Group.isEmpty();
}

}  // namespace

const std::array<WebFormTypeInfo, kWebFormTypeCount>& WebFormTypes()
{
    static constexpr std::array<WebFormTypeInfo, kWebFormTypeCount> types{{
        {"Quick Subscribe",
         "A short subscription form that only requests an email address (and optionally full name and group)", 90,
         "Sign Up to Mailing List"},
        {"Full Subscribe (All address details)",
         "A complete subscription form that allows specification of a full address and other details", 90,
         "Sign Up to Mailing List"},
        {"Unsubscribe", "A form allowing a member to remove themselves from your mailing list", 89,
         "Unsubscribe from Mailing List"},
        {"Update Email Address", "A form allowing a member to replace an outdated email address with their new one", 24,
         "Update Email Address"},
        {"Update Details (Optionally including groups)",
         "A form for members to update their address and other contact fields (including custom fields and "
         "optionally groups)",
         30, "Update Your Details"},
        {"Update Group Membership", "A form for members to change the groups that they are subscribed to", 95,
         "Update Your Membership"},
        {"Request Subscription Information",
         "A form for members to request the date and other details of their sign-up to your mailing list", 33,
         "Request your Subscription Information"},
    }};
    return types;
}

QString WebFormTypeTitle(int type)
{
    return type >= 0 && type < kWebFormTypeCount ? QString(WebFormTypes()[type].Title) : QStringLiteral("ERROR!");
}

QString WebFormTypeDescription(int type)
{
    return type >= 0 && type < kWebFormTypeCount ? QString(WebFormTypes()[type].Description) : QStringLiteral("ERROR!");
}

WebFormSources CurrentWebFormSources()
{
    WebFormSources sources;
    sources.Labels = Instance<TWebFormMapping>().Fields;
    GetCountryList(sources.Countries);
    FillLanguageList(sources.Languages, false);
    sources.SelectedLanguage = Instance<TAutomatedMessages>().AckLanguage;
    sources.GroupNames = GetGroupNames(false);
    sources.DefaultGroup = Instance<TDatabaseSettings>().GetDefaultGroup();
    sources.WebsiteUrl = BuildSettings::WebsiteUrl();
    return sources;
}

QString WebFormActionValue(const WebFormWizardSettings& settings)
{
    switch (settings.FormType) {
    case T::QuickSubscribe:
    case T::FullSubscribe: return "SUBSCRIBE";
    case T::Unsubscribe: return "UNSUBSCRIBE";
    case T::UpdateEmailAddress: return "MODIFY";
    case T::UpdateDetails: return WebFormAsksForGroup(settings) ? "UpdateUserDetailsAndGroups" : "UpdateUserDetails";
    case T::UpdateGroupMembership: return "UpdateUserGroups";
    case T::SubscriptionInformation: return "SubscribeInfo";
    }
    return {};
}

bool WebFormAsksForGroup(const WebFormWizardSettings& settings)
{
    return settings.GroupMode != WebFormGroupMode::Fixed && settings.FormType != T::UpdateEmailAddress &&
           settings.FormType != T::SubscriptionInformation;
}

QList<WebFormHiddenField> WebFormHiddenFields(const WebFormWizardSettings& settings)
{
    QList<WebFormHiddenField> fields;
    for (const QString& line : settings.HiddenFields) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        QString value = line.mid(equals + 1);
        value.replace("%EMAIL%", settings.DestEmail, Qt::CaseInsensitive);
        value.replace("%SUBJECT%", settings.Subject, Qt::CaseInsensitive);
        fields.append({line.left(equals), value});
    }
    return fields;
}

QString BuildWebFormHTML(const WebFormWizardSettings& settings, const WebFormSources& sources, const WebFormPage& page)
{
    HtmlLines lines;
    if (page.WholePage)
        AddHead(lines, settings, sources, page);
    lines.Add(1, "<!--   Quorvane Web Form - Start   -->");
    lines.Add(1, QString(R"(<FORM method="post" action="%1" name="QVNForm">)").arg(Esc(settings.FormMail)));
    for (const WebFormHiddenField& field : WebFormHiddenFields(settings))
        lines.Add(1, HiddenInput(field.Name, field.Value));
    lines.Add(1, HiddenInput(Label(int(WebFormField::Action), sources, "Action"), WebFormActionValue(settings)));
    if (SendsFixedGroup(settings))
        lines.Add(1, HiddenInput(Label(int(WebFormField::Group), sources, "Group"), settings.Group));
    lines.Add(1, R"(<TABLE Border="0" CellPadding="5" align="center">)");
    AddRows(lines, FieldRows(settings, sources, page.Preview), IsCompact(settings.FormType));
    lines.Add(1, "</TABLE>");
    lines.Add(1, "</FORM>");
    lines.Add(1, "<!--   Quorvane Web Form - End   -->");
    if (page.WholePage)
        AddFoot(lines, sources);
    return lines.Text();
}

QString WebFormStylesFolder()
{
    return SharedDataFolder() + "Styles/";
}

bool WebFormStyleNames(QStringList& names)
{
    names.clear();
    const QDir folder(WebFormStylesFolder());
    if (!folder.exists() || !folder.isReadable())
        return false;
    for (const QFileInfo& file : folder.entryInfoList({"*.css"}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        names.append(file.completeBaseName());
    return true;
}

QString WebFormStyleSheetPath(const QString& style)
{
    return style.isEmpty() ? QString() : WebFormStylesFolder() + style + ".css";
}

bool SaveWebFormFile(const WebFormWizardSettings& settings, const WebFormSources& sources, const QString& fileName,
                     QString& error)
{
    WebFormPage page{.WholePage = true};
    const QString sheet = WebFormStyleSheetPath(settings.Style);
    if (!sheet.isEmpty()) {
        const QString copy = QFileInfo(fileName).absoluteDir().filePath("Styles.css");
        if (QFileInfo(copy).exists())
            QFile::remove(copy);
        page.StyleSheet = QFile::copy(sheet, copy) ? QStringLiteral("Styles.css") : sheet;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(BuildWebFormHTML(settings, sources, page).toUtf8()) < 0 ||
        !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
