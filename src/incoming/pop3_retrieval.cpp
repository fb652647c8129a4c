#include "incoming/pop3_retrieval.h"

#include "database/data_module.h"
#include "database/open_database.h"
#include "database/transactions.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/foundation_host.h"
#include "foundation/hourglass.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/mail_processing_options.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/text.h"
#include "incoming/message_classification.h"
#include "incoming/retrieval_accounts.h"
#include "incoming/retrieval_run.h"
#include "net/mime_message.h"
#include "net/pop3_client.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/program_state.h"
#include "sending/member_sending_options.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSaveFile>

namespace {

/// Ends the loop without a message: the server has gone.
class EPopDisconnected : public EError {
public:
    EPopDisconnected() : EError(kDisconnectedText) {}
    static inline const QString kDisconnectedText = "You were disconnected from the POP server";
};

QStringList Lines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

/// A message as it came from the server, waiting for its classification.
struct FetchedMessage {
    int Number = 0;
    QByteArray Data;
};

/// Messages classified in one transaction: enough that the list is not written to disk for each, few enough that
/// the window is never held for long and memory stays small.
constexpr qsizetype kBlockMessages = 100;
constexpr qint64 kBlockBytes = 8 * 1024 * 1024;
/// The largest message read when the account sets no limit.
constexpr qint64 kLargestMessageBytes = 100 * 1024 * 1024;
/// Events wait no longer than this while a block is classified.
constexpr qint64 kEventIntervalMs = 50;

/// False when the server refused the message, which then stays there; raises when the connection is gone.
bool FetchPopMessage(Pop3Client& client, int number, QByteArray& message)
{
    constexpr QStringView tag = u"RetrieveAPopMessage";
    AddToDebugLog(tag, "Retrieving message #%d", number);
    if (client.Retrieve(number, message))
        return true;
    AddToDebugLog(tag, "Error: Retrieve Error: %s", client.LastErrorText());
    if (!client.IsConnected())
        throw EPopDisconnected();
    return false;
}

/// Classifies the messages, and gives those whose work is committed and which may now leave the server. The
/// work of several messages goes into one transaction of the list, which handlers join; a handler that ends it
/// itself may have taken back what came before it in the block, so those messages stay and are read again.
QList<int> ClassifyBlock(TRetrievalRun& run, const QList<FetchedMessage>& block, bool saveAttachments)
{
    QList<int> committed;
    QList<int> pending;
    Database& db = dmQV().DBQV;
    const bool batch = db.IsOpen() && !db.InTransaction();
    QElapsedTimer sinceCommit;
    const auto begin = [&] {
        if (batch && !db.InTransaction())
            StartTransaction();
        sinceCommit.start();
    };
    // What a block commits is made durable once, before the session ends: a message leaves the server only then.
    const auto commit = [&] {
        if (batch)
            CommitTransaction(false);
        committed += pending;
        pending.clear();
    };
    begin();
    for (const FetchedMessage& message : block) {
        if (ProcessingCancelled())
            break;
        AddToDebugLog("RetrieveAPopMessage", "Start, Message #%d", message.Number);
        const bool remove = ProcessPopMessage(run, message.Data, saveAttachments);
        if (batch && !InListTransaction()) {
            pending.clear();
            if (remove && !db.InTransaction())
                committed.append(message.Number);
            begin();
            continue;
        }
        if (remove)
            pending.append(message.Number);
        if (sinceCommit.elapsed() >= kEventIntervalMs) {
            commit();
            ProcessEvents();
            begin();
        }
    }
    commit();
    return committed;
}

/// Clears what the run holds of the message before.
void ClearMessageFields(TRetrievalRun& run)
{
    run.IsHTML = false;
    run.PlainBody.clear();
    run.HtmlBody.clear();
    run.ReportParts.clear();
    run.ReturnedHeaders.clear();
    run.ToRecipients.clear();
    run.Attachments.clear();
    run.HeaderIDAddress.Clear();
    run.Sender.Clear();
    run.ProcessAddress.Clear();
    run.Subject.clear();
    run.CharSet.clear();
    run.FirstToAddress.clear();
    run.MessageDate = DateTime();
    run.MessageDetailsTaken = false;
}

QStringList MailboxTexts(const QList<MailboxAddress>& mailboxes)
{
    QStringList texts;
    for (const MailboxAddress& mailbox : mailboxes)
        texts.append(mailbox.Text());
    return texts;
}

/// Keeps a copy of the message as it came; empty when it cannot be written.
QString StoreMessageFile(const QByteArray& message)
{
    const QString fileName = DateTimeStampedFileName(AddSlash(TempFolder()) + "Message.eml", "_", Now());
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(message) == message.size() && file.commit())
        return fileName;
    AddToDebugLog("RetrieveAPopMessage", "Error saving message to file: %s", fileName);
    return {};
}

