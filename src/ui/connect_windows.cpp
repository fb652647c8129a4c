#include "ui/connect_windows.h"

void ConnectWindows()
{
}
