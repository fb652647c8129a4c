/*
 * Runs two fixed tables of routines under a counted lock: the first start runs one table, the last
 * stop the other, and calls between only move the count. With two starts the count goes 0, 1, 2;
 * the first stop gives 1 and runs nothing, the second gives 0 and runs the shutdown table.
 */
#include "imaging/library_startup.h"

#include "imaging/cosine_ramp.h"
#include "imaging/global_settings.h"
#include "imaging/input_output_startup.h"
#include "imaging/language_words.h"
#include "imaging/library_context.h"
#include "imaging/library_definitions.h"
#include "imaging/system_services.h"
#include "imaging/unit_startups.h"

#include <mutex>

namespace {

// The lock is held while the routines and the trace run, and std::mutex is not recursive, so none
// of them may call LibraryStaticInit, LibraryStaticFinal or LibraryStartupCount.
struct StartupState {
    std::mutex Lock;
    int Count = 0;
};

StartupState& State()
{
    static StartupState state;
    return state;
}

struct Routine {
    const char* Name;
    void (*Run)();
};

// Pairs a function with its own name as text: ROUTINE(IOStaticInit) becomes
// Routine{"IOStaticInit", &IOStaticInit}.
#define ROUTINE(name)                                                                                                  \
    Routine                                                                                                            \
    {                                                                                                                  \
#name, &name                                                                                                   \
    }

// The order matters: the settings object comes before every unit that keeps something in it, and the units after the
// canvas and the word tables, which they may use while they start.
constexpr Routine kStartup[] = {
    ROUTINE(CanvasStaticInit),
    ROUTINE(DefinitionsStaticInit),
    ROUTINE(UtilsUnitInit),
    ROUTINE(PictavoVectInit),
    ROUTINE(IOStaticInit),
    ROUTINE(PictavoProcStaticInit),
    ROUTINE(ResetXorPen),
    ROUTINE(CodeTreesStaticInit),
    ROUTINE(RegisterTextMemoFormat),
    ROUTINE(PresetImagesStaticInit),
    ROUTINE(LoadGestureFunctions),
};

// Roughly the reverse, with the plug-ins and then the settings object last, since every unit may still read it.
constexpr Routine kShutdown[] = {
    ROUTINE(UnloadGestureFunctions), ROUTINE(PresetImagesStaticFinal),
    ROUTINE(CodeTreesStaticFinal),   ROUTINE(FreeXorPen),
    ROUTINE(PictavoProcStaticDone),  ROUTINE(IOStaticFinal),
    ROUTINE(PictavoVectDone),        ROUTINE(Jpeg2000StaticFinal),
    ROUTINE(UtilsUnitFinal),         ROUTINE(DefinitionsStaticFinal),
    ROUTINE(CanvasStaticFinal),      ROUTINE(UnloadSecondVisionPlugin),
    ROUTINE(UnloadVisionPlugin),     ROUTINE(UnloadMiscPlugins),
    ROUTINE(FreeGlobalSettings),
};

#undef ROUTINE

// The name goes to the trace before the call, so when a routine throws, the last name traced is
// the one that failed.
template <std::size_t N>
void RunAll(const Routine (&routines)[N], const LibraryStartupTrace& trace)
{
    for (const Routine& routine : routines) {
        if (trace)
            trace(routine.Name);
        routine.Run();
    }
}

}  // namespace

void LibraryStaticInit(const LibraryStartupTrace& trace)
{
    StartupState& state = State();
    const std::lock_guard lock(state.Lock);
    if (state.Count == 0)
        RunAll(kStartup, trace);
    // Counted only after the whole table has run: if a routine throws, the count stays 0 and the
    // next start begins again at the first entry.
    ++state.Count;
}

void LibraryStaticFinal(const LibraryStartupTrace& trace)
{
    StartupState& state = State();
    const std::lock_guard lock(state.Lock);
    if (state.Count == 0)
        return;
    if (--state.Count == 0)
        RunAll(kShutdown, trace);
}

int LibraryStartupCount()
{
    StartupState& state = State();
    const std::lock_guard lock(state.Lock);
    return state.Count;
}

void UtilsUnitInit()
{
    // Called for its side effect, making the settings object if there is none yet.
    CurrentLibraryContext().Settings();
    FillLanguageWords();
    CosineRamp();
}

void UtilsUnitFinal()
{
    // Drops the font alone; the other settings stay readable for the shutdown routines that
    // follow.
    CurrentLibraryContext().Settings().DefaultFont.reset();
}
