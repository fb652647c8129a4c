#include "mailstore/mail_program/simple_mapi_retrieval.h"

#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "mailstore/mail_folder.h"
#include "mailstore/mail_item.h"
#include "mailstore/mail_program/outlook_folders.h"
#include "mailstore/mail_program/outlook_items.h"
#include "mailstore/mail_store.h"
#include "net/mime_message.h"
#include "platform/clock.h"

#include <QFileInfo>

#include <exception>
#include <optional>

namespace {

const char* const kTag = "RetrieveSMAPIMessages";

std::optional<QString> Present(const QString& text)
{
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

/// The pending message is deleted, and forgotten even when that failed.
void DeletePending(const SimpleMapiSession& session, QString& pending)
{
    if (pending.isEmpty())
        return;
    try {
        const unsigned code = session.DeleteMail(pending);
        if (code != kMapiSuccess)
            throw EError(QStringLiteral("MapiDeleteMail returned %1").arg(code));
    } catch (const std::exception& error) {
        AddToDebugLog("DeletePending", "Error: %s", ErrorText(error));
    }
    pending.clear();
}

QString LogonFailureText(unsigned code)
{
    if (code == kMapiNoMailSoftware)
        return "Windows cannot locate your MAPI email software.  Open the \"Internet\" item in the Windows Control "
               "Panel, select the \"Programs\" tab and ensure you have specified your email software";
    return "Error Code: " + QString::number(code, 16).toUpper().rightJustified(8, '0');
}

/// The summary of the message in the save folder; empty when it could not be written.
QString SaveMessageSummary(const QString& folder, const SimpleMapiMessage& message, const QString& dateText)
{
    try {
        const QString fileName = DateTimeStampedFileName(AddSlash(folder) + "Message.txt", "_", Now());
        const QString text = "Date: " + dateText + "\r\nTo Recipients: " + message.To.join(", ") +
                             "\r\nCc Recipients: " + message.Cc.join(", ") +
                             "\r\nSender: " + FormatAddressWithName(message.SenderAddress, message.SenderName) +
                             "\r\nID: " + message.MessageID + "\r\nSubject: " + message.Subject +
                             "\r\nBody: " + message.Body.join("\r\n") + "\r\n";
        if (!SaveFileText(fileName, text))
            throw EError(QStringLiteral("%1 could not be written.").arg(fileName));
        return fileName;
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Save Message ERROR: %s", ErrorText(error));
        return {};
    }
}

}  // namespace

// ---- The session ----

SimpleMapiSession::SimpleMapiSession(MailProgram& program) : m_program(program) {}

SimpleMapiSession::~SimpleMapiSession()
{
    Logoff();
}

unsigned SimpleMapiSession::Logon(const QString& profile, const QString& password)
{
    try {
        MailNamespace& nameSpace = GetOutlookApp(m_program).GetNameSpace("MAPI");
        if (!QFileInfo(nameSpace.Store().Root()).isDir())
            return kMapiNoMailSoftware;
        nameSpace.Logon(profile, password, true, false);
        m_store = &nameSpace.Store();
        return kMapiSuccess;
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Logon: %s", ErrorText(error));
        return kMapiLoginFailure;
    }
}

void SimpleMapiSession::Logoff()
{
    m_store = nullptr;
}

unsigned SimpleMapiSession::FindNext(const QString& seed, bool unreadOnly, QString& messageID) const
{
    messageID.clear();
    if (!m_store)
        return kMapiLoginFailure;
    const MailItems items = m_store->Inbox().Items();
    bool past = seed.isEmpty();
    for (int i = 1; i <= items.Count(); ++i) {
        std::optional<MailItem> item;
        try {
            item = items.Item(i);
        } catch (const std::exception&) {
            continue;  // Gone since the list was made.
        }
        if (!past) {
            past = item->EntryID() == seed;
            continue;
        }
        if (!unreadOnly || item->UnRead()) {
            messageID = item->EntryID();
            return kMapiSuccess;
        }
    }
    return kMapiNoMessages;
}

unsigned SimpleMapiSession::ReadMail(const QString& messageID, bool peek, bool withAttachments,
                                     SimpleMapiRecord& record) const
{
    record = {};
    if (!m_store)
        return kMapiLoginFailure;
    try {
        MailItem item = m_store->GetItemFromID(messageID);
        record.Subject = Present(item.Subject());
        record.NoteText = item.Body();
        const DateTime sent = item.SentOn();
        if (!sent.IsZero())
            record.DateReceived = sent.ToQDateTime().toString("yyyy/MM/dd HH:mm");
        const QString from = item.SenderEmailAddress();
        if (!from.isEmpty())
            record.Originator =
                SimpleMapiRecipient{.RecipClass = 0, .Name = item.SenderName(), .Address = "SMTP:" + from};
        for (const MailRecipient& recipient : item.Recipients())
            record.Recipients.append(
                {.RecipClass = int(recipient.Type), .Name = recipient.Name, .Address = "SMTP:" + recipient.Address});
        if (withAttachments) {
            QStringList files;
            GetAttachmentsOfMessage(m_program, item, files, {}, true);
            for (const QString& file : files)
                record.Files.append({file, QFileInfo(file).fileName()});
        }
        record.ReportText = ReportTextOf(item.Mime(), withAttachments);
        if (!peek)
            MarkMessage(m_program, item, true);
        return kMapiSuccess;
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "ReadMail: %s", ErrorText(error));
        return kMapiInvalidMessage;
    }
}

