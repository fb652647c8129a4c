/*
 * Keeps the list of registered 3 x 3 filters beside a constant table of built-in ones.
 * InitFilterRegistry copies the table into the list through RegisterFilter3x3; the BuiltIn
 * functions read the table directly and so do not depend on the list being filled.
 */
#include "imaging/filter_registry.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace {

struct BuiltIn {
    const char* name;
    TFilter3x3 filter;
};

// QT_TRANSLATE_NOOP only marks the texts; BuiltInFilterName translates them and must use the same
// context.
const BuiltIn kBuiltIns[kBuiltInFilterCount] = {
    {QT_TRANSLATE_NOOP("TFilterRegistry", "None"), {{0, 0, 0, 0, 1, 0, 0, 0, 0}, 0}},
    {QT_TRANSLATE_NOOP("TFilterRegistry", "Blur"), {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9}},
    {QT_TRANSLATE_NOOP("TFilterRegistry", "Edges"), {{1, 1, 1, 1, -8, 1, 1, 1, 1}, 1}},
    {QT_TRANSLATE_NOOP("TFilterRegistry", "Emboss"), {{-1, 0, 1, -1, 1, 1, -1, 0, 1}, 1}},
    {QT_TRANSLATE_NOOP("TFilterRegistry", "High Pass 1"), {{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1}},
    {QT_TRANSLATE_NOOP("TFilterRegistry", "High Pass 2"), {{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1}},
    {QT_TRANSLATE_NOOP("TFilterRegistry", "High Pass 3"), {{1, -2, 1, -2, 5, -2, 1, -2, 1}, 1}},
    {QT_TRANSLATE_NOOP("TFilterRegistry", "Low Pass 1"), {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 10}},
    {QT_TRANSLATE_NOOP("TFilterRegistry", "Low Pass 2"), {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16}},
};

// Entry i of both lists belongs together. Each filter has its own allocation, so a reference from
// GetFilter3x3 survives later registrations, until the list is emptied.
struct Registry {
    std::vector<std::unique_ptr<TFilter3x3>> filters;
    std::vector<QString> names;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

}  // namespace

int RegisterFilter3x3(const TFilter3x3& filter, const QString& name)
{
    Registry& registry = TheRegistry();
    registry.filters.push_back(std::make_unique<TFilter3x3>(filter));
    registry.names.push_back(name);
    return static_cast<int>(registry.filters.size()) - 1;
}

// An index out of range throws std::out_of_range; a negative one becomes a huge size_t and throws
// too.
const TFilter3x3& GetFilter3x3(int index)
{
    return *TheRegistry().filters.at(static_cast<std::size_t>(index));
}

QString GetFilter3x3Name(int index)
{
    return TheRegistry().names.at(static_cast<std::size_t>(index));
}

int Filter3x3Count()
{
    return static_cast<int>(TheRegistry().filters.size());
}

QString BuiltInFilterName(int index)
{
    if (index < 0 || index >= kBuiltInFilterCount)
        return {};
    return QCoreApplication::translate("TFilterRegistry", kBuiltIns[index].name);
}

TFilter3x3 BuiltInFilter(int index)
{
    if (index < 0 || index >= kBuiltInFilterCount)
        return kBuiltIns[0].filter;
    return kBuiltIns[index].filter;
}

// Emptying first prevents duplicates and gives the built-ins indexes 0 to 8, but drops other
// registrations. Names are translated once here and do not follow a later change of language.
void InitFilterRegistry()
{
    FreeFilterRegistry();
    for (int i = 0; i < kBuiltInFilterCount; ++i)
        RegisterFilter3x3(kBuiltIns[i].filter, BuiltInFilterName(i));
}

void FreeFilterRegistry()
{
    Registry& registry = TheRegistry();
    registry.filters.clear();
    registry.names.clear();
}

// "Low Pass 2" begins "1/162/161/16".
QString FilterSignature(const TFilter3x3& filter)
{
    QString text;
    for (const std::int32_t value : filter.Values)
        text += QString::number(value) + u'/' + QString::number(filter.Divisor);
    return text;
}
