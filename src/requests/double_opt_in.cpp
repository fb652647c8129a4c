#include "requests/double_opt_in.h"
