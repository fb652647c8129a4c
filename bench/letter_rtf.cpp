// A long letter through RTF: about 200 pages of text in several fonts, with merge fields and a table of 300 rows,
// written and read by the letter's own RTF writer and reader against QTextDocument's own HTML writer and reader on
// the same document in the same run. Each may take at most twice as long as its reference.

#include "bench/support/bench.h"
#include "compose/letter_document.h"
#include "compose/rtf_format.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextTable>

#include <cstdio>

namespace {

void MakeLetter(LetterDocument& letter)
{
    QTextCursor cursor(&letter.Body());
    QTextCharFormat plain;
    plain.setFontFamilies({"Liberation Serif"});
    plain.setFontPointSize(11);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat coloured = plain;
    coloured.setFontFamilies({"Liberation Sans"});
    coloured.setForeground(QColor(0, 0, 160));
    const QString words = QString::fromUtf8("The club meets on Thursday at the old mill; bring a friend, a "
                                            "lamp and some cake – Grüße aus Köln. ");
    for (int paragraph = 0; paragraph < 2400; ++paragraph) {
        if (paragraph > 0)
            cursor.insertBlock();
        cursor.insertText(words, plain);
        cursor.insertText("Dear ", bold);
        InsertMergeField(cursor, "%FirstName%");
        cursor.insertText(words, coloured);
        cursor.insertText(words, plain);
    }
    QTextTableFormat format;
    format.setBorder(1);
    QTextTable* table = cursor.insertTable(300, 4, format);
    for (int row = 0; row < 300; ++row)
        for (int column = 0; column < 4; ++column)
            table->cellAt(row, column)
                .firstCursorPosition()
                .insertText(QString("Cell %1.%2").arg(row).arg(column), plain);
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
    const BenchHome home;
    LetterDocument letter;
    MakeLetter(letter);
    std::printf("A letter of %d paragraphs, %d characters\n", letter.Body().blockCount(),
                letter.Body().characterCount());

    QString rtf;
    QString html;
    const double write = BestSeconds(3, [&] { rtf = WriteRtf(letter); });
    const double writeHtml = BestSeconds(3, [&] { html = letter.Body().toHtml(); });
    Report({.Name = "Writing the letter as RTF, against HTML",
            .Seconds = write,
            .ReferenceSeconds = writeHtml,
            .AtMost = 2});

    const double read = BestSeconds(3, [&] {
        LetterDocument read;
        ReadRtf(rtf, read);
    });
    const double readHtml = BestSeconds(3, [&] {
        QTextDocument read;
        read.setHtml(html);
    });
    Report({.Name = "Reading the letter from RTF, against HTML",
            .Seconds = read,
            .ReferenceSeconds = readHtml,
            .AtMost = 2});
    return 0;
}
