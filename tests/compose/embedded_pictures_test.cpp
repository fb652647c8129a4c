#include "compose/embedded_pictures.h"
#include "compose/picture_names.h"
#include "compose/picture_sending.h"
#include "foundation/errors.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings/sending_settings.h"
#include "tests/support/program_test.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace {

TEST(PictureNames, CleanNamesContentIdsAndAddresses)
{
    const struct {
        const char* name;
        const char* clean;
    } names[] = {{"My Photo #1", "My_Photo_1"},
                 {"Tom & Jerry", "Tom_and_Jerry"},
                 {"a&b", "a_and_b"},
                 {"  +x;;y< ", "x_y"},
                 {"#%*", "image"},
                 {"Café-été", "Café-été"}};
    for (const auto& [name, clean] : names)
        EXPECT_EQ(SanitizePictureName(name), clean) << name;

    EXPECT_EQ(ImageFileNameToContentID("/home/ann/My Photo.jpg"), "My_Photo.jpg");
    EXPECT_EQ(ImageFileNameToContentID("../.././logo.gif"), "logo.gif");
    EXPECT_EQ(FileUrlToPath("FILE:///home/ann/a%20b.png"), "/home/ann/a%20b.png");
    EXPECT_EQ(FileUrlToPath("pics/a.png"), "pics/a.png");
    EXPECT_EQ(PathToFileUrl("/home/ann/a b.png"), "file:///home/ann/a%20b.png");
}

class EmbeddedPicturesTest : public ProgramTest {
protected:
    EmbeddedPicturesTest() { Instance<TImageSettings>().TemporaryImagesFolder = Path("Images"); }

    QString Picture(const QString& path, int width = 20, int height = 10, const char* format = "PNG")
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return WriteFile(path, bytes);
    }
    static QSize SizeOf(const QString& path) { return QImageReader(path).size(); }
    QString TempFolder() const { return Path("Images/"); }
};

TEST_F(EmbeddedPicturesTest, SearchFindsLocalPicturesAndSkipsTokensAddressesAndOtherFiles)
{
    const QString inBase = Picture("msg/logo.png");
    const QString blank = Picture("pics/my photo.png");
    const QString layered = WriteFile("pics/art.psd", QByteArray("8BPS\0\1\0\0\0\0\0\0\0\3", 14));
    const QString tables = Picture("msg/back.gif", 4, 4);
    WriteFile("secret/keys.jpg", "-----BEGIN PRIVATE KEY-----\nMIIE\n");
    WriteFile("secret/notes.txt", "not a picture");

    const QString html = "<body background=back.gif><img src=\"%Field:Photo%\"><img src=\"http://x.org/a.png\">"
                         "<img src=\"logo.png\"><img src=\"file://" +
                         Path("pics/my%20photo.png") +
                         "\">"
                         "<img src=\"cid:z.png\"><img src=\"data:image/png;base64,AAAA\">"
                         "<img src=\"" +
                         Path("secret/keys.jpg") + "\"><table background=\"" + Path("secret/notes.txt") +
                         "\"><td background=\"" + layered + "\"></table>";
    QString source = html;
    QString base = Path("msg");
    QStringList list{"earlier.png"};
    ExtractImageSources(source, base, {}, list);
    EXPECT_EQ(base, Path("msg/"));
    EXPECT_EQ(source, html);
    EXPECT_EQ(list, QStringList({"earlier.png", inBase, blank, tables, layered}));

    ExtractImageSources(source, base, {.Rewrite = true, .ClearList = true}, list);
    EXPECT_EQ(list.size(), 4);
    EXPECT_TRUE(source.contains("<img src=\"" + inBase + "\">")) << source;
    EXPECT_TRUE(source.contains("<img src=\"" + blank + "\">")) << source;
}

