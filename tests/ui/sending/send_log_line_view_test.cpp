/*
 * Loads logs of 120,002 lines into the line view and checks that it starts with a part of the
 * file, while finding, copying, selecting and saving still cover all of it. WriteLog produces the
 * file and keeps the text that a full copy must give. Row numbers follow from its layout: one
 * opening line, then three lines for each recipient, so recipient i starts at row 1 + 3 * i.
 */
#include "tests/ui/support/window_test.h"
#include "ui/sending/send_log_line_view.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>

namespace {

class SendLogLineViewTest : public ProgramTest {
protected:
    /// A log of a large mailing: three lines for each recipient, CR LF line ends and no line end after the last.
    QString WriteLog(int recipients)
    {
        QByteArray log = "Sending started\r\n";
        for (int i = 0; i < recipients; ++i)
            log += QString("Sending to member%1@example.org\r\n  Accepted by the server\r\n  Sent: Größe %1\r\n")
                       .arg(i)
                       .toUtf8();
        log += "Sending finished: the last line";
        // Copied text uses LF alone, while the file on disk keeps CR LF.
        m_content = QString::fromUtf8(log).replace("\r\n", "\n");
        return WriteFile("SendLogs/Mail_Sent_2025-03-12.txt", log);
    }

    // The text expected from a copy of the whole log; empty until WriteLog has run.
    QString m_content;
};

}  // namespace

TEST_F(SendLogLineViewTest, ALongLogOpensInPiecesWhileFindCopyAndSaveCoverTheWholeFile)
{
    const QString file = WriteLog(40000);
    const qint64 lines = 3 * 40000 + 2;
    SendLogLineView view;
    view.resize(500, 300);
    WindowDriver window(view);
    ASSERT_TRUE(view.LoadFile(file));
    EXPECT_FALSE(view.IsComplete());
    EXPECT_GT(view.LineCount(), 20);
    EXPECT_LT(view.LineCount(), lines);
    EXPECT_EQ(view.Line(1), "Sending to member0@example.org");

    // The find reaches beyond what has been read so far, and goes on from its match.
    EXPECT_TRUE(view.Find("MEMBER39998@", true));
    EXPECT_EQ(view.MatchRow(), 1 + 3 * 39998);
    // "Sending to " is 11 characters long, so the match starts at column 11; capitals in the
    // search text make no difference.
    EXPECT_EQ(view.MatchColumn(), 11);
    EXPECT_EQ(view.currentIndex().row(), 1 + 3 * 39998);
    EXPECT_TRUE(view.Find("last line", false));
    EXPECT_EQ(view.MatchRow(), lines - 1);
    EXPECT_EQ(view.Line(lines - 1), "Sending finished: the last line");
    // With false the search goes on after the last match and does not wrap, so it fails with a
    // beep. With true it starts from the top again, which is how row 24 is found below.
    EXPECT_FALSE(view.Find("last line", false));
    EXPECT_EQ(prompts.Beeps, 1);
    EXPECT_TRUE(view.Find("größe 7", true));
    EXPECT_EQ(view.MatchRow(), 3 * 7 + 3);

    window.WaitFor([&] { return view.IsComplete(); }, "the rest of the log");
    EXPECT_EQ(view.LineCount(), lines);
    EXPECT_EQ(view.model()->rowCount(), lines);

    // Nothing selected copies the whole log; selected lines copy only themselves.
    view.clearSelection();
    view.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), m_content);
    // Rows 4 and 5 are the first two lines of recipient 1, as 1 + 3 * 1 = 4.
    view.selectionModel()->select(QItemSelection(view.model()->index(4, 0), view.model()->index(5, 0)),
                                  QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(view.SelectedOrAllText(), "Sending to member1@example.org\n  Accepted by the server");
    window.Press(QKeySequence::SelectAll);
    window.Press(QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), m_content);

    ASSERT_TRUE(view.SaveTo(Path("Log.txt")));
    // Saving keeps the bytes of the file, CR LF included, unlike copying.
    EXPECT_EQ(ReadFile(Path("Log.txt")), ReadFile(file));
}

TEST_F(SendLogLineViewTest, SelectAllReachesLinesNotReadYetAndATextStandsInForALog)
{
    SendLogLineView view;
    WindowDriver window(view);
    ASSERT_TRUE(view.LoadFile(WriteLog(40000)));
    ASSERT_FALSE(view.IsComplete());
    view.setFocus();
    window.Press(QKeySequence::SelectAll);
    // Selecting everything first reads the rest, or the selection would end at the lines loaded so
    // far.
    EXPECT_TRUE(view.IsComplete());
    EXPECT_EQ(view.selectionModel()->selectedRows().size(), 3 * 40000 + 2);

    // A failed load also empties the view, so no lines of the earlier log remain.
    EXPECT_FALSE(view.LoadFile(Path("missing.txt")));
    EXPECT_EQ(view.LineCount(), 0);
    view.ShowText("Unable to load log file: " + Path("missing.txt"));
    EXPECT_EQ(view.LineCount(), 1);
    EXPECT_EQ(view.SelectedOrAllText(), "Unable to load log file: " + Path("missing.txt"));
    EXPECT_TRUE(view.Find("unable", true));
}
