#pragma once

/// The number of physical processor cores, at least 1; counted once.
int GetProcessorCoreCount();