TEST_F(EmbeddedPicturesTest, MissingPictureIsAskedForOnlyWhenAllowed)
{
    const QString found = Picture("elsewhere/found.png");
    const QString other = Picture("msg/other.png");
    const QString html = R"(<img src="gone.png"><img src="lost.png"><img src="other.png">)";
    QString source = html;
    QString base = Path("msg/");
    QStringList list;
    ExtractImageSources(source, base, {.AskForMissing = false}, list);
    EXPECT_EQ(list, QStringList{other});

    // Yes and a chosen file: it counts, and its folder becomes the base; Cancel ends the search.
    list.clear();
    prompts.Expect("gone.png, cannot be located", Answer::Yes);
    prompts.ExpectChoice("Insert Image", found);
    prompts.Expect("lost.png, cannot be located", Answer::Cancel);
    ExtractImageSources(source, base, {.AskForMissing = true}, list);
    EXPECT_EQ(list, QStringList{found});
    EXPECT_EQ(prompts.OpenedIn, Path("msg/gone.png")) << "the dialog starts in the base folder with the name";
    EXPECT_EQ(base, Path("elsewhere/"));
}

TEST_F(EmbeddedPicturesTest, InsertCopiesUnderCleanNameAndAsksForASecondOfTheSameName)
{
    const QString odd = Picture("pics/My Photo #2.png");
    EmbeddedPictures pictures;
    int changes = 0;
    QStringList originals;
    pictures.OnChanged = [&](const QString&) { ++changes; };
    pictures.OnReplaced = [&](const QString& original, const QString&) { originals.append(original); };

    const auto first = pictures.InsertPicture(odd, Path("msg/"));
    ASSERT_TRUE(first.Inserted);
    EXPECT_EQ(first.LocalPath, TempFolder() + "My_Photo_2.png");
    EXPECT_TRUE(QFileInfo::exists(first.LocalPath));
    EXPECT_EQ(first.Source, first.LocalPath);
    EXPECT_EQ(pictures.InsertPicture(first.LocalPath, TempFolder()).Source, "My_Photo_2.png");

    const QString sameName = Picture("other/My_Photo_2.png");
    prompts.Expect("identical filename (My_Photo_2.png)", Answer::No);
    EXPECT_FALSE(pictures.InsertPicture(sameName, Path("msg/")).Inserted);
    prompts.Expect("identical filename (My_Photo_2.png)", Answer::Yes);
    EXPECT_TRUE(pictures.InsertPicture(sameName, Path("msg/")).Inserted);
    EXPECT_EQ(pictures.EmbeddedImages, QStringList({first.LocalPath, first.LocalPath, sameName}));
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(originals, QStringList({odd, first.LocalPath, sameName}));

    // Add leaves listed pictures and addresses alone.
    EXPECT_FALSE(pictures.AddEmbeddedPicture(sameName, {}).Inserted);
    EXPECT_FALSE(pictures.AddEmbeddedPicture("https://x.org/a.png", {}).Inserted);
}

TEST_F(EmbeddedPicturesTest, UnsupportedFormatsBecomeJpegs)
{
    const QString tiff = Picture("pics/scan.tiff", 30, 20, "TIFF");
    EmbeddedPictures pictures;
    const auto inserted = pictures.InsertPicture(tiff, {});
    EXPECT_EQ(inserted.LocalPath, TempFolder() + "scan.jpg");
    EXPECT_EQ(SizeOf(inserted.LocalPath), QSize(30, 20));

    // A picture picked for a background or a table is prepared the same way.
    QString folder = Path("nowhere");
    prompts.ExpectChoice("Insert Image", tiff);
    EXPECT_EQ(PickPictureForHTML(folder, false), TempFolder() + "scan_2.jpg");
    EXPECT_EQ(folder, Path("pics/"));

    // Without conversion, or when every picture is copied instead.
    Instance<TImageSettings>().ConvertUnsupportedImages = false;
    EXPECT_EQ(PreparePictureForHTML(tiff, false), tiff);
    Instance<TImageSettings>().CopyAllImages = true;
    EXPECT_EQ(PreparePictureForHTML(tiff, true), TempFolder() + "Automated/scan.tiff");
    EXPECT_EQ(PreparePictureForHTML(TempFolder() + "Automated/scan.tiff", true), TempFolder() + "Automated/scan.tiff");
}

