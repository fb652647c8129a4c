#pragma once

#include "requests/web_forms.h"

#include <QString>
#include <QStringList>

// What the schema editor edits, apart from its window: the labels of the standard fields, the delimiter, the
// custom-fields flag and the display name of one schema, and the subjects by which web-form messages are known. The
// editor works on a copy and hands it back here; the example message shows what a submission under that copy looks
// like.

class TWebFormMapping;
class TWebFormProcessing;

struct WebFormSchemaEdit {
    QStringList Labels;  ///< One for each standard field, by its number.
    QString Delimiter;
    bool CustomFields = false;
    QString DisplayName;  ///< "Default Schema" for the default schema, which has none of its own.
    bool DefaultSchema = true;
    QStringList Subjects;
};

/// The schema selected in the mapping and the subjects of the processing options.
WebFormSchemaEdit ReadWebFormSchemaEdit(const TWebFormMapping& mapping, const TWebFormProcessing& processing);

/// Copies the labels, the delimiter, the flag and (for a named schema) the display name into the mapping without
/// writing it. Labels past the standard fields, which only a file edited by hand has, are kept.
void CopyWebFormSchemaEdit(const WebFormSchemaEdit& edit, TWebFormMapping& mapping);

/// The entry that stops OK, in the order in which they are checked.
enum class WebFormSchemaProblem { None, DisplayName, Subjects, Delimiter };
struct WebFormSchemaCheck {
    WebFormSchemaProblem Problem = WebFormSchemaProblem::None;
    QString Message;
};
/// subjectsRequired: the editor shows the subjects as its own (they are written back on OK).
WebFormSchemaCheck CheckWebFormSchemaEdit(const WebFormSchemaEdit& edit, bool subjectsRequired);

/// The example message: the subject line, and the text that a form must send.
struct WebFormExample {
    QString Subject;
    QString Text;
};
/// customFieldNames: the custom fields of the open list, in their order.
WebFormExample BuildWebFormExample(const WebFormSchemaEdit& edit, const QStringList& customFieldNames);
