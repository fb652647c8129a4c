#include "foundation/country_list.h"

#include "foundation/prompts.h"
#include "foundation/string_lists.h"
#include "foundation/text.h"
#include "platform/folders.h"
#include "platform/program_state.h"

namespace {

constexpr auto kCountryFile = "Countries.ddt";

bool LoadCountries(QStringList& names)
{
    QStringList lines;
    if (!LoadListFromFile(lines, SharedDataFolder() + kCountryFile))
        return false;
    for (const QString& line : lines)
        if (const QString name = TrimAll(line); !name.isEmpty())
            names.append(name);
    return true;
}

}  // namespace

void GetCountryList(QStringList& target)
{
    target.clear();
    auto& cache = Instance<CountryListCache>();
    if (!cache.Loaded) {
        cache.Loaded = true;
        if (!LoadCountries(cache.Names)) {
            cache.Names.clear();
            ShowError("Unable to load country list!");
            return;
        }
    }
    target = cache.Names;
}
