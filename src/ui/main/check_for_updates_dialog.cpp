#include "ui/main/check_for_updates_dialog.h"

#include "app/program_start.h"
#include "foundation/prompts.h"
#include "foundation/splash_screen.h"
#include "platform/desktop.h"
#include "ui/controls/bit_button.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

/// Shows the server's page and fetches nothing for it: no picture, style sheet or frame, local or remote.
class ReplyPageBrowser : public QTextBrowser {
public:
    explicit ReplyPageBrowser(QWidget* parent) : QTextBrowser(parent)
    {
        setOpenLinks(false);
        setOpenExternalLinks(false);
        connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
            // Only web addresses leave the dialog, and only for the user's browser.
            const QString scheme = url.scheme().toLower();
            if (scheme == u"http" || scheme == u"https")
                OpenWithDesktop(url.toString());
        });
    }

    // An empty answer that is not null: on a null one the document would read a local file by itself.
    QVariant loadResource(int, const QUrl&) override { return QByteArray(); }
};

}  // namespace

TdlgVtCheckForUpdates::TdlgVtCheckForUpdates(QWidget* owner) : QDialog(owner)
{
    setObjectName("dlgVtCheckForUpdates");
    setWindowTitle("Check for Updates");

    webCheckForUpdates = new ReplyPageBrowser(this);
    webCheckForUpdates->setObjectName("webCheckForUpdates");
    // The page's own menu offers nothing that the dialog wants: no source, no saving.
    webCheckForUpdates->setContextMenuPolicy(Qt::NoContextMenu);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName("pnlBottom");
    auto* label = new QLabel("Check for &updates:", pnlBottom);
    label->setObjectName("lblCheckForUpdates");
    cmbCheckFrequency = new QComboBox(pnlBottom);
    cmbCheckFrequency->setObjectName("cmbCheckFrequency");
    cmbCheckFrequency->addItems({"Weekly", "Monthly", "Never"});
    label->setBuddy(cmbCheckFrequency);
    auto* pnlClose = new QWidget(pnlBottom);
    pnlClose->setObjectName("pnlClose");
    btnlater = new TVtBitBtn(TBitBtnKind::bkClose, pnlClose);
    btnlater->setObjectName("btnlater");
    btnlater->setText("Close");
    btnlater->setDefault(true);
    connect(btnlater, &QPushButton::clicked, this, &QDialog::accept);
    auto* closeLayout = new QHBoxLayout(pnlClose);
    closeLayout->setContentsMargins(0, 0, 0, 0);
    closeLayout->addWidget(btnlater);

    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(label);
    bottom->addWidget(cmbCheckFrequency);
    bottom->addStretch(1);
    bottom->addWidget(pnlClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(webCheckForUpdates, 1);
    layout->addWidget(pnlBottom);
    setTabOrder(cmbCheckFrequency, btnlater);

    const int em = fontMetrics().horizontalAdvance('M');
    resize(em * 44, em * 32);
}

void TdlgVtCheckForUpdates::ShowPage(const QString& page)
{
    webCheckForUpdates->setHtml(page);
    const int width = ReadDesignSize(page, UpdateReplyKeyword::kDesignWidth);
    const int height = ReadDesignSize(page, UpdateReplyKeyword::kDesignHeight);
    if (width <= 0 && height <= 0)
        return;
    // The page's size is that of the browser; the dialog adds its margins and the bottom strip, and stays on screen.
    const QMargins margins = layout()->contentsMargins();
    QSize size = sizeHint().expandedTo(this->size());
    if (width > 0)
        size.setWidth(width + margins.left() + margins.right());
    if (height > 0)
        size.setHeight(height + margins.top() + margins.bottom() + layout()->spacing() +
                       pnlBottom->sizeHint().height());
    if (const QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    resize(size);
}

void TdlgVtCheckForUpdates::SetFrequency(int frequency)
{
    cmbCheckFrequency->setCurrentIndex(UpdateFrequencyIndex(frequency));
}

int TdlgVtCheckForUpdates::Frequency() const
{
    return UpdateFrequencyOfIndex(cmbCheckFrequency->currentIndex());
}

int UpdateCheckWindows::ShowUpdateDialog(const QString& replyPage, int frequency)
{
    if (RunIsUnattended()) {
        LogUnseenPrompt("The update check's reply", "Close");
        return UpdateCheckView::ShowUpdateDialog(replyPage, frequency);
    }
    HideSplashScreen();
    const DialogBracket bracket;
    TdlgVtCheckForUpdates dialog(QApplication::activeWindow());
    dialog.SetFrequency(frequency);
    dialog.ShowPage(replyPage);
    dialog.exec();
    return dialog.Frequency();
}
