/*
 * Shows a long operation's step in a window of its own and its percentage in the application
 * title, with a lighter status bar display for searches. WindowProgressView owns the window: Open
 * replaces it, Update shows and feeds it, Close deletes it. Cancel, Escape and the close button
 * meet in CancelClicked, which asks the user and passes the answer to SetProcessingCancelled; the
 * window itself stays until the view deletes it. The title from before the first percentage is
 * kept in m_plainTitle until RestoreTitle puts it back.
 */
#include "ui/controls/progress_window.h"

#include "foundation/prompts.h"
#include "ui/controls/application_title.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>

namespace {

/// Stands for the animation clips: one busy picture for all of them.
QIcon BusyPicture(const QStyle& style)
{
    return QIcon::fromTheme("view-refresh", style.standardIcon(QStyle::SP_BrowserReload));
}

bool AnyMainWindowMinimized()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window) && window->isVisible() && window->isMinimized())
            return true;
    return false;
}

}  // namespace

ProgressWindow::ProgressWindow(bool allowCancel, int animationID)
    : m_message(new QLabel(this)), m_bar(new QProgressBar(this)), m_cancel(nullptr), m_animation(new QLabel(this))
{
    setObjectName("dlgProgress");
    setWindowTitle("Processing...");
    setModal(false);
    // The view holds the window and deletes it, so closing must not do so as well.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* panel = new QWidget(this);
    panel->setObjectName("Panel2");
    m_message->setObjectName("lblmessage");
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    // Room for two lines, so that a longer step does not make the window jump.
    m_message->setMinimumHeight(2 * fontMetrics().lineSpacing());
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_bar->setObjectName("pbrProgress");
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_animation->setObjectName("aniProgress");
    m_animation->setAlignment(Qt::AlignTop);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    m_cancel->setObjectName("btnCancelProgress");
    m_cancel->setText("Cancel");
    m_cancel->setEnabled(allowCancel);
    connect(m_cancel, &QPushButton::clicked, this, &ProgressWindow::CancelClicked);

    auto* text = new QVBoxLayout;
    text->addWidget(m_message);
    text->addWidget(m_bar);
    auto* top = new QHBoxLayout(panel);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_animation);
    top->addLayout(text, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(buttons);
    m_message->setMinimumWidth(fontMetrics().averageCharWidth() * 55);

    SetAnimation(animationID);
    adjustSize();
}

void ProgressWindow::SetAnimation(int animationID)
{
    if (animationID == 0) {
        m_animation->hide();
        return;
    }
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_animation->setPixmap(BusyPicture(*style()).pixmap(size, size));
    m_animation->show();
}

void ProgressWindow::ShowStep(const QString& caption, const QString& message, int percent)
{
    m_message->setText(message);
    if (!caption.isEmpty())
        setWindowTitle(caption);
    if (percent >= 0)
        m_bar->setValue(percent);
    // A new step takes away the colour that an error or a pause left on the bar.
    SetBarState(BarState::Normal);
}

void ProgressWindow::SetBarState(BarState state)
{
    m_state = state;
    // Starting from the application's palette rather than the bar's current one drops the colour
    // of an earlier state, so Normal needs no branch of its own.
    QPalette palette = QApplication::palette(m_bar);
    if (state != BarState::Normal) {
        // The colours of a failed and of a held step in the desktop's usual signal colours.
        palette.setColor(QPalette::Highlight,
                         state == BarState::Error ? QColor(0xda, 0x44, 0x53) : QColor(0xf6, 0x74, 0x00));
    }
    m_bar->setPalette(palette);
}

void ProgressWindow::CancelClicked()
{
    // Escape and the close button come here too, and a disabled button does not stop them. This
    // check keeps them from cancelling an operation that was opened without allowCancel.
    if (!m_cancel->isEnabled())
        return;
    SetBarState(BarState::Paused);
    Beep();
    // If the window is deleted while the question is open, this pointer turns null and the members
    // are left alone afterwards. The answer is still passed on, since that needs no window.
    const QPointer<ProgressWindow> alive(this);
    const bool stop = Confirm("Are you sure you want to cancel processing?");
    SetProcessingCancelled(stop);
    if (alive && !stop)
        SetBarState(BarState::Normal);
}

