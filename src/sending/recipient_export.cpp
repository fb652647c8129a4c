/*
 * Writes the rows of the open send list to a text or CSV file and puts delivery statuses into
 * words. ExportRecipientStatus settles the file name and form, then walks the shared table from
 * first row to last: Wanted picks the rows, RecipientText builds the recipient, and the CSV form
 * adds SendStatusText, both fields passing through CsvField. The table's cursor is moved by the
 * walk and put back by bookmark on success and on error.
 */
#include "sending/recipient_export.h"

#include "database/data_module.h"
#include "foundation/files.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "sending/recipient_table.h"
#include "store/table.h"

#include <QSaveFile>

namespace {

constexpr char kFilter[] = "Recipient Status File (*.csv)|*.csv|All Recipients (*.txt)|*.txt|Unsent Recipients Only "
                           "(*.txt)|*.txt|Sent Recipients Only (*.txt)|*.txt";

QString RecipientText(const QString& address, const QString& name)
{
    const QString bare = address.trimmed();
    // An address that already holds a "<" carries its own name part, so adding the name again
    // would nest the brackets.
    if (name.isEmpty() || name == address || address.contains(u'<'))
        return bare;
    return name + " <" + address + ">";
}

bool Wanted(RecipientExportForm form, int status)
{
    // Only status 0 counts as unsent, so rows with status 1 or 9 go to the SentOnly form.
    switch (form) {
    case RecipientExportForm::UnsentOnly: return status == 0;
    case RecipientExportForm::SentOnly: return status != 0;
    case RecipientExportForm::StatusFile:
    case RecipientExportForm::AllRecipients: break;
    }
    return true;
}

}  // namespace

QString SendStatusText(int status, const SendStatusDisplay& display)
{
    // An unlisted status gives an empty text; its CSV line then ends right after the comma.
    switch (status) {
    case 0: return "Pending";
    case 1: return display.AttemptedAsError ? "Sending Error" : "Sending in Progress";
    case 5: return "Successfully Sent";
    case 6: return display.ShowUndeliverable ? "Returned as Undeliverable" : "Successfully Sent";
    case 7: return display.ShowUnsubscribed ? "Sent (Recipient Unsubscribed)" : "Successfully Sent";
    case 8: return display.ShowResponded ? "Responded to message" : "Successfully Sent";
    case 9: return "Sending Failed";
    default: return {};
    }
}

QString CsvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"'))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too: a "b", c becomes "a ""b"", c".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return '"' + quoted + '"';
}

bool ExportRecipientStatus(const RecipientExport& options)
{
    if (!SendListActive())
        return false;
    RecipientExportForm form = options.Form;
    QString fileName = options.FileName;
    if (fileName.isEmpty()) {
        fileName = PromptForSaveFile({.Filter = kFilter, .SuggestedName = "Recipients.csv"});
        if (fileName.isEmpty())
            return false;
        if (!fileName.contains(u'.'))
            fileName += ".csv";
        form = fileName.endsWith(".csv", Qt::CaseInsensitive) ? RecipientExportForm::StatusFile
                                                              : RecipientExportForm::AllRecipients;
        if (!ConfirmOverwrite(fileName))
            return false;
    }

    const auto hourglass = ShowHourglass();
    Table& rows = *dmQV().tblSendList;
    const Bookmark place = rows.GetBookmark();
    try {
        // QSaveFile writes to a temporary file and replaces the target only in commit(), so a
        // throw before that leaves an existing file as it was. commit() also fails after an
        // earlier write error, which is why write() goes unchecked in the loop.
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            throw EError(file.errorString());
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const int status = rows.Get(SendList::SendStatus);
            if (!Wanted(form, status))
                continue;
            const QString recipient = RecipientText(rows.Get(SendList::Email), rows.Get(SendList::FullName));
            QString line = form == RecipientExportForm::StatusFile
                               ? CsvField(recipient) + "," + CsvField(SendStatusText(status, options.Display))
                               : recipient;
            file.write((line + "\r\n").toUtf8());
        }
        if (!file.commit())
            throw EError(file.errorString());
    } catch (const EError& error) {
        if (place.IsValid())
            rows.GotoBookmark(place);
        ShowError("An error was encountered exporting your list: " + error.Message());
        return false;
    }
    if (place.IsValid())
        rows.GotoBookmark(place);
    return true;
}
