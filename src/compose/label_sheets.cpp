/*
 * Keeps sheets of labels as text lines and lays them out for editing and printing. Values enter a
 * LabelDefinition through checked setters, and reading a stored line goes through the same
 * setters. No label size is kept: LabelWidth and LabelHeight work it out from sheet, margins, gaps
 * and counts whenever it is needed, and the page setup, the cells and the printing rest on these
 * two. LabelTwips brings lengths of either unit to twips, which PrintLabelSheet scales to the
 * device once LabelSheetFits holds.
 */
#include "compose/label_sheets.h"

#include "compose/letter_document.h"
#include "compose/letter_pages.h"
#include "foundation/settings_folder.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSaveFile>
#include <QTextStream>
#include <QtEndian>

#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr int kSheetBytes = 40;
constexpr int kSheetDigits = 2 * kSheetBytes;
constexpr double kTwipsPerInch = 1440.0;
constexpr double kCentimetresPerInch = 2.54;
/// Counts are stored in one byte.
constexpr int kMostLabels = 255;

bool Finite(float value)
{
    return std::isfinite(value);
}

// Stores the value only if it can stand, else leaves the field alone. The finite test is needed
// besides the comparisons, because NaN compares false with everything and would pass them.
bool TakeLength(float& field, float value, bool aboveZero)
{
    if (!Finite(value) || value < 0 || (aboveZero && value == 0))
        return false;
    field = value;
    return true;
}

/// The nine lengths in storage order.
std::array<float*, 9> Lengths(LabelDefinition& d)
{
    return {&d.MarginLeft,  &d.MarginRight, &d.MarginTop,   &d.MarginBottom, &d.GapHorizontal,
            &d.GapVertical, &d.SheetWidth,  &d.SheetHeight, &d.InnerMargin};
}

// The same order as the overload above. The two must stay in step with each other and with the
// indices 0 to 8 that ReadLabelSheetLine hands to the setters.
std::array<float, 9> Lengths(const LabelDefinition& d)
{
    return {d.MarginLeft,  d.MarginRight, d.MarginTop,   d.MarginBottom, d.GapHorizontal,
            d.GapVertical, d.SheetWidth,  d.SheetHeight, d.InnerMargin};
}

/// One decimal, without trailing zeros or point: 8.5, 11, 29.7.
QString ShortNumber(float value)
{
    QString text = QString::number(static_cast<double>(value), 'f', 1);
    if (text.contains('.')) {
        // 10 arrives as "10.0" and loses one zero, then the point. The loop stops at the point, so
        // the zero of 10 itself stays.
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    return text == "-0" ? "0" : text;
}

bool Near(float value, float target)
{
    return std::fabs(value - target) <= 0.1f;
}

LabelDefinition LetterSheet()
{
    LabelDefinition d;
    d.Columns = 2;
    d.Rows = 7;
    d.Inches = true;
    d.MarginLeft = d.MarginRight = 0.2f;
    d.MarginTop = d.MarginBottom = 0.7f;
    d.GapHorizontal = d.GapVertical = 0;
    d.SheetWidth = 8.5f;
    d.SheetHeight = 11;
    d.InnerMargin = 0.16f;
    d.Name = LabelSheetDisplayName(d);
    return d;
}

LabelDefinition A4Sheet()
{
    LabelDefinition d;
    d.Columns = 2;
    d.Rows = 7;
    d.Inches = false;
    d.MarginLeft = d.MarginRight = 0.5f;
    d.MarginTop = d.MarginBottom = 1.5f;
    d.GapHorizontal = d.GapVertical = 0;
    d.SheetWidth = 21;
    d.SheetHeight = 29.7f;
    d.InnerMargin = 0.16f;
    d.Name = LabelSheetDisplayName(d);
    return d;
}

}  // namespace

bool LabelDefinition::SetColumns(int columns)
{
    // Tested as int, before the cast: 256 would otherwise wrap to 0 in the byte.
    if (columns <= 0 || columns > kMostLabels)
        return false;
    Columns = static_cast<quint8>(columns);
    return true;
}

bool LabelDefinition::SetRows(int rows)
{
    if (rows <= 0 || rows > kMostLabels)
        return false;
    Rows = static_cast<quint8>(rows);
    return true;
}

bool LabelDefinition::SetMargins(float left, float right, float top, float bottom)
{
    bool all = TakeLength(MarginLeft, left, false);
    // The call stands left of &&, so that each margin is tried even after an earlier one was
    // refused. The good ones are stored although the result is false.
    all = TakeLength(MarginRight, right, false) && all;
    all = TakeLength(MarginTop, top, false) && all;
    return TakeLength(MarginBottom, bottom, false) && all;
}

