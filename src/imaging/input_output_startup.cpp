#include "imaging/input_output_startup.h"

// The picture files' unit has nothing to set up until its readers and writers are registered; the work that brings
// them defines these two routines in their place and removes this file.

void IOStaticInit() {}

void IOStaticFinal() {}
