#pragma once

#include <QString>

// Why a member joined or left a group. The membership row keeps the reason as a tag in InsertionInfo: "~", the
// reason's number and, when there is one, "~" and a text such as an address or a file name. Two tags may be joined
// by "|".

enum class ChangeReason {
    AdminAdjustment = 100,
    WebForm = 101,
    ReprocessRemoved = 102,
    ReprocessError = 103,
    DoubleOptIn = 104,
    Email = 105,
    AutoResponder = 106,
    Import = 107,
    ManualAddition = 108,
    AutomaticProcessing = 109,
    UnsubscribersImport = 110,
    BlockedRemoval = 111,
    RemoteAdminCommand = 112,
    ExampleMember = 113,
    OutlookSync = 114,
    MemberSentToGroup = 115,
    AdminProcessing = 116,
    OrphanAssigned = 117,
    RemoteAdjustment = 118,
    VacationersImport = 119,
};

QString EncodeChangeReason(int code, const QString& text = {});
inline QString EncodeChangeReason(ChangeReason reason, const QString& text = {})
{
    return EncodeChangeReason(static_cast<int>(reason), text);
}

/// The sentence of one tag. A text that is no tag comes back as it is, and a tag of an unknown reason without its
/// leading "~".
QString DescribeChangeReason(const QString& tag);
/// The sentences of two joined tags, one a line; the second line only when it says something.
QString DescribeChangeReasons(const QString& text);

// A history or list text may end in a tag that points to a row of the send log: "[MSG:12]" for a message of the
// administrator, "[SMS:", "[USR:" (a member's message) and "[LET:" (a letter) likewise.

/// Finds the tag, cuts it off the text with the blanks before it, and gives the send-log row's number (-1 when
/// the tag holds no number) and the picture of its kind. Without a tag: -1, picture -1, and the text unchanged.
int ParseHistoryDetailTag(QString& text, int& imageIndex);
/// The picture of the text's tag; -1 without one.
int GetHistoryDetailImageIndex(const QString& text);
/// The tag that names a send-log row: "[MSG:" and so on.
QString HistoryDetailTagOf(bool senderIsAdmin, int taskType);
