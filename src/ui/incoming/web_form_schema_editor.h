#pragma once

#include <QString>

/// What the schema editor shows besides the schema: 0 also the subjects that mark web-form messages, 1 the schema
/// alone, 2 the subjects as a warning for auto-responder web forms. The stored values are these numbers.
enum class WebFormSchemaEditMode { WithSubjects = 0, SchemaOnly = 1, AutoResponderWarning = 2 };

/// Edits one web-form schema (empty or "Default Schema": the default one). True when it was saved; false on Cancel
/// and when the save failed (its error has been shown).
bool EditWebFormSchema(WebFormSchemaEditMode mode, const QString& schemaName);
