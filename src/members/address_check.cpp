#include "members/address_check.h"

#include <array>

namespace {

constexpr int kMaxUserName = 64;
constexpr int kMaxDomain = 72;
constexpr int kMaxPasses = 10;

bool IsPlainLetterOrDigit(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

bool IsUserNameChar(QChar c)
{
    return IsPlainLetterOrDigit(c) || QStringView(u"$%&'+-.=@_").contains(c);
}

bool IsDomainChar(QChar c)
{
    return IsPlainLetterOrDigit(c) || c == u'-' || c == u'.' || c == u'@';
}

AddressCheck Failure(AddressError code, qsizetype position = 0)
{
    return {.Valid = false, .Code = code, .Position = static_cast<int>(position)};
}

// Positions are counted from 1 in the whole address; the domain's first character stands at domainStart.
AddressCheck CheckDomainLabels(QStringView domain, qsizetype domainStart)
{
    const qsizetype size = domain.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = domain[i];
        if (c == u'.' && i + 1 < size && domain[i + 1] == u'.')
            return Failure(AddressError::InvalidCharacter, domainStart + i);
        const bool labelStart = i == 0 || domain[i - 1] == u'.';
        const bool labelEnd = i + 1 == size || domain[i + 1] == u'.';
        if (c == u'-' && (labelStart || labelEnd))
            return Failure(AddressError::InvalidCharacter, domainStart + i);
        if (c == u'@')
            return Failure(AddressError::TooManyAtSigns, domainStart + i);
    }
    return {.Valid = true};
}

AddressCheck Check(QStringView address)
{
    if (address.isEmpty())
        return Failure(AddressError::TooShort);
    const qsizetype at = address.indexOf(u'@');
    if (at < 0)
        return Failure(AddressError::NoAtSign);
    const QStringView user = address.left(at);
    const QStringView domain = address.mid(at + 1);
    const qsizetype domainStart = at + 2;
    if (user.isEmpty())
        return Failure(AddressError::NoUserName);
    if (domain.isEmpty())
        return Failure(AddressError::NoDomain);

    for (qsizetype i = 0; i < user.size(); ++i)
        if (!IsUserNameChar(user[i]))
            return Failure(AddressError::InvalidCharacter, i + 1);
    for (qsizetype i = 0; i < domain.size(); ++i)
        if (!IsDomainChar(domain[i]))
            return Failure(AddressError::InvalidCharacter, domainStart + i);

    if (domain.size() > kMaxDomain)
        return Failure(AddressError::DomainTooLong);
    if (user.size() > kMaxUserName)
        return Failure(AddressError::UserNameTooLong);

    if (user.startsWith(u'.'))
        return Failure(AddressError::InvalidCharacter, 1);
    if (user.endsWith(u'.'))
        return Failure(AddressError::InvalidCharacter, user.size());
    if (const qsizetype dots = user.indexOf(u".."); dots >= 0)
        return Failure(AddressError::InvalidCharacter, dots + 1);
    if (domain.startsWith(u'.'))
        return Failure(AddressError::InvalidCharacter, domainStart);
    if (domain.endsWith(u'.'))
        return Failure(AddressError::InvalidCharacter, address.size());

    if (const AddressCheck labels = CheckDomainLabels(domain, domainStart); !labels.Valid)
        return labels;

    const qsizetype lastDot = domain.lastIndexOf(u'.');
    if (lastDot < 0)
        return Failure(AddressError::NoTopLevelDomain);
    if (domain.size() - lastDot - 1 < 2)
        return Failure(AddressError::InvalidTopLevelDomain);
    if (IsImageReference(address))
        return Failure(AddressError::ImageReference);
    return {.Valid = true};
}

struct Replacement {
    char16_t From;
    char16_t To;
};

// Letters that people type from their own keyboards, and a comma for a dot.
constexpr std::array kReplacements{
    Replacement{u',', u'.'}, Replacement{u'á', u'a'}, Replacement{u'Á', u'A'}, Replacement{u'Ä', u'A'},
    Replacement{u'ä', u'a'}, Replacement{u'ã', u'a'}, Replacement{u'Ã', u'A'}, Replacement{u'Å', u'A'},
    Replacement{u'å', u'a'}, Replacement{u'é', u'e'}, Replacement{u'É', u'E'}, Replacement{u'í', u'i'},
    Replacement{u'Í', u'I'}, Replacement{u'ñ', u'n'}, Replacement{u'Ñ', u'N'}, Replacement{u'ö', u'o'},
    Replacement{u'Ö', u'O'}, Replacement{u'Õ', u'O'}, Replacement{u'õ', u'o'}, Replacement{u'ø', u'o'},
    Replacement{u'Ø', u'O'}, Replacement{u'Š', u'S'}, Replacement{u'š', u's'}, Replacement{u'ü', u'u'},
    Replacement{u'Ü', u'U'},
};

bool EndsInCommonTld(const QString& text)
{
    static constexpr std::array kCommon{u"COM", u"NET", u"ORG", u"EDU", u"BIZ", u"MIL", u"GOV"};
    const QString end = text.right(3).toUpper();
    for (const char16_t* tld : kCommon)
        if (end == QStringView(tld))
            return true;
    return false;
}

class Suggestions {
public:
    explicit Suggestions(QStringList& list) : m_list(list) { m_list.clear(); }
    void Add(const QString& text)
    {
        if (!m_list.contains(text))
            m_list << text;
    }

private:
    QStringList& m_list;
};

void ReplaceInvalidCharacters(QString& copy, int position, bool strict, Suggestions& suggestions)
{
    const QString before = copy;
    for (const Replacement& pair : kReplacements)
        if (copy.contains(QChar(pair.From))) {
            copy.replace(QChar(pair.From), QChar(pair.To));
            suggestions.Add(copy);
        }
    if (copy.contains(u' '))
        suggestions.Add(QString(copy).remove(u' '));
    // A character that a replacement has just put right is no longer the one to delete.
    const qsizetype index = position - 1;
    if (!strict && index >= 0 && index < copy.size() && copy[index] == before[index]) {
        copy.remove(index, 1);
        suggestions.Add(copy);
    }
}

void AddMissingDot(QString& copy, bool strict, Suggestions& suggestions)
{
    const bool common = EndsInCommonTld(copy);
    if (!(copy.size() > 3 && common) && strict)
        return;
    const QString before = copy;
    copy.insert(std::max<qsizetype>(0, copy.size() - 3), u'.');
    suggestions.Add(copy);
    if (!strict && !common)
        suggestions.Add(before + ".com");
}

}  // namespace

