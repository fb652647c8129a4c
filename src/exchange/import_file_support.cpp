/*
 * Supplies the small text helpers and prompts around an import: the names behind destination
 * codes, the group question, the file dialog with its filter, and the masking of passwords in
 * connection strings. The functions keep nothing that changes between calls. PromptForImportFile
 * takes its filter from ImportFileFilter, and ImportDestinationName reads the list that
 * ImportDestinationNames holds.
 */
#include "exchange/import_file.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/prompts.h"

#include <QRegularExpression>

const QStringList& ImportDestinationNames()
{
    // The position in this list is the destination code, so the order has to match
    // ImportDestination from kImportEmail (0) to kImportNotes (19).
    static const QStringList names = {"E-mail",       "Group",   "Full Name", "Title",          "First Name",
                                      "Last Name",    "Company", "Address",   "City",           "State/Province",
                                      "ZIP/Postcode", "Country", "Phone",     "Mobile Phone",   "Fax",
                                      "Birthday",     "Sex",     "Language",  "Insertion Date", "Notes"};
    return names;
}

QString ImportDestinationName(int code)
{
    if (code >= 0 && code < ImportDestinationNames().size())
        return ImportDestinationNames().at(code);
    if (code == kImportNewCustomField)
        return "New Custom Field";
    if (code == kImportIgnore)
        return "Ignore this Field";
    return {};
}

QString PromptForImportGroupName(const QString& title, const QString& prompt)
{
    const auto answer = PromptForText({.Caption = title, .Label = prompt});
    // Cancelling and a blank answer both come back as empty text.
    return answer ? answer->trimmed() : QString();
}

QString MaskConnectionPassword(const QString& source)
{
    // Connection strings name the password "Password" or "Pwd", in any case, each value ending at the next ";".
    static const QRegularExpression password(R"((\b(?:password|pwd)\s*=\s*)("[^"]*"|'[^']*'|[^;]*))",
                                             QRegularExpression::CaseInsensitiveOption);
    QString masked = source;
    qsizetype from = 0;
    for (;;) {
        const auto match = password.match(masked, from);
        if (!match.hasMatch())
            break;
        // Eight asterisks whatever the length, so the mask does not tell it; an empty value stays
        // empty. "Pwd=abc;x" becomes "Pwd=********;x".
        const QString stars(match.capturedLength(2) > 0 ? 8 : 0, QChar('*'));
        masked.replace(match.capturedStart(2), match.capturedLength(2), stars);
        // The search goes on behind the asterisks; starting again at 0 would find the same key for
        // ever.
        from = match.capturedStart(2) + stars.size();
    }
    return masked;
}

QString ImportFileFilter(bool includeUnformatted)
{
    QString masks = "*.csv;*.txt;*.prn;*.tab;*.asc;*.xls;*.xlsx;*.xlsm;*.xltx;*.xltm;*.mdb;*.odt;*.ods;*.vtscript;"
                    "*.htm;*.html;*.doc;*.docx";
    QString unformatted;
    if (includeUnformatted) {
        masks += ";*.txt;*.htm;*.html;*.xml;*.rtf";
        unformatted = "Unformatted Files (*.txt, *.xml, *.html, *.rtf)|*.txt;*.htm;*.html;*.xml;*.rtf|";
    }
    // The second %s brings its own closing "|", so the pairs of name and mask stay whole when it
    // is empty.
    return Format("All Supported Formats|%s|Comma-delimited files (*.csv)|*.csv|Excel Spreadsheets (*.xls, "
                  "*.xlsx)|*.xls;*.xlsx;*.xlsm;*.xltx;*.xltm|Access Databases (*.mdb)|*.mdb|Quorvane Script "
                  "(*.vtscript)|*.vtscript|OpenOffice spreadsheets (*.odt)|*.odt;*.ods|HTML files (*.htm, "
                  "*.html)|*.htm;*.html|Word Documents (*.doc, "
                  "*.docx)|*.doc;*.docx|Text files (*.txt)|*.txt;*.prn;*.tab;*.asc|%sAll Files (*.*)|*.*",
                  masks, unformatted);
}

QString PromptForImportFile(bool includeUnformatted, const QString& folder, const QString& defaultName)
{
    QString initial = folder;
    // The closing slash marks the path as a folder, with no file name in it.
    if (!initial.isEmpty() && !initial.endsWith('/'))
        initial += '/';
    return PromptForOpenFile(
        {.Title = "Select an Import File", .Filter = ImportFileFilter(includeUnformatted), .InitialPath = initial},
        defaultName);
}
