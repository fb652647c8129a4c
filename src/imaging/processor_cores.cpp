#include "imaging/processor_cores.h"

#include "imaging/global_settings.h"
#include "imaging/library_context.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <sched.h>

#include <algorithm>
#include <thread>
#include <utility>

// Physical cores, not logical processors: two hardware threads of one core share its arithmetic units, so a split of
// pixel work beyond the cores gains little. Each core is one pair of package and core number in the kernel's
// topology. Only the processors this process may run on count, so a confined process does not split its work past
// what it can use. Where the topology cannot be read, the logical count serves.

namespace {

int ReadNumber(const QString& path, bool& ok)
{
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly);
    return ok ? file.readAll().trimmed().toInt(&ok) : 0;
}

int CountCores()
{
    const QDir cpus(QStringLiteral("/sys/devices/system/cpu"));
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const bool confined = sched_getaffinity(0, sizeof(allowed), &allowed) == 0;
    QSet<std::pair<int, int>> cores;
    for (const auto& name : cpus.entryList({QStringLiteral("cpu[0-9]*")}, QDir::Dirs)) {
        bool numbered = false;
        const int cpu = name.mid(3).toInt(&numbered);
        if (!numbered || (confined && cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &allowed)))
            continue;
        const QString topology = cpus.filePath(name) + QStringLiteral("/topology/");
        bool packageOk = false;
        bool coreOk = false;
        const int package = ReadNumber(topology + QStringLiteral("physical_package_id"), packageOk);
        const int core = ReadNumber(topology + QStringLiteral("core_id"), coreOk);
        if (packageOk && coreOk)
            cores.insert({package, core});
    }
    if (!cores.isEmpty())
        return static_cast<int>(cores.size());
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

int GetProcessorCoreCount()
{
    auto& settings = CurrentLibraryContext().Settings();
    if (settings.ProcessorCoreCount < 1)
        settings.ProcessorCoreCount = CountCores();
    return settings.ProcessorCoreCount;
}
