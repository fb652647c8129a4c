// What an SMS gateway sends back, and the gateway files that users load: the first byte chooses which. A file that
// loads writes out what loads again to the same settings; an answer reads without fault; the form encoding of any
// text decodes to its UTF-8 bytes; and the logged form of a file's parameters holds none of their literal values.
#include "fuzz/fuzz_program.h"
#include "sending/sms_gateway.h"

#include <QStringList>

#include <cstdlib>

namespace {

void GatewayFile(const QString& text)
{
    const QStringList lines = text.split('\n');
    TSmsHostSettings settings;
    if (!settings.LoadFromLines(lines))
        return;
    TSmsHostSettings again;
    if (!again.LoadFromLines(settings.ToLines()) || again.ToLines() != settings.ToLines())
        std::abort();
    const QStringList masked = MaskedPostParameters(settings.PostParameters);
    for (const QString& line : masked) {
        const QString value = line.section('=', 1);
        const bool placeholder = value.compare(u"%Recipient%", Qt::CaseInsensitive) == 0 ||
                                 value.compare(u"%Text%", Qt::CaseInsensitive) == 0 ||
                                 value.compare(u"%Sender%", Qt::CaseInsensitive) == 0;
        if (!value.isEmpty() && value != u"****" && !placeholder)
            std::abort();
    }
    MaskedPostUrl(settings.PostURL);
    NormalizePhoneNumber(settings.Sender, settings.GetCountryCallingCode(), settings.IncludePlusPrefix);
}

void Answer(const QByteArray& body)
{
    QString response;
    const SmsPostResult result = ReadSmsGatewayAnswer(body, response);
    if (result != SmsPostResult::Accepted && result != SmsPostResult::Refused)
        std::abort();
    const QString text = QString::fromUtf8(body);
    QString withoutCr = text;
    withoutCr.remove(u'\r');
    if (QByteArray::fromPercentEncoding(SmsUrlEncode(text).toLatin1()) != withoutCr.toUtf8())
        std::abort();
    GetSmsLength(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    if (data[0] & 1)
        GatewayFile(QString::fromUtf8(rest));
    else
        Answer(rest);
    return 0;
}
