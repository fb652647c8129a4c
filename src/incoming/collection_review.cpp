#include "incoming/collection_review.h"

#include "foundation/email_address.h"
#include "foundation/format.h"
#include "foundation/mail_processing_options.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/smtp_address.h"
#include "foundation/text.h"
#include "incoming/retrieval_accounts.h"
#include "mailstore/msmtp_configuration.h"
#include "platform/program_state.h"
#include "sending/removed_addresses.h"
#include "sending/sending_profile.h"
#include "sending/sending_profiles.h"

#include <QSet>

namespace {

/// A review names this many addresses of a kind, and counts the rest.
constexpr qsizetype kNamedAddresses = 5;

void AddBare(QStringList& list, const QString& address)
{
    const QString bare = ExtractEmailAddress(address).trimmed().toLower();
    if (bare.contains('@') && !list.contains(bare))
        list.append(bare);
}

/// The msmtp account that a profile of the mail program's method sends through, as that delivery chooses it.
const MsmtpAccount* AccountOfProfile(const MsmtpConfiguration& configuration, const TSendingProfile& profile)
{
    if (const QString& named = profile.OutlookSendingSettings.SendUsingAccount; !named.isEmpty())
        if (const MsmtpAccount* account = configuration.Find(named))
            return account;
    if (const MsmtpAccount* account = configuration.FindBySender(profile.Sender.GetAddress()))
        return account;
    return configuration.Find({});
}

QString NamedList(const QStringList& addresses)
{
    QStringList named = addresses.mid(0, kNamedAddresses);
    QString text = named.join(", ");
    if (addresses.size() > kNamedAddresses)
        text += Format(" and %s more", FormatThousands(addresses.size() - kNamedAddresses));
    return text;
}

}  // namespace

QStringList ListOwnAddresses()
{
    QStringList own;
    TSendingProfiles& profiles = Instance<TSendingProfiles>();
    const bool mailStore = Instance<TEmailSoftwareSetting>().Kind() == EmailSoftwareKind::Outlook;
    const MsmtpConfiguration configuration = mailStore ? ReadMsmtpConfiguration() : MsmtpConfiguration();
    for (const SendingRole role : {SendingRole::Administrator, SendingRole::Automated, SendingRole::Forwarding}) {
        AddBare(own, profiles.GetSenderAddress(role).GetAddress());
        const TSendingProfile profile = profiles.GetProfile(role);
        if (!mailStore || profile.GetSendingMethod() != MethodNumber(SendingMethod::Outlook) ||
            profile.OutlookSendingSettings.OverrideSenderAddress)
            continue;
        if (const MsmtpAccount* account = AccountOfProfile(configuration, profile))
            AddBare(own, account->From.GetAddress());
    }
    const TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    for (int i = 0; i < accounts.Count(); ++i)
        AddBare(own, accounts.GetAccount(i).Pop.Username);
    AddBare(own, accounts.MemberSendingAccount.Pop.Username);
    AddBare(own, accounts.AutoRespondersAccount.Pop.Username);
    return own;
}

CollectionReview ReviewCollectedAddresses(CollectedAddresses& collected)
{
    CollectionReview review;
    const QStringList ownList = ListOwnAddresses();
    const QSet<QString> own(ownList.cbegin(), ownList.cend());
    review.OwnAddresses =
        collected.RemoveAddresses([&](const QString& address) { return own.contains(address.trimmed().toLower()); });
    for (const QString& line : collected.Lines()) {
        const QString address = ExtractEmailAddress(line).trimmed();
        if (EmailInUnsubscribedTable(address, {}))
            review.Unsubscribed.append(line);
    }
    return review;
}

QString CollectionReviewText(const CollectionReview& review)
{
    QStringList lines;
    if (!review.OwnAddresses.isEmpty())
        lines.append(Format(review.OwnAddresses.size() == 1 ? "The list's own address was left out: %s."
                                                            : "The list's own addresses were left out: %s.",
                            NamedList(review.OwnAddresses)));
    if (!review.Unsubscribed.isEmpty()) {
        const char* sentence = "";
        switch (Instance<TBlockingOptions>().UnsubscriberBlocking) {
        case UnsubscriberBlockingMode::MayRejoin:
            sentence = "Unsubscribed before, and subscribed again if added: %s.";
            break;
        case UnsubscriberBlockingMode::NotTheSameGroup:
            sentence = "Unsubscribed before, and kept out of the groups they left by your blocking rules: %s.";
            break;
        case UnsubscriberBlockingMode::NotTheList:
            sentence = "Unsubscribed before, and kept from joining again by your blocking rules: %s.";
            break;
        }
        lines.append(Format(sentence, NamedList(review.Unsubscribed)));
    }
    return lines.join('\n');
}
