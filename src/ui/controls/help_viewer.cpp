/*
 * Finds help pages in a folder and shows them in a browser window. ShowHelpTopic checks that the
 * page exists, creates the shared window when there is none, and passes the topic to ShowTopic,
 * which loads it. Clicked links take another path: a handler set up in the constructor loads local
 * files itself and gives other addresses to the desktop. Loading a page makes the browser signal
 * its new source and history, which set the window title and enable Back and Forward.
 */
#include "ui/controls/help_viewer.h"

#include "foundation/format.h"
#include "foundation/prompts.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "ui/controls/icons.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

QString HelpFolder()
{
    return SharedDataFolder() + "help/";
}

namespace {

constexpr char kMissingHelp[] = "The help file, %s, cannot be found.  Please reinstall Quorvane.";

/// The file of a topic, or empty when the name leaves the help folder.
QString TopicFile(const QString& helpFolder, const QString& page)
{
    // Both paths are cleaned before they are compared, so ".." steps are resolved first: with the
    // folder "/a/help/", the page "../x.htm" becomes "/a/x.htm" and gives an empty string. The
    // added "/" keeps a sibling folder such as "/a/help2" from matching.
    const QString folder = QDir::cleanPath(helpFolder);
    const QString file = QDir::cleanPath(folder + "/" + page);
    return file.startsWith(folder + "/") ? file : QString();
}

// The tooltip shows the shortcut, as in "Contents (Alt+Home)", unless the key is empty. The owner
// is the action's parent and deletes it.
QAction* ToolAction(QWidget* owner, const char* icon, const QString& text, const QKeySequence& key)
{
    auto* action = new QAction(QIcon::fromTheme(icon), text, owner);
    action->setShortcut(key);
    action->setToolTip(key.isEmpty() ? text : text + " (" + key.toString(QKeySequence::NativeText) + ")");
    return action;
}

}  // namespace

HelpViewer::HelpViewer(QWidget* parent, const QString& folder) : QWidget(parent, Qt::Window), folder_(folder)
{
    setObjectName("frmHelpViewer");
    setWindowTitle(tr("Quorvane Help"));
    setWindowIcon(PictureIcon(121));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* tools = new QToolBar(this);
    tools->setObjectName("tbrHelp");
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(tools);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName("txtHelp");
    // Links are left to the anchorClicked handler below; with this on, the browser would open them
    // itself as well.
    browser_->setOpenLinks(false);
    browser_->setFrameShape(QFrame::NoFrame);
    browser_->setSearchPaths({folder_});
    const int em = browser_->fontMetrics().horizontalAdvance('M');
    browser_->document()->setDocumentMargin(em);
    layout->addWidget(browser_, 1);

    back_ = ToolAction(this, "go-previous", tr("Back"), QKeySequence::Back);
    back_->setObjectName("actHelpBack");
    forward_ = ToolAction(this, "go-next", tr("Forward"), QKeySequence::Forward);
    forward_->setObjectName("actHelpForward");
    auto* contents = ToolAction(this, "go-home", tr("Contents"), QKeySequence(Qt::ALT | Qt::Key_Home));
    contents->setObjectName("actHelpContents");
    auto* print = ToolAction(this, "document-print", tr("Print..."), QKeySequence::Print);
    print->setObjectName("actHelpPrint");
    back_->setEnabled(false);
    forward_->setEnabled(false);
    tools->addAction(back_);
    tools->addAction(forward_);
    tools->addAction(contents);
    tools->addSeparator();
    tools->addAction(print);
    auto* spacer = new QWidget(tools);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tools->addWidget(spacer);
    find_ = new QLineEdit(tools);
    find_->setObjectName("edtFind");
    find_->setPlaceholderText(tr("Find in page"));
    find_->setClearButtonEnabled(true);
    find_->addAction(QIcon::fromTheme("edit-find"), QLineEdit::LeadingPosition);
    find_->setMaximumWidth(em * 16);
    tools->addWidget(find_);
    // This action has no button, so it must be added to the window for its shortcut to work.
    auto* findKey = new QAction(this);
    findKey->setShortcut(QKeySequence::Find);
    addAction(findKey);

    connect(back_, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(forward_, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(contents, &QAction::triggered, this, [this] { ShowTopic(kHelpContentsPage); });
    connect(print, &QAction::triggered, this, [this] { Print(); });
    connect(findKey, &QAction::triggered, find_, [this] {
        find_->setFocus(Qt::ShortcutFocusReason);
        find_->selectAll();
    });
    connect(find_, &QLineEdit::returnPressed, this, [this] { FindNext(false); });
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        // A relative link is resolved against the page shown: "index23.htm#A" on a page in the
        // help folder becomes a file URL in that folder, and a bare "#A" stays on the same page.
        const QUrl target = browser_->source().resolved(link);
        if (!target.isLocalFile()) {
            QDesktopServices::openUrl(target);
            return;
        }
        if (QFileInfo(target.toLocalFile()).isFile())
            browser_->setSource(target);
        else
            ShowWarning(Format(kMissingHelp, target.toLocalFile()));
    });
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() ? tr("Quorvane Help") : title + " - " + tr("Quorvane Help"));
    });
    resize(em * 60, em * 45);
}

