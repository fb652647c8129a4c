#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

class LetterDocument;
class QPagedPaintDevice;
class QPainter;
struct LetterPageSetup;

// Label sheets: a sheet of paper cut into columns × rows of labels, with margins round the labels and gaps between
// them, as the label editor chooses and prints it. The sheets the user keeps are lines of Labels.ddt in the settings
// folder: the sheet's name, "=", and its forty bytes as eighty upper-case hexadecimal digits. The bytes are the four
// 8-bit counts and flags, then nine 32-bit little-endian floats (margins left, right, top, bottom, gaps across and
// down, sheet width and height, inner margin), so that files written elsewhere read here and the other way round.
//
// Every length is in the sheet's unit, inches or centimetres. The label size is not stored: it follows from the
// sheet, the margins and the gaps. Margins and gaps can leave no room at all; such a sheet does not fit
// (LabelSheetFits), and nothing is laid out on it.

struct LabelDefinition {
    quint8 Columns = 3;
    quint8 Rows = 6;
    bool Inches = false;
    /// Not used here; carried unchanged through reading and writing.
    quint8 Reserved = 0;
    float MarginLeft = 0.5f;
    float MarginRight = 0.5f;
    float MarginTop = 1.5f;
    float MarginBottom = 1.5f;
    float GapHorizontal = 0;
    float GapVertical = 0;
    float SheetWidth = 21;
    float SheetHeight = 29.7f;
    /// On all four sides of each label.
    float InnerMargin = 0.4f;
    QString Name = "2x6 - Din A4";
    /// Printed at the top of every label when not empty; not part of the sheet line.
    QString ReturnText;

    // The setters take a value only where it can stand: counts above 0, sheet sizes above 0, margins and gaps not
    // negative, and every length a finite number. False when the value was refused.
    bool SetColumns(int columns);
    bool SetRows(int rows);
    bool SetMargins(float left, float right, float top, float bottom);
    bool SetGaps(float horizontal, float vertical);
    bool SetSheetSize(float width, float height);
    bool SetInnerMargin(float margin);

    bool operator==(const LabelDefinition&) const = default;
};

/// The forty bytes of the sheet line, in storage order.
QByteArray LabelSheetBytes(const LabelDefinition& definition);
/// "name=" and the eighty hexadecimal digits.
QString LabelSheetLine(const LabelDefinition& definition);
/// The part of a sheet line before its first "=", which the sheet list shows.
QString LabelSheetLineName(const QString& line);
/// Reads a sheet line into the definition, keeping the definition's unit: a sheet stored in the other unit has its
/// lengths converted. A line without "=" changes nothing; a line whose data part is not eighty hexadecimal digits
/// changes only the name; a stored value that cannot stand (see the setters) leaves the one it would replace. False
/// when the data part was not read.
bool ReadLabelSheetLine(const QString& line, LabelDefinition& definition);

/// "Letter, 2 x 7 Labels", "A4, 3 x 8 Labels", "4 x 6\", 1 x 2 Labels", "10.5 x 14.8 cm, 2 x 4 Labels".
QString LabelSheetDisplayName(const LabelDefinition& definition);

/// The built-in Letter and A4 sheets, as their lines, after the lines given.
void AddDefaultLabelSheets(QStringList& lines);
/// The built-in sheet that a new label editor starts with: the Letter sheet when measuring in inches, else A4.
QString DefaultLabelSheetName(bool inches);

/// Labels.ddt in the settings folder.
QString LabelSheetsFileName();
/// Reads the sheet lines of the file; the built-in sheets when it is missing, unreadable or empty, and then the
/// default sheet's name, which is empty when the file supplied the list.
QString LoadLabelSheets(const QString& fileName, QStringList& lines, bool inches);
/// Writes the lines and the current sheet, named anew by LabelSheetDisplayName, sorted without regard to case and
/// with one of each name that is equal without regard to case. False when the file cannot be written.
bool SaveLabelSheets(const QString& fileName, const QStringList& lines, const LabelDefinition& current);
/// The lines as SaveLabelSheets writes them.
QStringList SortedLabelSheetLines(QStringList lines);

// Sizes

float LabelWidth(const LabelDefinition& definition);
float LabelHeight(const LabelDefinition& definition);
/// The label and its printable area (the label less the inner margin on each side) have room: both above 0.
bool LabelSheetFits(const LabelDefinition& definition);
/// A length of the definition in twips (1/1440 inch).
double LabelTwips(const LabelDefinition& definition, double length);

/// The label editor's label width or height was changed: the columns (rows) that fit the usable width (height) at
/// that size, and the gap that spreads them over it; with one column (row) the gap is 0. A size of 0 or less, a
/// count that would be 0 or above 255, changes nothing in that direction. True when anything changed.
bool LabelSizeChange(LabelDefinition& definition, float labelWidth, float labelHeight);
/// The same definition on a sheet of exactly one label: the editing control's page.
LabelDefinition OneLabelSheet(const LabelDefinition& definition);
/// The page of one label for the editing control: the label's size, with the inner margin as margins.
LetterPageSetup LabelPageSetup(const LabelDefinition& definition);

/// A length converted from one unit into the other.
float ConvertLabelLength(float length, bool toInches);
/// The definition in the other unit, every length converted.
void SetLabelUnit(LabelDefinition& definition, bool inches);

// Layout

/// Where label n of a sheet (from 0, across then down) lies on the sheet, in twips from its top left corner: the
/// whole label, and its printable area.
QRectF LabelCellTwips(const LabelDefinition& definition, int index);
QRectF LabelPrintableTwips(const LabelDefinition& definition, int index);

/// Gives the device the sheet's paper, a standard size when it is one, without margins. Before the job's first page
/// is begun, for that page; PrintLabelSheet does it for the others.
void SetLabelSheetPage(const LabelDefinition& definition, QPagedPaintDevice& device);
/// Prints one sheet of labels into the device, on which the painter is active: the paper is the sheet's size (a
/// standard size when it is one), each label's body is painted inside its printable area under the return text, and
/// nothing falls outside a label. A new page is begun first unless firstPage. Nothing is printed on a sheet that
/// does not fit, or for more labels than it holds.
void PrintLabelSheet(const LabelDefinition& definition, const QList<const LetterDocument*>& labels,
                     QPagedPaintDevice& device, QPainter& painter, bool& firstPage);
