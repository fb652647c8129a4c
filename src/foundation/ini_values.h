#pragma once

#include "foundation/ini_file.h"
#include "platform/date_time.h"

#include <QColor>

// Typed values, long values and lists on an INI object, and one-shot reads and writes by file name. Dates and
// numbers are written in one fixed form whatever the locale.

bool IniReadBool(const IniFile& ini, const QString& section, const QString& ident, bool fallback);
QColor IniReadColor(const IniFile& ini, const QString& section, const QString& ident, QColor fallback);
DateTime IniReadDateTime(const IniFile& ini, const QString& section, const QString& ident, DateTime fallback);
int IniReadInt(const IniFile& ini, const QString& section, const QString& ident, int fallback);
double IniReadFloat(const IniFile& ini, const QString& section, const QString& ident, double fallback);
QString IniReadStringDef(const IniFile& ini, const QString& section, const QString& ident, const QString& fallback);

void IniWriteBool(IniFile& ini, const QString& section, const QString& ident, bool value);
void IniWriteColor(IniFile& ini, const QString& section, const QString& ident, QColor value);
void IniWriteDateTime(IniFile& ini, const QString& section, const QString& ident, DateTime value);
void IniWriteInt(IniFile& ini, const QString& section, const QString& ident, int value);
void IniWriteTrimmedString(IniFile& ini, const QString& section, const QString& ident, const QString& value);

/// Values longer than a line: chunks of 1000 characters under Name, Name_2, ..., and "E~N~D" after them.
void IniWriteLongText(IniFile& ini, const QString& section, const QString& name, const QString& value);
QString IniReadLongText(const IniFile& ini, const QString& section, const QString& name);
/// The signatures' form: chunks of 600 characters, line breaks written "/-/", "/!/" at the end.
void IniWriteMultiLineText(IniFile& ini, const QString& section, const QString& name, const QString& value);
QString IniReadMultiLineText(const IniFile& ini, const QString& section, const QString& name);

// One value at a time, by file name. A read gives the default on any failure; a failed write does nothing.

QString IniReadString(const QString& fileName, const QString& section, const QString& ident, const QString& fallback);
int IniFileReadInt(const QString& fileName, const QString& section, const QString& ident, int fallback);
bool IniFileReadBool(const QString& fileName, const QString& section, const QString& ident, bool fallback);
void IniWriteString(const QString& fileName, const QString& section, const QString& ident, const QString& value);
void IniFileWriteInt(const QString& fileName, const QString& section, const QString& ident, int value);
void IniFileWriteBool(const QString& fileName, const QString& section, const QString& ident, bool value);

/// The values of a section in file order, or "Key=Value" with asNameValue.
QStringList IniReadStrings(const IniFile& ini, const QString& section, bool asNameValue, bool includeEmpty);
bool IniFileReadStrings(QStringList& list, const QString& fileName, const QString& section);
/// Replaces a section by a list: each item under its own name with asNameValue, else under ItemPrefix_1, _2, ...
void IniWriteStrings(const QStringList* list, IniFile& ini, const QString& section, const QString& itemPrefix,
                     bool asNameValue);
bool IniReadSectionNames(QStringList& list, const QString& fileName);
QString IniSafeName(QStringView text);
