#pragma once

#include "foundation/smtp_address.h"

#include <QString>
#include <QStringList>

// The changes of the address update dialog, carried out as the administrator's: one address, every address of a
// domain, or a list of "old,new" lines. Every failure goes into the failure list as the failure text, "|" and the old
// address (or the line that could not be read). A list runs inside the list's transaction with a savepoint for each
// line, committed every 500 lines, before each question and on every way out, so that a line that fails is undone whole
// and the lines before it stay done.

enum class AddressUpdateKind { Single = 0, Domain = 1, Batch = 2 };

struct AddressUpdateRequest {
    AddressUpdateKind Kind = AddressUpdateKind::Single;
    QString OldText;  ///< An address or a domain, as typed.
    QString NewText;
    QStringList Lines;         ///< The list's lines.
    bool Acknowledge = false;  ///< The dialog's box was enabled and ticked.
};

struct AddressUpdateOutcome {
    /// The user stopped the list at a line that could not be read, to correct it in the dialog.
    bool Reopen = false;
    QStringList Failures;
};

/// One line of a list: its old and new address, or why it cannot be read.
struct AddressChangeLine {
    bool Readable = false;
    QString Failure;
    TSmtpAddress OldAddress;
    TSmtpAddress NewAddress;
};
AddressChangeLine ReadAddressChangeLine(const QString& line);

/// Carries the change out; a list shows the processing summary of its failures afterwards when the settings ask.
AddressUpdateOutcome CarryOutAddressUpdate(const AddressUpdateRequest& request);