/// What the message is on the server after its classification: true to delete it.
bool Dispose(TRetrievalRun& run, bool handled)
{
    const TRetrievalAccount& account = run.Account;
    const int after = int(account.AfterProcessing);
    if (handled) {
        // The forward's outcome does not keep the message: it was dealt with.
        ForwardIfRequested(run, after, account.AfterProcessingForwardEmail, true);
        return true;
    }
    switch (account.UnknownMessage) {
    case UnknownMessageAction::ToProcessingErrors:
        AddToDebugLog("RetrieveAPopMessage", "Adding to Error log: %s", run.Subject);
        ForwardIfRequested(run, after, account.AfterProcessingForwardEmail, false);
        return true;
    case UnknownMessageAction::Forward:
        // A message whose forward fails stays on the server.
        return ForwardPopMessage(run, account.UnknownMessageForwardEmail, true);
    default: return false;
    }
}

/// Makes durable what the run did, then ends the session, in which the server removes the messages marked deleted.
/// Without a durable record the session is dropped, so that the server keeps every message for the next run.
void EndSession(Pop3Client& client, int deletions)
{
    if (!client.IsConnected())
        return;
    if (deletions == 0) {
        client.Quit();
        return;
    }
    try {
        Database& db = dmQV().DBQV;
        if (db.IsOpen()) {
            CommitTransaction();
            if (dmQV().DatabaseOpen)
                SaveDatabase(false);
            // Work that is not committed yet would be lost with the messages.
            if (db.InTransaction())
                throw EError("A transaction is still open");
            db.Flush();
        }
    } catch (const std::exception& error) {
        AddToDebugLog("RetrievePopMessages", "Messages kept on the server, the list could not be saved: %s",
                      ErrorText(error));
        client.Abort();
        return;
    }
    if (!client.Quit())
        AddToDebugLog("RetrievePopMessages", "QUIT failed, messages stay on the server: %s", client.LastErrorText());
}

void ReportConnectionError(const TRetrievalRun& run, const QString& message)
{
    AddToDebugLog("RetrievePopMessages", "ERROR: %s", message);
    if (IsClosedByPeerText(message))
        ShowPopConnectionError(run, "An error was encountered connecting to your POP Server: " + message);
    else if (message != EPopDisconnected::kDisconnectedText)
        ShowPopConnectionError(run, "An error was encountered accessing your POP Server: " + message);
}

}  // namespace

void PreparePopClient(Pop3Client& client, const TPopSettings& pop, std::chrono::milliseconds timeout)
{
    // The stored protocol choice is kept, but a secure connection always asks for TLS 1.2 or later and checks the
    // server's certificate and name before the password goes out.
    client.Server = {.Host = pop.Host,
                     .Port = quint16(pop.Port),
                     .UseSsl = pop.UseSSL,
                     .UserName = pop.Username,
                     .Password = pop.Password,
                     .Timeout = timeout};
}

bool OpenPopSession(Pop3Client& client, QString& error)
{
    if (client.Connect() && client.Login())
        return true;
    error = client.LastErrorText();
    return false;
}

