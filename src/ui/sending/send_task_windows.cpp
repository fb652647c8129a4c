#include "ui/sending/send_task_windows.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>

void PlainSendLogWindow::ShowSendLog(const QString& logFile, QWidget* owner)
{
    QDialog dialog(owner);
    dialog.setObjectName("dlgSendLogFile");
    dialog.setWindowTitle("Sending Log");
    auto* text = new QPlainTextEdit(&dialog);
    text->setObjectName("memLogFile");
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QFile file(logFile);
    if (file.open(QIODevice::ReadOnly))
        text->setPlainText(QString::fromUtf8(file.readAll()));
    else
        text->setPlainText("Unable to load log file: " + logFile);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(text, 1);
    layout->addWidget(buttons);
    dialog.resize(dialog.fontMetrics().averageCharWidth() * 100, dialog.fontMetrics().lineSpacing() * 30);
    dialog.exec();
}
