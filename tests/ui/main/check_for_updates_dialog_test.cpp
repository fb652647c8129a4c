#include "platform/desktop.h"
#include "tests/ui/support/window_test.h"
#include "ui/main/check_for_updates_dialog.h"

#include <QComboBox>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

namespace {

class RecordingOpener : public DesktopOpener {
public:
    bool Open(const QUrl& url) override
    {
        Opened.append(url.toString());
        return true;
    }
    QStringList Opened;
};

using CheckForUpdatesDialogTest = ProgramTest;

TEST_F(CheckForUpdatesDialogTest, ShowsThePageAtItsSizeWithoutRunningOrLoadingAnything)
{
    auto& desktop = Provide<DesktopOpener, RecordingOpener>();
    const QString picture =
        WriteFile("secret.png", QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8"
                                                       "BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="));
    const QString page = "<html><head><script>document.write('SCRIPT RAN')</script></head><body>"
                         "<h2>UPDATE_AVAILABLE</h2><p>Version 2 is out.</p><img src=\"file://" +
                         picture + "\"><p><a href=\"https://example.com/download\">Download</a> <a href=\"file://" +
                         picture + "\">Local</a></p><!-- DESIGN_WIDTH: 520 DESIGN_HEIGHT: 300 --></body></html>";
    TdlgVtCheckForUpdates dialog;
    dialog.SetFrequency(30);
    dialog.ShowPage(page);
    WindowDriver window(dialog);
    EXPECT_EQ(dialog.webCheckForUpdates->width(), 520);
    EXPECT_EQ(dialog.webCheckForUpdates->height(), 300);
    EXPECT_EQ(window.Find<QComboBox>("cmbCheckFrequency").currentText(), "Monthly");
    SaveScreenshot(dialog, qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + "/check-for-updates.png");

    const QString text = dialog.webCheckForUpdates->toPlainText();
    EXPECT_TRUE(text.contains("Version 2 is out.")) << text;
    EXPECT_FALSE(text.contains("SCRIPT RAN")) << "a script is neither run nor shown";
    EXPECT_TRUE(dialog.webCheckForUpdates->document()
                    ->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture))
                    .toByteArray()
                    .isEmpty())
        << "no local file reaches the page";

    for (const QUrl& link : {QUrl("https://example.com/download"), QUrl::fromLocalFile(picture)})
        Q_EMIT dialog.webCheckForUpdates->anchorClicked(link);
    EXPECT_EQ(desktop.Opened, QStringList{"https://example.com/download"}) << "only web links go to the browser";
    EXPECT_EQ(dialog.webCheckForUpdates->toPlainText(), text) << "a link never replaces the page";
}

TEST_F(CheckForUpdatesDialogTest, GivesTheFrequencyChosenInTheList)
{
    const ExpectedDialog dialog([](WindowDriver& box) {
        EXPECT_EQ(box.Window().windowTitle(), "Check for Updates");
        EXPECT_EQ(box.Find<QComboBox>("cmbCheckFrequency").currentText(), "Weekly");
        box.Pick("cmbCheckFrequency", "Never");
        box.Click("btnlater");
    });
    UpdateCheckWindows windows;
    EXPECT_EQ(windows.ShowUpdateDialog("<p>UPDATE_AVAILABLE</p>", 7), 0);
}

}  // namespace
