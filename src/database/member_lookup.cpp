/*
 * Positions a table cursor on the row that matches an address, an ID, a phone number or a name,
 * and translates between members and their "UID" references. The address searches meet in
 * LocateEmailAddress and the ID searches in LocateMemberId; what differs between their callers is
 * the cursor, tblMain or tblMain_LookUp. Both routes, like the phone and name searches, go through
 * SearchAndUnfilter, which may switch the cursor's filter off and leave it off. Exceptions from a
 * search are logged and turned into a miss, so callers see only found or not found.
 */
#include "database/member_lookup.h"

#include "database/current_member.h"
#include "database/data_module.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/settings/database_settings.h"
#include "platform/program_state.h"

namespace {

const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

/// Runs a search, and once more with the filter off when it missed on a filtered cursor and that is allowed.
template <class Search>
bool SearchAndUnfilter(Table& table, bool unfilter, Search search)
{
    if (search())
        return true;
    // On an unfiltered cursor a second pass would see the same rows, so the first miss is final.
    if (!unfilter || !table.Filtered())
        return false;
    table.SetFiltered(false);
    return search();
}

// Tries the narrowest match first: address with name, then address with an empty name, then, in
// the widest mode only, the address alone. In EmailAndName mode a member who has the address under
// a different name is therefore a miss.
bool LocateAddressOnce(Table& table, const QString& emailField, const QString& nameField, AddressMatch mode,
                       const QString& email, const QString& name)
{
    if (mode == AddressMatch::EmailOnly)
        return table.Locate({emailField}, {email});
    if (table.Locate({emailField, nameField}, {email, name}))
        return true;
    if (table.Locate({emailField, nameField}, {email, Value()}))
        return true;
    return mode == AddressMatch::EmailAndNameThenEmail && table.Locate({emailField}, {email});
}

bool LocateMemberId(Table& members, int memberId, bool unfilter)
{
    try {
        if (!members.Active())
            return false;
        // Already being on the wanted row counts as found without a search, and the filter stays
        // as it is. A row still being inserted is excluded, so its ID is not taken for that of a
        // stored member.
        if (!members.IsEmpty() && members.State() != CursorState::Insert && members.Get(Member::Index) == memberId)
            return true;
        return SearchAndUnfilter(members, unfilter, [&] { return members.FindId(memberId); });
    } catch (const std::exception& error) {
        AddToDebugLog("LocateMemberByID", "Error: %s", ErrorText(error));
        return false;
    }
}

}  // namespace

bool LocateEmailAddress(Table& table, const QString& emailField, const QString& nameField, bool unfilter,
                        AddressMatch mode, const TSmtpAddress& address)
{
    const QString email = address.GetAddress();
    if (email.isEmpty())
        return false;
    const bool duplicates = Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses;
    const QString name = address.Name.trimmed();
    // The caller's mode counts only when duplicates are allowed and the address carries a name.
    // Otherwise a name that differs from the stored one would hide the one member with that
    // address.
    if (!duplicates || name.isEmpty())
        mode = AddressMatch::EmailOnly;

    bool found = false;
    try {
        if (table.Active())
            found = SearchAndUnfilter(
                table, unfilter, [&] { return LocateAddressOnce(table, emailField, nameField, mode, email, name); });
    } catch (const std::exception& error) {
        AddToDebugLog("LocateEmailAddress", "Error: %s", ErrorText(error));
        found = false;
    }
    AddToDebugLog("LocateEmailAddress", "%s: %s", address.GetDisplayText(), TrueFalse(found));
    if (duplicates)
        AddToDebugLog("LocateEmailAddress", "WARNING: May be duplicates.  This is first instance!");
    return found;
}

bool LocateMemberByAddress(const TSmtpAddress& address, AddressMatch mode, bool unfilter)
{
    return LocateEmailAddress(dmQV().tblMain, "Email", "FullName", unfilter, mode, address);
}

bool LookUpMemberByAddress(const TSmtpAddress& address, AddressMatch mode, bool unfilter)
{
    return LocateEmailAddress(dmQV().tblMain_LookUp, "Email", "FullName", unfilter, mode, address);
}

bool LocateMemberByID(int memberId, bool unfilter)
{
    return LocateMemberId(dmQV().tblMain, memberId, unfilter);
}

bool LookUpMemberByID(int memberId, bool unfilter)
{
    return LocateMemberId(dmQV().tblMain_LookUp, memberId, unfilter);
}

bool LocateMemberByUID(const QString& text)
{
    const int memberId = UIDToMemberID(text);
    // The -1 of a text that is no reference stops here, before the search could switch off the
    // grid's filter.
    return memberId >= 0 && LocateMemberByID(memberId, true);
}

