// A message as the safe wrapper reads it: every property that the callers ask for by tag, the recipients (for a
// delivery report, those of its machine-readable part, with their report texts) and the attachments' properties.
#include "foundation/errors.h"
#include "fuzz/fuzz_program.h"
#include "mailstore/mail_program/outlook_wrappers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    const quint32 tags[] = {MapiTag::SentRepresentingEmailAddress,
                            MapiTag::TransportMessageHeaders,
                            MapiTag::SenderEmailAddress,
                            MapiTag::Body,
                            MapiTag::ReportText,
                            MapiTag::EmailAddress,
                            MapiTag::AttachContentId,
                            MapiTag::SmtpAddress};
    try {
        const SafeMailItem item(MailItem::FromBytes(FuzzBytes(data, size)));
        for (const quint32 tag : tags)
            item.Fields(tag);
        for (const SafeRecipient& recipient : item.Recipients())
            for (const quint32 tag : tags)
                recipient.Fields(tag);
        for (const SafeAttachment& attachment : item.Attachments())
            attachment.Fields(MapiTag::AttachContentId);
    } catch (const EError&) {
    }
    return 0;
}