bool LabelDefinition::SetGaps(float horizontal, float vertical)
{
    const bool across = TakeLength(GapHorizontal, horizontal, false);
    return TakeLength(GapVertical, vertical, false) && across;
}

bool LabelDefinition::SetSheetSize(float width, float height)
{
    const bool across = TakeLength(SheetWidth, width, true);
    return TakeLength(SheetHeight, height, true) && across;
}

bool LabelDefinition::SetInnerMargin(float margin)
{
    return TakeLength(InnerMargin, margin, false);
}

QByteArray LabelSheetBytes(const LabelDefinition& definition)
{
    QByteArray bytes(kSheetBytes, '\0');
    bytes[0] = static_cast<char>(definition.Columns);
    bytes[1] = static_cast<char>(definition.Rows);
    bytes[2] = definition.Inches ? 1 : 0;
    bytes[3] = static_cast<char>(definition.Reserved);
    int offset = 4;
    for (const float length : Lengths(definition)) {
        quint32 bits = 0;
        // The bit pattern is copied, not the number converted, and then put in little-endian order
        // whatever the machine: 8.5 is 0x41080000 and is stored as 00 00 08 41.
        std::memcpy(&bits, &length, sizeof bits);
        qToLittleEndian(bits, bytes.data() + offset);
        offset += 4;
    }
    return bytes;
}

QString LabelSheetLine(const LabelDefinition& definition)
{
    return definition.Name + '=' + QString::fromLatin1(LabelSheetBytes(definition).toHex().toUpper());
}

QString LabelSheetLineName(const QString& line)
{
    return line.section('=', 0, 0);
}

bool ReadLabelSheetLine(const QString& line, LabelDefinition& definition)
{
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return false;
    definition.Name = line.left(equals);
    const QString digits = line.mid(equals + 1, kSheetDigits);
    if (digits.size() != kSheetDigits)
        return false;
    // Checked here because QByteArray::fromHex skips characters that are not hexadecimal digits
    // instead of failing.
    for (const QChar c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    const QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
    if (bytes.size() != kSheetBytes)
        return false;

    // The setters' results are not looked at: a refused value is passed over and reading goes on,
    // so a stored column count of 0 leaves the definition's former count.
    definition.SetColumns(static_cast<quint8>(bytes[0]));
    definition.SetRows(static_cast<quint8>(bytes[1]));
    definition.Reserved = static_cast<quint8>(bytes[3]);
    const bool storedInches = bytes[2] != 0;
    // The definition's unit wins over the stored one: a width of 8.5 stored in inches arrives as
    // 21.59 in a definition that measures in centimetres.
    const bool convert = storedInches != definition.Inches;
    float stored[9];
    for (int i = 0; i < 9; ++i) {
        const quint32 bits = qFromLittleEndian<quint32>(bytes.constData() + 4 + 4 * i);
        std::memcpy(&stored[i], &bits, sizeof bits);
        if (convert)
            stored[i] = ConvertLabelLength(stored[i], definition.Inches);
    }
    definition.SetMargins(stored[0], stored[1], stored[2], stored[3]);
    definition.SetGaps(stored[4], stored[5]);
    definition.SetSheetSize(stored[6], stored[7]);
    definition.SetInnerMargin(stored[8]);
    return true;
}

QString LabelSheetDisplayName(const LabelDefinition& definition)
{
    const float width = definition.SheetWidth;
    const float height = definition.SheetHeight;
    QString paper;
    if (definition.Inches)
        paper = Near(width, 8.5f) && Near(height, 11)
                    ? QString("Letter")
                    : QString("%1 x %2\"").arg(ShortNumber(width), ShortNumber(height));
    else
        paper = Near(width, 21) && Near(height, 29.7f)
                    ? QString("A4")
                    : QString("%1 x %2 cm").arg(ShortNumber(width), ShortNumber(height));
    return QString("%1, %2 x %3 Labels").arg(paper).arg(definition.Columns).arg(definition.Rows);
}

void AddDefaultLabelSheets(QStringList& lines)
{
    lines << LabelSheetLine(LetterSheet()) << LabelSheetLine(A4Sheet());
}

QString DefaultLabelSheetName(bool inches)
{
    return inches ? LetterSheet().Name : A4Sheet().Name;
}

QString LabelSheetsFileName()
{
    return GetSettingsFolder() + "Labels.ddt";
}

QString LoadLabelSheets(const QString& fileName, QStringList& lines, bool inches)
{
    lines.clear();
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        QTextStream stream(&file);
        stream.setEncoding(QStringConverter::Utf8);
        while (!stream.atEnd()) {
            QString line = stream.readLine();
            if (line.endsWith('\r'))
                line.chop(1);
            if (!line.trimmed().isEmpty())
                lines << line;
        }
    }
    // Also reached when the file could not be opened, since the list was emptied first. One line
    // that is not blank is enough to keep the built-in sheets out.
    if (!lines.isEmpty())
        return {};
    AddDefaultLabelSheets(lines);
    return DefaultLabelSheetName(inches);
}

