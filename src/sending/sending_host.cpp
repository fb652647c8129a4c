#include "sending/sending_host.h"

#include "foundation/address_list_entries.h"
#include "foundation/prompts.h"

bool PromptAboutRefusedAddresses(const QStringList& refused)
{
    const Answer answer =
        MessageDialog({.Text = AddressFailureHeading(refused.size(), true) + "\n\n" + refused.join('\n'),
                       .Type = MessageType::Warning,
                       .Buttons = {Answer::Ok, Answer::Cancel},
                       .Caption = "Processing Summary"});
    return answer == Answer::Ok;
}
