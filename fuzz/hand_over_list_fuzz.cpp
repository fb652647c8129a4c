// A list file that the toolbar hands over: its lines, and the items of the store that they name.
#include "app/outlook_hand_over.h"
#include "foundation/errors.h"
#include "foundation/settings/mail_program_settings.h"
#include "fuzz/fuzz_program.h"
#include "mailstore/mail_program/outlook_folders.h"
#include "mailstore/mail_program/outlook_items.h"
#include "mailstore/mail_store.h"
#include "tests/support/test_mail_program.h"

#include <QDir>
#include <QFile>

#include <memory>

// Each input overwrites one list file in the program's home, which is then parsed into entry IDs
// that are looked up one by one in a mail store. The store is built on the first input and shared
// by later ones.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProgram& program = FuzzProgram::Get();
    // The root and its three folders come first because the message is added beneath them; it
    // gives a list something to name.
    static const std::unique_ptr<TestMailProgram> mail = [&] {
        TOutlookSettings& settings = Instance<TOutlookSettings>();
        settings.MailStoreRoot = program.Home() + "/Mail";
        for (const char* sub : {"cur", "new", "tmp"})
            QDir().mkpath(settings.MailStoreRoot + '/' + sub);
        MailStore(settings).Inbox().Items().Add("From: ann@example.org\r\nSubject: One\r\n\r\nHello\r\n", false);
        return std::make_unique<TestMailProgram>();
    }();
    const MailNamespace& nameSpace = GetOutlookAppAndNameSpace(mail->Program);
    const QString list = program.Home() + "/~EIDTEMP.eid";
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(FuzzBytes(data, size));
    // Closing flushes the buffered bytes, so the reader below sees the whole input.
    file.close();
    try {
        // The try surrounds the loop, so the first EError also skips the remaining IDs.
        for (const QString& entryID : HandedOverEntryIDs(list))
            GetItemFromEntryID(nameSpace, entryID, false);
    } catch (const EError&) {
    }
    return 0;
}
