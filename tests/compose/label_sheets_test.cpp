/*
 * Checks how label sheets are stored, named, sized and laid out. A sheet travels as one text line,
 * a name, an equals sign and hex digits, which is read into a LabelDefinition in the unit that the
 * definition asks for, and written back from it. Lists of such lines are loaded from and saved to
 * a file, with built-in sheets where the file has none. The later tests take a filled definition
 * and check the arithmetic of counts, gaps, cells and fit. Expected values are worked out by hand
 * from the sheet's measures, not taken from the code under test.
 */
#include "compose/label_sheets.h"
#include "tests/support/program_test.h"

#include <cmath>

namespace {

// The part after the equals sign is 80 hex digits, two for each of the forty bytes. The text is
// compared digit for digit, so a change to the order or width of the stored fields breaks this
// test.
constexpr char kLetterLine[] =
    "Letter, 2 x 7 Labels=02070100CDCC4C3ECDCC4C3E3333333F3333333F000000000000000000000841000030410AD7233E";

// Inches is set before reading because the reader takes it as the unit wanted for the result, not
// as something to fill in. The check is an EXPECT since a fatal ASSERT needs a function that
// returns void.
LabelDefinition Read(const QString& line, bool inches = false)
{
    LabelDefinition definition;
    definition.Inches = inches;
    EXPECT_TRUE(ReadLabelSheetLine(line, definition)) << line;
    return definition;
}

class LabelSheets : public ProgramTest {};

TEST_F(LabelSheets, TheLetterSheetIsStoredAsItsFortyBytesAndReadBack)
{
    QStringList lines;
    AddDefaultLabelSheets(lines);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], kLetterLine);
    EXPECT_TRUE(lines[1].startsWith("A4, 2 x 7 Labels=020700"));

    // Read in the sheet's own unit, so no conversion rounds the values and the line can be rebuilt
    // exactly below.
    const LabelDefinition letter = Read(kLetterLine, true);
    EXPECT_EQ(letter.Name, "Letter, 2 x 7 Labels");
    EXPECT_EQ(letter.Columns, 2);
    EXPECT_EQ(letter.Rows, 7);
    EXPECT_FLOAT_EQ(letter.MarginTop, 0.7f);
    EXPECT_FLOAT_EQ(letter.SheetWidth, 8.5f);
    EXPECT_FLOAT_EQ(letter.InnerMargin, 0.16f);
    EXPECT_EQ(LabelSheetLine(letter), kLetterLine);

    // The byte that the program does not use comes back as it was stored.
    QString reserved = kLetterLine;
    // The equals sign in the search text ties the replacement to the start of the data. The fourth
    // byte goes from 00 to A7 and has to survive the trip through LabelDefinition.
    reserved.replace("=02070100", "=020701A7");
    EXPECT_EQ(LabelSheetLine(Read(reserved, true)), reserved);
}

TEST_F(LabelSheets, ASheetInTheOtherUnitKeepsItsPhysicalSize)
{
    LabelDefinition a4;
    a4.Inches = false;
    QStringList lines;
    AddDefaultLabelSheets(lines);

    // The built-in A4 line holds centimetres. Asked for inches, 21 becomes 21 / 2.54 = 8.268 and
    // 1.5 becomes 0.591, while the counts of columns and rows are not scaled.
    const LabelDefinition inInches = Read(lines[1], true);
    EXPECT_TRUE(inInches.Inches);
    EXPECT_NEAR(inInches.SheetWidth, 21 / 2.54, 1e-5);
    EXPECT_NEAR(inInches.MarginTop, 1.5 / 2.54, 1e-5);
    EXPECT_EQ(inInches.Columns, 2);
    EXPECT_EQ(inInches.Rows, 7);

    const LabelDefinition inCentimetres = Read(kLetterLine, false);
    EXPECT_FALSE(inCentimetres.Inches);
    EXPECT_NEAR(inCentimetres.SheetHeight, 11 * 2.54, 1e-4);
}

