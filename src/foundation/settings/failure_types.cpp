#include "foundation/settings/failure_types.h"

int ErrorTypeToRequestKind(int errorType)
{
    switch (errorType) {
    case 100:
    case 101:
    case 102: return 1;
    case 120:
    case 121: return -1;
    case 140:
    case 141: return 5;
    default: return errorType;
    }
}

int ErrorTypeToRequestOrigin(int errorType)
{
    switch (errorType) {
    case 101:
    case 121:
    case 141: return 1;
    case 102: return 2;
    default: return 0;
    }
}
