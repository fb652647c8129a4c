#pragma once

#include "exchange/import_readers.h"
#include "platform/date_time.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

// The texts that the readers of workbooks and OpenDocument files give for typed cells. The import reads them in
// these fixed forms whatever the regional settings say: day, month and year with "/" and four-digit years, times
// with ":", "." before decimals, no thousands separators, "True" and "False".

QString SheetNumberText(double value);
QString SheetBooleanText(bool value);
QString SheetDateText(QDate date);
QString SheetTimeText(QTime time);
QString SheetDateTimeText(QDate date, QTime time);

/// What a number format shows of a serial date.
enum class SerialDateKind { Date, Time, DateTime };
/// A workbook's serial date (days since the end of 1899, or since 1904 in workbooks of that date system), to the
/// second. Empty when it is no date that a calendar holds.
QString SerialDateText(double serial, bool from1904, SerialDateKind kind);
using OptionalDateKind = std::optional<SerialDateKind>;
/// What a workbook's number format shows of a date, judged by its codes outside quotes, escapes and brackets; nothing
/// for a format that shows no date.
OptionalDateKind DateKindOfCode(const QString& code);
/// The same for the number formats that workbooks use by their number without writing them into the file.
OptionalDateKind DateKindOfBuiltIn(int id);
/// An ISO 8601 date, date and time, or time of day ("1985-07-14", "2024-03-05T14:30:00", "14:30:00") in the fixed
/// forms; the text as it is when it is none of them.
QString IsoDateText(const QString& iso);

/// Whether the reader of that kind of source gives its dates in the fixed forms: the workbooks and the OpenDocument
/// files. Other sources give the texts that their authors wrote, or typed fields.
bool GivesFixedDateTexts(ImportSourceType type);
/// A date, a date and time, or a time of day in the fixed forms; nothing for any other text.
std::optional<DateTime> SheetTextToDateTime(QStringView text);
