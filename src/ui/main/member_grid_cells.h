#pragma once

#include "platform/date_time.h"

#include <QString>

#include <functional>

struct TStarStatusSettings;

// What the member grid shows of a member beyond its fields: the status picture and status sentence, the text of the
// group membership column and the member's text card. They take the member's values, so that painting reads no
// cursor.

/// The values of one member row that the status depends on.
struct MemberStatusValues {
    bool Vacation = false;
    int BounceCount = 0;
    DateTime LastActivity;
    int AdminSentCount = 0;
    int UserSentCount = 0;
    DateTime RecordDate;
};

/// The measure that the stars are given by: the messages we sent, the messages the member sent, or the whole years
/// of membership.
int MemberStarMeasure(const MemberStatusValues& member, int criteria, DateTime now);
/// 0 to 3 stars.
int MemberStarLevel(const MemberStatusValues& member, const TStarStatusSettings& settings, DateTime now);

/// The status picture of the grid's icon column (toolbar pictures).
enum MemberStatusImage {
    kImageVacation = 143,
    kImageUndeliverable = 120,
    kImageInactive = 193,
    kImageNewMember = 118,
    kImageSuperStar = 204,
    kImageDoubleStar = 127,
    kImageStar = 119,
    kImageMember = 117,
};
int MemberStatusImageIndex(const MemberStatusValues& member, const TStarStatusSettings& settings, DateTime now);
/// The status of the text card: vacation, frequently undeliverable, new, or by stars.
QString MemberStatusText(const MemberStatusValues& member, const TStarStatusSettings& settings, DateTime now);

/// The Group Membership column: the group's name for a member of one group, else the count of groups.
struct GroupMembershipLookups {
    std::function<QString(int groupId)> GroupName;  ///< Empty for an unknown group.
    std::function<int()> FirstGroupId;              ///< The member's first group; -1 for none.
};
QString GroupMembershipText(const QString& countText, int lastGroupJoined, const GroupMembershipLookups& lookups);

/// A member's fields as the text card uses them.
struct MemberCardValues {
    QString Email;
    QString FullName;
    QString FirstName;
    QString LastName;
    QString Company;
    QString Address;
    QString City;
    QString State;
    QString ZIP;
    QString Country;
    QString Phone;
    QString Mobile;
    QString Fax;
    QString BirthdayText;  ///< As the grid shows it.
    QString GroupNames;    ///< The member's groups joined by ", ".
    QString MembershipColumnText;
    QString StatusText;  ///< Empty without status.
};
QString MemberSummaryText(const MemberCardValues& member);
