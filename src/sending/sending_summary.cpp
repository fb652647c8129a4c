// The summary after a task: the history line, the summary window and the summary mail.

#include "foundation/debug_log.h"
#include "foundation/format.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/text.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/mail_send.h"
#include "sending/run_observer.h"
#include "sending/sending_profiles.h"

namespace {

// The phrase completes a sentence that ends in "has been sent", so each one starts with "to" or
// "via". A method number without a case of its own, such as 0 or 1, reads as the default e-mail
// software.
QString MethodPhrase(int method)
{
    switch (method) {
    case 2: return "via your SMS Service";
    case 3: return "to Outlook";
    case 4: return "via your ISP's SMTP server";
    case 5: return "via QVN's Internal SMTP Server";
    case 6: return "via the Amazon SES Service";
    case 7: return "via the Amazon SMTP Service";
    case 8: return "to the Test Engine";
    default: return "to your default e-mail software";
    }
}

}  // namespace

// Sorts the run into one of three outcomes: everyone reached, some missed, or stopped by an error.
// The outcome decides the history entry, the wording and the window's status. The mail and the
// window are then handled apart, so the mail goes out even when the user has the window turned
// off.
void TdmMailSend::ShowSendingSummary(const SendingSummary& summary)
{
    const QString counts =
        Format("Message was sent out to %d recipients out of a total of %d", summary.SuccessCount, summary.TotalCount);
    AddToDebugLog("ShowSendingSummary", "%s", counts);
    AddToSendLog("Send Summary: " + counts);

    const TSendingSettings& settings = Instance<TSendingSettings>();
    const QString phrase = MethodPhrase(summary.Method);
    // The quoted task name carries its own commas, so that "The sending task, "News", has been
    // sent" reads correctly. A scheduled task without a name is called "Your message", like an
    // immediate one.
    const QString name = summary.ScheduledTask && !summary.TaskName.isEmpty()
                             ? "The sending task, \"" + summary.TaskName + "\","
                             : QStringLiteral("Your message");
    const int percent = PercentDone(summary.SuccessCount, summary.TotalCount);
    const QString success = FormatThousands(summary.SuccessCount);
    const QString total = FormatThousands(summary.TotalCount);
    const QString rate = Format("It was successfully sent to %d%% of recipients (%s of %s).", percent, success, total);
    // The line break belongs to the text because details ends with it and the summary sentence
    // must start on a new line. The window gets the trimmed form, such as "50% (1 of 2
    // recipients)".
    const QString shortRate = Format("%d%% (%s of %s recipients)", percent, success, total) + "\r\n";
    const QString details = "Creation Date: " + DateTimeToFileText(summary.CreateDate) + "\r\n" +
                            "Subject: " + summary.Subject + "\r\n" + "Recipients: " + summary.RecipientsText + "\r\n" +
                            "Success Rate: " + shortRate;

    QString status;
    QString text;
    QString subjectEnd = " has completed";
    // A value of -1 means that no window is shown. The branches below replace it with 0 for full
    // success, 1 for partial success or 2 for an error, as far as the display setting allows.
    int windowStatus = -1;
    // The comparison also takes a completed run of 0 out of 0 recipients as a full success.
    if (summary.Completed && summary.SuccessCount >= summary.TotalCount) {
        AddToListHistory(HistoryCode::AdminSendingSucceeded, summary.Subject, summary.SuccessCount);
        status = "Status: Completed";
        text = "Summary: " + name + " to " + total + " recipients has been sent " + phrase + ".";
        // Setting 3 shows each full success, and setting 2 only one with more than one recipient.
        // With 1 a full success stays silent, while the branches below still report problems; 0
        // shows no window at all.
        if (settings.DisplaySendingSummary == 3 || (settings.DisplaySendingSummary == 2 && summary.TotalCount > 1))
            windowStatus = 0;
    } else if (summary.Completed) {
        AddToListHistory(HistoryCode::AdminSendingPartlySucceeded, summary.Subject, summary.SuccessCount);
        status = "Status: Completed";
        text = "Summary: " + name + " has been sent " + phrase + ".  " + rate;
        if (settings.DisplaySendingSummary != 0)
            windowStatus = 1;
    } else {
        // Only the history entry gets the shortened subject: 60 characters plus "...", so 63 at
        // most. The mail and the window keep the full one.
        const QString subject = summary.Subject.size() > 60 ? summary.Subject.left(60) + "..." : summary.Subject;
        // This entry records the total number of recipients, while the two branches above record
        // how many were reached.
        AddToListHistory(HistoryCode::AdminSendingFailed, subject, summary.TotalCount);
        status = "Status: Error Encountered";
        text = "Summary: An error was encountered sending your message.  " + rate;
        subjectEnd = " encountered an ERROR";
        if (settings.DisplaySendingSummary != 0)
            windowStatus = 2;
    }
    // The body can only be joined here, since status and text depend on the branch taken.
    const QString body = "Date: " + DateTimeToFileText(Now()) + "\r\n" + status + "\r\n" + details + text;
    if (settings.EmailSendingSummary.IsValid()) {
        MailCall mail;
        mail.To = {settings.EmailSendingSummary.GetDisplayText()};
        mail.Profile = Instance<TSendingProfiles>().GetProfile(SendingRole::Automated);
        mail.Message = MakePlainVtMessage("Quorvane Report: " + name + subjectEnd, body);
        // The log is attached only when the user asked for it and the run has a log file;
        // otherwise the mail goes without attachments.
        if (settings.EmailSendingSummarySendLog && !summary.SendLogFile.isEmpty())
            mail.Attachments = {summary.SendLogFile};
        AddToDebugLog("ShowSendingSummary", "Sending Summary to %s", settings.EmailSendingSummary.GetAddress());
        SendMessageNow(mail);
    }
    if (windowStatus >= 0) {
        // Recipients that failed are worth another attempt; a run that reached everyone has none.
        Instance<SendingSummaryView>().Show({.Outcome = windowStatus,
                                             .TaskName = summary.TaskName,
                                             .SuccessRate = shortRate.trimmed(),
                                             .TaskID = summary.TaskIndex,
                                             .OfferResend = windowStatus != 0,
                                             .SendLogFile = summary.SendLogFile,
                                             .ProfileName = summary.ProfileName,
                                             .RecipientsText = summary.RecipientsText,
                                             .Subject = summary.Subject,
                                             .CreateDate = summary.CreateDate});
    }
}
