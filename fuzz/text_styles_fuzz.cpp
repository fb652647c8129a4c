// A style sheet file: read, every style applied to a paragraph, written out, and the text read again to the same
// styles.
#include "compose/text_styles.h"
#include "fuzz/fuzz_program.h"

#include <QTextCursor>
#include <QTextDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    TextStyleSheet sheet;
    sheet.FromText(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    sheet.MakeNormalDefault();
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("Styled text");
    for (const TextStyle& style : sheet.Styles)
        if (!ApplyTextStyle(cursor, sheet, style.Name))
            std::abort();
    TextStyleSheet again;
    again.FromText(sheet.ToText());
    if (again.Styles.size() != sheet.Styles.size())
        std::abort();
    for (qsizetype i = 0; i < sheet.Styles.size(); ++i)
        if (again.Styles[i].Character != sheet.Styles[i].Character ||
            again.Styles[i].Paragraph != sheet.Styles[i].Paragraph)
            std::abort();
    return 0;
}
