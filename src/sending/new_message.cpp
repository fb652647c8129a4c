#include "sending/new_message.h"

#include "compose/personalization_tokens.h"
#include "foundation/files.h"
#include "foundation/mail_records.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/text.h"
#include "platform/program_state.h"
#include "sending/delivery_settings.h"
#include "sending/sending_limits.h"
#include "sending/sending_profile.h"

#include <QFileInfo>

#include <cmath>

namespace {

constexpr int kAmazonMaxRecipientsPerMessage = 50;
constexpr int kHeadingSubjectLength = 60;
/// The bullet of the notes, as the statistics page has always drawn it.
const QString kBullet = QStringLiteral("  \u2022  ");

QString FileLine(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    if (HasPersonalizationField(path))
        return "     " + name;
    const QFileInfo file(path);
    if (!file.exists())
        return "^     " + name + "|File Missing!";
    return "     " + name + "|" + StatisticsSizeText(file.size());
}

void AddFileLines(QStringList& lines, const QString& caption, const QStringList& files)
{
    lines << caption;
    if (files.isEmpty())
        lines << "     None";
    for (const QString& file : files)
        lines << FileLine(file);
    lines << QString();
}

}  // namespace

int EffectiveRecipientsPerMessage(int windowValue, int method, int recipientTotal)
{
    int value = windowValue;
    if (method == MethodNumber(SendingMethod::AmazonSes) && value > kAmazonMaxRecipientsPerMessage)
        value = kAmazonMaxRecipientsPerMessage;
    const int individualizeMax = Instance<TSendingSettings>().AutoIndividualizeMaxRecipientCount;
    if (recipientTotal == 1 || (individualizeMax > 0 && individualizeMax >= recipientTotal))
        return 1;
    return value;
}

RecipientField EffectiveRecipientField(int recipientsPerMessage, int method)
{
    if (recipientsPerMessage == 1 || method == MethodNumber(SendingMethod::BuiltInSmtpServer))
        return RecipientField::To;
    switch (Instance<TDeliverySettings>().SendField) {
    case 0: return RecipientField::To;
    case 1: return RecipientField::Cc;
    default: return RecipientField::Bcc;
    }
}

int MessageCount(int total, int recipientsPerMessage)
{
    if (recipientsPerMessage <= 0)
        return 0;
    return (total + recipientsPerMessage - 1) / recipientsPerMessage;
}

QString RecipientSummaryText(int total, bool estimated, int recipientsPerMessage)
{
    return QString(" ") + (estimated ? "Approx. " : "") + FormatThousands(total) + " Unique Recipients,  " +
           FormatThousands(recipientsPerMessage) + " Recip. per E-mail,  " +
           FormatThousands(MessageCount(total, recipientsPerMessage)) + " E-mails";
}

QString MessageHeading(const HeadingDetails& details)
{
    QString subject = ShortenText(details.Subject, kHeadingSubjectLength, true);
    if (subject.isEmpty())
        subject = "Untitled";
    QStringList parts;
    if (!details.CharSet.isEmpty())
        parts << details.CharSet;
    if (details.LoadedHtml)
        parts << "Loaded HTML";
    else if (!details.SourcePreservation)
        parts << "Custom HTML";
    if (parts.isEmpty())
        return subject + " - Message";
    return subject + " - Message (" + parts.join(", ") + ")";
}

QString AttachmentStatusText(int attachments, int pictures)
{
    QStringList parts;
    if (attachments > 0)
        parts << QString("%1 Attachment%2").arg(attachments).arg(attachments > 1 ? "s" : "");
    if (pictures > 0)
        parts << QString("%1 Embedded Image%2").arg(pictures).arg(pictures > 1 ? "s" : "");
    return parts.join(", ");
}

QString MessageSizeText(qint64 bytes, const QString& attachmentStatus)
{
    QString text = bytes > 1023 ? BytesToText(bytes) : QString("1 KB");
    if (!attachmentStatus.isEmpty())
        text += " (" + attachmentStatus + ")";
    return text;
}

QString StatisticsSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return "<1 KB";
    if (bytes < 1024 * 1024)
        return BytesToText(bytes);
    return SizeText(bytes);
}

QStringList MessageStatistics(const MessageStatisticsInput& input)
{
    QStringList lines;
    lines << "Message Text:|" + StatisticsSizeText(input.TextBytes) << QString();
    if (input.Html)
        AddFileLines(lines, "Embedded Images:", input.Pictures);
    AddFileLines(lines, "Attachments:", input.Attachments);
    const qint64 messageBytes = input.TextBytes + input.AttachmentBytes;
    lines << "^Total Message Size:|" + StatisticsSizeText(messageBytes) << QString() << QString();
    lines << "Unique Recipients (Estimated):|" + FormatThousands(input.RecipientTotal);
    if (input.RecipientTotal > 0 && input.RecipientsPerMessage > 0) {
        const int count = MessageCount(input.RecipientTotal, input.RecipientsPerMessage);
        lines << "Message Count (Estimated):|" + FormatThousands(count);
        lines << "^Total Delivery Size:|" + StatisticsSizeText(count * messageBytes);
    }

    QStringList notes;
    const TSendingRestrictions& limit = Instance<TSendingRestrictions>();
    const SendingLimits& limits = Instance<SendingLimits>();
    if (IsSendingLimited(input.Method, false)) {
        const QString description = SendingLimitDescription(limit, limits.TimeRestriction, false);
        notes << (limit.IsActive() ? kBullet + "Your specified ISP Limits restrict your throughput to: " + description +
                                         " (Recipients)"
                                   : kBullet + "Your specified Limits restrict your sending period to: " + description);
    }
    if (input.Method == MethodNumber(SendingMethod::AmazonSes))
        notes << kBullet +
                     "Your specified Amazon Sending Limits restrict your throughput to: " + AmazonLimitDescription() +
                     " (Recipients)";
    const double average = Instance<TAverageDeliveryTimes>().GetForMethod(input.Method);
    if (average > 0) {
        const qint64 perHour = std::llround(3600.0 / average);
        notes << kBullet + "Previously you have sent at a rate of " + FormatThousands(perHour) + " recipients/hour";
        const QString remaining = TimeRemainingText(
            {.Sent = 0, .Total = input.RecipientTotal, .Method = input.Method, .SecondsPerRecipient = average});
        if (!remaining.isEmpty())
            notes << kBullet + "It will take approximately " + remaining + " to send your message";
    }
    if (!notes.isEmpty())
        lines << QString() << QString() << QString() << "Note:" << notes;
    return lines;
}

bool MailingChangesMemberFilter(int filterKind)
{
    constexpr int kNeverEmailed = 21;
    constexpr int kEmailedLast = 22;
    constexpr int kEmailedLastDelivered = 23;
    constexpr int kEmailedInLast = 24;
    constexpr int kSentMultiple = 26;
    for (const int kind : {kNeverEmailed, kEmailedLast, kEmailedLastDelivered, kEmailedInLast, kSentMultiple})
        if (filterKind == kind)
            return true;
    return false;
}
