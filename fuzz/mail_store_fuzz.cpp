// A message file as a sync tool leaves it in a Maildir, under a name that the tool chose, beside another one: read
// through the store with every member that the callers use, its attachments saved, then marked, moved and deleted.
// The first line of the input is the file's name; when the first byte is odd, the rest is the HTML body of a message,
// so that the plain text made of HTML gets its share of the inputs.
#include "foundation/errors.h"
#include "foundation/settings/mail_program_settings.h"
#include "fuzz/fuzz_program.h"
#include "mailstore/mail_store.h"
#include "mailstore/maildir_names.h"

#include <QDir>
#include <QFile>

namespace {

void ReadAll(const MailItem& item, const QString& attachments, int depth)
{
    item.EntryID();
    item.Class();
    item.Subject();
    item.Body();
    item.HTMLBody();
    item.BodyFormat();
    item.Importance();
    item.SentOn();
    item.SenderName();
    item.SenderEmailAddress();
    item.ReplyRecipients();
    item.Recipients();
    item.TransportMessageHeaders();
    for (const MailAttachment& attachment : item.Attachments()) {
        attachment.Text();
        try {
            attachment.SaveAsFile(attachments);
        } catch (const EError&) {
        }
        if (depth < 2)
            if (const std::optional<MailItem> message = attachment.Message())
                ReadAll(*message, attachments, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProgram& program = FuzzProgram::Get();
    QByteArray input = FuzzBytes(data, size);
    const bool html = !input.isEmpty() && (input[0] & 1);
    const qsizetype end = input.indexOf('\n');
    QByteArray name = input.left(end < 0 ? 0 : qMin<qsizetype>(end, 200));
    name.replace('/', '_').replace('\0', '_');
    if (name.isEmpty() || name == "." || name == "..")
        name = "1700000000.1_1.host,U=1:2,S";
    QByteArray message = end < 0 ? input : input.mid(end + 1);
    if (html)
        message.prepend("Content-Type: text/html; charset=utf-8\n\n");

    const QString root = program.Home() + "/Mail";
    QDir(root).removeRecursively();
    for (const char* part : {"/cur", "/new", "/tmp", "/.Lists/cur", "/.Lists/new", "/.Lists/tmp", "/attachments"})
        QDir().mkpath(root + part);
    QFile file(root + "/cur/" + QFile::decodeName(name));
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(message);
    file.close();
    // Beside it, a message that a sync tool fetched in the same second, so that the names are put in the order of
    // arrival.
    const QString other = "1700000000.1_10.host,U=2:2,";
    if (MaildirUniquePart(other) != MaildirUniquePart(QFile::decodeName(name)))
        QFile::copy(file.fileName(), root + "/new/" + other);

    TOutlookSettings settings;
    settings.MailStoreRoot = root;
    const MailStore store(settings);
    try {
        const MailItems items = store.Inbox().Items();
        for (int i = 1; i <= items.Count(); ++i) {
            MailItem item = items.Item(i);
            ReadAll(item, root + "/attachments", 0);
            item.SetUnRead(!item.UnRead());
            item.Move(*store.TopFolder().FindFolder("Lists"));
            store.GetItemFromID(item.EntryID()).Delete();
        }
    } catch (const EError&) {
        // A name that the store cannot keep apart from another is refused, as on any disk.
    }
    return 0;
}
