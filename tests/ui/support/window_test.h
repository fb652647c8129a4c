#pragma once

#include "tests/support/program_test.h"
