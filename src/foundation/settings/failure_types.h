#pragma once

// The processing failures of the error log carry the kind and the origin of the request in one number.

/// The request kind of a failure type: 1 subscribe, -1 unsubscribe, 5 modify; other types stand as they are.
int ErrorTypeToRequestKind(int errorType);
/// 1 for a request of the administrator, 2 for one of an import, 0 for one of a member.
int ErrorTypeToRequestOrigin(int errorType);
