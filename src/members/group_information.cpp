#include "members/group_information.h"

void InvalidateGroupDisplayInfo(const QString&) {}
