#include "ui/sending/send_error_dialog.h"

#include "foundation/prompts.h"
#include "sending/recipient_table.h"
#include "ui/controls/link_label.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

SendErrorDialog::SendErrorDialog(const QString& text, QWidget* owner)
    : QDialog(owner), lblError(new QPlainTextEdit(text, this)), cmbShowErrors(new QComboBox(this)),
      lnkViewRecipients(new TLinkLabel("View Recipients", this))
{
    setObjectName("dlgSendError");
    setWindowTitle("Sending Error");

    auto* picture = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(size, size));
    picture->setAlignment(Qt::AlignTop);
    auto* heading = new QLabel("Sending Error Encountered!", this);
    heading->setObjectName("lblHeading");
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    heading->setFont(big);

    lblError->setObjectName("lblError");
    lblError->setReadOnly(true);
    lblError->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lblError->setFrameShape(QFrame::NoFrame);
    lblError->viewport()->setAutoFillBackground(false);
    lblError->document()->setDocumentMargin(0);
    // Room for a few lines of a server's reply.
    lblError->setMinimumSize(fontMetrics().averageCharWidth() * 55, fontMetrics().lineSpacing() * 5);

    auto* message = new QVBoxLayout;
    message->addWidget(heading);
    message->addWidget(lblError, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addSpacing(fontMetrics().averageCharWidth() * 2);
    top->addLayout(message, 1);

    cmbShowErrors->setObjectName("cmbShowErrors");
    cmbShowErrors->addItems({"Always show send errors", "Don't show for this task", "Never show send errors"});
    cmbShowErrors->setCurrentIndex(0);
    cmbShowErrors->setToolTip("Disable display of sending errors for this task (or all tasks)");
    lnkViewRecipients->setObjectName("lnkViewRecipients");
    lnkViewRecipients->setToolTip("Display all recipients of the current task and their send status");
    lnkViewRecipients->hide();
    connect(lnkViewRecipients, &TLinkLabel::Clicked, this, [this] {
        if (m_showRecipients)
            m_showRecipients();
    });
    auto* choice = new QHBoxLayout;
    choice->addWidget(cmbShowErrors);
    choice->addStretch(1);
    choice->addWidget(lnkViewRecipients);

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName("buttonBox");
    auto* abort = buttons->addButton("&Abort", QDialogButtonBox::DestructiveRole);
    abort->setObjectName("btnAbort");
    abort->setIcon(QIcon::fromTheme("process-stop"));
    abort->setAutoDefault(false);
    auto* go = buttons->addButton("&Continue Sending", QDialogButtonBox::AcceptRole);
    go->setObjectName("btnContinue");
    go->setIcon(QIcon::fromTheme("go-next"));
    go->setDefault(true);
    connect(abort, &QPushButton::clicked, this, &SendErrorDialog::btnAbortClick);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(choice);
    layout->addWidget(buttons);
    setTabOrder(cmbShowErrors, lnkViewRecipients);
    setTabOrder(lnkViewRecipients, go);
    setTabOrder(go, abort);
    go->setFocus();
    resize(sizeHint().width(), minimumSizeHint().height());
}

void SendErrorDialog::AddError(const QString& text)
{
    lblError->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lblError->appendPlainText({});
    lblError->appendPlainText(text);
    lblError->verticalScrollBar()->setValue(lblError->verticalScrollBar()->maximum());
}

ErrorWindowReply SendErrorDialog::Reply() const
{
    return {.Abort = m_abort, .Choice = static_cast<ErrorWindowChoice>(std::max(cmbShowErrors->currentIndex(), 0))};
}

void SendErrorDialog::SetShowRecipients(std::function<void()> show)
{
    m_showRecipients = std::move(show);
    lnkViewRecipients->setVisible(m_showRecipients && SendListActive());
}

void SendErrorDialog::reject()
{
    accept();
}

void SendErrorDialog::btnAbortClick()
{
    if (!Confirm("Are you sure you want to abort sending of your messages?"))
        return;
    m_abort = true;
    done(static_cast<int>(Answer::Abort));
}
