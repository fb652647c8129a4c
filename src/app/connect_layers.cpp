#include "app/connect_layers.h"

void ConnectLayers()
{
}
