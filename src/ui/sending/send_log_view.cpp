#include "ui/sending/send_log_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

SendLogView::SendLogView(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Near the end of what is shown, the next piece follows.
        if (m_loaded && m_shown < m_lines.size() && value >= verticalScrollBar()->maximum() - 50)
            ShowUpTo(m_shown + kLinesPerPiece);
    });
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] { m_wholeSelected = false; });
}

bool SendLogView::LoadFile(const QString& fileName)
{
    clear();
    m_lines.clear();
    m_shown = 0;
    m_loaded = false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        setPlainText("Unable to load log file: " + fileName);
        return false;
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace("\r\n", "\n").replace('\r', '\n');
    m_lines = text.split('\n');
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
    m_loaded = true;
    ShowUpTo(kLinesPerPiece);
    moveCursor(QTextCursor::Start);
    return true;
}

void SendLogView::ShowUpTo(int lines)
{
    lines = std::min<int>(lines, m_lines.size());
    if (lines <= m_shown)
        return;
    const QSignalBlocker blocker(this);
    const QTextCursor kept = textCursor();
    const int scrolled = verticalScrollBar()->value();
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText((m_shown > 0 ? QString("\n") : QString()) + m_lines.mid(m_shown, lines - m_shown).join('\n'));
    m_shown = lines;
    setTextCursor(kept);
    verticalScrollBar()->setValue(scrolled);
}

QString SendLogView::WholeText() const
{
    return m_loaded ? m_lines.join("\r\n") : toPlainText();
}

bool SendLogView::Find(const QString& text, bool fromStart)
{
    if (text.isEmpty() || !m_loaded)
        return false;
    int line = 0;
    int column = 0;
    if (!fromStart) {
        const QTextCursor cursor = textCursor();
        const QTextBlock block = document()->findBlock(cursor.selectionEnd());
        line = block.blockNumber();
        column = cursor.selectionEnd() - block.position();
    }
    for (; line < m_lines.size(); ++line, column = 0) {
        const int at = m_lines[line].indexOf(text, column, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        ShowUpTo(line + 1 + kLinesPerPiece / 4);
        const QTextBlock block = document()->findBlockByNumber(line);
        QTextCursor found(block);
        found.setPosition(block.position() + at);
        found.setPosition(block.position() + at + text.size(), QTextCursor::KeepAnchor);
        setTextCursor(found);
        ensureCursorVisible();
        return true;
    }
    return false;
}

void SendLogView::SelectWholeFile()
{
    selectAll();
    m_wholeSelected = true;
}

QString SendLogView::SelectedText() const
{
    if (m_wholeSelected)
        return WholeText();
    return textCursor().selectedText().replace(QChar::ParagraphSeparator, "\r\n");
}

void SendLogView::CopyToClipboard() const
{
    const QString text = SelectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

bool SendLogView::SaveToFile(const QString& fileName) const
{
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(WholeText().toUtf8()) >= 0 && file.commit();
}

void SendLogView::PrintWhole(const QString& title)
{
    QPrinter printer;
    printer.setDocName(title);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QTextDocument whole;
    whole.setDefaultFont(font());
    whole.setPlainText(title + "\n\n" + m_lines.join('\n'));
    whole.print(&printer);
}

void SendLogView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        SelectWholeFile();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