unsigned SimpleMapiSession::DeleteMail(const QString& messageID) const
{
    if (!m_store)
        return kMapiLoginFailure;
    try {
        MailItem item = m_store->GetItemFromID(messageID);
        DeleteOutlookItem(m_program, item, false);
        return kMapiSuccess;
    } catch (const std::exception& error) {
        AddToDebugLog("DeletePending", "DeleteMail: %s", ErrorText(error));
        return kMapiInvalidMessage;
    }
}

// ---- Field helpers ----

QString StripSMTPPrefix(const QString& address)
{
    QString result = address;
    return result.remove("SMTP:", Qt::CaseInsensitive);
}

QString MakeDisplayAddress(const QString& name, const QString& address)
{
    if (!address.contains('@'))
        return {};
    return name.isEmpty() ? address : name + " <" + address + ">";
}

DateTime ParseMAPIDate(const QString& text, DateTime defaultValue)
{
    if (text.isEmpty())
        return defaultValue;
    const auto number = [&text](int from, int length, bool& ok) {
        const QString part = text.mid(from, length);
        return part.size() == length ? part.toInt(&ok) : (ok = false, 0);
    };
    bool ok[5] = {};
    const int year = number(0, 4, ok[0]);
    const int month = number(5, 2, ok[1]);
    const int day = number(8, 2, ok[2]);
    const int hour = number(11, 2, ok[3]);
    const int minute = number(14, 2, ok[4]);
    const QDate date(year, month, day);
    const QTime time(hour, minute);
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) || !date.isValid() || !time.isValid())
        return Now();
    return DateTime(date, time);
}

QString ReadMAPIField(const std::optional<QString>& text, const QString& fieldName)
{
    AddToDebugLog(kTag, "get " + fieldName);
    try {
        if (!text)
            throw EError("Field is Null");
        AddToDebugLog(kTag, fieldName + "=" + *text);
        return *text;
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, fieldName + " ERROR: " + ErrorText(error));
        return {};
    }
}

// ---- The loop ----

