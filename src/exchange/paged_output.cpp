#include "exchange/paged_output.h"

// PENDING
std::unique_ptr<PagedOutput> MakePagedOutput(QPagedPaintDevice&, const PagedOutputOptions&)
{
    return nullptr;
}
