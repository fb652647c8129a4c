#pragma once

/// The number of physical processor cores, at least 1; counted once and kept in the global settings.
int GetProcessorCoreCount();

// Gives a function a second copy for processors with the wider vector instructions, chosen when the program starts.
// The dynamic loader runs the choosing code before the thread sanitizer's runtime is ready, and that code is
// instrumented like any other, so under that sanitizer the one plain copy serves.
#if defined(__SANITIZE_THREAD__)
#define WITH_WIDE_VECTOR_COPY
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define WITH_WIDE_VECTOR_COPY
#endif
#endif
#ifndef WITH_WIDE_VECTOR_COPY
#define WITH_WIDE_VECTOR_COPY __attribute__((target_clones("avx2", "default")))
#endif
