#pragma once

#include "foundation/last_error.h"
#include "foundation/smtp_address.h"

#include <QString>

// The messages that the member routines hand to the program to send, and the text of the last request's result.

/// An address change's acknowledgement to the member: the text key, who gets it, and whether the change went
/// through.
struct AddressUpdateAcknowledgement {
    QString Key;
    TSmtpAddress Recipient;
    TSmtpAddress Copy;
    QString OldAddress;
    QString NewAddress;
    bool Successful = false;
};

/// An automated acknowledgement sent from a message file of the settings folder.
struct AutomatedAcknowledgement {
    QString Description;
    QString MessageFile;
    TSmtpAddress Recipient;
    int MessageType = 0;
    QString ResultText;
    QString EnglishResultText;
};

/// The text of the last request's result, which callers report after a false result. It is the one program-wide
/// text of the last failure, the same as LastErrorText().
inline QString& LastResultText()
{
    return LastErrorText();
}
