#pragma once

// The start-up and shutdown of the picture files' unit, run by the library's start-up and shutdown in their places.
// The unit installs its callbacks and its registry of file formats here, and frees them again.

void IOStaticInit();
void IOStaticFinal();
