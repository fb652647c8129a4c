#include "ui/sending/send_log_window.h"

#include "platform/program_state.h"
#include "sending/run_observer.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTextBlock>

SendLogWindow::SendLogWindow(QWidget* owner) : QDialog(owner), memLog(new QPlainTextEdit(this))
{
    setObjectName("dlgSendLog");
    setWindowTitle("Sending Log");
    setModal(false);
    memLog->setObjectName("memLog");
    memLog->setReadOnly(true);
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    memLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memLog->setMaximumBlockCount(kMaxLines);
    memLog->setPlainText("Enabling logging...");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memLog);
    resize(fontMetrics().averageCharWidth() * 80, fontMetrics().lineSpacing() * 12);
}

void SendLogWindow::AddLine(const QString& line)
{
    memLog->appendPlainText(line);
}

QStringList SendLogWindow::Lines() const
{
    QStringList lines;
    for (QTextBlock block = memLog->document()->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    return lines;
}

void SendLogWindow::PlaceBelow(const QWidget& owner)
{
    const int storedHeight = Instance<SendingWindowSettings>().SendLogDlgHeight;
    const QRect frame = owner.frameGeometry();
    resize(owner.width(), storedHeight > 0 ? storedHeight : height());
    move(frame.left(), frame.top() + frame.height());
}

void SendLogWindow::hideEvent(QHideEvent* event)
{
    memLog->clear();
    Instance<SendingWindowSettings>().SendLogDlgHeight = height();
    QDialog::hideEvent(event);
}
