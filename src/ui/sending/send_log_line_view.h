#pragma once
// A sending task's log, shown one line a row and read from its file as the rows come into view. A log holds several
// lines for each recipient, so a large mailing's log is far too long to load whole: the view learns where the lines
// begin in pieces while the program idles, and keeps only the few lines on screen in memory. Finding, copying,
// saving and printing still cover the whole file.

#include <QListView>

#include <functional>
#include <memory>

class QPrinter;
class SendLogModel;

class SendLogLineView : public QListView {
public:
    explicit SendLogLineView(QWidget* parent = nullptr);
    ~SendLogLineView() override;

    /// Shows the first lines of the file at once and finds the rest in pieces. False when the file cannot be read;
    /// the view is then empty.
    bool LoadFile(const QString& fileName);
    /// Shows a text in place of a log, as lines of its own; the text is all that copy, save and print see.
    void ShowText(const QString& text);
    void Clear();
    /// The file shown; empty for none or a text.
    QString FileName() const;

    /// Lines found so far; all of them once IsComplete.
    qint64 LineCount() const;
    bool IsComplete() const;
    /// Finds the remaining lines now.
    void Complete();
    QString Line(qint64 row) const;

    /// Selects the next line holding the text, ignoring case, and shows where it lies in that line: from the start
    /// of the log, or else after the last match or the selected line. Beeps and gives false when there is none.
    bool Find(const QString& text, bool fromStart);
    /// The line and the place in it of the last match; -1 when none.
    qint64 MatchRow() const { return m_matchRow; }
    int MatchColumn() const { return m_matchColumn; }
    int MatchLength() const { return int(m_matchText.size()); }

    bool HasSelection() const;
    /// The selected lines, in order, or the whole log when no line is selected.
    QString SelectedOrAllText() const;
    /// Puts SelectedOrAllText on the clipboard.
    void CopyToClipboard() const;
    /// Selects every line of the log, also those not found yet.
    void SelectAllLines();
    /// Writes the whole log to the file; false when it could not be written.
    bool SaveTo(const QString& fileName) const;
    /// Prints the whole log under the title.
    void Print(QPrinter& printer, const QString& title) const;

    /// Runs on F3 in the view, so that the owner's find box searches again.
    std::function<void()> OnFindNext;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// Reads each line of the log in turn, from the start; false after the last.
    std::function<bool(QString& line)> LineReader() const;

    std::unique_ptr<SendLogModel> m_model;
    QString m_matchText;
    qint64 m_matchRow = -1;
    int m_matchColumn = -1;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
