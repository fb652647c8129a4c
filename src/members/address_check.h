#pragma once

#include <QString>
#include <QStringList>

/// Why an address failed the strict syntax check. The numbers are shown and stored with processing errors.
enum class AddressError {
    CheckFailed = -1,  ///< The check itself failed.
    Unknown = 0,
    NoAtSign = 1,
    TooShort = 2,
    UserNameTooLong = 3,
    DomainTooLong = 4,
    InvalidCharacter = 5,
    NoUserName = 6,
    NoDomain = 7,
    NoTopLevelDomain = 8,
    InvalidTopLevelDomain = 9,
    TooManyAtSigns = 10,
    ImageReference = 11,
};

struct AddressCheck {
    bool Valid = false;
    AddressError Code = AddressError::Unknown;  ///< When not valid.
    int Position = 0;  ///< From 1 in the whole address, for an invalid character and a second "@"; else 0.
};

/// The strict check of an address's form: a user name of at most 64 and a domain of at most 72 characters, each of
/// its own plain characters, dots only between labels, no label beginning or ending in "-", a top-level domain of
/// two characters or more, and no image file name. The first failure found is reported.
AddressCheck CheckEmailAddress(QStringView address);
bool IsValidEmailAddress(QStringView address);
/// The text of a code of CheckEmailAddress; "Invalid error code!" for any other number.
QString GetEmailAddressErrorText(int code);

/// Proposes corrections of common mistakes: a "2" typed for "@", accented letters, a comma for a dot, blanks, a
/// missing dot before the top-level domain. Suggestions gets them in the order found, without duplicates. Strict
/// leaves out the bolder guesses: deleting an invalid character, and a dot or ".com" for a domain that ends in none
/// of the common top-level domains. Gives whether the address, with the corrections made along the way, passes.
bool SuggestEmailAddressCorrections(const QString& address, QStringList& suggestions, bool strict);
/// True when the address passes the check as it is, or when one of its suggestions does: the address then becomes
/// the first of those.
bool CorrectEmailAddress(QString& address, bool strict);

/// The name of a picture embedded in a message rather than an address: "image001.gif@01D2...".
bool IsImageReference(QStringView address);
