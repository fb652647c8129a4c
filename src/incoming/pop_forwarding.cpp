// The forwarding of retrieved POP messages to other addresses, as an account's actions ask.

#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/mail_records.h"
#include "foundation/text.h"
#include "incoming/pop3_retrieval.h"
#include "incoming/retrieval_run.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "requests/automated_messages.h"

namespace {

/// The sending profile of forwarded messages.
constexpr int kForwardingProfileID = 50;
/// The list-wide history code of a forward that could not be queued.
constexpr int kDeliveryFailureHistory = HistoryCode::ErrorForwardingViaPop;

QString Banner(const TSmtpAddress& sender, DateTime date)
{
    return Format("*** Message forwarded at %s from QVN POP Account (Sender: %s) ***",
                  DateTimeText(DateTextKind::ShortDateTime, 0, u" ", date, false), sender.GetDisplayText());
}

}  // namespace

// A sender without an address gets no banner, and the text goes out as it came. An empty text
// still gets one, unlike in the HTML form below.
QString AddForwardBannerText(const QString& text, const TSmtpAddress& sender, DateTime date)
{
    if (!sender.HasAddress())
        return text;
    return Banner(sender, date) + "\r\n\r\n" + text;
}

// The banner has to sit inside the body to be displayed. An empty text, one without a body tag, or
// one whose tag is never closed comes back unchanged.
QString AddForwardBannerHtml(const QString& html, const TSmtpAddress& sender, DateTime date)
{
    if (!sender.HasAddress() || html.isEmpty())
        return html;
    // The upper-cased copy serves the search alone, so the tag is found in either case while the
    // result keeps its own spelling. In <body bgcolor="red">Hi the tag starts at 0 and closes at
    // 19, so the banner goes in at 20, before "Hi".
    const qsizetype body = html.toUpper().indexOf(u"<BODY");
    if (body < 0)
        return html;
    const qsizetype close = html.indexOf(u'>', body);
    if (close < 0)
        return html;
    QString result = html;
    result.insert(close + 1, Banner(sender, date) + "\r\n<P>\r\n");
    return result;
}

bool ForwardPopMessage(TRetrievalRun& run, const QString& forwardAddresses, bool deleteAttachments)
{
    // A blank list returns before the history entry at the end, which is kept for forwards that
    // were really tried.
    if (forwardAddresses.trimmed().isEmpty())
        return false;
    AddToDebugLog("RetrieveAPopMessage", "SendMessageNoFile_ALT, Sender: %s", run.Sender.GetAddress());
    // The queued message needs the files after the run has closed.
    for (const QString& attachment : std::as_const(run.Attachments))
        run.KeepFile(attachment);

    TSmtpAddress recipient;
    QStringList copies;
    if (forwardAddresses.contains(u',')) {
        const QStringList entries = SplitAddressCommaText(forwardAddresses);
        if (entries.isEmpty())
            return false;
        recipient.SetText(entries.first());
        copies = entries.mid(1);
    } else {
        recipient.SetText(forwardAddresses.trimmed());
    }
    const TSmtpAddress sender = MakeSmtpAddress(run.Sender.Address, run.Sender.Name, false);

    // Built for HTML messages too, where it travels as the plain alternative; for the others it is
    // the body itself.
    const QString plain = AddForwardBannerText(run.PlainBody.join("\r\n"), run.Sender, run.MessageDate);
    const QString body =
        run.IsHTML ? AddForwardBannerHtml(run.HtmlBody.join("\r\n"), run.Sender, run.MessageDate) : plain;
    bool queued = false;
    // Without an "@" in the sender's address nothing is handed to the queue, and the forward
    // counts as failed.
    if (run.Sender.Address.contains(u'@')) {
        const TVtMessage message = MakeVtMessage(
            {.Subject = run.Subject, .Body = body, .PlainTextBody = plain, .HTML = run.IsHTML, .CharSet = run.CharSet});
        queued = SendMessageNoFile_ALT({.TaskName = "Processed POP message to " + recipient.GetAddress(),
                                        .Message = message,
                                        .Recipient = recipient,
                                        .ProfileID = kForwardingProfileID,
                                        .Sender = sender,
                                        .Attachments = run.Attachments,
                                        .DeleteAttachments = deleteAttachments,
                                        .CopyAddresses = copies});
    }
    if (!queued)
        AddToListHistory(kDeliveryFailureHistory, "Delivery Failure");
    return queued;
}
