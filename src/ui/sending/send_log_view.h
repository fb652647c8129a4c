#pragma once

#include <QPlainTextEdit>
#include <QStringList>

/// A send log, read-only: a run writes several lines for each recipient, so the view shows the file in pieces as the
/// user scrolls, while finding, copying all, saving and printing cover the whole file.
class SendLogView : public QPlainTextEdit {
public:
    static constexpr int kLinesPerPiece = 2000;

    explicit SendLogView(QWidget* parent = nullptr);

    /// False, with "Unable to load log file: " and the path shown, when the file cannot be read.
    bool LoadFile(const QString& fileName);
    bool IsLoaded() const { return m_loaded; }
    /// Every line of the file, and how many of them the view holds now.
    const QStringList& Lines() const { return m_lines; }
    int ShownLines() const { return m_shown; }
    QString WholeText() const;

    /// Finds the text after the selection (from the start with fromStart), loading the pieces up to it, and
    /// selects it; false when it is not there.
    bool Find(const QString& text, bool fromStart);
    /// Selects the whole file, for a copy.
    void SelectWholeFile();
    /// The selection; the whole file while it is all selected.
    QString SelectedText() const;
    void CopyToClipboard() const;
    bool SaveToFile(const QString& fileName) const;
    void PrintWhole(const QString& title);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowUpTo(int lines);

    QStringList m_lines;
    int m_shown = 0;
    bool m_loaded = false;
    bool m_wholeSelected = false;
};
