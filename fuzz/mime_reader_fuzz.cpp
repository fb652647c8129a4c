// A message as a mail server hands it over: read into its parts and texts, the attachments saved.
#include "fuzz/fuzz_program.h"
#include "net/mime_message.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProgram& program = FuzzProgram::Get();
    const MimeMessage message = ReadMimeMessage(FuzzBytes(data, size));
    TextsOf(message, true);
    TextsOf(message, false);
    QDir folder(program.Home() + "/attachments");
    folder.removeRecursively();
    folder.mkpath(".");
    for (const MimePart& part : message.Parts) {
        SafeAttachmentName(part.FileName);
        SaveAttachment(part, folder.path());
    }
    return 0;
}
