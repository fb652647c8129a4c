#include "tests/ui/support/window_test.h"
#include "ui/editor/html_control.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

class HtmlControlTest : public ProgramTest {
protected:
    HtmlControl control;

    HtmlControlTest()
    {
        control.resize(700, 500);
        control.show();
    }

    /// Loads the document and waits until the mirror holds it.
    void Load(const QString& html, const QString& baseFolder = {})
    {
        QSignalSpy ready(&control, &HtmlControl::DocumentReady);
        control.LoadHtml(html, baseFolder);
        ASSERT_TRUE(control.WaitForMirror());
        ASSERT_TRUE(control.IsDocumentReady());
        ASSERT_TRUE(ready.count() == 1 || ready.wait(5000));
    }

    /// The widget that takes the document's keys and clicks.
    QWidget& Input()
    {
        QWidget* proxy = control.findChild<QWidget*>(QStringLiteral("HtmlView"))->focusProxy();
        EXPECT_NE(proxy, nullptr);
        return proxy ? *proxy : control;
    }

    /// A picture file of one colour.
    QString Picture(const QString& name, QColor color, int width = 40, int height = 30)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        const QString path = Path(name);
        image.save(path);
        return path;
    }

    static bool Shows(const QImage& image, QColor color)
    {
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                if (image.pixelColor(x, y) == color)
                    return true;
        return false;
    }

    QString Screenshots() const { return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()); }
};

TEST_F(HtmlControlTest, LoadsADocumentAndMirrorsItsSourceTextAndState)
{
    QSignalSpy created(&control, &HtmlControl::Created);
    QSignalSpy changed(&control, &HtmlControl::Changed);
    EXPECT_FALSE(control.IsCreated());
    Load("<!DOCTYPE html><html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"
         "<title>News</title></head><body><p>Hello  <b>dear</b>\n  reader</p><p>Bye</p></body></html>");
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(control.Title(), "News");
    EXPECT_EQ(control.CharSet(), "iso-8859-1");
    EXPECT_EQ(control.BodyText(), "Hello dear reader\nBye");
    EXPECT_TRUE(control.Source().startsWith("<!DOCTYPE html>\n<html><head>"));
    EXPECT_TRUE(control.Source().contains("<p>Hello  <b>dear</b>\n  reader</p>"));
    EXPECT_EQ(changed.count(), 0) << "loading is no change";
}

TEST_F(HtmlControlTest, CaretOffsetsCountTheBodyText)
{
    Load("<p>Hello  world</p><p>Second <i>line</i></p>");
    control.SetCaretPosition(6);
    control.InsertText("big ");
    EXPECT_EQ(control.BodyText(), "Hello big world\nSecond line");
    EXPECT_EQ(control.Selection().CaretPosition, 10);

    control.SelectTextRange(16, 11);
    EXPECT_EQ(control.Selection().SelectedText, "Second line");
    EXPECT_TRUE(control.Selection().HasSelection);

    control.SetCaretPosition(9999);
    EXPECT_EQ(control.Selection().CaretPosition, control.BodyText().size());
}

}  // namespace
