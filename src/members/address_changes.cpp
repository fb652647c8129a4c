#include "members/address_changes.h"

#include "database/current_member.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "database/failure_codes.h"
#include "database/member_lookup.h"
#include "database/member_sql_updates.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/mail_processing_options.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/text.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "members/member_host.h"
#include "members/member_messages.h"
#include "members/member_records.h"
#include "members/membership.h"
#include "members/processing_error_log.h"
#include "members/request_checks.h"
#include "platform/clock.h"
#include "platform/program_state.h"

namespace {

/// Addresses of a domain change committed together; a crash loses at most this many.
constexpr int kDomainCommitInterval = 200;

RequestSource Origin(const AddressChangeOptions& options)
{
    return options.ByAdministrator ? RequestSource::Administrator : RequestSource::Member;
}

struct ChangeOutcome {
    bool Result = true;
    bool Changed = false;  ///< A member's address was changed, or a member merged into another.
};

struct Failure {
    int HistoryCode;
    int FailureCode;
    QString Key;  ///< Empty: no acknowledgement.
    bool ToOldAddress;
    QString ResultText;
};

void RecordFailure(MemberHost& host, const TSmtpAddress& oldAddress, const TSmtpAddress& newAddress,
                   const AddressChangeOptions& options, const Failure& failure)
{
    const QString newText = newAddress.GetDisplayText();
    AddToHistoryForAddress(oldAddress, failure.HistoryCode, newText, 0, Now());
    AddToErrorLog({.Action = RequestKind::Modify,
                   .Source = Origin(options),
                   .Address = oldAddress,
                   .FailureCode = failure.FailureCode,
                   .Date = options.Date,
                   .Group = newText});
    if (options.SendAcknowledgement && !failure.Key.isEmpty())
        host.SendEmailUpdateAcknowledgement({.Key = failure.Key,
                                             .Recipient = failure.ToOldAddress ? oldAddress : newAddress,
                                             .Copy = failure.ToOldAddress ? TSmtpAddress() : oldAddress,
                                             .OldAddress = oldAddress.GetAddress(),
                                             .NewAddress = newText,
                                             .Successful = false});
    LastResultText() = failure.ResultText;
}

void RenameCurrentMember(MemberHost& host, const TSmtpAddress& newAddress, const AddressChangeOptions& options)
{
    Table& members = dmQV().tblMain;
    members.Edit();
    AddToHistoryForCurrentMemberNoPost(options.ByAdministrator ? HistoryCode::AdminUpdatedEmail
                                                               : HistoryCode::MemberUpdatedEmail,
                                       newAddress.GetAddress(), 0, options.Date);
    SetCurrentMemberEmail(newAddress, false);
    host.UpdateSendTaskRecipientAddress(members.Get(Member::Index), newAddress.GetAddress());
    if (members.Get(Member::FullName).isEmpty() && !newAddress.Name.trimmed().isEmpty()) {
        QString fullName = newAddress.Name.trimmed(), firstName, lastName;
        host.CompleteMemberNames(fullName, firstName, lastName);
        members.Set(Member::FullName, newAddress.Name.trimmed());
        if (members.Get(Member::FirstName).isEmpty())
            members.Set(Member::FirstName, firstName);
        if (members.Get(Member::LastName).isEmpty())
            members.Set(Member::LastName, lastName);
    }
    members.Set(Member::ModifyDate, Now());
    members.Post();
}

ChangeOutcome ChangeOneAddress(MemberHost& host, const TSmtpAddress& oldAddress, const TSmtpAddress& newAddress,
                               const AddressChangeOptions& options)
{
    if (TSmtpAddress::SameAddress(oldAddress, newAddress))
        return {};
    if (!options.IgnoreRules && (host.IsIgnoredAddress(oldAddress) || host.IsIgnoredAddress(newAddress))) {
        AddToDebugLog("ChangeEmailAddress", "Ignore Address: %s or %s", oldAddress.GetAddress(),
                      newAddress.GetAddress());
        return {};
    }
    if (newAddress.IsEmpty()) {
        if (options.Interactive)
            ShowError("You have not specified an email address to replace the old one.");
        RecordFailure(host, oldAddress, newAddress, options,
                      {HistoryCode::UpdateFailedInvalidAddress, ProcessingFailure::NewAddressInvalid,
                       "EMAIL_ADDRESS_INVALID", true, "New email address was not specified"});
        return {.Result = false};
    }
    TSmtpAddress checked = newAddress;
    int code = 0;
    if (!ValidEmailAddressEx(checked, !options.IgnoreRules, {}, {}, code, false)) {
        const bool useIt =
            options.Interactive &&
            Confirm(Format("The specified e-mail address, %s, does not appear to be valid:", newAddress.GetAddress()) +
                    "\r\n\r\n" + GetEmailErrorCode(code) + "\r\n\r\nAre you sure you want to use it?");
        if (!useIt) {
            RecordFailure(host, oldAddress, newAddress, options,
                          {HistoryCode::UpdateFailedInvalidAddress, ProcessingFailure::NewAddressInvalid,
                           "EMAIL_ADDRESS_INVALID", true, "New email address was invalid"});
            return {.Result = false};
        }
    }

    Table& members = dmQV().tblMain;
    const auto hourglass = ShowHourglass();
    try {
        const int existingId = LocateMemberByAddress(newAddress) ? members.Get(Member::Index) : -1;
        if (!LocateMemberByAddress(oldAddress)) {
            if (options.Interactive)
                ShowInformation(Format("The address, %s, could not be found!", oldAddress.GetAddress()));
            RecordFailure(host, oldAddress, newAddress, options,
                          {HistoryCode::UpdateFailedAddressNotFound, ProcessingFailure::ModifyAddressNotFound,
                           "NO_EXISTS_GENERAL", false, "Address not found in mailing list"});
            return {};
        }
        if (existingId >= 0 && !Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses) {
            const int oldId = members.Get(Member::Index);
            CopyGroupMembershipsToMember(existingId);
            if (!LocateMemberByID(oldId, true) ||
                !RemoveCurrentMemberAndSubbedGroups(AddressChanged, "Removing old address due to a MODIFY command",
                                                    false, Now(), -1, false))
                throw EError("Error removing old contact");
        } else {
            RenameCurrentMember(host, newAddress, options);
        }
        if (options.SendAcknowledgement)
            host.SendEmailUpdateAcknowledgement({.Key = "EMAIL_ADDRESS_UPDATED",
                                                 .Recipient = newAddress,
                                                 .Copy = oldAddress,
                                                 .OldAddress = oldAddress.GetAddress(),
                                                 .NewAddress = newAddress.GetDisplayText(),
                                                 .Successful = true});
        return {.Result = true, .Changed = true};
    } catch (const std::exception& error) {
        if (members.State() == CursorState::Edit)
            members.Cancel();
        if (options.Interactive)
            ShowInformation("An error was encountered:\r\n\r\n" + ErrorText(error));
        AddToHistoryForAddress(oldAddress, HistoryCode::ErrorUpdatingAddress, ErrorText(error), 0, Now());
        AddToErrorLog({.Action = RequestKind::Modify,
                       .Source = Origin(options),
                       .Address = oldAddress,
                       .FailureCode = ProcessingFailure::None,
                       .Date = options.Date,
                       .Group = newAddress.GetDisplayText()});
        LastResultText() = "Unexpected error encountered";
        return {.Result = false};
    }
}

bool ChangeDomain(MemberHost& host, const TSmtpAddress& oldAddress, const TSmtpAddress& newAddress,
                  const AddressChangeOptions& options)
{
    const QString oldText = oldAddress.GetAddress();
    const QString domain = ExtractDomain(oldText);
    QStringList addresses;
    GetAddressesInDomain(domain, addresses);
    if (addresses.isEmpty()) {
        if (options.Interactive)
            ShowInformation(Format("No addresses can be found for the domain, %s.", oldText));
        AddToHistory(oldAddress, HistoryCode::UpdateFailedDomainNotFound, newAddress.GetAddress());
        AddToErrorLog({.Action = RequestKind::Modify,
                       .Source = Origin(options),
                       .Address = oldAddress,
                       .FailureCode = ProcessingFailure::DomainNotFound,
                       .Date = options.Date,
                       .Group = newAddress.GetDisplayText()});
        LastResultText() = "No addresses of the domain where found";
        return true;
    }
    // Asked of every caller: a whole domain is too much to change unseen.
    const QString shownDomain = domain.isEmpty() ? domain : domain.left(1).toUpper() + domain.mid(1);
    if (!Confirm(Format("Processing command: CHANGE %s TO %s", oldText, newAddress.GetAddress()) + "\r\n\r\n" +
                 Format("There are %s e-mail addresses for the domain, %s, in the database. Are you sure you want "
                        "to update all of these addresses?",
                        FormatThousands(addresses.size()), shownDomain)))
        return true;

    const QString newDomain = ExtractDomain(newAddress.GetAddress());
    Database& database = dmQV().DBQV;
    // Questions come only from an interactive change; it commits each address before it may ask.
    const bool batch = !options.Interactive && !database.InTransaction();
    if (batch)
        database.StartTransaction();
    bool result = true;
    int pending = 0;
    try {
        for (const QString& address : addresses) {
            const TSmtpAddress target = MakeSmtpAddress(ExtractUserName(address) + "@" + newDomain);
            Savepoint savepoint(database);
            result = ChangeOneAddress(host, MakeSmtpAddress(address), target, options).Result;
            savepoint.Release();
            if (!result)
                break;
            if (batch && ++pending >= kDomainCommitInterval) {
                database.Commit();
                database.StartTransaction();
                pending = 0;
            }
        }
        if (batch)
            database.Commit();
    } catch (...) {
        if (batch && database.InTransaction())
            database.Commit();
        throw;
    }
    // A failed address keeps its own result text; the addresses changed before it stay changed.
    if (!result)
        return false;
    AddToHistory(oldAddress, HistoryCode::MemberDomainUpdated, newAddress.GetAddress(),
                 static_cast<int>(addresses.size()));
    return true;
}

}  // namespace

