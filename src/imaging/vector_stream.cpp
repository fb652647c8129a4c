#include "imaging/vector_stream.h"

#include "imaging/stream.h"

void SaveObjectsToStream(TPVVectorObjects&, TPVStream&, int) {}

bool LoadObjectsFromStream(TPVVectorObjects&, TPVStream&, bool)
{
    return false;
}

bool IsPVVStream(TPVStream&)
{
    return false;
}

void SaveLayersAndObjectsToStream(TPVVectorObjects&, TPVStream&, const std::function<void(TPVStream&)>&) {}

bool LoadLayersAndObjectsFromStream(TPVVectorObjects&, TPVStream&, const std::function<bool(TPVStream&)>&)
{
    return false;
}

bool IsAllStream(TPVStream&)
{
    return false;
}
