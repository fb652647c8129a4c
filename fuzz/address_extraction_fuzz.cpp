// A message as it arrives in a folder, with attached messages inside it: its addresses collected from every part (with
// the extended interface, and without it, when only attachments named as text are read as text), and the message
// exported twice to one CSV file with its body lines as fields, so that the second row reads the header
// that the first one wrote.
#include "foundation/errors.h"
#include "foundation/settings/mail_program_settings.h"
#include "fuzz/fuzz_program.h"
#include "incoming/folder_address_extraction.h"
#include "mailstore/mail_item.h"
#include "platform/program_state.h"
#include "tests/support/test_mail_program.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram& program = FuzzProgram::Get();
    static TestMailProgram mail;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const MailItem item = MailItem::FromBytes(bytes);
        CollectedAddresses result(size % 2 == 1, true);
        for (const bool extended : {true, false}) {
            Instance<TOutlookSettings>().SetUseExtendedMAPI(extended);
            MessageAddressParts parts;
            ExtractAddressesFromMailItem(mail.Program, item, result, parts);
        }
        const QString file = program.Home() + "/export.csv";
        QFile::remove(file);
        for (const QString& delimiter : {QStringLiteral(":"), QString()}) {
            ExportOutlookMessageToCSV(mail.Program, item, file, delimiter);
            ExportOutlookMessageToCSV(mail.Program, item, file, delimiter);
        }
    } catch (const EError&) {
        // A message that cannot be read, which the store reports so.
    }
    return 0;
}
