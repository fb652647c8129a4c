/*
 * Draws cards and tables through a PagedOutput onto small PDF pages, then reads the finished file
 * back and checks where the words landed. Apart from the last test, which needs a file that cannot
 * be begun, the tests hand Draw their options and a callback with the drawing calls. The pages it
 * returns go to PagesOfWords for the page numbers of a word, to LeftOf for its horizontal place,
 * or are looked at directly.
 */
#include "exchange/paged_output.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/program_test.h"

#include <QPdfWriter>

namespace {

class PagedOutputTest : public ProgramTest {
protected:
    /// Draws on small pages of a PDF file and reads them back.
    QList<PdfPage> Draw(const PagedOutputOptions& options, const std::function<void(PagedOutput&)>& draw)
    {
        const QString file = Path("Pages.pdf");
        {
            // The inner block ends the writer before ReadPdf opens the file. The output is
            // declared after the writer it draws on, so it is destroyed first.
            QPdfWriter pdf(file);
            pdf.setPageSize(QPageSize(QPageSize::A6));
            const auto pages = MakePagedOutput(pdf, options);
            draw(*pages);
            EXPECT_TRUE(pages->Finish());
        }
        return ReadPdf(file);
    }
};

/// The page of each word, by its text.
QMap<QString, QList<int>> PagesOfWords(const QList<PdfPage>& pages)
{
    // A word that stands twice on a page adds that page twice, so a list's size counts
    // appearances, not pages. Pages count from 0 and are listed in rising order.
    QMap<QString, QList<int>> where;
    for (int page = 0; page < pages.size(); ++page)
        for (const PdfWord& word : pages[page].Words)
            where[word.Text].append(page);
    return where;
}

/// Where the first word that begins with the text stands from the left edge.
double LeftOf(const QList<PdfPage>& pages, const QString& text)
{
    for (const PdfPage& page : pages)
        for (const PdfWord& word : page.Words)
            if (word.Text.startsWith(text))
                return word.X;
    // The failure is recorded without stopping the test, and the 0 only lets the caller's
    // arithmetic go on.
    ADD_FAILURE() << text.toStdString() << " is not on the pages";
    return 0;
}

TEST_F(PagedOutputTest, CardsAreNeverSplitAcrossPagesAndShowTheirMarkupAsText)
{
    const QList<PdfPage> pages = Draw({.Title = "Cards"}, [](PagedOutput& output) {
        for (int card = 1; card <= 12; ++card) {
            QStringList lines = {QString("<B>c%1name</B>").arg(card)};
            for (int line = 1; line <= 6; ++line)
                lines << QString("c%1l%2").arg(card).arg(line);
            // The entities must come out as the one word <b>&, drawn as text and not read as a
            // tag.
            lines << "&lt;b&gt;&amp;"
                  << "<HR>";
            output.AddCard(lines);
        }
    });
    // On a single page the checks below would hold even if cards could be split.
    ASSERT_GE(pages.size(), 3);
    const auto where = PagesOfWords(pages);
    EXPECT_EQ(where.value("Cards"), QList<int>{0});
    EXPECT_EQ(where.value("<b>&").size(), 12);
    int lastPage = 0;
    for (int card = 1; card <= 12; ++card) {
        SCOPED_TRACE(card);
        const QList<int> name = where.value(QString("c%1name").arg(card));
        ASSERT_EQ(name.size(), 1);
        EXPECT_GE(name[0], lastPage);
        lastPage = name[0];
        // The whole lists are compared, so a line must stand exactly once and on the page of its
        // card's name.
        for (int line = 1; line <= 6; ++line)
            EXPECT_EQ(where.value(QString("c%1l%2").arg(card).arg(line)), name);
    }
}

TEST_F(PagedOutputTest, ACardTallerThanAPageGoesOnBetweenItsLines)
{
    const QList<PdfPage> pages = Draw({}, [](PagedOutput& output) {
        // The short card comes first, so the tall one does not start on an untouched page.
        output.AddCard({"<B>before</B>"});
        QStringList lines;
        for (int line = 1; line <= 120; ++line)
            lines << QString("tall%1").arg(line);
        output.AddCard(lines);
    });
    ASSERT_GE(pages.size(), 3);
    const auto where = PagesOfWords(pages);
    int lastPage = 0;
    for (int line = 1; line <= 120; ++line) {
        // A line cut by the page's end would be drawn on both pages.
        const QList<int> at = where.value(QString("tall%1").arg(line));
        ASSERT_EQ(at.size(), 1) << line;
        EXPECT_GE(at[0], lastPage);
        lastPage = at[0];
    }
    // The last line must stand on the last page, so no empty page may follow the card.
    EXPECT_EQ(lastPage, pages.size() - 1);
}

TEST_F(PagedOutputTest, TheIndentPutsBlanksBeforeEveryLineOfTablesAndCards)
{
    const auto drawn = [&](int indent) {
        return Draw({.Title = "Heading", .Indent = indent}, [](PagedOutput& output) {
            output.BeginTable({"Caption"});
            output.AddRow({"row"});
            output.AddCard({"card"});
        });
    };
    const QList<PdfPage> none = drawn(0);
    const QList<PdfPage> four = drawn(4);
    const QList<PdfPage> eight = drawn(8);
    for (const char* text : {"Heading", "Caption", "row", "card"}) {
        SCOPED_TRACE(text);
        // Subtracting the place without an indent leaves only the shift. If four blanks move a
        // word by 11, eight must move it by 21.5 to 22.5.
        const double by4 = LeftOf(four, text) - LeftOf(none, text);
        EXPECT_GT(by4, 5);
        EXPECT_NEAR(LeftOf(eight, text) - LeftOf(none, text), 2 * by4, 0.5);
    }
}

TEST_F(PagedOutputTest, ALongFieldIsWrappedInItsColumnAndElidedAfterAFewLines)
{
    QStringList words;
    for (int word = 1; word <= 200; ++word)
        words << QString("w%1").arg(word);
    const QList<PdfPage> pages = Draw({}, [&](PagedOutput& output) {
        output.BeginTable({"E-mail", "Notes"});
        output.AddRow({"ann@example.com", words.join(' ')});
        output.AddRow({"bob@example.com", "short"});
    });
    ASSERT_EQ(pages.size(), 1);
    const QString text = pages[0].Text();
    // The blank after w1 keeps w10 or w100 from matching.
    EXPECT_TRUE(text.contains("w1 "));
    EXPECT_FALSE(text.contains("w200"));
    EXPECT_TRUE(text.contains(QChar(0x2026)));
    EXPECT_TRUE(text.contains("bob@example.com"));
    // The wrapped lines stand one below the other in the column.
    QList<double> lines;
    // Words of one line share their Y, so the distinct values count the lines. No other word in
    // the table begins with a small w.
    for (const PdfWord& word : pages[0].Words)
        if (word.Text.startsWith('w') && !lines.contains(word.Y))
            lines << word.Y;
    EXPECT_GE(lines.size(), 2);
    EXPECT_LE(lines.size(), 4);
}

TEST_F(PagedOutputTest, ADeviceThatCannotBeginGivesFalse)
{
    // The folders are not created here, so the file cannot be opened. The drawing calls must still
    // return, and Finish is where the failure shows.
    QPdfWriter pdf(Path("missing/folder/Pages.pdf"));
    const auto pages = MakePagedOutput(pdf, {});
    pages->BeginTable({"E-mail"});
    pages->AddRow({"ann@example.com"});
    EXPECT_FALSE(pages->Finish());
}

}  // namespace
