#include "foundation/settings/failure_types.h"

int ErrorTypeToRequestKind(int errorType)
{
    using namespace FailureType;
    switch (errorType) {
    case MemberSubscribe:
    case AdministratorSubscribe:
    case ImportSubscribe: return RequestKind::Subscribe;
    case MemberUnsubscribe:
    case AdministratorUnsubscribe: return RequestKind::Unsubscribe;
    case MemberModify:
    case AdministratorModify: return RequestKind::Modify;
    default: return errorType;
    }
}

int ErrorTypeToRequestOrigin(int errorType)
{
    using namespace FailureType;
    switch (errorType) {
    case AdministratorSubscribe:
    case AdministratorUnsubscribe:
    case AdministratorModify: return 1;
    case ImportSubscribe: return 2;
    default: return 0;
    }
}