bool LocateMobilePhone(const QString& number, bool unfilter)
{
    if (number.isEmpty())
        return false;
    Table& members = dmQV().tblMain;
    bool found = false;
    try {
        if (members.Active())
            found = SearchAndUnfilter(members, unfilter, [&] { return members.Locate({"MobileRaw"}, {number}); });
    } catch (const std::exception& error) {
        AddToDebugLog("LocateMobilePhone", "Error: %s", ErrorText(error));
    }
    AddToDebugLog("LocateMobilePhone", "%s: %s", number, TrueFalse(found));
    return found;
}

bool LocateByFullNameAndDetails(const QString& fullName, const TQVNAddress& details)
{
    if (fullName.isEmpty())
        return false;
    Table& members = dmQV().tblMain;
    // The first detail that is filled in decides: company, then city, then the name alone. A given
    // company that does not match is a miss, even when the city would have matched.
    const auto search = [&] {
        if (!details.Company.isEmpty())
            return members.Locate({"FullName", "Company"}, {fullName, details.Company});
        if (!details.City.isEmpty()) {
            // Locate stops at the first namesake in the city. If that row's street differs from
            // the one given, a second search includes the street, and its result is final: no
            // match there means a miss, not a return to the first namesake.
            if (!members.Locate({"FullName", "City"}, {fullName, details.City}))
                return false;
            // A namesake in the same city: the street address tells them apart.
            if (!details.Address.isEmpty() &&
                details.Address.compare(members.Get(Member::Address), Qt::CaseInsensitive) != 0)
                return members.Locate({"FullName", "Address", "City"}, {fullName, details.Address, details.City});
            return true;
        }
        return members.Locate({"FullName"}, {fullName});
    };
    bool found = false;
    try {
        if (members.Active())
            found = SearchAndUnfilter(members, true, search);
    } catch (const std::exception& error) {
        AddToDebugLog("LocateByFullNameAndDetails", "Error: %s", ErrorText(error));
    }
    AddToDebugLog("LocateByFullNameAndDetails", "%s: %s", fullName, TrueFalse(found));
    return found;
}

bool LocateSentMessage(int sentLogId)
{
    Table& sendLog = dmQV().tblSendLog;
    try {
        if (!sendLog.Active())
            return false;
        sendLog.SetFiltered(false);
        return sendLog.FindId(sentLogId);
    } catch (const std::exception& error) {
        AddToDebugLog("LocateSentMessage", "Error: %s", ErrorText(error));
        return false;
    }
}

int GetMemberIDOfAddress(const TSmtpAddress& address)
{
    // The try also covers reading the ID from the row, which happens outside the look-up's own
    // handler.
    try {
        if (LookUpMemberByAddress(address))
            return dmQV().tblMain_LookUp.Get(Member::Index);
    } catch (const std::exception& error) {
        AddToDebugLog("GetMemberIDOfAddress", "Error: %s", ErrorText(error));
    }
    return -1;
}

QString GetMemberUIDForAddress(const TSmtpAddress& address, bool fallBack)
{
    const int memberId = GetMemberIDOfAddress(address);
    if (memberId >= 0)
        return MemberUID(memberId);
    if (!fallBack)
        return {};
    QString text = address.GetAddress();
    text.replace(u'@', u'%');
    text.replace(u'.', u'+');
    return text;
}

QString GetSentMessageSubject(int sentLogId)
{
    if (sentLogId <= 0)
        return {};
    try {
        const Table& sendLog = dmQV().tblSendLog;
        if (!sendLog.Active())
            return {};
        const std::optional<Value> subject = sendLog.Lookup({"Index"}, {sentLogId}, "Subject");
        return subject ? subject->AsString() : QString();
    } catch (const std::exception& error) {
        AddToDebugLog("GetSentMessageSubject", "Error: %s", ErrorText(error));
        return {};
    }
}

bool IsUIDAddress(QStringView text)
{
    text = text.trimmed();
    // Four characters are the shortest reference, three letters and one digit: "uid7" passes, a
    // bare "UID" does not. The loop accepts only the ASCII digits 0 to 9.
    if (text.size() < 4 || !text.startsWith(u"UID", Qt::CaseInsensitive))
        return false;
    for (const QChar character : text.mid(3))
        if (character < u'0' || character > u'9')
            return false;
    return true;
}

int UIDToMemberID(QStringView text)
{
    if (!IsUIDAddress(text))
        return -1;
    bool ok = false;
    // Digits alone do not make a usable ID: "UID99999999999" passes the check above but does not
    // fit an int, so toInt reports failure and the result is -1.
    const int memberId = text.trimmed().mid(3).toInt(&ok);
    return ok ? memberId : -1;
}

QString MemberUID(int memberId)
{
    return "UID" + QString::number(memberId);
}

TSmtpAddress GetAddressFromUID(const QString& text)
{
    // The search has to come first, because GetCurrentMemberAddress takes no ID and depends on the
    // current member.
    if (!LocateMemberByUID(text))
        return {};
    return GetCurrentMemberAddress();
}
