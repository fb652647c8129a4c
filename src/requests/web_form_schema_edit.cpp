/*
 * Moves a web-form schema between the shared mapping and an editable copy, checks that copy, and
 * renders the example message for it. ReadWebFormSchemaEdit fills the copy, CheckWebFormSchemaEdit
 * finds the first entry that stops it, and CopyWebFormSchemaEdit puts it back into the mapping in
 * memory. The subjects travel only outwards here: they are read from the processing options but
 * not copied back. BuildWebFormExample works from the copy alone, so it can show edits that have
 * not been stored.
 */
#include "requests/web_form_schema_edit.h"

#include "foundation/mail_processing_options.h"
#include "foundation/web_form_mapping.h"

WebFormSchemaEdit ReadWebFormSchemaEdit(const TWebFormMapping& mapping, const TWebFormProcessing& processing)
{
    WebFormSchemaEdit edit{.Delimiter = mapping.GetFieldDelimiter(),
                           .CustomFields = mapping.FormsCustomFields,
                           .DisplayName = mapping.GetDisplayName(),
                           .DefaultSchema = mapping.IsDefaultSchema(),
                           .Subjects = processing.WebFormSubjects};
    // A position the mapping lacks reads as an empty string, so Labels has an entry for each
    // standard field.
    for (int field = 0; field < kWebFormFieldCount; ++field)
        edit.Labels << mapping.Fields.value(field);
    return edit;
}

void CopyWebFormSchemaEdit(const WebFormSchemaEdit& edit, TWebFormMapping& mapping)
{
    // Short input is padded and long input cut, because the labels kept from the mapping must
    // start exactly at kWebFormFieldCount; otherwise they would slide into standard positions.
    QStringList fields = edit.Labels.mid(0, kWebFormFieldCount);
    while (fields.size() < kWebFormFieldCount)
        fields << QString();
    fields += mapping.Fields.mid(kWebFormFieldCount);
    mapping.Fields = fields;
    mapping.FieldDelimiter = edit.Delimiter;
    mapping.FormsCustomFields = edit.CustomFields;
    if (!mapping.IsDefaultSchema())
        mapping.DisplayName = edit.DisplayName;
}

WebFormSchemaCheck CheckWebFormSchemaEdit(const WebFormSchemaEdit& edit, bool subjectsRequired)
{
    if (edit.DisplayName.isEmpty())
        return {WebFormSchemaProblem::DisplayName, "You have not specified a display name for this schema."};
    if (subjectsRequired && edit.Subjects.isEmpty())
        return {WebFormSchemaProblem::Subjects,
                "You have not specified any subjects to allow QVN to identify your web form messages."};
    // A blank is a delimiter like any other.
    if (edit.Delimiter.isEmpty())
        return {WebFormSchemaProblem::Delimiter, "You have not specified your field delimit character."};
    return {};
}

WebFormExample BuildWebFormExample(const WebFormSchemaEdit& edit, const QStringList& customFieldNames)
{
    WebFormExample example{.Subject = GetWebFormSubject(edit.Subjects)};
    // Without an address label the reader finds no member in any submission.
    if (TrimWebFormText(edit.Labels.value(int(WebFormField::Email)), true).isEmpty()) {
        example.Text = QStringLiteral("Invalid Formatting!");
        return example;
    }
    QStringList lines{QStringLiteral("Submission from your Web Site:")};
    const auto& fields = WebFormFields();
    for (int field = 0; field < kWebFormFieldCount; ++field) {
        const QString label = edit.Labels.value(field);
        // The same test makes GetWebFormFieldValue skip a cleared label, so the example leaves out
        // lines that would not be read. With the label "City" and the delimiter ":" the line is
        // "City: San Diego".
        if (!TrimWebFormText(label, true).isEmpty())
            lines << label + edit.Delimiter + ' ' + QString::fromUtf8(fields[size_t(field)].FieldExample);
    }
    if (edit.CustomFields)
        for (qsizetype position = 0; position < customFieldNames.size(); ++position)
            lines << customFieldNames[position] + edit.Delimiter + " Example Text " + QString::number(position + 1);
    example.Text = lines.join('\n');
    return example;
}