bool HelpViewer::ShowTopic(const QString& topic)
{
    // Splits at the first '#': "index23.htm#A" gives the page and "A", while "#A" alone gives an
    // empty name, which stands for the contents page.
    const QString name = topic.section('#', 0, 0);
    const QString anchor = topic.section('#', 1);
    const QString file = TopicFile(folder_, name.isEmpty() ? QString(kHelpContentsPage) : name);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    QUrl url = QUrl::fromLocalFile(file);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    browser_->setSource(url);
    return true;
}

QString HelpViewer::CurrentTopic() const
{
    const QUrl source = browser_->source();
    QString name = QDir(folder_).relativeFilePath(source.toLocalFile());
    if (source.hasFragment())
        name += "#" + source.fragment();
    return name;
}

void HelpViewer::FindNext(bool backwards)
{
    const QString text = find_->text();
    if (text.isEmpty())
        return;
    const QTextDocument::FindFlags flags = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // The search starts at the cursor and selects its match, so repeating it moves on to the next
    // one.
    if (browser_->find(text, flags))
        return;
    // Wrap round once, as a reader expects.
    QTextCursor cursor = browser_->textCursor();
    cursor.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
    browser_->setTextCursor(cursor);
    // This search starts from the edge of the page, so a miss here means that the text is nowhere
    // on it.
    if (!browser_->find(text, flags))
        Beep();
}

void HelpViewer::Print()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        browser_->print(&printer);
}

QString HelpContextTopic(int context)
{
    // Context 23 gives "index23.htm" if that file exists; zero and negative numbers give the
    // contents page without a look at the disk.
    const QString page = QString("index%1.htm").arg(context);
    return context > 0 && QFileInfo(HelpFolder() + page).isFile() ? page : QString(kHelpContentsPage);
}

void ShowHelpTopic(QWidget* window, const QString& topic)
{
    const QString name = topic.section('#', 0, 0).isEmpty() ? QString(kHelpContentsPage) : topic.section('#', 0, 0);
    const QString file = TopicFile(HelpFolder(), name);
    // Checked before a window is created, so a missing page gives only the warning and leaves an
    // open help window as it was. The file is empty when the name leads out of the folder, and the
    // message then shows the folder and name joined.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        ShowWarning(Format(kMissingHelp, file.isEmpty() ? HelpFolder() + name : file));
        return;
    }
    HelpWindow& help = Instance<HelpWindow>();
    if (!help.Viewer) {
        // The first caller's top-level window becomes the parent and takes the viewer with it when
        // destroyed; later callers reuse the viewer. Closing deletes it, which clears the
        // QPointer, so the next call makes a new one.
        help.Viewer = new HelpViewer(window ? window->window() : nullptr, HelpFolder());
        help.Viewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    help.Viewer->ShowTopic(topic);
    help.Viewer->show();
    help.Viewer->raise();
    help.Viewer->activateWindow();
}
