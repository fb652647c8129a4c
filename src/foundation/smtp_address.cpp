#include "foundation/smtp_address.h"

#include "foundation/email_address.h"
#include "foundation/foundation_host.h"
#include "foundation/text.h"

void TSmtpAddress::Assign(const QString& address, const QString& name, bool normalise)
{
    FoundationHost& host = Foundation();
    if (host.IsUIDAddress(address)) {
        *this = host.GetAddressFromUID(address);
        return;
    }
    Address = address;
    Name = name;
    SplitAddressAndName(Address, Name, normalise);
}

void TSmtpAddress::SetText(const QString& text)
{
    Address = TrimAll(text);
    Name.clear();
    SplitAddressAndName(Address, Name, false);
}

QString TSmtpAddress::GetAddress() const
{
    return TrimAll(Address);
}

QString TSmtpAddress::GetDisplayText() const
{
    return FormatAddressWithName(GetAddress(), Name);
}

bool TSmtpAddress::IsEmpty() const
{
    return GetAddress().isEmpty();
}

bool TSmtpAddress::HasFullName() const
{
    return Name.indexOf(u' ') > 0;
}

bool TSmtpAddress::IsValid() const
{
    FoundationHost& host = Foundation();
    const QString address = GetAddress();
    return host.IsValidEmailAddress(address) || host.HasPersonalizationField(address);
}

bool TSmtpAddress::SameDisplayText(const TSmtpAddress& a, const TSmtpAddress& b)
{
    return a.GetDisplayText().compare(b.GetDisplayText(), Qt::CaseInsensitive) == 0;
}

bool TSmtpAddress::SameAddress(const TSmtpAddress& a, const TSmtpAddress& b)
{
    return a.GetAddress().compare(b.GetAddress(), Qt::CaseInsensitive) == 0;
}

TSmtpAddress MakeSmtpAddress(const QString& address, const QString& name, bool normalise)
{
    TSmtpAddress result;
    result.Assign(address, name, normalise);
    return result;
}

TSmtpAddress TextToSmtpAddress(const QString& text, bool normalise)
{
    return MakeSmtpAddress(text, {}, normalise);
}

bool AddressInList(const TSmtpAddress& address, const QStringList& list, bool byAddress, bool byDomain)
{
    if (list.isEmpty())
        return false;
    if (byAddress && list.contains(address.GetAddress().toLower()))
        return true;
    return byDomain && list.contains(DomainWildcard(address.GetAddress()).toLower());
}

int FindAddressInStrings(const TSmtpAddress& address, const QStringList& strings, bool sorted)
{
    for (qsizetype i = 0; i < strings.size(); ++i)
        if (ExtractEmailAddress(strings[i]).compare(address.GetAddress(), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    if (!sorted)
        return -1;
    for (const QString& wanted : {address.GetDisplayText(), address.GetAddress()})
        for (qsizetype i = 0; i < strings.size(); ++i)
            if (strings[i].compare(wanted, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
    return -1;
}
