/*
 * Writes an HTML page that shows the groups' names as a cloud, where size stands for membership,
 * hue for movement and paleness for the time since the last joining. CreateGroupCloudPage reads
 * the style from the settings, takes the largest membership as the scale, builds the page and
 * saves it. The settings also keep a stamp of the last page, which lets a later call skip the
 * work. Names and legend use the same size and colour functions, so a change to either function
 * shows in both.
 */
#include "members/group_cloud.h"

#include "database/data_module.h"
#include "database/database_info.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/ini_file.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "members/group_information.h"
#include "members/group_names.h"
#include "platform/clock.h"

#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr char kSection[] = "Style";
constexpr char kStampKey[] = "GroupCloudLastCreatedDate";
constexpr int kLockedState = 99;
constexpr int kStaticState = 9999;

// Ties a settings key to the style member that it fills. Reading and writing both walk the table
// below, so a colour added there is handled in both directions.
struct ColourKey {
    const char* Key;
    QColor GroupCloudStyle::*Colour;
};
constexpr ColourKey kColourKeys[] = {
    {"GroupCloudTextColor", &GroupCloudStyle::TextColor},
    {"GroupCloudNoChangeColor", &GroupCloudStyle::NoChangeColor},
    {"GroupCloudLockedGroupColor", &GroupCloudStyle::LockedColor},
    {"GroupCloudBigIncreaseColor", &GroupCloudStyle::IncreaseColor},
    {"GroupCloudBigDecreaseColor", &GroupCloudStyle::DecreaseColor},
};

QString HtmlColour(const QColor& colour)
{
    return colour.name(QColor::HexRgb).toUpper();
}

GroupCloudStyle GetGroupCloudStyle(const IniFile& ini)
{
    GroupCloudStyle style;
    if (const QString font = ini.ReadString(kSection, "GroupCloudFont").trimmed(); !font.isEmpty())
        style.Font = font;
    for (const ColourKey& key : kColourKeys)
        if (const QColor colour(ini.ReadString(kSection, key.Key).trimmed()); colour.isValid())
            style.*key.Colour = colour;
    return style;
}

// Stores the style in use as well as the stamp, so defaults that filled in for missing or
// unreadable settings are written out too.
void WriteStyle(IniFile& ini, const GroupCloudStyle& style, const QString& stamp)
{
    ini.WriteString(kSection, kStampKey, stamp);
    ini.WriteString(kSection, "GroupCloudFont", style.Font);
    for (const ColourKey& key : kColourKeys)
        ini.WriteString(kSection, key.Key, HtmlColour(style.*key.Colour));
}

qint64 LargestMembership()
{
    return dmQV()
        .DBQV.QueryValue(QStringLiteral("SELECT MAX(\"MemberCount\") FROM qvn_grps WHERE \"GroupDeleted\" = 0"))
        .AsInteger();
}

/// R with every digit after the first made 0: 4321 gives 4000.
qint64 RoundedDown(qint64 value)
{
    qint64 scale = 1;
    // The loop divides the value instead of multiplying the scale past it, so the scale stays at
    // or below a positive value and can't overflow. Zero skips the loop and stays 0.
    while (value / scale >= 10)
        scale *= 10;
    return value / scale * scale;
}

QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QString SizeSpan(qint64 members, qint64 largest)
{
    return Format("<span style=\"font-size: %dpx;\">%s</span>&nbsp; &nbsp; &nbsp;",
                  GetGroupCloudFontSize(members, largest), FormatThousands(members));
}

QString ColourSpan(const QColor& colour, const QString& text)
{
    return Format("<span style=\"color: %s; font-size: 11px;\">%s&nbsp; &nbsp; &nbsp; </span>", HtmlColour(colour),
                  text);
}

QString LegendRow(const QString& label, const QString& values)
{
    return "<tr><td style=\"font-size: 11px;font-weight: bold;\">" + label + "</td><td>" + values + "</td></tr>";
}

}  // namespace

