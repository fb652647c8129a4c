#pragma once

#include "imaging/global_settings.h"

#include <memory>
#include <vector>

// What the image library's routines read of the program around them: the library's settings, among them the memory
// threshold, the split and file fall-backs and the temporary folder of every picture's storage, and the registry of
// picture file formats. A TPVBitmap, a TPictavoIO, a TPVVirtualImageList and the views and windows of ui/imaging that
// read the settings keep a reference to the context they are made in, and a routine that works on one of them reads
// that context's settings; a routine with no such object to ask reads the current one, and says so.
//
// Decisions:
// - The program has one context, its own, made on first use, whose settings the library's shutdown frees; it is the
//   current context whenever no other lives. A context that a test or a tool makes is the current one from its making
//   to its end, as a ProgramState is, so that whatever the test sets in it goes with it and the next test starts
//   afresh.
// - Contexts nest: the end of one makes current again the one that was current before it. They are made and ended
//   on the main thread; worker threads only read the one of the picture they work on, or the current one.
// - A picture keeps its context for its whole life: it must not outlive it.

class TPVLibraryContext {
public:
    /// A fresh context with the settings' values at creation, current until it is destroyed.
    TPVLibraryContext();
    ~TPVLibraryContext();
    TPVLibraryContext(const TPVLibraryContext&) = delete;
    TPVLibraryContext& operator=(const TPVLibraryContext&) = delete;

    /// The settings, made anew after FreeSettings.
    TPVPictavoGlobalSettings& Settings();
    /// Frees the settings and what they own: the next Settings makes new ones.
    void FreeSettings();
    /// The format registry, made on the first call.
    const std::vector<TPVFileFormatInfo>& FileFormats();

private:
    struct ProgramOwnTag {};
    explicit TPVLibraryContext(ProgramOwnTag);
    friend TPVLibraryContext& CurrentLibraryContext();

    std::unique_ptr<TPVPictavoGlobalSettings> settings_;
    TPVLibraryContext* outer_ = nullptr;
    bool current_ = false;
};

/// The context in force: the last one made that still lives, else the program's own.
TPVLibraryContext& CurrentLibraryContext();
