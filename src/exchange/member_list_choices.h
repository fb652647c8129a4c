#pragma once

#include "exchange/member_export.h"

#include <QString>

class IniFile;

// What the export and print dialogs remember between uses, and the rules by which their choices become an export:
// the member choice, the field delimiter and the heading's date.

/// Which members a dialog exports or prints.
enum class MemberListChoice { All = 0, Displayed = 1, Selected = 2 };

/// What the dialogs see of the main window when they open.
struct MemberListWindow {
    int DisplayMode = 0;
    qint64 SelectedCount = 0;
};

/// "Selected members" needs two or more selected rows; "displayed members" a group, a filter or search, or another
/// filter on show.
bool CanChooseSelected(const MemberListWindow& window);
bool CanChooseDisplayed(const MemberListWindow& window);
/// Selected with two or more selected rows, else displayed when that was chosen last and is possible, else all.
MemberListChoice PreselectedChoice(const MemberListWindow& window, bool displayedLastTime);

/// The export dialog's remembered choices, section Export_Defaults of Settings.ini.
struct ExportDefaults {
    QString File;  ///< Empty: the dialog offers QVNExport.csv in the current folder.
    bool Displayed = true;
    QString Fields;  ///< One "1" or "0" for each entry of the field list; missing entries are ticked.

    void Load(const IniFile& ini);
    /// Displayed is written only when the choice was not the selected members, which leave the last other choice.
    void Save(IniFile& ini, MemberListChoice choice) const;
};

/// The print dialog's remembered choices, section Print_Defaults of Settings.ini.
struct PrintDefaults {
    bool Displayed = true;
    QString Header;  ///< With "%Date%" where the date of printing goes.
    QString Fields;
    int OutputType = 1;  ///< 0 a table in columns, 1 contact sheets.
    /// Blanks before each printed line. Only the file sets it: every print reads it and writes it back unchanged.
    int ContactPrintIndent = 5;

    void Load(const IniFile& ini);
    void Save(IniFile& ini, MemberListChoice choice) const;
};

/// The separator of a delimited export: "," for a ".csv" file or when the choice is not offered, otherwise the
/// chosen character ("," for none), where "T" or "TAB" in any case stand for the tab.
QString ExportDelimiter(const QString& fileName, bool delimiterOffered, const QString& chosen);
/// The delimiter choice is offered only for ".txt" files.
bool OffersDelimiterChoice(const QString& fileName);

/// The heading's "%Date%" placeholders filled with the date text, and the date text put back as "%Date%".
QString FillHeadingDate(const QString& heading, const QString& dateText);
QString RestoreHeadingDate(const QString& heading, const QString& dateText);
/// The date and time of printing as the heading shows it: the short date, and the time unless it is midnight.
QString HeadingDateText();

/// The field set of check states ("1" ticked), bit n for position n.
ExportFieldSet FieldSetOfStates(const QString& states);
