// The word processor over a letter of 100 pages: typing in its middle (each key relays the page and repaints) against
// a plain QTextEdit over the same body, and printing it into a PDF against QTextDocument's own printing of the same
// body. Typing may take at most three times as long, printing at most twice.

#include "ui/letters/word_processor.h"

#include "bench/support/bench.h"
#include "compose/letter_pages.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

namespace {

constexpr int kRuns = 3;

void FillBody(QTextDocument& body)
{
    QTextCursor cursor(&body);
    for (int i = 0; i < 3300; ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(QString("Paragraph %1 of a long letter, which runs on over the width of its page so that "
                                  "every paragraph fills two lines of the body.")
                              .arg(i));
    }
}

/// Types a line in the middle of the editor, repainting after every key as a user sees it.
void Type(QTextEdit& editor)
{
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(editor.document()->characterCount() / 2);
    editor.setTextCursor(cursor);
    for (const QChar c : QString("Typed into the middle of the letter."))
        QTest::keyClick(editor.viewport(), c.toLatin1()), editor.viewport()->repaint();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchHome home;
    QApplication application(argc, argv);

    WordProcessor pages;
    FillBody(pages.Letter().Body());
    QTextCursor(&pages.Letter().Header()).insertText("The header");
    QTextCursor(&pages.Letter().Footer()).insertText("The footer");
    pages.Reformat();
    pages.resize(900, 700);
    pages.show();
    std::printf("%d pages\n", pages.PageCount());
    QTextEdit plain;
    FillBody(*plain.document());
    plain.resize(900, 700);
    plain.show();
    QApplication::processEvents();

    const double typing = BestSeconds(kRuns, [&] { Type(pages); });
    const double plainTyping = BestSeconds(kRuns, [&] { Type(plain); });
    Report({.Name = "Typing a line into a 100-page letter, against a plain QTextEdit",
            .Seconds = typing,
            .ReferenceSeconds = plainTyping,
            .AtMost = 3});

    const double printing = BestSeconds(kRuns, [&] {
        QPdfWriter writer(home.Path("letter.pdf"));
        SetLetterPageLayout(writer, pages.Letter().Page);
        QPainter painter(&writer);
        bool first = true;
        PrintLetterPages(pages.Letter(), writer, painter, first);
    });
    const double plainPrinting = BestSeconds(kRuns, [&] {
        QPdfWriter writer(home.Path("plain.pdf"));
        SetLetterPageLayout(writer, pages.Letter().Page);
        std::unique_ptr<QTextDocument> body(pages.Letter().Body().clone());
        body->print(&writer);
    });
    Report({.Name = "Printing a 100-page letter, against QTextDocument::print",
            .Seconds = printing,
            .ReferenceSeconds = plainPrinting,
            .AtMost = 2});
    return 0;
}
