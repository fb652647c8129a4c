#include "incoming/remote_admin.h"