TEST_F(EmbeddedPicturesTest, BitmapStaysAtInsertionAndShrinksToItsShownSizeAtCompression)
{
    const QString bitmap = Picture("pics/chart.bmp", 300, 200, "BMP");
    EmbeddedPictures pictures;
    ASSERT_EQ(pictures.InsertPicture(bitmap, {}).LocalPath, bitmap);

    QList<ShownPicture> shown{{.Source = "file://" + bitmap, .Width = 150, .Height = 100}};
    ASSERT_TRUE(pictures.CompressPictures(shown, false));
    EXPECT_EQ(shown[0].Source, TempFolder() + "chart.jpg");
    EXPECT_EQ(SizeOf(shown[0].Source), QSize(150, 100));
    EXPECT_EQ(pictures.EmbeddedImages, QStringList{shown[0].Source});
    EXPECT_FALSE(pictures.NeedsSearch);
}

TEST_F(EmbeddedPicturesTest, CompressionShrinksOnlyPicturesWellOverTheirShownSize)
{
    const QString large = Picture("pics/large.png", 1600, 1200);
    const struct {
        int width;
        int height;
        bool force;
        QSize expected;
    } cases[] = {{400, 300, true, {400, 300}},
                 {1200, 300, true, {1600, 1200}},
                 {400, 300, false, {1600, 1200}},
                 {8, 8, true, {1600, 1200}}};
    for (const auto& [width, height, force, expected] : cases) {
        EmbeddedPictures pictures;
        QList<ShownPicture> shown{{.Source = large, .Width = width, .Height = height}};
        pictures.CompressPictures(shown, force);
        EXPECT_EQ(SizeOf(shown[0].Source), expected) << width << "x" << height;
        EXPECT_TRUE(pictures.NeedsSearch);
    }
    Instance<TImageSettings>().ResizeLargeImages = true;
    EmbeddedPictures pictures;
    EXPECT_EQ(SizeOf(pictures.ParseImageFound(large, 400, 300, false)), QSize(400, 300));

    // A picture that cannot be loaded stays as it is.
    const QString broken = WriteFile("pics/broken.bmp", "BM garbage");
    EXPECT_EQ(pictures.ParseImageFound(broken, 40, 30, true), broken);
    EXPECT_THROW(ResizePictureForHTML(broken, 40, 30, false, false), EError);
}

TEST_F(EmbeddedPicturesTest, KeepUsedDropsPicturesTheBodyNoLongerUses)
{
    const QString background = Picture("msg/paper.png");
    const QString notPicture = WriteFile("msg/paper.txt", "text");
    EmbeddedPictures pictures;
    pictures.EmbeddedImages = {"/p/b b.png", "/p/gone.png", "/p/a&b c.png", "/p/a.png", "/p/a.png"};
    const QString body = R"(<img src="a.png"><img src="b%20b.png"><img src="a&amp;b%20c.png">)";
    pictures.GetTrueAttachmentsList(body, background);
    EXPECT_EQ(pictures.EmbeddedImages, QStringList({"/p/a&b c.png", "/p/a.png", "/p/b b.png", background}));

    // A background that is not a picture is not sent.
    pictures.EmbeddedImages.clear();
    pictures.GetTrueAttachmentsList(body, notPicture);
    EXPECT_TRUE(pictures.EmbeddedImages.isEmpty());

    pictures.EmbeddedImages = {"/p/a.png"};
    pictures.GetTrueAttachmentsList(body, {}, false);
    EXPECT_TRUE(pictures.EmbeddedImages.isEmpty());
}

