#include "tests/ui/support/window_test.h"
#include "ui/editor/view_message_header.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>

namespace {

class ViewMessageHeaderTest : public ProgramTest {
protected:
    QString Screenshot(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        return (folder.isEmpty() ? Path() : folder + '/') + name;
    }
};

}  // namespace

TEST_F(ViewMessageHeaderTest, ShowsTheCountAsTheUserReadsIt)
{
    TfraViewMessageHeader header;
    const struct {
        int count;
        QString shown;
    } cases[] = {{-1, "Unknown"}, {0, "0"}, {12345, QLocale().toString(12345)}, {1000000, QLocale().toString(1000000)}};
    for (const auto& [count, shown] : cases) {
        header.SetRecipientCount(count);
        EXPECT_EQ(header.GetRecipientCount(), shown) << count;
    }
    EXPECT_NE(QLocale().toString(12345), "12345") << "the test locale writes no thousands separator";
}

TEST_F(ViewMessageHeaderTest, TheRecipientsTakeTheCountsPlaceAndTheFrameEndsBelowTheLastRow)
{
    QWidget window;
    window.resize(640, 200);
    auto* header = new TfraViewMessageHeader(&window);
    header->setGeometry(10, 10, 620, header->sizeHint().height());
    header->SetDate(kTestTime);
    header->SetSender("Newsletter Team <news@example.org>");
    header->SetRecipients("Members (News, Offers)");
    header->SetRecipientCount(12345);
    header->SetSubject("Spring offers");
    WindowDriver driver(window);
    EXPECT_EQ(header->GetDate(), QLocale().toString(kTestTime.Time(), QLocale::ShortFormat) + " today");
    EXPECT_EQ(header->GetSender(), "Newsletter Team <news@example.org>");

    const auto& sender = driver.Find<QLineEdit>("edtSender");
    const auto& date = driver.Find<QLineEdit>("edtDate");
    const auto& dateLabel = driver.Find<QLabel>("lblDate");
    const auto& recipients = driver.Find<QLineEdit>("edtRecipients");
    const auto& count = driver.Find<QLineEdit>("edtCount");
    const auto& subject = driver.Find<QLineEdit>("edtSubject");
    EXPECT_EQ(subject.geometry().right(), header->rect().right());
    EXPECT_EQ(date.geometry().right(), subject.geometry().right());
    EXPECT_EQ(dateLabel.geometry().right() + 1 + 6, date.geometry().left());
    EXPECT_LT(sender.geometry().right(), dateLabel.geometry().left());
    EXPECT_EQ(count.geometry().left(), date.geometry().left());
    EXPECT_EQ(recipients.geometry().width(), sender.geometry().width());
    EXPECT_EQ(header->sizeHint().height(), subject.geometry().bottom() + 1 + 7);
    driver.SaveScreenshot(Screenshot("view_message_header.png"));

    header->ShowCount(false);
    header->ShowSubject(false);
    header->resize(620, header->sizeHint().height());
    driver.WaitFor([&] { return !count.isVisible() && recipients.geometry().right() == date.geometry().right(); },
                   "the recipients to take the whole width");
    EXPECT_FALSE(subject.isVisible());
    EXPECT_EQ(header->sizeHint().height(), recipients.geometry().bottom() + 1 + 7);
}
