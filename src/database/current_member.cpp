/*
 * Reads and writes the rows on which the data module's cursors stand, as addresses, IDs and
 * address records. The cursors are shared, so moving one changes what the next call sees. Setters
 * keep derived fields in step with their source: the digits of a mobile number, the domain of an
 * address, the month and day of a birthday. Only SetCurrentMemberEmail with selfEdit opens and
 * posts a row itself.
 */
#include "database/current_member.h"

#include "database/data_module.h"
#include "database/member_lookup.h"
#include "database/tables.h"
#include "foundation/email_address.h"
#include "foundation/text.h"
#include "platform/clock.h"

namespace {

/// MobileRaw's size in the members table.
constexpr qsizetype kMobileRawSize = 15;

// The send list is held by pointer and may be absent. Reading then gives an empty address, and
// SetCurrentSendListAddress does nothing.
TSmtpAddress SendListAddress()
{
    const std::unique_ptr<Table>& sendList = dmQV().tblSendList;
    return sendList ? GetCurrentAddressOf(*sendList) : TSmtpAddress();
}

}  // namespace

TSmtpAddress GetCurrentAddressOf(const Table& table)
{
    // Read as stored: the member's own spelling, quotes and all, is what later look-ups compare.
    Table& row = const_cast<Table&>(table);
    // The cast serves only to reach the fields; the row is read and not changed.
    return {.Name = row.FieldByName("FullName").AsString(), .Address = row.FieldByName("Email").AsString()};
}

// Finds the fields by name, so one routine serves each table that has both Email and FullName.
void SetCurrentAddressOf(Table& table, const TSmtpAddress& address)
{
    table.FieldByName("Email").SetValue(address.GetAddress());
    table.FieldByName("FullName").SetValue(address.Name);
}

TSmtpAddress GetCurrentMemberAddress()
{
    return GetCurrentAddressOf(dmQV().tblMain);
}

TSmtpAddress GetLookUpMemberAddress()
{
    return GetCurrentAddressOf(dmQV().tblMain_LookUp);
}

TSmtpAddress GetCurrentPendingAddress()
{
    return GetCurrentAddressOf(dmQV().tblPending);
}

TSmtpAddress GetCurrentRemovedAddress()
{
    return GetCurrentAddressOf(dmQV().tblRemoved);
}

TSmtpAddress GetCurrentSendListAddress()
{
    return SendListAddress();
}

void SetCurrentPendingAddress(const TSmtpAddress& address)
{
    SetCurrentAddressOf(dmQV().tblPending, address);
}

void SetCurrentRemovedAddress(const TSmtpAddress& address)
{
    SetCurrentAddressOf(dmQV().tblRemoved, address);
}

void SetCurrentSendListAddress(const TSmtpAddress& address)
{
    if (dmQV().tblSendList)
        SetCurrentAddressOf(*dmQV().tblSendList, address);
}

int GetCurrentMemberID()
{
    return dmQV().tblMain.Get(Member::Index);
}

QString GetCurrentMemberUID()
{
    return MemberUID(dmQV().tblMain.Get(Member::Index));
}

QString GetLookUpMemberUID()
{
    return MemberUID(dmQV().tblMain_LookUp.Get(Member::Index));
}

QString GetCurrentMemberMobile()
{
    return TrimAll(dmQV().tblMain.Get(Member::Mobile), true);
}

QString MobileDigits(const QString& mobile)
{
    QString digits;
    for (const QChar character : mobile)
        if (character >= u'0' && character <= u'9')
            digits += character;
    // Keeps the last digits, since the distinguishing part of a number is at its end: the 18
    // digits 001123456789012345 become 123456789012345.
    if (digits.size() > kMobileRawSize)
        digits = digits.right(kMobileRawSize);
    return digits;
}

// The two fields belong together: setting Mobile alone would leave the digits of the former number
// in MobileRaw. Mobile keeps the text as given.
void SetCurrentMemberMobile(const QString& mobile)
{
    Table& members = dmQV().tblMain;
    members.Set(Member::Mobile, mobile);
    members.Set(Member::MobileRaw, MobileDigits(mobile));
}