TEST_F(LabelSheets, ALineThatCannotBeReadChangesNothingOrOnlyTheName)
{
    const LabelDefinition start;
    // The valid digits without the name, cut or spoilt below to make data that is almost right.
    const QString data = QString(kLetterLine).section('=', 1);
    struct Case {
        QString line;
        bool read;
        QString name;
    };
    // The name is taken over as soon as an equals sign is found, before the data is judged. The
    // second line is one digit short of 80; the third has the right length but ends in two
    // characters that are not hex.
    const Case cases[] = {
        {"No equals sign", false, start.Name},
        {"Short=" + data.left(79), false, "Short"},
        {"Not hex=" + data.left(78) + "ZZ", false, "Not hex"},
    };
    for (const Case& c : cases) {
        LabelDefinition definition;
        EXPECT_EQ(ReadLabelSheetLine(c.line, definition), c.read) << c.line;
        // Comparing the whole definition, not just the name, shows that no field was filled
        // halfway before the failure.
        LabelDefinition expected = start;
        expected.Name = c.name;
        EXPECT_EQ(definition, expected) << c.line;
    }

    // Stored values that cannot stand (0 columns, a negative margin, a sheet of width 0) leave those in place.
    LabelDefinition bad;
    bad.Columns = 0;
    bad.MarginLeft = -1;
    bad.SheetWidth = 0;
    // The one usable value among the bad ones: it must arrive, so the fields are judged one by one
    // and a bad neighbour does not reject the line.
    bad.SheetHeight = 12;
    bad.Name = "Bad";
    LabelDefinition definition;
    ASSERT_TRUE(ReadLabelSheetLine(LabelSheetLine(bad), definition));
    EXPECT_EQ(definition.Columns, start.Columns);
    EXPECT_EQ(definition.MarginLeft, start.MarginLeft);
    EXPECT_EQ(definition.SheetWidth, start.SheetWidth);
    EXPECT_EQ(definition.SheetHeight, 12);
}

TEST_F(LabelSheets, TheNameTellsThePaperAndTheCounts)
{
    // A paper is recognised with some tolerance: 8.45 x 11.05 is still Letter, although both sides
    // are off by 0.05. Other sizes are written out with their unit.
    const struct {
        bool inches;
        float width, height;
        int columns, rows;
        const char* name;
    } cases[] = {
        {true, 8.5f, 11, 2, 7, "Letter, 2 x 7 Labels"},
        {true, 8.45f, 11.05f, 3, 10, "Letter, 3 x 10 Labels"},
        {true, 4, 6, 1, 2, "4 x 6\", 1 x 2 Labels"},
        {false, 21, 29.7f, 3, 8, "A4, 3 x 8 Labels"},
        {false, 10.5f, 14.8f, 2, 4, "10.5 x 14.8 cm, 2 x 4 Labels"},
    };
    for (const auto& c : cases) {
        LabelDefinition d;
        d.Inches = c.inches;
        d.SheetWidth = c.width;
        d.SheetHeight = c.height;
        d.Columns = static_cast<quint8>(c.columns);
        d.Rows = static_cast<quint8>(c.rows);
        EXPECT_EQ(LabelSheetDisplayName(d), c.name);
    }
}

// The name returned is that of the built-in sheet to select, and it is empty when the file
// supplied the list. Of two names that differ in case the first one stays: "A=2" wins over "a=2"
// and "b=1" over "B=1".
TEST_F(LabelSheets, TheFileIsSortedWithOneLineForEachNameAndTheBuiltInSheetsStandInForNone)
{
    const QString file = Path("Labels.ddt");
    QStringList lines;
    EXPECT_EQ(LoadLabelSheets(file, lines, true), "Letter, 2 x 7 Labels");
    EXPECT_EQ(lines.size(), 2);
    QStringList again;
    // Still the built-in sheets, so the first load did not create the file.
    EXPECT_EQ(LoadLabelSheets(file, again, false), "A4, 2 x 7 Labels");

    LabelDefinition mine;
    mine.Columns = 3;
    mine.Rows = 8;
    lines << "zeta, 1 x 1 Labels=" + QString(80, '0');
    ASSERT_TRUE(SaveLabelSheets(file, lines, mine));
    QStringList read;
    EXPECT_EQ(LoadLabelSheets(file, read, false), "");
    // Saving the same sheet a second time must replace its line: four names are expected below,
    // not five.
    ASSERT_TRUE(SaveLabelSheets(file, read, mine));
    read.clear();
    LoadLabelSheets(file, read, false);
    QStringList names;
    for (const QString& line : read)
        names << LabelSheetLineName(line);
    EXPECT_EQ(names,
              (QStringList{"A4, 2 x 7 Labels", "A4, 3 x 8 Labels", "Letter, 2 x 7 Labels", "zeta, 1 x 1 Labels"}));

    // Names that differ only in case are one sheet.
    EXPECT_EQ(SortedLabelSheetLines({"b=1", "A=2", "a=2", "B=1"}), (QStringList{"A=2", "b=1"}));

    // A file that holds nothing is no list either.
    WriteFile("Labels.ddt", "\r\n");
    EXPECT_EQ(LoadLabelSheets(file, read, true), "Letter, 2 x 7 Labels");
}

