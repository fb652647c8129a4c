#pragma once

#include "imaging/library_context.h"

#include <gtest/gtest.h>

// A test of the image library that runs in a library context of its own: whatever it sets in Settings() (a temporary
// folder, a grey weight, a core count, a switch) and whatever the library keeps there (the format registry, the
// default font) goes with the test, and the next one starts from the defaults. Pictures that a test makes must go
// before it ends, which fixture members and locals do.
class LibraryContextTest : public ::testing::Test {
protected:
    TPVLibraryContext& Library() { return library_; }
    TPVPictavoGlobalSettings& Settings() { return library_.Settings(); }

private:
    TPVLibraryContext library_;
};