void SetCurrentMemberEmail(const TSmtpAddress& address, bool selfEdit)
{
    Table& members = dmQV().tblMain;
    const QString email = address.GetAddress();
    if (selfEdit) {
        // Compared before Edit, so an unchanged address leaves the row unopened and its ModifyDate
        // as it was. Without selfEdit nothing is compared, and ModifyDate moves even for the same
        // address.
        if (SameEmailAddress(members.Get(Member::Email), email))
            return;
        members.Edit();
    }
    const QString domain = ExtractDomain(email).toLower();
    members.Set(Member::Email, email);
    members.Set(Member::Domain, domain);
    members.Set(Member::TLD, DomainTail(domain).toLower());
    members.Set(Member::ModifyDate, Now());
    if (selfEdit)
        members.Post();
}

TQVNAddress GetCurrentMemberAddressFields()
{
    const Table& members = dmQV().tblMain;
    TQVNAddress fields;
    fields.FirstName = members.Get(Member::FirstName);
    fields.LastName = members.Get(Member::LastName);
    fields.Company = members.Get(Member::Company);
    fields.Address = members.Get(Member::Address);
    fields.City = members.Get(Member::City);
    fields.State = members.Get(Member::State);
    fields.ZIP = members.Get(Member::ZIP);
    fields.Country = members.Get(Member::Country);
    fields.Phone = members.Get(Member::Phone);
    fields.Fax = members.Get(Member::Fax);
    // Taken through the getter, so this field arrives trimmed while the others are passed on as
    // stored.
    fields.Mobile = GetCurrentMemberMobile();
    fields.Title = members.Get(Member::Title);
    fields.Birthday = members.Get(Member::Birthday);
    fields.Sex = members.Get(Member::Sex);
    return fields;
}

void GetRemovedMemberAddressFields(TQVNAddress& fields, QStringList* otherLines)
{
    // Both results are emptied first, so a row without address fields cannot leave the values of
    // an earlier call in them.
    fields.Clear();
    if (otherLines)
        otherLines->clear();
    QStringList lines = dmQV().tblRemoved.Get(Removed::AddressFields).split("\r\n");
    // Text with bare line feeds comes out of the first split as one piece and is split again here.
    // Once a "\r\n" has been found, single line feeds stay inside their line.
    if (lines.size() == 1 && lines.front().contains(u'\n'))
        lines = lines.front().split(u'\n');
    if (lines.isEmpty() || lines.front().isEmpty())
        return;
    fields.SetTabText(lines.front());
    // Blank lines are dropped, so a position in the list does not tell the line number:
    // "a\r\n\r\nb" gives a list holding just "b".
    if (otherLines)
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (!lines[i].isEmpty())
                otherLines->append(lines[i]);
}

DateTime GetCurrentMemberBirthday()
{
    return dmQV().tblMain.Get(Member::Birthday);
}

void SetCurrentMemberBirthday(DateTime birthday)
{
    Table& members = dmQV().tblMain;
    if (birthday.IsZero())
        members.Clear(Member::Birthday);
    else
        members.Set(Member::Birthday, birthday);
    const QDate date = birthday.Date();
    // Written in both cases, so that clearing a birthday also removes the old month and day. 12
    // March gives 3 × 100 + 12 = 312, whatever the year.
    members.Set(Member::BirthMonthDay, birthday.Days() < 1 ? 0 : date.month() * 100 + date.day());
}

void UpdateModifyDate()
{
    dmQV().tblMain.Set(Member::ModifyDate, Now());
}

TSmtpAddress GetCurrentTaskSenderOverride()
{
    TSmtpAddress sender;
    sender.SetText(dmQV().tblSendTasks.Get(SendTask::MessageSender));
    return sender;
}

// With map false, a stored 3 on a task of message type 2 gives 50, while a stored 7 is returned as
// 7. With map true that 7 is replaced by the role as well. A stored 2 is tested first and so
// survives both ways.
int GetCurrentTaskSendingProfileID(bool map)
{
    const Table& tasks = dmQV().tblSendTasks;
    const int stored = tasks.Get(SendTask::SendMethod);
    if (stored == 2)
        return 2;
    if (!map && (stored < 0 || stored > 5))
        return stored;
    switch (tasks.Get(SendTask::MessageType)) {
    case 2: return 50;
    case 3: return 40;
    default: return 30;
    }
}

// True only for a stored 2: the other results are 30, 40, 50 or a stored value outside 0 to 5.
bool IsCurrentTaskSMS()
{
    return GetCurrentTaskSendingProfileID(false) == 2;
}
