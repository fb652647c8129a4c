#include "members/vacation.h"

#include "database/current_member.h"
#include "database/data_module.h"
#include "database/member_lookup.h"
#include "database/tables.h"
#include "foundation/date_routines.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "members/member_host.h"
#include "members/member_messages.h"
#include "platform/clock.h"
#include "platform/program_state.h"

namespace {

constexpr int kVacationAction = -3;

int MaximumVacationDays()
{
    return Instance<TDatabaseSettings>().MaximumVacationDays;
}

}  // namespace

bool SetVacationExpiryDate(const TSmtpAddress& address, int memberId, int days, DateTime date)
{
    const char* tag = "SetVacationExpiryDate";
    const DateTime start = ValidDateOrNow(date);
    AddToDebugLog(tag, "Set vacation expiry for %s: %d", address.GetAddress(), days);
    if (days < 1)
        days = MaximumVacationDays();
    Table& pending = dmQV().tblPending;
    bool result = false;
    try {
        pending.SetFiltered(false);
        if (pending.Locate({"UserID", "Action"}, {memberId, kVacationAction}))
            pending.Edit();
        else
            pending.Append();
        pending.Set(Pending::Date, start);
        pending.Set(Pending::Action, kVacationAction);
        pending.Set(Pending::Email, address.GetAddress());
        pending.Set(Pending::FullName, address.Name);
        pending.Set(Pending::Group, 0);
        pending.Set(Pending::Details, QString::number(days));
        pending.Set(Pending::UserID, memberId);
        // A vacation ends at the start of its last day, so that the daily check of that day ends it.
        pending.Set(Pending::ExpiryDate, days > 0 ? start.AddDays(days).StartOfDay() : DateTime());
        pending.Post();
        result = true;
    } catch (const std::exception& error) {
        if (pending.State() == CursorState::Insert || pending.State() == CursorState::Edit)
            pending.Cancel();
        AddToHistoryForAddress(address, HistoryCode::ErrorSettingVacation, ErrorText(error));
    }
    AddToDebugLog(tag, "End, result=%s", result);
    return result;
}

void DeleteVacationPendingRow(int memberId)
{
    dmQV().tblPending.SetFiltered(false);
    dmQV().DBQV.Execute("DELETE FROM \"qvn_opts\" WHERE \"UserID\" = ? AND \"Action\" = ?",
                        {memberId, kVacationAction});
}

bool SetCurrentMemberVacation(bool on, int days, int detailId, int historyCode, DateTime date)
{
    Table& members = dmQV().tblMain;
    try {
        const bool onVacation = members.Get(Member::Vacation);
        const bool mustChange =
            on ? !(onVacation && members.Get(Member::VacationSince).DayNumber() == Today().DayNumber()) : onVacation;
        if (mustChange) {
            members.Edit();
            members.Set(Member::Vacation, on);
            if (on)
                members.Set(Member::VacationSince, Now());
            else
                members.Clear(Member::VacationSince);
            const int code =
                historyCode < 0 ? (on ? HistoryCode::VacationEnabled : HistoryCode::VacationDisabled) : historyCode;
            AddToHistoryForCurrentMemberNoPost(code, {}, detailId, Now());
            members.Post();
        }
        const int memberId = members.Get(Member::Index);
        if (on)
            SetVacationExpiryDate(GetCurrentMemberAddress(), memberId, days, date);
        else
            DeleteVacationPendingRow(memberId);
        return true;
    } catch (const std::exception& error) {
        if (members.State() == CursorState::Edit)
            members.Cancel();
        AddToHistoryEx(members.Get(Member::Index), GetCurrentMemberAddress(), HistoryCode::ErrorSettingVacation,
                       ErrorText(error), 0, {});
        LastResultText() = ErrorText(error);
        return false;
    }
}

void SetMemberVacationByID(int memberId, bool on, int days, DateTime date, int historyCode, int detailId)
{
    if (LocateMemberByID(memberId, true))
        SetCurrentMemberVacation(on, days, detailId, historyCode, date);
    else if (!on)
        DeleteVacationPendingRow(memberId);
}

bool SetVacationStatus(const TSmtpAddress& address, bool on, int days, bool sendAcknowledgement, DateTime date,
                       bool historyWhenUnknown)
{
    try {
        const int messageType = on ? HistoryCode::SentVacationEnabled : HistoryCode::SentVacationDisabled;
        QString key = on ? "VACATION_MODE_ENABLED" : "VACATION_MODE_DISABLED";
        AddToDebugLog("SetVacationStatus", "Set Vacation mode for %s: %s", address.GetAddress(), on);

        bool result = false;
        if (LocateMemberByAddress(address)) {
            result = SetCurrentMemberVacation(on, days, 0, -1, date);
        } else {
            if (historyWhenUnknown)
                AddToHistoryEx(0, address, HistoryCode::VacationFailedInvalidAddress, {}, 0, {});
            key = "NO_EXISTS_GENERAL";
        }
        const QString text = MemberLayerHost().GetAckString(key, address.GetAddress(), {}, false);
        const QString english = MemberLayerHost().GetAckString(key, address.GetAddress(), {}, true);
        if (key == "NO_EXISTS_GENERAL")
            LastResultText() = english;

        if (sendAcknowledgement && Instance<TAutomatedMessages>().VacationAcknowledgement)
            MemberLayerHost().SendAutomatedAcknowledgement(
                {.Description = "Vacation Acknowledgement to " + address.GetAddress(),
                 .MessageFile = GetSettingsFolder() + "VacationMode.qvn",
                 .Recipient = address,
                 .MessageType = messageType,
                 .ResultText = text,
                 .EnglishResultText = english});
        return result;
    } catch (const std::exception& error) {
        AddToHistoryEx(dmQV().tblMain.Get(Member::Index), GetCurrentMemberAddress(), HistoryCode::ErrorSettingVacation,
                       ErrorText(error), 0, {});
        return false;
    }
}

bool SetVacationStatusFromCommand(const TSmtpAddress& address, const QString& command, bool sendAcknowledgement,
                                  DateTime date)
{
    const int days = TextToIntDef(command.trimmed(), 0);
    bool on = true;
    if (days <= 0 && QString(";DISABLE;OFF;CANCEL;").contains(";" + UpperAZ(command.trimmed()) + ";"))
        on = false;
    return SetVacationStatus(address, on, days > 0 ? days : 0, sendAcknowledgement, date, true);
}

void CheckVacationExpiry()
{
    const Table& members = dmQV().tblMain;
    const int maximum = MaximumVacationDays();
    if (!members.Get(Member::Vacation) || maximum <= 0)
        return;
    const DateTime since = members.Get(Member::VacationSince);
    const int days = members.IsNull(Member::VacationSince) ? 1000 : Now().DayNumber() - since.DayNumber();
    // The days away go into the history row's detail ID, which its sentence reads.
    if (maximum < days)
        SetCurrentMemberVacation(false, days, days, HistoryCode::VacationExpired, {});
}
