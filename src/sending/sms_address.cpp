/*
 * Splits a typed recipient into name and number and does a rough check of the number's form.
 */
#include "sending/sms_address.h"

#include "foundation/email_address.h"
#include "foundation/text.h"

QString TSmsAddress::GetDisplayText() const
{
    const QString number = Number.trimmed();
    if (!Name.isEmpty() && !number.isEmpty())
        return Name + " <" + number + ">";
    return number;
}

void TSmsAddress::SetText(const QString& text)
{
    if (HasBracketedAddress(text)) {
        Name = ExtractDisplayName(text);
        Number = ExtractEmailAddress(text);
    } else {
        // An object that is used again must not keep the name of its former recipient.
        Name.clear();
        Number = TrimAll(text, true);
    }
}

QString ExtractPhoneNumber(const QString& text)
{
    TSmsAddress address;
    address.SetText(text);
    return address.Number;
}

bool IsValidPhoneNumber(const QString& text)
{
    const QString number = text.trimmed();
    if (number.size() < 6)
        return false;
    // front() needs a non-empty string, which the length test above ensures.
    const QChar first = number.front();
    if (first != u'+' && first != u'-' && !first.isDigit())
        return false;
    // Without this test a text such as "+-----" would pass.
    return std::any_of(number.cbegin(), number.cend(), [](QChar c) { return c.isDigit(); });
}
