#pragma once

/// The number of physical processor cores, at least 1; counted once and kept in the global settings.
int GetProcessorCoreCount();
