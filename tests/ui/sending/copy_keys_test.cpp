// The copy key of the main window, with the program's own pages: the sending tasks, the statistics and the home
// page's chart each put what they show on the clipboard.

#include "app/connect_layers.h"
#include "tests/ui/sending/task_windows_fixture.h"
#include "ui/connect_windows.h"
#include "ui/controls/data_grid.h"
#include "ui/main/display_modes.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>

namespace {

class CopyKeysTest : public TaskWindowTest {
protected:
    CopyKeysTest()
    {
        ConnectLayers();
        ConnectWindows();
        Provide<Prompts, ScriptedPrompts>();
    }

    /// Ctrl+C away from any edit box, as on the page's grid or chart.
    static void PressCopy(MainWindow& window)
    {
        QApplication::clipboard()->clear();
        window.setFocus();
        QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    }

    static bool ClipboardHoldsAPicture()
    {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data && data->hasImage() && !qvariant_cast<QImage>(data->imageData()).isNull();
    }
};

TEST_F(CopyKeysTest, TheTasksCopyTheirRecipientsAndTheChartsTheirPictures)
{
    AddTask({.Name = "Spring news", .Status = 1, .Total = 80});
    MainWindow window;
    window.resize(1100, 750);
    WindowDriver driver(window);

    window.Display().ShowDisplayMode(dmOutbox);
    ASSERT_NE(window.Embedded().SendingTasksWidget(), nullptr);
    auto& tasks = driver.Find<DataGrid>("dxgSendTasks");
    ASSERT_EQ(tasks.RowCount(), 1);
    tasks.SetFocusedRow(0);
    tasks.SelectRow(0);
    PressCopy(window);
    EXPECT_EQ(QApplication::clipboard()->text(), "Newsletter");

    window.Display().ShowDisplayMode(dmGroupActivityGraph);
    ASSERT_NE(window.Embedded().StatisticsWidget(), nullptr);
    PressCopy(window);
    EXPECT_TRUE(ClipboardHoldsAPicture()) << "the statistics chart";

    window.Display().ShowDisplayMode(dmHome);
    PressCopy(window);
    EXPECT_TRUE(ClipboardHoldsAPicture()) << "the information chart";
    driver.SaveScreenshot(Screenshot("home-copied.png"));
}

}  // namespace