void RetrievePopMessages(TRetrievalRun& run)
{
    constexpr QStringView tag = u"RetrievePopMessages";
    AddToDebugLog(tag, "Start");
    run.Busy = true;
    const auto hourglass = ShowHourglass();
    run.ReportParts.clear();
    run.ReturnedHeaders.clear();

    const TPopSettings& pop = run.Account.Pop;
    TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    const int sslMethod = Instance<TSendingSettings>().SSLMethodForPOP;
    Pop3Client client;
    PreparePopClient(client, pop, std::chrono::milliseconds(accounts.GetPopTimeOutMS()));
    AddToDebugLog(tag, "Connecting to Pop Server: %s (%s)", pop.Host, pop.Username);
    if (sslMethod > 0)
        AddToDebugLog(tag, "Enabling SSL: %d", sslMethod);

    bool cancelled = false;
    int deletions = 0;
    try {
        if (QString error; !OpenPopSession(client, error))
            throw EError(error);
        AddToDebugLog("LogEventConnect", "Connected");
        run.SetStatusText("Connected to Mail Server...");

        int count = 0;
        qint64 size = 0;
        if (!client.Stat(count, size))
            throw EError(client.LastErrorText());
        const int choke = Instance<TDebugSettings>().ChokeDownload;
        if (choke > 1 && choke < count)
            count = choke;
        AddToDebugLog(tag, "Message Count: %d", count);
        AddToDebugLog(tag, "Mailbox Size: %dKB", size / 1024);

        // Without a limit of the account's, a message too large to hold in memory still stays on the server.
        const qint64 maxSize =
            accounts.PopMaxMessageSize > 0 ? qint64(accounts.PopMaxMessageSize) * 1024 : kLargestMessageBytes;
        QList<Pop3Listing> listing;
        if (!client.List(listing))
            throw EError(client.LastErrorText());
        QHash<int, qint64> sizes;
        for (const Pop3Listing& entry : std::as_const(listing))
            sizes.insert(entry.Number, entry.Size);
        auto wanted = [&](int number) { return sizes.value(number) <= maxSize; };

        const bool saveAttachments = WantAttachments(run);
        int n = 1;
        while (n <= count && !cancelled) {
            // A block of messages is fetched while the client lets events through, and then classified.
            QList<FetchedMessage> block;
            qint64 bytes = 0;
            for (; n <= count && block.size() < kBlockMessages && bytes < kBlockBytes; ++n) {
                AddToDebugLog(tag, "Process message #%d", n);
                run.UpdateProgressDisplay(n, count);
                LetEventsThrough();
                if (ProcessingCancelled()) {
                    AddToDebugLog(tag, "ABORTED");
                    cancelled = true;
                    break;
                }
                if (!wanted(n)) {
                    AddToDebugLog(tag, "Skipping message that is larger than: %dKB", maxSize / 1024);
                    continue;
                }
                run.SetStatusText(Format("Retrieving message #%s of %s", FormatThousands(n), FormatThousands(count)));
                // The next message travels while this one is read.
                if (n < count && wanted(n + 1))
                    client.Prefetch(n + 1);
                QByteArray data;
                if (FetchPopMessage(client, n, data)) {
                    bytes += data.size();
                    block.append({n, std::move(data)});
                }
            }
            for (const int number : ClassifyBlock(run, block, saveAttachments)) {
                if (!client.Delete(number))
                    throw EError(client.LastErrorText());
                ++deletions;
                AddToDebugLog(tag, "Delete Message #%d", number);
            }
            if (ProcessingCancelled() && !cancelled) {
                AddToDebugLog(tag, "ABORTED");
                cancelled = true;
            }
        }
        if (!cancelled)
            AddToDebugLog(tag, "All messages processed");
    } catch (const std::exception& error) {
        ReportConnectionError(run, ErrorText(error));
    }

    EndSession(client, deletions);
    if (client.IsConnected())
        client.Abort();
    AddToDebugLog("LogEventDisconnect", "Disconnected");
    run.Busy = false;
    HideProgress(false);
    run.Finish();
    if (!cancelled)
        AddToDebugLog(tag, "End");
}

bool RetrieveAPopMessage(TRetrievalRun& run, Pop3Client& client, int number, bool saveAttachments)
{
    QByteArray message;
    if (!FetchPopMessage(client, number, message))
        return false;
    AddToDebugLog("RetrieveAPopMessage", "Start, Message #%d", number);
    return ProcessPopMessage(run, message, saveAttachments);
}

