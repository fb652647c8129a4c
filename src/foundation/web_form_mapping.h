#pragma once

#include <QString>
#include <QStringList>

/// How to read a submission that a web form sent by e-mail: the field names to look for and what separates a name
/// from its value. The default schema lives in the settings file and "WebForms.ddt"; every other one is a file
/// "WebFormSchemas/<name>.ini" in the settings folder. The program has one, reached by Instance<TWebFormMapping>().
class TWebFormMapping {
public:
    static inline const QString kDefaultSchemaName = "Default Schema";

    QString FieldDelimiter;          ///< ":" when empty.
    QString DisplayName;             ///< Only a named schema has one.
    QStringList Fields;              ///< In order.
    bool FormsCustomFields = false;  ///< Fields not in the list are kept as custom fields.
    bool TreatMultipleSpacesAsDelimiters = false;

    /// The names that a schema of at most one field gets.
    static const QStringList& BuiltInFields();

    QString SchemaName() const { return m_schemaName; }
    /// Selects a schema and loads it, unless it is already the selected one. Empty selects the default schema.
    void SetSchemaName(const QString& name);
    bool IsDefaultSchema() const;
    QString GetFieldDelimiter() const;
    QString GetDisplayName() const;

    /// Reading and writing show their errors as warnings and never raise.
    void Load();
    /// False when the schema could not be written (the warning has been shown).
    bool SaveChanges();

    /// The display name in a schema's file; empty for the default schema and when the file cannot be read.
    static QString LookupSchemaDisplayName(const QString& name);
    /// A name that no schema file has yet: Schema_01, Schema_02, ...
    static QString NewSchemaName();
    /// Older settings ended each field name with the delimiter: takes the delimiter from the names and strips it.
    void UpgradeFieldDelimiter(bool reportFailure);

private:
    void LoadNamed(const QString& path);
    void LoadDefault();
    void SaveDefault();
    void SaveNamed();

    QString m_schemaName;
};

/// The folder of the named schemas, in the settings folder.
QString WebFormSchemaFolder();
