#include "imaging/run_time.h"