bool ProcessPopMessage(TRetrievalRun& run, const QByteArray& data, bool saveAttachments)
{
    constexpr QStringView tag = u"RetrieveAPopMessage";
    AddToDebugLog(tag, "Initialise");
    ClearMessageFields(run);
    bool result = false;
    QString tempFolder;
    QString storedFile;
    QStringList attachments;
    try {
        const MimeMessage message = ReadMimeMessage(data);

        AddToDebugLog(tag, "Get Recipients");
        const QStringList to = MailboxTexts(message.To);
        const QStringList cc = MailboxTexts(message.Cc);
        AddToDebugLog(tag, "Recipients: %s", to.join(", "));
        AddToDebugLog(tag, "Recipient Count: %d", to.size());

        if (run.ProcessListMessages) {
            for (const auto& [name, value] : message.Headers)
                if (name.compare(u"X-Mailer-UID", Qt::CaseInsensitive) == 0) {
                    DecodeMailerUID(value, run.HeaderIDAddress);
                    if (run.HeaderIDAddress.HasAddress())
                        break;
                }
            AddToDebugLog(tag, "QVNHeaderEmail: %s", run.HeaderIDAddress.GetAddress());
        }

        AddToDebugLog(tag, "Get message parts: %d", message.Parts.size());
        for (qsizetype i = 0; i < message.Parts.size(); ++i) {
            const MimePart& part = message.Parts[i];
            AddToDebugLog(tag, "Item#%d Content Type: %s (%s)", i, part.ContentType, part.FileName);
            const bool attachment = part.Kind == MimePartKind::Attachment;
            const bool embedded = part.Kind == MimePartKind::Text && part.ContentType == u"message/rfc822";
            if (!(attachment && saveAttachments) && !embedded)
                continue;
            if (attachment)
                AddToDebugLog(tag, "Processing Attachment: %s", part.FileName);
            if (tempFolder.isEmpty())
                tempFolder = MakeMessageTempFolder();
            if (tempFolder.isEmpty())
                continue;
            // The name of an attachment is the sender's choice: it is made safe and kept inside the folder.
            const QString file = SaveAttachment(part, tempFolder);
            if (file.isEmpty())
                continue;
            AddToDebugLog(tag, "Content-ID for %s: %s", file, part.ContentId);
            attachments.append(embedded || part.ContentId.isEmpty() ? file : MakeCidMarker(file, true, part.ContentId));
        }

        const MessageTexts texts = TextsOf(message, saveAttachments);
        run.PlainBody = Lines(texts.PlainBody);
        run.HtmlBody = Lines(texts.HtmlBody);
        run.IsHTML = texts.IsHtml;
        run.ReportParts = texts.ReportParts;
        run.ReturnedHeaders = texts.ReturnedHeaders;
        run.ReturnedHeaders = texts.ReturnedHeaders;

        if (run.ProcessListMessages && Instance<TDatabaseSettings>().SaveSubscribeMessages)
            storedFile = StoreMessageFile(data);

        run.CharSet = message.CharSet;
        AddToDebugLog(tag, "CharSet: %s", run.CharSet);
        AddToDebugLog(tag, "Call MessageFound");
        const bool handled = MessageFound(run, {.Subject = message.Subject,
                                                .Date = message.Date,
                                                .SenderName = message.From.Name,
                                                .SenderAddress = message.From.Address,
                                                .To = to,
                                                .Cc = cc,
                                                .Attachments = attachments,
                                                .TempFolder = tempFolder,
                                                .ReportText = texts.ReportText,
                                                .StoredMessageFile = storedFile});
        AddToDebugLog(tag, "MessageFound done: %s", BoolText(handled));
        result = Dispose(run, handled);
    } catch (const std::exception& error) {
        // One message that cannot be read or handled stays on the server; the run goes on with the next.
        AddToDebugLog(tag, "Error: %s", ErrorText(error));
        result = false;
    } catch (...) {
        AddToDebugLog(tag, "Error: unknown");
        result = false;
    }
    AddToDebugLog(tag, "End, result: %s", BoolText(result));
    return result;
}

