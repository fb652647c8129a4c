#include "exchange/member_list_choices.h"

#include "compose/personalization_dates.h"
#include "foundation/ini_values.h"
#include "foundation/text.h"
#include "platform/clock.h"

namespace {

constexpr char kExportSection[] = "Export_Defaults";
constexpr char kPrintSection[] = "Print_Defaults";
constexpr char16_t kDatePlaceholder[] = u"%Date%";

// The display modes that show a group, a filter or search result, or another filter.
constexpr int kFirstDisplayedMode = 4;
constexpr int kLastDisplayedMode = 6;

}  // namespace

bool CanChooseSelected(const MemberListWindow& window)
{
    return window.SelectedCount > 1;
}

bool CanChooseDisplayed(const MemberListWindow& window)
{
    return window.DisplayMode >= kFirstDisplayedMode && window.DisplayMode <= kLastDisplayedMode;
}

MemberListChoice PreselectedChoice(const MemberListWindow& window, bool displayedLastTime)
{
    if (CanChooseSelected(window))
        return MemberListChoice::Selected;
    if (displayedLastTime && CanChooseDisplayed(window))
        return MemberListChoice::Displayed;
    return MemberListChoice::All;
}

void ExportDefaults::Load(const IniFile& ini)
{
    File = ini.ReadString(kExportSection, "DefaultExportFile");
    Displayed = IniReadBool(ini, kExportSection, "DefaultExportDisplayed", true);
    Fields = ini.ReadString(kExportSection, "DefaultExportFields");
}

void ExportDefaults::Save(IniFile& ini, MemberListChoice choice) const
{
    ini.WriteString(kExportSection, "DefaultExportFile", File);
    if (choice != MemberListChoice::Selected)
        IniWriteBool(ini, kExportSection, "DefaultExportDisplayed", Displayed);
    ini.WriteString(kExportSection, "DefaultExportFields", Fields);
}

void PrintDefaults::Load(const IniFile& ini)
{
    Displayed = IniReadBool(ini, kPrintSection, "DefaultExportDisplayed", true);
    Header = ini.ReadString(kPrintSection, "DefaultHeader");
    Fields = ini.ReadString(kPrintSection, "DefaultExportFields");
    OutputType = IniReadInt(ini, kPrintSection, "OutputType", 1);
    ContactPrintIndent = IniReadInt(ini, kPrintSection, "ContactPrintIndent", 5);
}

void PrintDefaults::Save(IniFile& ini, MemberListChoice choice) const
{
    ini.WriteString(kPrintSection, "DefaultHeader", Header);
    if (choice != MemberListChoice::Selected)
        IniWriteBool(ini, kPrintSection, "DefaultExportDisplayed", Displayed);
    ini.WriteString(kPrintSection, "DefaultExportFields", Fields);
    IniWriteInt(ini, kPrintSection, "OutputType", OutputType);
    IniWriteInt(ini, kPrintSection, "ContactPrintIndent", ContactPrintIndent);
}

QString ExportDelimiter(const QString& fileName, bool delimiterOffered, const QString& chosen)
{
    if (!delimiterOffered || fileName.endsWith(u".csv", Qt::CaseInsensitive))
        return QStringLiteral(",");
    const QString delimiter = chosen.trimmed().isEmpty() ? QStringLiteral(",") : chosen;
    if (SameText(delimiter, u"T") || SameText(delimiter, u"TAB"))
        return QStringLiteral("\t");
    return delimiter;
}

bool OffersDelimiterChoice(const QString& fileName)
{
    return fileName.trimmed().endsWith(u".txt", Qt::CaseInsensitive);
}

QString FillHeadingDate(const QString& heading, const QString& dateText)
{
    return ReplaceAllText(heading, kDatePlaceholder, dateText);
}

QString RestoreHeadingDate(const QString& heading, const QString& dateText)
{
    if (dateText.isEmpty())
        return heading;
    return ReplaceAllText(heading, dateText, kDatePlaceholder);
}

QString HeadingDateText()
{
    return DefaultDateTimeText(Now());
}

ExportFieldSet FieldSetOfStates(const QString& states)
{
    ExportFieldSet set = 0;
    for (qsizetype position = 0; position < states.size() && position < 32; ++position)
        if (states[position] == u'1')
            set |= ExportFieldSet{1} << position;
    return set;
}
