// A message that may be a delivery report, as a retrieval reads it: recognised by its sender, subject or report,
// and its failed recipients found in its status part, after a phrase of its server's own, above a quoted original
// or anywhere in it, and counted against the members of a small list. The bytes are read as a message and, once
// more, as the text of a status part and of a body.
#include "database/data_module.h"
#include "database/schema_update.h"
#include "database/tables.h"
#include "foundation/errors.h"
#include "foundation/mail_processing_options.h"
#include "foundation/smtp_address.h"
#include "fuzz/fuzz_program.h"
#include "members/bounces.h"
#include "net/mime_message.h"
#include "tests/support/test_list_host.h"

namespace {

TdmQV& OpenList()
{
    const QString folder = FuzzProgram::Get().Home() + "/list/";
    CreateOrAlterAllTables({.Folder = folder});
    TdmQV& dm = dmQV();
    TestListHost::Use();
    dm.DBQV.Open({.Folder = folder});
    dm.tblMain.Open();
    dm.tblHistory.Open();
    for (const char* name : {"ann", "bob", "carol", "club"}) {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, QString(name) + "@example.org");
        dm.tblMain.Post();
    }
    TBounceOptions& options = Instance<TBounceOptions>();
    options.BounceMax = 2;
    options.BounceDays = 0;
    return dm;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    static TdmQV& dm = OpenList();
    const QByteArray bytes = FuzzBytes(data, size);
    const MimeMessage message = ReadMimeMessage(bytes);
    const MessageTexts texts = TextsOf(message, size % 2 == 1);
    const QStringList to{message.Header("To")};
    const QString text = FuzzText(data, size);
    // Each input counts against the list as it stood before it: the counts and removals are rolled back.
    Transaction transaction(dm.DBQV);
    try {
        if (IsMailFailureMessage(message.Subject, texts.ReportText, TextToSmtpAddress(message.Header("From"))))
            ProcessUndeliverableMessage({.Subject = message.Subject,
                                         .Body = texts.PlainBody,
                                         .ReportParts = texts.ReportParts.join("\r\n"),
                                         .ReportText = texts.ReportText,
                                         .ReturnedHeaders = texts.ReturnedHeaders,
                                         .To = &to});
        ProcessUndeliverableMessage({.Subject = "Undeliverable", .Body = text, .ReportText = text});
        ProcessRecipientPhraseReport({.Body = text, .ReturnedHeaders = text});
    } catch (const EError&) {  // NOLINT(bugprone-empty-catch): a failure to count is the list's error, and may come.
    }
    dm.tblMain.Refresh();
    return 0;
}