TEST_F(EmbeddedPicturesTest, BodiesGoOutWithContentIdsAndOneOutlookBackground)
{
    const QString html = R"(<html><body background="/home/ann/my paper.jpg"><img src="/p/a b.png"></body></html>)";
    EXPECT_EQ(SetHTMLImageSources(html, false),
              R"(<html><body background="my paper.jpg"><img src="a b.png"></body></html>)");
    EXPECT_EQ(SetHTMLImageSources(html, true),
              R"(<html><body background="cid:my_paper.jpg"><img src="cid:a_b.png"></body></html>)");

    Instance<TSendingSettings>().UseOutlookTextureBackgrounds = true;
    const QString once = SetHTMLImageSources(html, true);
    EXPECT_TRUE(once.startsWith(R"(<html xmlns:v="urn:schemas-microsoft-com:vml">)")) << once;
    EXPECT_EQ(once.count("cid:my_paper.jpg"), 4) << once;
    EXPECT_EQ(once.count("v:background"), 2) << once;
    EXPECT_EQ(SetHTMLImageSources(once, true), once);
    EXPECT_EQ(AddVmlBackground(html).count("cid:my_paper.jpg"), 3);
    EXPECT_EQ(AddVmlBackground("<p>no background</p>"), "<p>no background</p>");

    EXPECT_EQ(EmbeddedPictureMarkers({"/p/a b.png"}), QStringList{MakeCidMarker("/p/a b.png", true, u"a_b.png")});
    QString read = R"(<img src="cid:image001.png@01D"><img src="CID:image001.png@01D">)";
    NormalizeEmbeddedCIDMessages(read, {"plain.txt", MakeCidMarker("/t/image001.png", true, u"image001.png@01D")});
    EXPECT_EQ(read, R"(<img src="/t/image001.png"><img src="/t/image001.png">)");
}

TEST_F(EmbeddedPicturesTest, PastedPicturesAndOfficeFragments)
{
    QImage image(5, 5, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QString saved = SavePastedPicture(image, false);
    EXPECT_TRUE(QFileInfo(saved).fileName().startsWith("image")) << saved;
    EXPECT_EQ(QImageReader(saved).format(), "jpeg");
    EXPECT_EQ(QImage(saved).pixelColor(2, 2).lightness(), 255);

    // The offsets count bytes, and the fragment holds a letter of two.
    const QByteArray page = "<html><body>x<!--StartFragment-->\xC3\xA9<b>y</b><!--EndFragment--></body></html>";
    const QByteArray header = "Version:0.9\r\nStartFragment:0000000000\r\nEndFragment:0000000000\r\n";
    const qsizetype from = header.size() + page.indexOf("-->") + 3, to = header.size() + page.indexOf("<!--End");
    const QString clipboard = QString::fromUtf8(header + page)
                                  .replace(27, 10, QString::number(from).rightJustified(10, u'0'))
                                  .replace(51, 10, QString::number(to).rightJustified(10, u'0'));
    EXPECT_EQ(ClipboardHtmlFragment(clipboard), "é<b>y</b>");
    EXPECT_EQ(ClipboardHtmlFragment("<p>plain</p>"), "<p>plain</p>");

    EXPECT_EQ(ConvertOfficePictureTags(R"(<v:shape><v:imagedata src="file:///pics/my%20image001.png" o:title=""/>)"),
              R"(<v:shape><img src="/pics/my image001.png" o:title=""/>)");
    EXPECT_FALSE(ConvertOfficePictureTags("<img src=\"a.png\">"));

    QString last;
    prompts.ExpectChoice("Insert Web Image", QString("http://"));
    EXPECT_FALSE(PromptForWebPicture(last));
    prompts.ExpectChoice("Insert Web Image", QString("https://x.org/a.png"));
    EXPECT_EQ(PromptForWebPicture(last), "https://x.org/a.png");
    EXPECT_EQ(last, "https://x.org/a.png");
}

}  // namespace
