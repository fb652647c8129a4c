// A file of label sheets: every line read in both units, each sheet written out and read back to the same values,
// and its sizes and label places worked out.
#include "compose/label_sheets.h"
#include "compose/letter_document.h"
#include "fuzz/fuzz_program.h"

#include <QFile>

#include <cmath>
#include <cstdlib>

namespace {

// The input becomes a label file whose loaded lines are each parsed twice, once per unit. Every
// parsed sheet must survive being formatted and parsed again, then feeds the layout and resizing
// functions, and the lines are finally saved over the same file.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProgram& program = FuzzProgram::Get();
    const QString fileName = program.Home() + "/Labels.ddt";
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        // The file closes at the end of this block, before it is loaded by name.
        file.write(FuzzBytes(data, size));
    }
    QStringList lines;
    LoadLabelSheets(fileName, lines, false);
    for (const QString& line : lines) {
        for (const bool inches : {false, true}) {
            LabelDefinition sheet;
            sheet.Inches = inches;
            // The result is ignored on purpose: even after a refused line the sheet must hold
            // positive counts and sizes.
            ReadLabelSheetLine(line, sheet);
            Check(sheet.Columns > 0 && sheet.Rows > 0 && sheet.SheetWidth > 0 && sheet.SheetHeight > 0);
            LabelDefinition again;
            again.Inches = inches;
            Check(ReadLabelSheetLine(LabelSheetLine(sheet), again) && again == sheet);

            LabelSheetDisplayName(sheet);
            if (LabelSheetFits(sheet)) {
                // Label indexes start at zero, so 3 columns by 10 rows asks for label 29.
                const QRectF last = LabelPrintableTwips(sheet, sheet.Columns * sheet.Rows - 1);
                Check(last.width() > 0 && last.height() > 0);
                LabelPageSetup(sheet);
            }
            LabelDefinition resized = sheet;
            LabelSizeChange(resized, LabelWidth(sheet) / 2, LabelHeight(sheet) * 3);
            // The comparison with zero already rejects NaN; isfinite adds the rejection of
            // infinity.
            Check(resized.Columns > 0 && resized.GapHorizontal >= 0 && std::isfinite(resized.GapHorizontal));
            Check(resized.Rows > 0 && resized.GapVertical >= 0 && std::isfinite(resized.GapVertical));
        }
    }
    SaveLabelSheets(fileName, lines, LabelDefinition());
    return 0;
}