bool RetrieveSMAPIMessages(MailProgram& program, const SimpleMapiRetrieval& retrieval)
{
    AddToDebugLog(kTag, "Commence, profile: %s", retrieval.Profile);
    AddToDebugLog(kTag, "Logging on");
    SimpleMapiSession session(program);
    const unsigned logon = session.Logon(retrieval.Profile, retrieval.Password);
    AddToDebugLog(kTag, "logon returned: %d", int(logon));
    if (logon != kMapiSuccess) {
        ShowWarning("Error encountered logging onto your E-mail Software:\r\n\r\n" + LogonFailureText(logon));
        return false;
    }
    bool result = true;
    bool logEnd = false;
    QString pending;
    QString seed;
    int count = 0;
    int invalidInARow = 0;
    try {
        for (;;) {
            AddToDebugLog(kTag, "Do Progress: %d", count);
            bool cancel = false;
            if (retrieval.OnProgress)
                retrieval.OnProgress(count, cancel);
            if (cancel) {
                DeletePending(session, pending);
                logEnd = true;
                break;
            }
            ++count;
            AddToDebugLog(kTag, "MapiFindNext");
            QString messageID;
            const unsigned found = session.FindNext(seed, retrieval.UnreadOnly, messageID);
            AddToDebugLog(kTag, "MapiFindNext returned %d", int(found));
            // The previous message is deleted only now that the search has moved past it.
            DeletePending(session, pending);
            if (found == kMapiNoMessages) {
                AddToDebugLog(kTag, "MAPI_E_NO_MESSAGES returned, exiting...");
                break;
            }
            if (found != kMapiSuccess)
                throw EError(QStringLiteral("MapiFindNext returned %1").arg(found));
            seed = messageID;

            AddToDebugLog(kTag, "MapiReadMail");
            SimpleMapiRecord record;
            const unsigned read =
                session.ReadMail(messageID, !retrieval.MarkReadWhenReading, retrieval.ReadAttachments, record);
            AddToDebugLog(kTag, "MapiReadMail returned %d", int(read));
            if (read != kMapiSuccess) {
                AddToDebugLog(kTag, "UNEXPECTED ERROR: MAPI_E_INVALID_MESSAGE returned: %d", invalidInARow);
                if (++invalidInARow > 5) {
                    AddToDebugLog(kTag, "UNEXPECTED ERROR: Too many MAPI_E_INVALID_MESSAGE");
                    break;
                }
                continue;
            }
            invalidInARow = 0;

            SimpleMapiMessage message;
            message.MessageID = messageID;
            message.Body = ReadMAPIField(record.NoteText, "body").split('\n');
            message.Subject = ReadMAPIField(record.Subject, "subject");
            const QString dateText = ReadMAPIField(record.DateReceived, "date");
            try {
                message.Date = ParseMAPIDate(dateText, Now());
            } catch (const std::exception& error) {
                AddToDebugLog(kTag, "Unexplained Date ERROR: %s", ErrorText(error));
                message.Date = Now();
            }
            if (retrieval.ReadSender) {
                try {
                    if (!record.Originator)
                        throw EError("The message has no originator");
                    message.SenderAddress = StripSMTPPrefix(ReadMAPIField(record.Originator->Address, "email"));
                    message.SenderName = ReadMAPIField(record.Originator->Name, "name");
                } catch (const std::exception& error) {
                    AddToDebugLog(kTag, "Msg.Originator ERROR: %s", ErrorText(error));
                }
            }
            try {
                AddToDebugLog(kTag, "clear recip");
                AddToDebugLog(kTag, "get recipients");
                for (qsizetype i = 0; i < record.Recipients.size(); ++i) {
                    AddToDebugLog(kTag, "getting recipient #%d", int(i));
                    const SimpleMapiRecipient& recipient = record.Recipients[i];
                    const QString name = recipient.Name.value_or(QString());
                    const QString address = StripSMTPPrefix(recipient.Address.value_or(QString()));
                    const QString display = MakeDisplayAddress(name, address);
                    if (message.SenderAddress.isEmpty() && recipient.RecipClass == 0) {
                        AddToDebugLog(kTag, "Find Originator: %s", display);
                        message.SenderAddress = address;
                        message.SenderName = name;
                    } else if (!display.isEmpty() && recipient.RecipClass == 2) {
                        AddToDebugLog(kTag, "add CC address: %s", display);
                        message.Cc.append(display);
                    } else if (!display.isEmpty()) {
                        AddToDebugLog(kTag, "add To address: %s", display);
                        message.To.append(display);
                    }
                }
            } catch (const std::exception& error) {
                AddToDebugLog(kTag, "Recipient retrieval ERROR: %s", ErrorText(error));
            }
            try {
                AddToDebugLog(kTag, "clear attach list");
                AddToDebugLog(kTag, "get attachments");
                if (retrieval.ReadAttachments) {
                    for (qsizetype i = 0; i < record.Files.size(); ++i) {
                        AddToDebugLog(kTag, "Processing attachment #%d", int(i));
                        message.Attachments.append(record.Files[i].PathName);
                    }
                }
                message.ReportText = record.ReportText;
            } catch (const std::exception& error) {
                AddToDebugLog(kTag, "Recipient retrieval ERROR: %s", ErrorText(error));
            }
            if (!retrieval.SaveFolder.isEmpty())
                message.StoredMessageFile = SaveMessageSummary(retrieval.SaveFolder, message, dateText);

            AddToDebugLog(kTag, "process OnMessageFound");
            const SimpleMapiDisposal disposal =
                retrieval.OnMessage ? retrieval.OnMessage(message) : SimpleMapiDisposal::Leave;
            if (disposal == SimpleMapiDisposal::Delete) {
                pending = messageID;
            } else if (disposal == SimpleMapiDisposal::MarkRead) {
                // Reading it once more without peeking marks it read.
                SimpleMapiRecord again;
                session.ReadMail(messageID, false, false, again);
            }
            if (!message.StoredMessageFile.isEmpty())
                DeleteFileSafe(message.StoredMessageFile);
        }
    } catch (const std::exception& error) {
        const QString text = ErrorText(error);
        if (!text.contains("VIOLATION"))
            ShowWarning("MAPI Retrieval Error: " + text);
        AddToDebugLog(kTag, "Error: %s", text);
        result = false;
        logEnd = true;
    }
    session.Logoff();
    if (logEnd)
        AddToDebugLog(kTag, "End");
    return result;
}
