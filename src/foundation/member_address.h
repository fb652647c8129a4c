#pragma once

#include "platform/date_time.h"

#include <QString>

/// A member's personal and postal details, as the member table, the member dialogs, web forms, mail commands,
/// imports and personalization pass them around.
struct TQVNAddress {
    QString Sex;  ///< "M", "F" or empty.
    DateTime Birthday;
    QString FirstName;
    QString LastName;
    QString Company;
    QString Address;  ///< The street address, its lines separated by CR LF.
    QString City;
    QString State;
    QString ZIP;
    QString Country;
    QString Phone;
    QString Fax;
    QString Mobile;
    QString Title;

    void Clear();
    bool IsEmpty() const;

    /// One line of 14 tab-separated fields, each in double quotes: FirstName, LastName, Company, Address (lines
    /// joined by "|"), City, State, ZIP, Country, Phone, Fax, Mobile, Title, Birthday, Sex. Quotes inside a value
    /// are doubled.
    QString GetTabText() const;
    /// Reads that line. A line of fewer than 10 fields leaves the record empty; the last four fields may be missing.
    void SetTabText(QStringView text);

    /// The details as a reader wants them: name, postal address indented, then the numbers.
    QString GetSummaryText(bool includeName) const;

    /// In the locale's short date format; empty when there is no birthday.
    QString GetBirthdayText() const;
    /// No birthday for an empty text, one that is no date, and one past the year 2203.
    void SetBirthdayText(QStringView text);
    /// "Male", "Female" or empty.
    QString GetSexText() const;
    void SetSexText(QStringView text);
};

/// The record with these values; Sex may be any word and goes through TextToSex:
/// MakeQVNAddress({.Sex = "female", .FirstName = "Ann"}).
TQVNAddress MakeQVNAddress(TQVNAddress values);

/// "F" or "M" for a text that begins with either letter in any case, else empty.
QString TextToSex(QStringView text);
/// The address lines joined by "|", so that the address fits on one line.
QString AddressLinesToText(QStringView address);
/// The reverse: "|" becomes CR LF, or "<BR>" for HTML.
QString AddressTextToLines(QStringView text, bool html);

/// The path of the companion file that lists a message's scheduled follow-ups: the extension becomes ".skd".
QString SkdFileName(const QString& fileName);
