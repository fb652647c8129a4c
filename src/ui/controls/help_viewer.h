#pragma once

#include <QPointer>
#include <QWidget>

class QAction;
class QLineEdit;
class QTextBrowser;
class QUrl;

// The help pages are short HTML files of the shipped help folder, one for each topic that a window opens by name
// (ShowHelpTopic), all linked from the contents page and sharing help.css. A test fails when the code names a topic or
// an anchor that has no page.

/// The folder of the help pages, under the shipped files.
QString HelpFolder();

/// The window that shows the program's help: HTML pages of the help folder, linked to each other, with Back,
/// Forward, the contents page, find and print. Links to other places open in the desktop's browser.
class HelpViewer : public QWidget {
public:
    /// The folder holds the pages; the program's is HelpFolder().
    HelpViewer(QWidget* parent, const QString& folder);

    /// Shows a page by name, with an optional "#anchor"; false, and nothing shown, when the page is missing.
    bool ShowTopic(const QString& topic);
    /// The page shown, as a name inside the help folder with its anchor.
    QString CurrentTopic() const;

    QTextBrowser* Browser() const { return browser_; }
    QAction* BackAction() const { return back_; }
    QAction* ForwardAction() const { return forward_; }

private:
    void FindNext(bool backwards);
    void Print();

    QString folder_;
    QTextBrowser* browser_ = nullptr;
    QLineEdit* find_ = nullptr;
    QAction* back_ = nullptr;
    QAction* forward_ = nullptr;
};

/// The page that a help without a topic opens.
inline constexpr const char* kHelpContentsPage = "index1.htm";

/// Opens a help topic ("index23.htm#AdvancedSendingRights") in the program's one help window, which stays beside
/// the given window; an empty topic opens the contents. A missing page is reported as a warning.
void ShowHelpTopic(QWidget* window, const QString& topic);

/// The page of a help context number, which a widget carries in its kHelpContextProperty: the help folder names its
/// pages by these numbers, "index" + the number + ".htm". A number that names no page gives the contents page.
QString HelpContextTopic(int context);

/// The program's one help window, while it is open.
struct HelpWindow {
    QPointer<HelpViewer> Viewer;
};
