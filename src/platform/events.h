#pragma once

#include <chrono>
#include <functional>

// The program has one thread. These keep its windows and sockets alive while a loop works or waits.

/// Handles the events that are waiting.
void ProcessEvents();

/// Handles the waiting events when that was last done 50 ms ago or more. Cheap enough to call for every row.
void LetEventsThrough();

/// Handles events until the condition holds, and sleeps while there are none. False when the time ran out first.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
