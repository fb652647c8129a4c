#pragma once

#include "tests/support/program_test.h"
#include "tests/ui/support/window_driver.h"