// Moves each channel the given part of its way to 255: at 40 percent, 100 becomes 100 + 62 = 162.
// 0 percent changes no channel and 100 gives white.
QColor LightenColor(const QColor& color, int percent)
{
    const auto lighten = [percent](int channel) {
        return channel + static_cast<int>(std::lround((255 - channel) * percent / 100.0));
    };
    return QColor(lighten(color.red()), lighten(color.green()), lighten(color.blue()));
}

QColor GetGroupCloudColor(const GroupCloudStyle& style, int state, qint64 days)
{
    QColor base = style.NoChangeColor;
    switch (state) {
    case kLockedState: base = style.LockedColor; break;
    case 123:
    case 159: base = style.IncreaseColor; break;
    case 124:
    case 160: base = style.DecreaseColor; break;
    case kGroupCloudTextState: base = style.TextColor; break;
    default: break;
    }
    // Age fades the colour over 1095 days: 365 gives 33 percent and 730 gives 67. The cap of 85,
    // reached at 926 days, keeps the oldest names from fading into the white page. A join date in
    // the future counts as 0 days.
    const int percent = std::min(85, static_cast<int>(std::lround(std::max<qint64>(0, days) * 100.0 / 1095.0)));
    return LightenColor(base, percent);
}

int GetGroupCloudFontSize(qint64 members, qint64 largest)
{
    // Every group is empty: there is nothing to compare with, and dividing by the largest would fail.
    if (largest <= 0)
        return 8;
    // Sizes run from 8 to 60 pixels in proportion to the largest group: where that one has 400
    // members, a group of 100 gets 8 + 13 = 21.
    return 8 + static_cast<int>(std::lround(members * 52.0 / static_cast<double>(largest)));
}

QString GroupCloudStamp()
{
    const TDatabaseProperties& properties = gDatabaseProperties();
    // The page counts as current while the day, the database name and the record count all stay
    // the same.
    return Format("%s (%s, %d)", DateTimeText(DateTextKind::ShortDate, 0, {}, Today(), false), properties.DatabaseName,
                  properties.UniqueRecords);
}

