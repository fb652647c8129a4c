// The logic behind every place where a web-form schema is chosen from a list.

#include "foundation/prompts.h"
#include "foundation/web_form_mapping.h"
#include "platform/program_state.h"
#include "requests/request_host.h"
#include "requests/web_forms.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kSchemaImage = 126;
constexpr int kCreateSchemaImage = 30;

/// The display name of the last schema drawn: a list draws its items again and again.
struct TSchemaNameCache {
    // Compared without regard to case with the item being drawn; while it is empty, the cache
    // holds nothing.
    QString SchemaFile;
    QString SchemaDisplayName;
};

bool IsDefaultItem(const QString& text)
{
    return text.isEmpty() || text.compare(TWebFormMapping::kDefaultSchemaName, Qt::CaseInsensitive) == 0;
}

}  // namespace

// The order matters to the other functions: the default schema sits at index 0, which
// SelectSchemaInCombo falls back to and SchemaComboChange does not test for the create item.
QStringList SchemaComboItems()
{
    QStringList items{TWebFormMapping::kDefaultSchemaName};
    const QDir folder(WebFormSchemaFolder());
    // completeBaseName cuts only the last extension, so "shop.eu.ini" is listed as "shop.eu".
    for (const QFileInfo& file : folder.entryInfoList({"*.ini"}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        items << file.completeBaseName();
    items << kCreateNewSchemaItem;
    return items;
}

SchemaComboFill FillSchemaCombo(const QString& currentItemText)
{
    SchemaComboFill fill{.Items = SchemaComboItems()};
    fill.Index = SelectSchemaInCombo(fill.Items, GetSchemaComboName(currentItemText));
    return fill;
}

// The default schema and the create item both give an empty name, so FillSchemaCombo selects index
// 0 for either.
QString GetSchemaComboName(const QString& itemText)
{
    if (itemText == QLatin1String(kCreateNewSchemaItem) || IsDefaultItem(itemText))
        return {};
    return itemText;
}

int SelectSchemaInCombo(const QStringList& items, const QString& name)
{
    if (name.isEmpty())
        return 0;
    for (int index = 0; index < items.size(); ++index)
        if (items[index].compare(name, Qt::CaseInsensitive) == 0)
            return index;
    return 0;
}

SchemaComboItemLook DrawSchemaComboItem(const QString& itemText)
{
    if (IsDefaultItem(itemText))
        return {.Text = TWebFormMapping::kDefaultSchemaName, .ImageIndex = kSchemaImage};
    if (itemText == QLatin1String(kCreateNewSchemaItem))
        return {.Text = kCreateNewSchemaItem, .ImageIndex = kCreateSchemaImage};
    // A name stays until another schema is drawn or ClearSchemaNameCache runs, so a changed
    // display name of the same schema shows only after one of these. An empty lookup result is
    // kept as well and drawn as question marks.
    TSchemaNameCache& cache = Instance<TSchemaNameCache>();
    if (cache.SchemaFile.isEmpty() || cache.SchemaFile.compare(itemText, Qt::CaseInsensitive) != 0) {
        cache.SchemaFile = itemText;
        cache.SchemaDisplayName = TWebFormMapping::LookupSchemaDisplayName(itemText);
    }
    return {.Text = cache.SchemaDisplayName.isEmpty() ? QStringLiteral("???") : cache.SchemaDisplayName,
            .ImageIndex = kSchemaImage};
}

SchemaComboChoice SchemaComboChange(const QStringList& items, int chosen, int lastValid)
{
    SchemaComboChoice choice{.Index = chosen};
    if (chosen >= 1 && chosen < items.size() && items[chosen] == QLatin1String(kCreateNewSchemaItem)) {
        const QString name = TWebFormMapping::NewSchemaName();
        if (RequestLayerHost().EditNewWebFormSchema(name)) {
            // The new file can shift the sorted positions, so the whole list is rebuilt before the
            // index is looked up. A name that has no file in the folder selects index 0.
            const SchemaComboFill fill = FillSchemaCombo(name);
            choice.Items = fill.Items;
            choice.Refilled = true;
            choice.Index = fill.Index;
        } else {
            // When the editor reports false, the earlier choice returns: with lastValid 2 the
            // index is 2 again and the items are left alone.
            choice.Index = lastValid;
        }
    }
    // A missing selection, -1, whether chosen or passed as lastValid, becomes the default schema.
    choice.Index = std::max(choice.Index, 0);
    return choice;
}

void ClearSchemaNameCache()
{
    Instance<TSchemaNameCache>() = {};
}
