#pragma once

#include <QString>

// The delivery statuses of a recipient table in words, and their export to a file.

/// Which later findings the status texts show; without them a sent row reads "Successfully Sent".
struct SendStatusDisplay {
    /// A row still attempted belongs to a run that is over: it failed.
    bool AttemptedAsError = false;
    bool ShowUndeliverable = false;
    bool ShowUnsubscribed = false;
    bool ShowResponded = false;
};

QString SendStatusText(int status, const SendStatusDisplay& display);

/// The forms of the export, in the order of the save dialog's filters.
enum class RecipientExportForm { StatusFile = 1, AllRecipients = 2, UnsentOnly = 3, SentOnly = 4 };

struct RecipientExport {
    /// Empty: the save dialog asks for one, and the form follows from its extension.
    QString FileName;
    RecipientExportForm Form = RecipientExportForm::StatusFile;
    SendStatusDisplay Display;
};

/// Writes every row of the open recipient table (or the unsent or sent ones) as "Name <address>", in the ".csv" form
/// followed by a comma and the status text. The current row of the table stays current. False when nothing was
/// written: a cancelled choice, a declined overwrite or an error, which is shown.
bool ExportRecipientStatus(const RecipientExport& options);

/// A field of the ".csv" form: in double quotes, inner quotes doubled, when it holds a comma or a double quote.
QString CsvField(const QString& text);
