#include "ui/sending/stagger_dialog.h"

#include "ui/controls/spin_edit.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

StaggerDialog::StaggerDialog(int seconds, bool allowSkip, QWidget* owner)
    : QDialog(owner), spnStagger(new TVtSpinEdit(this)), Timer1(new QTimer(this))
{
    setObjectName("dlgStagger");
    setWindowTitle("Delaying Next Message...");
    setToolTip("The number of seconds delay between delivery of each message");

    auto* picture = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    picture->setPixmap(
        QIcon::fromTheme("chronometer", style()->standardIcon(QStyle::SP_MessageBoxInformation)).pixmap(size, size));
    picture->setAlignment(Qt::AlignTop);

    auto* heading = new QLabel("Staggering delivery of your messages...", this);
    heading->setObjectName("lblStaggering");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    auto* before = new QLabel("The next e-mail will be sent in", this);
    before->setObjectName("lblNextMessage");
    before->setBuddy(spnStagger);
    spnStagger->setObjectName("spnStagger");
    spnStagger->SetMinValue(0);
    spnStagger->SetMaxValue(24 * 3600);
    spnStagger->SetValue(seconds);
    spnStagger->setEnabled(allowSkip);
    auto* after = new QLabel("seconds", this);
    after->setObjectName("lblSeconds");
    auto* count = new QHBoxLayout;
    count->addWidget(before);
    count->addWidget(spnStagger);
    count->addWidget(after);
    count->addStretch(1);

    auto* configure = new QLabel("(Configure stagger settings under File > Options, ISP Limits)", this);
    configure->setObjectName("lblConfigure");
    configure->setForegroundRole(QPalette::PlaceholderText);

    auto* text = new QVBoxLayout;
    text->addWidget(heading);
    text->addSpacing(fontMetrics().height() / 2);
    text->addLayout(count);
    text->addWidget(configure);
    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addSpacing(fontMetrics().averageCharWidth() * 2);
    top->addLayout(text, 1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName("buttonBox");
    buttons->setCenterButtons(false);
    QPushButton* skipDelay =
        AddButton("btnSkipDelay", "Skip &Delay", "Send the current message without a delay", PacingResult::SendNow);
    QPushButton* skipAll =
        AddButton("btnSkipAll", "Skip A&ll", "Send the remaining messages without delays", PacingResult::SkipAll);
    QPushButton* pause =
        AddButton("btnPauseSending", "&Pause Sending",
                  "Pause the sending of this task.  You can restart it in from the Outbox", PacingResult::Pause);
    QPushButton* abort = AddButton("btnAbortSending", "&Abort Sending", "Abort this sending task", PacingResult::Abort);
    skipDelay->setIcon(QIcon::fromTheme("media-skip-forward"));
    skipAll->setIcon(QIcon::fromTheme("media-seek-forward"));
    pause->setIcon(QIcon::fromTheme("media-playback-pause"));
    abort->setIcon(QIcon::fromTheme("process-stop"));
    skipDelay->setEnabled(allowSkip);
    skipAll->setEnabled(allowSkip);
    buttons->addButton(skipDelay, QDialogButtonBox::AcceptRole);
    buttons->addButton(skipAll, QDialogButtonBox::ActionRole);
    buttons->addButton(pause, QDialogButtonBox::ActionRole);
    buttons->addButton(abort, QDialogButtonBox::RejectRole);
    skipDelay->setDefault(allowSkip);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(fontMetrics().height() / 2);
    layout->addWidget(buttons);
    setTabOrder(spnStagger, skipDelay);
    setTabOrder(skipDelay, skipAll);
    setTabOrder(skipAll, pause);
    setTabOrder(pause, abort);

    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &StaggerDialog::CountDown);
}

QPushButton* StaggerDialog::AddButton(const char* name, const QString& caption, const QString& hint,
                                      PacingResult result)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, result] { done(static_cast<int>(result)); });
    return button;
}

void StaggerDialog::PlaceOver(const QWidget& owner)
{
    adjustSize();
    const QRect frame = owner.frameGeometry();
    move(frame.left() + (frame.width() - frameGeometry().width()) / 2,
         frame.top() + frame.height() - frameGeometry().height() / 2);
}

int StaggerDialog::SecondsLeft() const
{
    return spnStagger->Value();
}

void StaggerDialog::CountDown()
{
    const int left = spnStagger->Value() - 1;
    spnStagger->SetValue(std::max(left, 0));
    if (left <= 0)
        done(static_cast<int>(PacingResult::SendNow));
}

void StaggerDialog::done(int result)
{
    Timer1->stop();
    QDialog::done(result);
}

void StaggerDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Timer1->start();
}

void StaggerDialog::reject()
{
    done(static_cast<int>(PacingResult::SendNow));
}

PacingResult ShowStaggerDialog(int seconds, bool allowSkip, QWidget* owner)
{
    const bool ownerShown = owner && owner->isVisible();
    StaggerDialog dialog(seconds, allowSkip, ownerShown ? owner : nullptr);
    if (ownerShown)
        dialog.PlaceOver(*owner);
    const int result = dialog.exec();
    if (ownerShown) {
        owner->raise();
        owner->activateWindow();
        owner->update();
    }
    switch (result) {
    case static_cast<int>(PacingResult::Abort):
    case static_cast<int>(PacingResult::SkipAll):
    case static_cast<int>(PacingResult::Pause): return static_cast<PacingResult>(result);
    default: return PacingResult::SendNow;
    }
}
