#pragma once

#include <QString>
#include <QStringList>

// The rules of the new-message window that need no window: how many recipients share one e-mail, which header
// carries them, and the texts that the window and its preview show about the message.

/// Where the recipients of a message to several stand. Stored in the settings; keep the values.
enum class RecipientField { To = 0, Cc = 1, Bcc = 2 };

/// The recipients per e-mail that a mailing really uses: Amazon SES takes at most 50; a single recipient, or no more
/// recipients than AutoIndividualizeMaxRecipientCount, get an e-mail each.
int EffectiveRecipientsPerMessage(int windowValue, int method, int recipientTotal);
/// The header of the recipients of a message to several; the built-in server always sends one e-mail each, to To.
RecipientField EffectiveRecipientField(int recipientsPerMessage, int method);

/// " 1,200 Unique Recipients,  49 Recip. per E-mail,  25 E-mails", with "Approx. " before an estimate.
QString RecipientSummaryText(int total, bool estimated, int recipientsPerMessage);
/// The number of e-mails for the recipients, rounded up; 0 without recipients per e-mail.
int MessageCount(int total, int recipientsPerMessage);

struct HeadingDetails {
    QString Subject;
    /// The character set, when the profile lets the user choose one; empty otherwise.
    QString CharSet;
    bool LoadedHtml = false;
    bool SourcePreservation = true;
};
/// "Subject - Message (details)", or "Untitled - Message".
QString MessageHeading(const HeadingDetails& details);

/// "2 Attachments, 1 Embedded Image"; empty when there is neither.
QString AttachmentStatusText(int attachments, int pictures);
/// The size in the window's status bar: "1 KB" up to 1023 bytes.
QString MessageSizeText(qint64 bytes, const QString& attachmentStatus);

struct MessageStatisticsInput {
    bool Html = false;
    qint64 TextBytes = 0;
    /// Paths, or names with personalization fields.
    QStringList Pictures;
    QStringList Attachments;
    qint64 AttachmentBytes = 0;
    int RecipientTotal = 0;
    int RecipientsPerMessage = 0;
    int Method = 0;
};
/// The lines of the preview's statistics page: "caption|value", a blank line, or "^" before an emphasised caption.
QStringList MessageStatistics(const MessageStatisticsInput& input);
/// The statistics' form of a size: "<1 KB", then kilobytes, then the larger units from 1 MiB on.
QString StatisticsSizeText(qint64 bytes);

/// The "Other Filters" kinds that a new mailing changes the members of ("Have never been emailed" and the others of
/// recent mailings, but not "Not emailed in the last:"): the members' filter goes off when its window closes.
bool MailingChangesMemberFilter(int filterKind);
