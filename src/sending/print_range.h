#pragma once

#include <QString>

#include <functional>

class TRecipientChooser;

// The part of the recipients that a print run prints: from a start to a finish, each the first or last recipient,
// a recipient's number, or the recipient with a name or address. Both ends are inclusive: the run tests the finish
// before it prints the current recipient, and still prints that one.

/// How an end of the range is given. Stored by the print dialog; keep the values.
enum class PrintExtentKind : quint8 { Open = 0, Number = 1, FullName = 2 };

struct TPrintExtent {
    /// Open is the first recipient as a start and the last as a finish.
    PrintExtentKind Kind = PrintExtentKind::Open;
    /// From 0.
    qint32 RecipientIndex = 0;
    QString FullName;

    bool operator==(const TPrintExtent&) const = default;
};

/// Whether the chooser's current recipient is at or past the start: always for an open start.
bool IsPrintStart(TRecipientChooser& chooser, const TPrintExtent& start);
/// Whether the chooser's current recipient is the last to print: never for an open finish.
bool IsPrintEnd(TRecipientChooser& chooser, const TPrintExtent& finish);

/// Shows a step of the run; false when the user cancelled.
using PrintProgress = std::function<bool(const QString& text)>;

/// Moves the chooser to its first recipient and on to the start. False, after telling the user, when the finish
/// comes first or the start is not found, and when the user cancelled.
bool SkipToPrintStart(TRecipientChooser& chooser, const TPrintExtent& start, const TPrintExtent& finish,
                      const PrintProgress& progress);