void ProgressWindow::reject()
{
    CancelClicked();
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    // Only the operation closes its window; the user's way to end it is Cancel.
    event->ignore();
    CancelClicked();
}

WindowProgressView::~WindowProgressView()
{
    delete m_window;
}

void WindowProgressView::Open(bool allowCancel, int animationID)
{
    delete m_window;
    // The window is made hidden here; Update shows it with the first step.
    m_window = new ProgressWindow(allowCancel, animationID);
}

void WindowProgressView::Update(const QString& caption, const QString& message, int percent)
{
    if (percent >= 0)
        ShowTitle(QString("Quorvane (%1 - %2%)").arg(caption).arg(percent));
    if (!m_window)
        return;
    // Without a MainWindowHidden callback, a visible but minimised main window counts as hidden.
    // The result only holds back the first showing; a window already on screen is not hidden by
    // it.
    const bool hidden = MainWindowHidden ? MainWindowHidden() : AnyMainWindowMinimized();
    if (!hidden && !m_window->isVisible())
        m_window->show();
    m_window->ShowStep(caption, message, percent);
}

void WindowProgressView::ShowErrorState()
{
    if (m_window)
        m_window->SetBarState(ProgressWindow::BarState::Error);
}

void WindowProgressView::Close()
{
    // The guarded pointer turns null on deletion, so a second Close or a later Update finds no
    // window to touch.
    delete m_window;
    RestoreTitle();
}

void WindowProgressView::SetStatusBar(QStatusBar* statusBar)
{
    m_statusBar = statusBar;
    if (!statusBar)
        return;
    // The status bar is the parent and deletes this bar with itself; the guarded pointer then
    // turns null and the status calls skip it.
    m_statusBarProgress = new QProgressBar(statusBar);
    m_statusBarProgress->setObjectName("pbrStatusProgress");
    m_statusBarProgress->setRange(0, 100);
    m_statusBarProgress->setMaximumWidth(statusBar->fontMetrics().averageCharWidth() * 20);
    m_statusBarProgress->hide();
    statusBar->addPermanentWidget(m_statusBarProgress);
}

void WindowProgressView::ShowStatus(int percent)
{
    // A repeated percentage above 1 changes nothing that the user would see.
    if (percent > 1 && percent == m_statusPercent)
        return;
    // After 42 a second 42 has returned above, while a repeated 0 or 1 still gets here and shows
    // the bar.
    m_statusPercent = percent;
    ShowTitle(QString("Quorvane (Searching - %1%)").arg(percent));
    if (m_statusBar)
        m_statusBar->showMessage(QString(" Searching - %1%").arg(percent));
    if (m_statusBarProgress) {
        m_statusBarProgress->setValue(percent);
        m_statusBarProgress->show();
    }
}

void WindowProgressView::HideStatus()
{
    // Back to 0, so that a next search that starts at the percentage the last one ended with is
    // not taken for a repeat.
    m_statusPercent = 0;
    if (m_statusBar)
        m_statusBar->clearMessage();
    if (m_statusBarProgress) {
        m_statusBarProgress->setValue(0);
        m_statusBarProgress->hide();
    }
    RestoreTitle();
}

QString WindowProgressView::ActiveWindowCaption()
{
    // The window is remembered, so that the caption later goes back to the same one even if
    // another window has become active meanwhile.
    m_captioned = QApplication::activeWindow();
    return m_captioned ? m_captioned->windowTitle() : QString();
}

void WindowProgressView::SetActiveWindowCaption(const QString& caption)
{
    QWidget* window = m_captioned ? m_captioned.data() : QApplication::activeWindow();
    if (window)
        window->setWindowTitle(caption);
}

void WindowProgressView::ShowTitle(const QString& title)
{
    // Saved on the first change alone; saving on later calls would keep a progress title as the
    // plain one.
    if (!m_plainTitle)
        m_plainTitle = ApplicationTitle();
    SetApplicationTitle(title);
}

void WindowProgressView::RestoreTitle()
{
    // The exchange empties m_plainTitle while handing its value over, so a second restore does
    // nothing and the next ShowTitle saves afresh.
    if (m_plainTitle)
        SetApplicationTitle(*std::exchange(m_plainTitle, std::nullopt));
}