TEST_F(LabelSheets, ALabelSizeGivesTheCountsAndGapsThatFitOrChangesNothing)
{
    // A4 with margins 0.5 and 1.5: 20 cm across and 26.7 cm down are usable.
    const struct {
        // The count is the usable length divided by the label, rounded down, and the rest is
        // shared among the gaps. In the first case 20 / 9 gives 2 columns and the 2 cm left go to
        // the single gap; 26.7 / 3.5 gives 7 rows and 2.2 cm over 6 gaps.
        float width, height;
        bool changed;
        int columns, rows;
        float gapAcross, gapDown;
    } cases[] = {
        {9, 3.5f, true, 2, 7, 2, (26.7f - 24.5f) / 6},  // gaps spread what is left over
        {12, 30, true, 1, 6, 0, 0},                     // one column: no gap; too high: rows stay
        {0, -1, false, 3, 6, 0, 0},                     // no size: nothing
        {25, 26.7f, true, 3, 1, 0, 0},                  // wider than the sheet: columns stay
        {0.05f, 0.1f, false, 3, 6, 0, 0},               // 400 and 267 would not fit in a byte
    };
    for (const auto& c : cases) {
        // A fresh definition for each case, since the directions that stay unchanged are expected
        // at the defaults of 3 columns and 6 rows.
        LabelDefinition d;
        EXPECT_EQ(LabelSizeChange(d, c.width, c.height), c.changed) << c.width << " x " << c.height;
        EXPECT_EQ(d.Columns, c.columns) << c.width;
        EXPECT_EQ(d.Rows, c.rows) << c.height;
        EXPECT_NEAR(d.GapHorizontal, c.gapAcross, 1e-4) << c.width;
        EXPECT_NEAR(d.GapVertical, c.gapDown, 1e-4) << c.height;
    }
}

TEST_F(LabelSheets, TheLabelsAreLaidOutAcrossThenDownAndASheetWithoutRoomDoesNotFit)
{
    LabelDefinition d;
    d.Columns = 2;
    d.Rows = 7;
    d.SheetWidth = 21;
    d.SheetHeight = 29.7f;
    d.MarginLeft = d.MarginRight = 0.5f;
    d.MarginTop = d.MarginBottom = 1.5f;
    d.GapHorizontal = 1;
    d.InnerMargin = 0.2f;
    EXPECT_FLOAT_EQ(LabelWidth(d), 9.5f);
    EXPECT_NEAR(LabelHeight(d), 26.7 / 7, 1e-5);
    EXPECT_TRUE(LabelSheetFits(d));

    const double cm = 1440 / 2.54;
    // Cells count from 0 across and then down: with 2 columns, index 3 is row 3 / 2 = 1 and column
    // 3 % 2 = 1. Its left edge is margin, one label and one gap, 11 cm.
    const QRectF third = LabelCellTwips(d, 3);  // second row, second column
    EXPECT_NEAR(third.left(), (0.5 + 9.5 + 1) * cm, 0.01);
    EXPECT_NEAR(third.top(), (1.5 + 26.7 / 7) * cm, 0.01);
    // The inner margin is taken off on both sides: 9.5 - 2 x 0.2 = 9.1 cm.
    EXPECT_NEAR(LabelPrintableTwips(d, 3).width(), (9.5 - 0.4) * cm, 0.01);

    const LabelDefinition one = OneLabelSheet(d);
    EXPECT_EQ(one.Columns, 1);
    EXPECT_EQ(one.Rows, 1);
    EXPECT_FLOAT_EQ(LabelWidth(one), LabelWidth(d));
    EXPECT_NEAR(LabelHeight(one), LabelHeight(d), 1e-5);

    LabelDefinition noRoom = d;
    // Margins of 22 cm on a sheet of 21 leave less than nothing.
    noRoom.MarginLeft = noRoom.MarginRight = 11;
    EXPECT_FALSE(LabelSheetFits(noRoom));
    LabelDefinition noPrintableArea = d;
    // Twice 5 cm is more than the label's 9.5, so the cell exists but nothing could be printed in
    // it.
    noPrintableArea.InnerMargin = 5;
    EXPECT_FALSE(LabelSheetFits(noPrintableArea));
    LabelDefinition gapsTooWide = d;
    // 21 - 1 - 20 leaves labels of width 0, which counts as not fitting.
    gapsTooWide.GapHorizontal = 20;
    EXPECT_FALSE(LabelSheetFits(gapsTooWide));
}

}  // namespace
