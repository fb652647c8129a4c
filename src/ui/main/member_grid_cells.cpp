/*
 * Turns one member's plain values into what the grid and the text card show: a status picture, a
 * status sentence, a group text and a multi-line card. Picture and sentence end in the same chain,
 * where the settings choose a measure, its thresholds turn the measure into a star level, and the
 * level indexes a table. Nothing is kept between calls; the current time and the group lookups
 * come from the caller.
 */
#include "ui/main/member_grid_cells.h"

#include "database/record_accessors.h"
#include "foundation/email_address.h"
#include "foundation/format.h"
#include "foundation/person_names.h"

#include <QStringList>

#include <cmath>

namespace {

constexpr int kUndeliverableBounces = 6;
// Exactly 1095 days still counts as active, because the test below is strictly greater.
constexpr int kInactiveDays = 1095;

}  // namespace

int MemberStarMeasure(const MemberStatusValues& member, int criteria, DateTime now)
{
    switch (criteria) {
    case TStarStatusSettings::MessagesReceived: return member.UserSentCount;
    case TStarStatusSettings::MembershipYears:
        // Whole years, as the member's own star status counts them.
        if (member.RecordDate.IsZero())
            return 0;
        // Floor drops the started year: 730 / 365.25 is 1.99 and gives 1, while 731 days give 2.
        return static_cast<int>(std::floor((now.Days() - member.RecordDate.Days()) / 365.25));
    default: return member.AdminSentCount;
    }
}

int MemberStarLevel(const MemberStatusValues& member, const TStarStatusSettings& settings, DateTime now)
{
    // The highest threshold is tried first and reaching it is enough: with thresholds 10, 50 and
    // 100, a measure of 50 gives 2.
    const int measure = MemberStarMeasure(member, settings.StarStatusCriteria, now);
    if (measure >= settings.StarStatus3Star)
        return 3;
    if (measure >= settings.StarStatus2Star)
        return 2;
    if (measure >= settings.StarStatus1Star)
        return 1;
    return 0;
}

// The first matching condition wins, so a member on vacation with 9 bounces gets the vacation
// picture.
int MemberStatusImageIndex(const MemberStatusValues& member, const TStarStatusSettings& settings, DateTime now)
{
    if (member.Vacation)
        return kImageVacation;
    if (member.BounceCount >= kUndeliverableBounces)
        return kImageUndeliverable;
    // Without a recorded activity the member is not taken as inactive and goes on to the tests
    // below.
    if (!member.LastActivity.IsZero() && now.Days() - member.LastActivity.Days() > kInactiveDays)
        return kImageInactive;
    if (member.AdminSentCount == 0)
        return kImageNewMember;
    // Indexed by star level, so the entries must stay in the order 0 to 3.
    static constexpr int kByStars[] = {kImageMember, kImageStar, kImageDoubleStar, kImageSuperStar};
    return kByStars[MemberStarLevel(member, settings, now)];
}

// Inactivity has no sentence here: a member idle for 1200 days who was sent 4 messages gets the
// wording of the star level.
QString MemberStatusText(const MemberStatusValues& member, const TStarStatusSettings& settings, DateTime now)
{
    if (member.Vacation)
        return QStringLiteral("Vacation (Sending Disabled)");
    if (member.BounceCount >= kUndeliverableBounces)
        return QStringLiteral("Frequently Undeliverable");
    if (member.AdminSentCount == 0)
        return QStringLiteral("New Member");
    static const char* const kByStars[] = {"Member", "Star Member", "Double Star Member", "Super Star Member"};
    return QString::fromLatin1(kByStars[MemberStarLevel(member, settings, now)]);
}

QString GroupMembershipText(const QString& countText, int lastGroupJoined, const GroupMembershipLookups& lookups)
{
    bool isNumber = false;
    const int count = countText.trimmed().toInt(&isNumber);
    // Empty text, text that is no number, zero and negative counts all end here.
    if (!isNumber || count <= 0)
        return QStringLiteral("Unknown");
    if (count > 1)
        return Format("%s Groups", countText.trimmed());
    if (lookups.GroupName) {
        if (const QString name = lookups.GroupName(lastGroupJoined); !name.isEmpty())
            return name;
        // The last joined group may have no name to show, so the member's first group is asked for
        // only then.
        if (lookups.FirstGroupId)
            if (const int first = lookups.FirstGroupId(); first >= 0)
                if (const QString name = lookups.GroupName(first); !name.isEmpty())
                    return name;
    }
    return QStringLiteral("1 Group");
}

QString MemberSummaryText(const MemberCardValues& member)
{
    const QString name = !member.FullName.trimmed().isEmpty() ? member.FullName.trimmed()
                                                              : MakeFullName(member.FirstName, member.LastName);
    QStringList lines{FormatAddressWithName(member.Email, name), QString()};

    const auto addLine = [&lines](const QString& text) {
        if (!text.trimmed().isEmpty())
            lines << text.trimmed();
    };
    addLine(member.Company);
    addLine(member.Address);
    QStringList place;
    // Empty parts leave no double spaces: city "Oslo", no state and ZIP "0150" give "Oslo 0150".
    for (const QString& part : {member.City, member.State, member.ZIP})
        if (!part.trimmed().isEmpty())
            place << part.trimmed();
    addLine(place.join(' '));
    // A country alone says little about where to write to.
    if (!member.Address.trimmed().isEmpty() || !member.State.trimmed().isEmpty() || !member.ZIP.trimmed().isEmpty())
        addLine(member.Country);

    const auto addLabelled = [&lines](const char* label, const QString& value) {
        if (!value.trimmed().isEmpty())
            lines << QString::fromLatin1(label) + value.trimmed();
    };
    addLabelled("Phone: ", member.Phone);
    addLabelled("Mobile: ", member.Mobile);
    addLabelled("Fax: ", member.Fax);
    addLabelled("Birthday: ", member.BirthdayText);
    // This line is written even without group names, with the column's text in their place.
    lines << "Membership: " + (member.GroupNames.isEmpty() ? member.MembershipColumnText : member.GroupNames);
    if (!member.StatusText.isEmpty())
        lines << "Status: " + member.StatusText;
    return lines.join('\n').trimmed();
}