bool WantAttachments(const TRetrievalRun& run)
{
    if (run.ProcessMembersMessages && Instance<TMemberSendingOptions>().ForwardAttachments)
        return true;
    if (run.ProcessListMessages &&
        (Instance<TBounceOptions>().FailedMail || Instance<TRemoteAdminCommands>().AllowRemoteAdminCommands))
        return true;
    // A message that is forwarded or kept in the errors list and then deleted from the server needs its
    // attachments, or they are lost with it.
    const TRetrievalAccount& account = run.Account;
    return account.AfterProcessing == AfterProcessingAction::ForwardAndRemove ||
           account.UnknownMessage == UnknownMessageAction::ToProcessingErrors ||
           account.UnknownMessage == UnknownMessageAction::Forward;
}

void AddBody(TRetrievalRun& run, const QStringList& lines, const QString& contentType, bool quotedPrintable)
{
    if (lines.isEmpty())
        return;
    AddToDebugLog("AddBody", "Content type: %s", contentType);
    if (!run.PlainBody.isEmpty() && contentType.contains(u"x-avg=cert;", Qt::CaseInsensitive))
        return;
    QStringList text = lines;
    if (quotedPrintable)
        text = Lines(DecodeQuotedPrintable(lines.join("\r\n")));
    if (!contentType.contains(u"HTM", Qt::CaseInsensitive)) {
        run.PlainBody = text;
        AddToDebugLog("AddBody", "Set Message Body: ");
    } else if (text.join("\r\n").size() >= 5) {
        run.IsHTML = true;
        run.HtmlBody = text;
        AddToDebugLog("AddBody", "Set HTML Body: ");
    }
}

QString DecodeQuotedPrintable(const QString& text)
{
    if (!text.contains(u'='))
        return text;
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return text;
    const QByteArray in = text.toLatin1();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '=') {
            out.append(c);
            continue;
        }
        if (i + 1 < in.size() && in[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (i + 2 < in.size() && in[i + 1] == '\r' && in[i + 2] == '\n') {
            i += 2;
            continue;
        }
        if (i + 2 < in.size() && std::isxdigit(uchar(in[i + 1])) && std::isxdigit(uchar(in[i + 2]))) {
            out.append(char(QByteArray::fromHex(in.mid(i + 1, 2)).at(0)));
            i += 2;
            continue;
        }
        // Not quoted-printable after all.
        return text;
    }
    const QString utf8 = QString::fromUtf8(out);
    return utf8.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(out) : utf8;
}

void ExtractEmailFromHeader(const QString& headerBlock, TSmtpAddress& address)
{
    constexpr QStringView tag = u"ExtractEmailFromHeader";
    address.Clear();
    AddToDebugLog(tag, "Header: %s", headerBlock);
    if (!headerBlock.contains(u"X-Mailer-UID"))
        return;
    const QStringList lines = Lines(headerBlock);
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(u"X-Mailer-UID:")) {
            const QString value = lines[i].mid(13);
            AddToDebugLog(tag, "Line %d: %s", i, value);
            DecodeMailerUID(value, address);
            return;
        }
}

void DecodeMailerUID(const QString& value, TSmtpAddress& address)
{
    address.Clear();
    QString text = value.trimmed();
    FoundationHost& host = Foundation();
    if (host.IsUIDAddress(text)) {
        const TSmtpAddress member = host.GetAddressFromUID(text);
        address.Address = member.Address;
        return;
    }
    if (text.indexOf(u'%', 1) > 0 && text.indexOf(u'+', 1) > 0) {
        text.replace(u'%', u'@');
        text.replace(u'+', u'.');
        address.Address = text;
    }
}

bool ForwardIfRequested(TRetrievalRun& run, int action, const QString& forwardAddresses, bool deleteAttachments)
{
    if (action != int(AfterProcessingAction::ForwardAndRemove))
        return true;
    return ForwardPopMessage(run, forwardAddresses, deleteAttachments);
}

void ShowPopConnectionError(const TRetrievalRun& run, const QString& text)
{
    TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    if (!accounts.POPShowConnectionErrors)
        return;
    bool neverShow = false;
    MessageDlgWithCheckBox({.Text = text,
                            .Type = MessageType::Error,
                            .Buttons = {Answer::Ok},
                            .Caption = "Error Connecting to \"" + GetRetrievalAccountName(run.Account) + "\"",
                            .CheckCaption = "Never show POP connection errors"},
                           neverShow);
    if (neverShow)
        accounts.POPShowConnectionErrors = false;
}
