#include "imaging/system_facts.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

constexpr int kCurrentSystem = 10;

}  // namespace

int GetWindowsVersion()
{
    return kCurrentSystem;
}

bool HasMMX()
{
#if defined(__i386__) || defined(__x86_64__)
    // __get_cpuid answers false when the processor lacks the identification instruction or its first function.
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    return (edx & bit_MMX) != 0;
#else
    return false;
#endif
}
