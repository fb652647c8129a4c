#pragma once

#include <functional>

class TPictavoProc;

/// The progress of a long operation in percent, handed the sender that the caller gave. An empty event is not called.
using TPVProgressEvent = std::function<void(TPictavoProc* sender, int percent)>;
