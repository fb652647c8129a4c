#pragma once

#include <functional>

// The image library starts and stops as one counted whole. The first LibraryStaticInit runs the start-up routines of
// all the library's units in a fixed order; a later one only counts. Each LibraryStaticFinal counts down, and the one
// that reaches 0 runs their shutdown routines in a fixed order of its own and frees the current context's settings
// last. A final with nothing started does nothing, so the count never goes below 0.
//
// The count and its lock are the one state of the library beside its contexts (library_context.h), since they must
// outlive the settings.
// Start-up and shutdown may be called from any thread: the lock makes concurrent calls run the routines exactly once.
// A routine that throws leaves the count where it was and passes the exception on.
//
// The program holds the library up with one LibraryScope for its whole run, as the utilities' own start and end.

/// Called with the name of each routine just before the start-up or the shutdown runs it.
using LibraryStartupTrace = std::function<void(const char* routine)>;

void LibraryStaticInit(const LibraryStartupTrace& trace = {});
void LibraryStaticFinal(const LibraryStartupTrace& trace = {});
/// The number of LibraryStaticInit calls not yet matched by a LibraryStaticFinal.
int LibraryStartupCount();

/// The utilities' share of the start-up: the settings object, the word tables and the cosine ramp.
void UtilsUnitInit();
/// The utilities' share of the shutdown: the default font.
void UtilsUnitFinal();

/// Starts the library when made and ends it when freed.
class LibraryScope {
public:
    LibraryScope() { LibraryStaticInit(); }
    ~LibraryScope() { LibraryStaticFinal(); }
    LibraryScope(const LibraryScope&) = delete;
    LibraryScope& operator=(const LibraryScope&) = delete;
};