QStringList SortedLabelSheetLines(QStringList lines)
{
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QStringList kept;
    for (const QString& line : lines)
        if (kept.isEmpty() || kept.last().compare(line, Qt::CaseInsensitive) != 0)
            kept << line;
    return kept;
}

bool SaveLabelSheets(const QString& fileName, const QStringList& lines, const LabelDefinition& current)
{
    LabelDefinition named = current;
    named.Name = LabelSheetDisplayName(current);
    QStringList all = lines;
    all << LabelSheetLine(named);
    // QSaveFile replaces the target only on commit, so a failed write leaves the former file as it
    // was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = (SortedLabelSheetLines(all).join("\r\n") + "\r\n").toUtf8();
    return file.write(text) == text.size() && file.commit();
}

// What margins and gaps leave of the sheet, shared by the columns; n columns have n - 1 gaps. The
// built-in Letter sheet gives (8.5 - 0.2 - 0.2 - 0) / 2 = 4.05 inches. The result can be 0 or
// negative, which LabelSheetFits tells. A count of 0 is taken as 1, so that nothing is divided by
// zero.
float LabelWidth(const LabelDefinition& d)
{
    const int columns = std::max<int>(1, d.Columns);
    return (d.SheetWidth - d.MarginLeft - d.MarginRight - (columns - 1) * d.GapHorizontal) / columns;
}

float LabelHeight(const LabelDefinition& d)
{
    const int rows = std::max<int>(1, d.Rows);
    return (d.SheetHeight - d.MarginTop - d.MarginBottom - (rows - 1) * d.GapVertical) / rows;
}

// The counts are tested themselves, because LabelWidth and LabelHeight take 0 as 1 and would let a
// sheet without labels through.
bool LabelSheetFits(const LabelDefinition& d)
{
    const float width = LabelWidth(d);
    const float height = LabelHeight(d);
    return d.Columns > 0 && d.Rows > 0 && Finite(width) && Finite(height) && width - 2 * d.InnerMargin > 0 &&
           height - 2 * d.InnerMargin > 0;
}

double LabelTwips(const LabelDefinition& definition, double length)
{
    return definition.Inches ? length * kTwipsPerInch : length * kTwipsPerInch / kCentimetresPerInch;
}

namespace {

/// One direction of LabelSizeChange: the count and the gap for the size, or nothing.
bool FitLabels(float usable, float size, quint8& count, float& gap)
{
    if (!Finite(size) || size <= 0 || !Finite(usable))
        return false;
    // With 8.1 usable and labels of 2.5, the quotient 3.24 is floored to 3 labels, and the
    // remaining 0.6 makes two gaps of 0.3.
    const double fitting = std::floor(static_cast<double>(usable) / size);
    if (fitting <= 0 || fitting > kMostLabels)
        return false;
    const int labels = static_cast<int>(fitting);
    const float newGap = labels == 1 ? 0.0f : (usable - size * labels) / (labels - 1);
    const bool changed = count != labels || gap != newGap;
    count = static_cast<quint8>(labels);
    gap = std::max(0.0f, newGap);
    return changed;
}

}  // namespace

bool LabelSizeChange(LabelDefinition& d, float labelWidth, float labelHeight)
{
    // Both directions are worked out before the ||, so that a change across does not skip the one
    // down.
    const bool across = FitLabels(d.SheetWidth - d.MarginLeft - d.MarginRight, labelWidth, d.Columns, d.GapHorizontal);
    const bool down = FitLabels(d.SheetHeight - d.MarginTop - d.MarginBottom, labelHeight, d.Rows, d.GapVertical);
    return across || down;
}

LabelDefinition OneLabelSheet(const LabelDefinition& d)
{
    LabelDefinition one = d;
    // Sized from d, not from one, whose fields change on the way. With the margins put back round
    // it, LabelWidth of the result is again the label width of d.
    one.SheetWidth = LabelWidth(d) + d.MarginLeft + d.MarginRight;
    one.SheetHeight = LabelHeight(d) + d.MarginTop + d.MarginBottom;
    one.Columns = 1;
    one.Rows = 1;
    one.GapHorizontal = one.GapVertical = 0;
    return one;
}

