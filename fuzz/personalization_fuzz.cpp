// A message's text with its tokens and condition blocks, personalized for a recipient whose values are the input's
// lines: the sender writes the text, and a member's own values may hold anything.
#include "compose/conditional_text.h"
#include "compose/personalization.h"
#include "foundation/smtp_address.h"
#include "fuzz/fuzz_program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    const QString input = FuzzText(data, size);
    // The text, and after a line of its own "--" the values, one a line.
    const qsizetype split = input.indexOf(u"\n--\n");
    const QString text = split < 0 ? input : input.left(split);
    const QStringList values = split < 0 ? QStringList() : input.mid(split + 4).split(u'\n');

    QStringList tokens;
    QStringList defaults;
    GetPersonalizationFieldsUsedInMessage(text, tokens, false, false, &defaults);
    QStringList tokenValues;
    for (qsizetype i = 0; i < tokens.size(); ++i)
        tokenValues.append(values.value(i));
    for (const bool html : {false, true})
        ReplacePersonalizationFields({.Text = text,
                                      .IsHTML = html,
                                      .Recipient = MakeSmtpAddress("anna@example.org", "Anna"),
                                      .Signature = "Best|%FirstName%",
                                      .Sender = MakeSmtpAddress("list@example.org", "The List"),
                                      .Defaults = defaults,
                                      .Values = tokenValues,
                                      .Tokens = tokens});

    QStringList entries;
    QStringList errors;
    ParseMessageConditions(text, entries, false, &errors);
    for (const bool removeUnknown : {false, true})
        ProcessConditionalText(text, values, {}, removeUnknown);
    return 0;
}
