#pragma once

// What the library's global settings learn about the machine.

/// The operating system's version code of the settings, 0 for the oldest systems up to 10 for the current ones. The
/// codes below 10 name desktop systems that this library never runs on, so here it is always 10.
int GetWindowsVersion();
/// Whether the processor has the MMX integer vector instructions, from its feature bits; false on a processor of
/// another family.
bool HasMMX();