bool ChangeEmailAddress(const TSmtpAddress& oldAddress, const TSmtpAddress& newAddress,
                        const AddressChangeOptions& options)
{
    return ChangeOneAddress(MemberLayerHost(), oldAddress, newAddress, options).Result;
}

bool ChangeEmailAddressOrDomain(const TSmtpAddress& oldAddress, const TSmtpAddress& newAddress,
                                const AddressChangeOptions& options)
{
    LastResultText().clear();
    if (TSmtpAddress::SameAddress(oldAddress, newAddress))
        return true;
    MemberHost& host = MemberLayerHost();
    if (IsDomainWildcard(oldAddress.GetAddress()))
        return ChangeDomain(host, oldAddress, newAddress, options);

    ChangeOutcome outcome = ChangeOneAddress(host, oldAddress, newAddress, options);
    if (!Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses)
        return outcome.Result;
    AddressChangeOptions again = options;
    again.SendAcknowledgement = false;
    // A pass that changed nobody, such as an ignored address, would find the same member for ever.
    while (outcome.Result && outcome.Changed && GetMemberIDOfAddress(MakeSmtpAddress(oldAddress.GetAddress())) >= 0)
        outcome = ChangeOneAddress(host, oldAddress, newAddress, again);
    return outcome.Result;
}