LetterPageSetup LabelPageSetup(const LabelDefinition& d)
{
    LetterPageSetup page;
    const int inner = static_cast<int>(std::lround(LabelTwips(d, d.InnerMargin)));
    page.PaperWidth = static_cast<int>(std::lround(LabelTwips(d, LabelWidth(d))));
    page.PaperHeight = static_cast<int>(std::lround(LabelTwips(d, LabelHeight(d))));
    page.MarginLeft = page.MarginRight = page.MarginTop = page.MarginBottom = inner;
    page.HeaderDistance = page.FooterDistance = 0;
    return page;
}

float ConvertLabelLength(float length, bool toInches)
{
    return toInches ? static_cast<float>(length / kCentimetresPerInch)
                    : static_cast<float>(length * kCentimetresPerInch);
}

void SetLabelUnit(LabelDefinition& definition, bool inches)
{
    // Without this, a second call with the same unit would convert the lengths again.
    if (definition.Inches == inches)
        return;
    for (float* length : Lengths(definition))
        *length = ConvertLabelLength(*length, inches);
    definition.Inches = inches;
}

QRectF LabelCellTwips(const LabelDefinition& d, int index)
{
    // Index 3 with two columns is column 1 of row 1, both counted from 0. On the built-in Letter
    // sheet its left edge is 0.2 + 4.05 = 4.25 inches, or 6120 twips. The index is not checked
    // against the number of labels.
    const int columns = std::max<int>(1, d.Columns);
    const int column = index % columns;
    const int row = index / columns;
    const double width = LabelWidth(d);
    const double height = LabelHeight(d);
    const double left = d.MarginLeft + column * (width + d.GapHorizontal);
    const double top = d.MarginTop + row * (height + d.GapVertical);
    return {LabelTwips(d, left), LabelTwips(d, top), LabelTwips(d, width), LabelTwips(d, height)};
}

QRectF LabelPrintableTwips(const LabelDefinition& d, int index)
{
    const double inner = LabelTwips(d, d.InnerMargin);
    return LabelCellTwips(d, index).adjusted(inner, inner, -inner, -inner);
}

void SetLabelSheetPage(const LabelDefinition& d, QPagedPaintDevice& device)
{
    // A point is 20 twips: 8.5 inches are 12240 twips and 612 points. The fuzzy match lets a size
    // slightly off a standard paper take that paper.
    const QSizeF points(LabelTwips(d, d.SheetWidth) / 20.0, LabelTwips(d, d.SheetHeight) / 20.0);
    device.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

void PrintLabelSheet(const LabelDefinition& d, const QList<const LetterDocument*>& labels, QPagedPaintDevice& device,
                     QPainter& painter, bool& firstPage)
{
    // Neither the device nor firstPage is touched before this test passes, so a sheet that is
    // passed over begins no page.
    if (!LabelSheetFits(d) || labels.size() > d.Columns * d.Rows)
        return;
    // Before newPage, because a layout set afterwards would not shape the page just begun.
    SetLabelSheetPage(d, device);
    if (!firstPage)
        device.newPage();
    firstPage = false;
    const double scaleX = device.logicalDpiX() / kTwipsPerInch;
    const double scaleY = device.logicalDpiY() / kTwipsPerInch;
    for (int index = 0; index < labels.size(); ++index) {
        const QRectF twips = LabelPrintableTwips(d, index);
        QRectF area(twips.x() * scaleX, twips.y() * scaleY, twips.width() * scaleX, twips.height() * scaleY);
        painter.save();
        painter.setClipRect(area);
        if (!d.ReturnText.isEmpty()) {
            QFont font = labels[index]->Body().defaultFont();
            font.setPointSizeF(std::max(5.0, font.pointSizeF() * 0.7));
            painter.setFont(font);
            QRectF used;
            painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, d.ReturnText, &used);
            // The body starts below the return text, three tenths of a line lower. A return text
            // that fills the label leaves a height of 0, and then the body is not painted.
            area.setTop(std::min(area.bottom(), used.bottom() + QFontMetricsF(font, &device).height() * 0.3));
        }
        // Ends the clip and the return text's font, so that PaintLetterInto gets the painter as
        // the caller gave it.
        painter.restore();
        if (area.height() > 0)
            PaintLetterInto(*labels[index], painter, area);
    }
}
