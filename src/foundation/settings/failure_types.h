#pragma once

// The processing failures of the error log carry the kind and the origin of the request in one number.

/// What a failed request asked for, as ErrorTypeToRequestKind gives it and a reprocessing submits it again.
namespace RequestKind {
inline constexpr int None = -9;  ///< Nothing chosen.
inline constexpr int Unsubscribe = -1;
inline constexpr int Subscribe = 1;
inline constexpr int Modify = 5;
}  // namespace RequestKind

/// The stored failure types of requests, by kind and origin. An import's unsubscribe or modify is stored as a
/// member's.
namespace FailureType {
inline constexpr int MemberSubscribe = 100;
inline constexpr int AdministratorSubscribe = 101;
inline constexpr int ImportSubscribe = 102;
inline constexpr int MemberUnsubscribe = 120;
inline constexpr int AdministratorUnsubscribe = 121;
inline constexpr int MemberModify = 140;
inline constexpr int AdministratorModify = 141;
}  // namespace FailureType

/// The request kind of a failure type: 1 subscribe, -1 unsubscribe, 5 modify; other types stand as they are.
int ErrorTypeToRequestKind(int errorType);
/// 1 for a request of the administrator, 2 for one of an import, 0 for one of a member.
int ErrorTypeToRequestOrigin(int errorType);