QString BuildGroupCloudHtml(const GroupCloudStyle& style, qint64 largest)
{
    const QString listName = Escaped(gDatabaseProperties().DatabaseName);
    // The family that the settings name, and the desktop's own sans-serif where that one is not installed.
    const QString font = Escaped(style.Font) + ", sans-serif";
    QStringList lines;
    lines << "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
             "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n<HTML>\r\n<HEAD>\r\n" +
                 Format("<TITLE>%s Group Cloud</TITLE>\r\n", listName) +
                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
                 "<style type=\"text/css\">\r\n<!--\r\n" +
                 Format("  body { background: white; color: %s; font-family:%s; }\r\n", HtmlColour(style.TextColor),
                        font) +
                 "  td   { border: 0px; }\r\n-->\r\n</style>\r\n</HEAD>\r\n<BODY>\r\n" +
                 Format("<p align=\"center\" style=\"font-size: 32pt;font-weight: bold;\">%s Group Cloud</p>\r\n",
                        listName) +
                 "<div align=\"center\" style=\"margin-left: 60px; margin-right: 60px; margin-top: 80px;\">";

    bool lockedSeen = false;
    const DateTime now = Now();
    for (const QString& name : GetGroupNames(false)) {
        const TGroupDisplayInfo info = GetGroupDisplayInfo(name);
        const bool locked = info.ImageIndex == kLockedState;
        // Noted before empty groups are skipped, so a locked group without members still brings
        // "Locked" into the legend.
        lockedSeen = lockedSeen || locked;
        if (info.MemberCount < 1)
            continue;
        // A group without a join date is treated as three years old and gets the palest shade.
        // Otherwise the milliseconds are cut to whole days, so 36 hours count as 1.
        const qint64 days = info.LastJoinDate.IsZero() ? 1095 : (now - info.LastJoinDate).count() / 86400000;
        const int state = locked ? kLockedState : GetGroupMovementImageIndex(info);
        QString hint = Escaped(GetGroupDisplayText(name));
        // The line breaks are coded after the escaping, which would otherwise turn the "&" of
        // "&#10;" into "&amp;". The pair "\r\n" goes first, so that it gives one break and leaves
        // no stray "\r".
        hint.replace("\r\n", "&#10;").replace('\n', "&#10;");
        const QString css = Format("font-family: %s; color: %s;font-size: %dpx;white-space: nowrap;", font,
                                   HtmlColour(GetGroupCloudColor(style, state, days)),
                                   GetGroupCloudFontSize(info.MemberCount, largest));
        lines << Format("<a title=\"%s\" style=\"%s\">%s</a> &nbsp;&nbsp;", hint, css, Escaped(name));
    }

    lines << "</div>"
          << "<p>&nbsp;</p>"
          << "<p>&nbsp;</p>"
          << "<table border=1 cellpadding=8 cellspacing=4 align=\"center\" bordercolor=\"#E6E6E6\">"
          << "<tr><td ColSpan=\"2\" style=\"font-size: 16px;font-weight: bold;\" align=\"center\">Legend</td></tr>";

    // The legend shows round sample counts: a largest group of 4321 gives 4000, 2000 and 400,
    // drawn at 56, 32 and 13 pixels. The half is added from a rounded count of 50 and the tenth
    // from 100, so small lists get fewer samples.
    const qint64 rounded = RoundedDown(std::max<qint64>(0, largest));
    QString sizes = SizeSpan(rounded, largest);
    if (rounded > 49)
        sizes += SizeSpan(rounded / 2, largest);
    if (rounded > 99)
        sizes += SizeSpan(rounded / 10, largest);
    lines << LegendRow("Membership", sizes);

    QString activity = ColourSpan(GetGroupCloudColor(style, 123, 0), "Growing") +
                       ColourSpan(GetGroupCloudColor(style, kStaticState, 0), "Static") +
                       ColourSpan(GetGroupCloudColor(style, 124, 0), "Shrinking");
    if (lockedSeen)
        activity += ColourSpan(GetGroupCloudColor(style, kLockedState, 0), "Locked");
    lines << LegendRow("Activity", activity);

    QString ages;
    const std::pair<int, const char*> kAges[] = {
        {0, "Recent"}, {365, "One year ago"}, {730, "two years ago"}, {1095, "Three years ago"}};
    for (const auto& [days, caption] : kAges)
        ages += ColourSpan(GetGroupCloudColor(style, kGroupCloudTextState, days), caption);
    lines << LegendRow("Last Subscription&nbsp;&nbsp;&nbsp;&nbsp;", ages);

    lines << "</table>"
          << "</BODY>"
          << "</HTML>";
    return lines.join("\r\n") + "\r\n";
}

bool CreateGroupCloudPage(const QString& fileName, bool skipWhenUnchanged)
{
    try {
        FilterNonDeletedGroups(false);
        IniFile ini(GetSettingsIniFileName());
        const QString stamp = GroupCloudStamp();
        const bool sameStamp = ini.ReadString(kSection, kStampKey) == stamp;
        // The file must exist too, so a page that was removed is built again even under an
        // unchanged stamp.
        if (skipWhenUnchanged && sameStamp && FileExistsQuiet(fileName))
            return true;
        const GroupCloudStyle style = GetGroupCloudStyle(ini);
        const QByteArray page = BuildGroupCloudHtml(style, LargestMembership()).toUtf8();

        QSaveFile file(fileName);
        // QSaveFile writes to a temporary file and replaces the page only on commit, so a failed
        // open or a short write leaves the earlier page as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size() || !file.commit())
            throw std::runtime_error(QString("Unable to write %1: %2").arg(fileName, file.errorString()).toStdString());

        // Only a page that is on disk counts as up to date, so the stamp waits until the page was saved.
        if (!sameStamp) {
            // Reached only with a new stamp; a forced rebuild under the same one leaves the
            // settings untouched.
            WriteStyle(ini, style, stamp);
            ini.UpdateFile();
        }
        return true;
    } catch (const std::exception& error) {
        ShowError("An error was encountered generating your Group Cloud: " + QString::fromUtf8(error.what()));
        return false;
    }
}
