/*
 * Ties the schema combo to the schema choice logic: each item keeps its raw text as data, and
 * those texts are read back to judge a later choice. Both functions that change the combo block
 * its signals, so setting the index does not call the handler again.
 */
#include "ui/incoming/web_form_schema_combo.h"

#include "requests/web_forms.h"
#include "ui/controls/icons.h"

#include <QComboBox>
#include <QSignalBlocker>

int FillWebFormSchemaCombo(QComboBox& combo, const QString& schemaName)
{
    const QSignalBlocker quiet(&combo);
    QStringList items = SchemaComboItems();
    int index = SelectSchemaInCombo(items, schemaName);
    if (index == 0 && !schemaName.isEmpty()) {
        // The last item stays last: default, A, create becomes default, A, B, create, and B is at
        // 4 - 2 = 2.
        items.insert(items.size() - 1, schemaName);
        index = int(items.size()) - 2;
    }
    combo.clear();
    for (const QString& item : items) {
        const SchemaComboItemLook look = DrawSchemaComboItem(item);
        combo.addItem(ListIcon(ImageList::Toolbar16, look.ImageIndex), look.Text, item);
    }
    combo.setCurrentIndex(index);
    return index;
}

int WebFormSchemaChosen(QComboBox& combo, int index, int lastValid)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items.append(combo.itemData(i).toString());
    const SchemaComboChoice choice = SchemaComboChange(items, index, lastValid);
    if (choice.Refilled)
        return FillWebFormSchemaCombo(combo, GetSchemaComboName(choice.Items.value(choice.Index)));
    const QSignalBlocker quiet(&combo);
    combo.setCurrentIndex(choice.Index);
    return choice.Index;
}

QString ChosenWebFormSchema(const QComboBox& combo)
{
    return GetSchemaComboName(combo.currentData().toString());
}