AddressCheck CheckEmailAddress(QStringView address)
{
    try {
        return Check(address);
    } catch (...) {
        return Failure(AddressError::CheckFailed);
    }
}

bool IsValidEmailAddress(QStringView address)
{
    return CheckEmailAddress(address).Valid;
}

QString GetEmailAddressErrorText(int code)
{
    static constexpr std::array kTexts{
        "Unknown error occured!",
        "Address does not contain an @ symbol",
        "Data too small",
        "User name part is too long!",
        "Domain name part is too long",
        "Address contains an invalid character",
        "Address does not contain a user name part",
        "Address does not contain a domain name part",
        "The domain TLD part is missing (.com, .net, etc)",
        "Address has an invalid general domain",
        "Address contains too many @ symbols",
        "Address appears to be an embedded image reference",
    };
    if (code < 0 || code >= static_cast<int>(kTexts.size()))
        return "Invalid error code!";
    return kTexts[code];
}

bool SuggestEmailAddressCorrections(const QString& address, QStringList& list, bool strict)
{
    Suggestions suggestions(list);
    try {
        QString copy = address;
        for (int pass = 0; pass < kMaxPasses; ++pass) {
            const AddressCheck check = CheckEmailAddress(copy);
            if (check.Valid)
                return true;
            switch (check.Code) {
            case AddressError::NoAtSign: {
                const qsizetype two = copy.lastIndexOf(u'2');
                if (two < 0)
                    return false;
                copy[two] = u'@';
                suggestions.Add(copy);
                break;
            }
            case AddressError::InvalidCharacter:
                ReplaceInvalidCharacters(copy, check.Position, strict, suggestions);
                break;
            case AddressError::NoTopLevelDomain: AddMissingDot(copy, strict, suggestions); break;
            default: break;
            }
        }
    } catch (...) {
    }
    return false;
}

bool CorrectEmailAddress(QString& address, bool strict)
{
    if (IsValidEmailAddress(address))
        return true;
    QStringList suggestions;
    SuggestEmailAddressCorrections(address, suggestions, strict);
    for (const QString& suggestion : suggestions)
        if (IsValidEmailAddress(suggestion)) {
            address = suggestion;
            return true;
        }
    return false;
}

bool IsImageReference(QStringView address)
{
    const QString upper = address.toString().toUpper();
    return upper.startsWith(u"IMAGE") && (upper.contains(u"GIF@") || upper.contains(u"JPG@"));
}
