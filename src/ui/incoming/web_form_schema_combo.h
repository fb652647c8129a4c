#pragma once

#include <QString>

class QComboBox;

// The combo of web-form schemas that the editors put beside a schema choice: the default schema, the named ones and
// the item that creates a new schema. Each item's data is the text that the schema choice logic reads.

/// Fills the combo and chooses the schema; a schema whose file is gone stays chosen, so that opening what names it
/// does not change it. Gives the index shown, which the caller keeps as the last valid choice.
int FillWebFormSchemaCombo(QComboBox& combo, const QString& schemaName);
/// What follows the user's choice of the item at index: a new schema asked for and the items filled again, or the
/// choice kept. Gives the new last valid choice.
int WebFormSchemaChosen(QComboBox& combo, int index, int lastValid);
/// The name of the chosen schema; empty for the default one.
QString ChosenWebFormSchema(const QComboBox& combo);
