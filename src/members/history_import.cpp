#include "members/history_import.h"

#include "database/data_module.h"
#include "database/member_lookup.h"
#include "database/row_blocks.h"
#include "foundation/format.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/string_lists.h"
#include "foundation/text.h"
#include "members/history_codes.h"
#include "members/member_history.h"

#include <QLocale>

namespace {

constexpr int kFreeTextCode = HistoryCode::OtherCustomerHistory;
constexpr int kLowestCode = 1000;
constexpr int kHighestCode = 20000;
constexpr double kLastDay = 111000;

/// A line that cannot be imported; its message is shown.
class ELineError : public EError {
public:
    using EError::EError;
};

/// A date and time as the user's locale writes them, with a year of two or four digits and an optional time; the
/// fixed form of files is read too.
DateTime LocaleTextToDateTime(const QString& text)
{
    const QLocale locale;
    QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    QStringList dates{shortDate};
    if (!shortDate.contains("yyyy"))
        dates << shortDate.replace("yy", "yyyy");
    for (const QString& date : std::as_const(dates)) {
        for (const char* time : {"", " h:mm:ss AP", " h:mm AP", " H:mm:ss", " H:mm"}) {
            const QDateTime moment = locale.toDateTime(text, date + QString::fromLatin1(time));
            if (moment.isValid())
                return DateTime(moment);
        }
    }
    return FileTextToDateTime(text);
}

struct HistoryLine {
    DateTime Date;
    QString Address;
    int Code = 0;
    QString Detail;
    int DetailId = 0;
};

HistoryLine ReadLine(const QString& line)
{
    const QStringList fields = SplitToList(line, ',', {.KeepEmpty = true, .HonourQuotes = true, .TrimItems = true});
    if (fields.size() < 3)
        throw ELineError("Line does not have sufficient fields");
    HistoryLine row;
    row.Date = LocaleTextToDateTime(fields[0]);
    if (row.Date.IsZero() || row.Date.Days() > kLastDay)
        throw ELineError(Format("Invalid Date format: \"%s\"", fields[0]));
    if (fields[1].contains('@'))
        row.Address = fields[1];
    if (fields[2].isEmpty())
        throw ELineError("History not specified for line");
    bool isNumber = false;
    const int code = fields[2].toInt(&isNumber);
    if (!isNumber) {
        row.Code = kFreeTextCode;
        row.Detail = fields[2];
        return row;
    }
    if (code < kLowestCode || code > kHighestCode)
        throw ELineError(Format("Invalid History Index: %d", code));
    row.Code = code;
    if (fields.size() > 3)
        row.Detail = fields[3];
    if (fields.size() >= 5)
        row.DetailId = fields[4].toInt();
    return row;
}

/// Asks whether to go on after a bad line; false ends the import.
bool ContinueAfter(const QString& message, bool& yesToAll)
{
    if (yesToAll)
        return true;
    const Answer answer = MessageDialog({.Text = message + "\r\n\r\nDo you want to continue importing?",
                                         .Type = MessageType::Confirmation,
                                         .Buttons = {Answer::Yes, Answer::No, Answer::YesToAll}});
    if (answer == Answer::YesToAll)
        yesToAll = true;
    return answer == Answer::Yes || answer == Answer::YesToAll;
}

}  // namespace

void ImportHistoryFromFile(const QString& fileName)
{
    const ProgressScope progress;
    try {
        QStringList lines;
        if (!LoadListFromFile(lines, fileName))
            throw EError("The file cannot be read");
        if (lines.isEmpty())
            throw EError("Import file is empty");

        // Blocks of rows share a commit; the engine's transactions leave the statistics as they are.
        RowBlocks blocks(dmQV().DBQV, 1000);
        int imported = 0;
        bool yesToAll = false;
        // A quoted detail may go on over several lines.
        for (qsizetype next = 0; next < lines.size();) {
            const qsizetype i = next;
            const QString record = TakeDelimitedRecord(lines, next, u',');
            if (!UpdateProgress({.Caption = "Importing History",
                                 .Message = Format("Importing history entry %d", i + 1),
                                 .Position = i + 1,
                                 .Total = lines.size()})) {
                blocks.Finish();
                return;
            }
            if (record.trimmed().isEmpty())
                continue;
            try {
                const HistoryLine row = ReadLine(record);
                const TSmtpAddress address = MakeSmtpAddress(row.Address);
                const int memberId = row.Address.isEmpty() ? 0 : std::max(0, GetMemberIDOfAddress(address));
                if (AddToHistoryEx(memberId, address, row.Code, row.Detail, row.DetailId, row.Date))
                    ++imported;
                blocks.RowDone();
            } catch (const std::exception& error) {
                // Nothing stays uncommitted while the user thinks.
                blocks.Commit();
                if (!ContinueAfter(ErrorText(error), yesToAll))
                    break;
            }
        }
        blocks.Finish();
        if (imported > 0)
            ShowInformation(Format("%d items were imported into history.", imported));
        else
            ShowWarning("No valid entries were found in your file.");
    } catch (const std::exception& error) {
        ShowError("An error was encountered importing your history entries: " + ErrorText(error));
    }
}
