/*
 * Tracks the current context in one file-wide pointer: a publicly made context saves the previous
 * pointer in outer_ and its destructor puts it back, so contexts must end in reverse order of
 * making.
 */
#include "imaging/library_context.h"

#include "imaging/file_formats.h"
#include "imaging/vector_objects.h"

#include <utility>

namespace {

TPVLibraryContext* current = nullptr;

}  // namespace

TPVLibraryContext::TPVLibraryContext() : outer_(std::exchange(current, this)), current_(true) {}

// Leaves current_ false, so ending this one never touches the pointer.
TPVLibraryContext::TPVLibraryContext(ProgramOwnTag) {}

TPVLibraryContext::~TPVLibraryContext()
{
    if (current_)
        current = outer_;
}

TPVPictavoGlobalSettings& TPVLibraryContext::Settings()
{
    if (!settings_) [[unlikely]]
        settings_ = std::make_unique<TPVPictavoGlobalSettings>();
    return *settings_;
}

void TPVLibraryContext::FreeSettings()
{
    settings_.reset();
}

TPVLibraryContext& CurrentLibraryContext()
{
    if (current) [[likely]]
        return *current;
    static TPVLibraryContext program{TPVLibraryContext::ProgramOwnTag{}};
    return program;
}