bool RecordReadReceipt(const TSmtpAddress& address, const QString& detail, DateTime date)
{
    if (address.IsEmpty())
        return false;
    const QString shortDetail = ShortenText(detail, 60, true);
    const DateTime day = date.IsZero() ? Today() : date.StartOfDay();
    if (!LocateMemberByAddress(address)) {
        AddToHistory(address, HistoryCode::ReadReceiptAddressNotFound, shortDetail);
        return false;
    }
    Table& members = dmQV().tblMain;
    try {
        const int previous =
            members.IsNull(Member::LastReadReceipt) ? 0 : members.Get(Member::LastReadReceipt).DayNumber();
        const int ignoreDays = Instance<TBounceOptions>().BounceDays;
        if (previous + ignoreDays > day.DayNumber() &&
            previous >= gDatabaseProperties().LastMessageSentDate.DayNumber()) {
            AddToHistoryForAddress(address, HistoryCode::ReadReceiptWithinIgnorePeriod, shortDetail);
            return true;
        }
        members.Edit();
        members.Set(Member::LastReadReceipt, day);
        members.Set(Member::ReadReceiptCount, members.Get(Member::ReadReceiptCount) + 1);
        AddToHistoryForCurrentMemberNoPost(HistoryCode::MemberReadMessage, shortDetail,
                                           members.Get(Member::AdminSentMsgID), day);
        members.Post();
    } catch (const std::exception& error) {
        if (members.State() == CursorState::Edit)
            members.Cancel();
        AddToHistoryForAddress(address, HistoryCode::ErrorResponseOrReadReceipt, ErrorText(error), 0, day);
    }
    return true;
}

bool RecordResponse(const TSmtpAddress& address, const QString& detail, DateTime date)
{
    if (address.IsEmpty() || !LocateMemberByAddress(address))
        return false;
    try {
        AddToHistoryForCurrentMember(HistoryCode::ResponseReceived, detail, dmQV().tblMain.Get(Member::AdminSentMsgID),
                                     date.IsZero() ? Now() : date);
        return true;
    } catch (const std::exception& error) {
        LastResultText() = ErrorText(error);
        AddToHistoryForAddress(address, HistoryCode::ErrorResponseOrReadReceipt, ErrorText(error));
        return false;
    }
}
