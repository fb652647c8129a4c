#include "tests/ui/support/window_test.h"
