// A letter's files (RTF, HTML, text, chosen by the extension), and letters copied and appended with their pictures.
#include "compose/letter_document.h"
#include "tests/support/program_test.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace {

// PNG keeps colours exactly, so a test can recognise a picture by one pixel after it has been
// through files and copies.
QByteArray Png(QColor color, int width = 8, int height = 6)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    // QImage::save needs a device that is already open for writing. The buffer writes straight
    // into data, which is declared first and so outlives it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Pictures in reading order, which the tests rely on when they compare by index. A fragment is a
// run of one format, so two identical pictures side by side would count once; the tests keep
// neighbouring pictures different.
QList<QTextImageFormat> Pictures(const QTextDocument& document)
{
    QList<QTextImageFormat> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures.append(it.fragment().charFormat().toImageFormat());
    return pictures;
}

// A picture may be held as encoded bytes or as a decoded image, depending on how it came into the
// document, so both are accepted. If there is neither, the result is a null image, whose
// pixelColor is an invalid colour, and the comparison fails instead of crashing.
QImage PictureShown(const QTextDocument& document, const QTextImageFormat& format)
{
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(format.name()));
    if (resource.userType() == QMetaType::QByteArray)
        return QImage::fromData(resource.toByteArray());
    return resource.value<QImage>();
}

// The cursor must belong to the letter's body, because the picture is registered as a resource
// there. Without a name, AddLetterPicture chooses one from the bytes it is given.
void InsertPicture(LetterDocument& letter, QTextCursor& cursor, const QByteArray& data, const QString& name = {})
{
    QTextImageFormat format;
    if (name.isEmpty()) {
        format.setName(AddLetterPicture(letter.Body(), data));
    } else {
        // A picture under a name of the editor's own, as a paste or a drop gives it.
        letter.Body().addResource(QTextDocument::ImageResource, QUrl(name), QImage::fromData(data));
        format.setName(name);
    }
    cursor.insertImage(format);
}

class LetterFilesTest : public ProgramTest {
protected:
    /// A letter with a merge field, a picture and header and footer.
    void Fill(LetterDocument& letter)
    {
        QTextCursor cursor(&letter.Body());
        cursor.insertText(QString::fromUtf8("Dear "));
        InsertMergeField(cursor, "%FirstName%");
        cursor.insertText(QString::fromUtf8(", Grüße "));
        // The picture comes last, so the plain text expected in the tests ends with the space
        // before it.
        InsertPicture(letter, cursor, Png(Qt::red));
        QTextCursor(&letter.Header()).insertText("Head");
        QTextCursor(&letter.Footer()).insertText("Foot");
        // A margin other than the default, to show that page settings travel with the RTF.
        letter.Page.MarginLeft = 2000;
    }
};

TEST_F(LetterFilesTest, EachExtensionSavesAndLoadsItsOwnFormat)
{
    LetterDocument letter;
    Fill(letter);
    QString error;

    // Saving also clears the modified flag and records the file name, both checked next.
    ASSERT_TRUE(letter.SaveToFile(Path("letter.rtf"), &error)) << error;
    EXPECT_FALSE(letter.IsModified());
    EXPECT_EQ(letter.FileName, Path("letter.rtf"));
    EXPECT_TRUE(ReadFile(Path("letter.rtf")).startsWith("{\\rtf1"));
    LetterDocument rtf;
    ASSERT_TRUE(rtf.LoadFromFile(Path("letter.rtf"), &error)) << error;
    // The merge field appears by its name, and the picture leaves no character in the plain text.
    EXPECT_EQ(rtf.PlainText(), QString::fromUtf8("Dear %FirstName%, Grüße "));
    EXPECT_EQ(MergeFieldNames(rtf.Body()), QStringList{"%FirstName%"});
    EXPECT_EQ(Pictures(rtf.Body()).size(), 1);
    EXPECT_EQ(rtf.Header().toPlainText(), "Head");
    EXPECT_EQ(rtf.Page.MarginLeft, 2000);
    EXPECT_FALSE(rtf.IsModified());

    ASSERT_TRUE(letter.SaveToFile(Path("letter.txt"), &error)) << error;
    EXPECT_EQ(ReadFile(Path("letter.txt")), QString::fromUtf8("Dear %FirstName%, Grüße ").toUtf8());
    LetterDocument text;
    ASSERT_TRUE(text.LoadFromFile(Path("letter.txt"), &error)) << error;
    EXPECT_EQ(text.PlainText(), QString::fromUtf8("Dear %FirstName%, Grüße "));

    // Text in the older single-byte form, and RTF under another extension, are recognised as well.
    WriteFile("old.txt", "Gr\xfc\xdf"
                         "e");
    // The literal above is split because a hex escape takes in any hex digit that follows it, and
    // "e" is one. Its bytes are not valid UTF-8, so they have to be read one byte to a character.
    ASSERT_TRUE(text.LoadFromFile(Path("old.txt"), &error));
    EXPECT_EQ(text.PlainText(), QString::fromUtf8("Grüße"));
    // The content decides here: neither the extension nor the byte order mark in front may hide
    // the RTF start.
    WriteFile("letter.doc.bak", "\xEF\xBB\xBF{\\rtf1 {\\b rich}}");
    ASSERT_TRUE(text.LoadFromFile(Path("letter.doc.bak"), &error)) << error;
    EXPECT_EQ(text.PlainText(), "rich");

    LetterDocument missing;
    EXPECT_FALSE(missing.LoadFromFile(Path("none.rtf"), &error));
    EXPECT_FALSE(error.isEmpty());
    // Under .rtf, content that is not RTF is an error and does not fall back to plain text. The
    // failed load must leave the text and the file name of the letter alone.
    WriteFile("broken.rtf", "not rich at all");
    QTextCursor(&missing.Body()).insertText("kept");
    EXPECT_FALSE(missing.LoadFromFile(Path("broken.rtf"), &error));
    EXPECT_EQ(missing.PlainText(), "kept");
    EXPECT_TRUE(missing.FileName.isEmpty());
}

TEST_F(LetterFilesTest, HtmlGetsFilesForPicturesWithoutNamesAndReadsThemBack)
{
    LetterDocument letter;
    Fill(letter);
    QTextCursor cursor(&letter.Body());
    // A new cursor stands at the start of the document; without this move the blue picture would
    // come before the red one and the file numbers below would be swapped.
    cursor.movePosition(QTextCursor::End);
    InsertPicture(letter, cursor, Png(Qt::blue, 10, 4), "pasted-picture");
    // A linked picture stays where it is.
    const QString linked = WriteFile("elsewhere/logo.png", Png(Qt::green, 3, 3));
    QTextImageFormat link;
    link.setName(QUrl::fromLocalFile(linked).toString());
    link.setProperty(LetterFormat::ObjectLinkName, linked);
    cursor.insertImage(link);
    // Takes the first name that the export would choose, so numbering has to skip to 2 and leave
    // this file as it is.
    WriteFile("out/page_img1.png", "in the way");

    QString error;
    ASSERT_TRUE(letter.SaveToFile(Path("out/page.html"), &error)) << error;
    EXPECT_EQ(QImage(Path("out/page_img2.png")).pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(QImage(Path("out/page_img3.png")).pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(ReadFile(Path("out/page_img1.png")), "in the way");
    const QString html = QString::fromUtf8(ReadFile(Path("out/page.html")));
    EXPECT_TRUE(html.contains("src=\"page_img2.png\"")) << html;
    EXPECT_TRUE(html.contains("src=\"page_img3.png\"")) << html;
    EXPECT_TRUE(html.contains(linked)) << html;
    // Pictures are stored in the text as this placeholder character, which must become an img tag
    // and not leak into the page.
    EXPECT_FALSE(html.contains(QChar::ObjectReplacementCharacter));
    EXPECT_TRUE(html.contains("%FirstName%"));
    // The pictures keep the names they were given.
    EXPECT_EQ(Pictures(letter.Body())[0].property(LetterFormat::ObjectFileName).toString(), "page_img2.png");
    // A second save reuses the names remembered in the picture formats. If they were lost, the
    // pictures would get new numbers and page_img4.png would appear.
    ASSERT_TRUE(letter.SaveToFile(Path("out/page.html"), &error)) << error;
    EXPECT_FALSE(QFileInfo::exists(Path("out/page_img4.png")));

    // After the move the old folder is gone, so the two relative names can be found only from the
    // page's new place. The linked picture lies outside and is still reached by its full path.
    QDir().rename(Path("out"), Path("moved"));
    LetterDocument read;
    ASSERT_TRUE(read.LoadFromFile(Path("moved/page.html"), &error)) << error;
    const QList<QTextImageFormat> pictures = Pictures(read.Body());
    ASSERT_EQ(pictures.size(), 3);
    EXPECT_EQ(PictureShown(read.Body(), pictures[0]).pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(PictureShown(read.Body(), pictures[1]).pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(PictureShown(read.Body(), pictures[2]).pixelColor(1, 1), QColor(Qt::green));
    // Read from an HTML page, the pictures are the letter's own: its RTF holds them.
    LetterDocument again;
    // Going through RTF leaves no folder to look in, so three pictures here mean that the RTF
    // carries the data, the linked one included.
    ASSERT_TRUE(again.FromRtf(read.ToRtf()));
    EXPECT_EQ(Pictures(again.Body()).size(), 3);
    // A page may name any file as a picture: only pictures are taken in, and so written out again.
    WriteFile("other/secret.txt", "not a picture");
    WriteFile("other/page.html", "<p>x<img src=\"secret.txt\"></p>");
    LetterDocument named;
    // A picture that cannot be taken in does not make the load fail; the page is read without its
    // content.
    ASSERT_TRUE(named.LoadFromFile(Path("other/page.html"), &error)) << error;
    QDir().mkpath(Path("saved"));
    ASSERT_TRUE(named.SaveToFile(Path("saved/page.html"), &error)) << error;
    // A single file proves that the text file was not copied out under a picture's name.
    EXPECT_EQ(QDir(Path("saved")).entryList(QDir::Files), QStringList{"page.html"});
}

// A document holds one resource for each name, so adding the second letter's blue "picture" as it
// stands would also turn the first letter's red one blue. Appending has to give the newcomer a
// name of its own.
TEST_F(LetterFilesTest, AppendingAndCopyingCarryThePictures)
{
    // Two letters whose pictures share a name but not a picture.
    LetterDocument first;
    QTextCursor cursor(&first.Body());
    cursor.insertText("one ");
    InsertPicture(first, cursor, Png(Qt::red), "picture");
    LetterDocument second;
    QTextCursor other(&second.Body());
    other.insertText("two ");
    InsertPicture(second, other, Png(Qt::blue), "picture");
    InsertMergeField(other, "%Name%");
    InsertPicture(second, other, Png(Qt::green));

    first.AppendBody(second);
    // Appended twice, since the second round meets names that the first one has already brought
    // in.
    first.AppendBody(second);
    EXPECT_EQ(first.Body().blockCount(), 3);
    EXPECT_EQ(first.PlainText(), "one \ntwo %Name%\ntwo %Name%");
    EXPECT_EQ(MergeFieldNames(first.Body()), QStringList({"%Name%", "%Name%"}));
    const QList<QTextImageFormat> pictures = Pictures(first.Body());
    ASSERT_EQ(pictures.size(), 5);
    // The first letter's red, then blue and green for each of the two appends.
    const QList<QColor> colours = {Qt::red, Qt::blue, Qt::green, Qt::blue, Qt::green};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(PictureShown(first.Body(), pictures[i]).pixelColor(1, 1), colours[i]) << i;

    LetterDocument copy;
    // Text that must be gone after CopyFrom, which replaces where AppendBody adds.
    QTextCursor(&copy.Body()).insertText("replaced");
    copy.CopyFrom(first);
    EXPECT_EQ(copy.PlainText(), first.PlainText());
    EXPECT_EQ(copy.Page, first.Page);
    const QList<QTextImageFormat> copied = Pictures(copy.Body());
    ASSERT_EQ(copied.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(PictureShown(copy.Body(), copied[i]).pixelColor(1, 1), colours[i]) << i;

    LetterDocument empty;
    empty.AppendBody(second);
    EXPECT_EQ(empty.Body().blockCount(), 1) << "An empty letter takes the other's first paragraph as its own";
}

TEST_F(LetterFilesTest, ALetterIsEmptyWithoutTextPicturesAndFields)
{
    LetterDocument letter;
    EXPECT_TRUE(letter.IsEmpty());
    QTextCursor cursor(&letter.Body());
    cursor.insertText(" \n\t ");
    EXPECT_TRUE(letter.IsEmpty());
    InsertMergeField(cursor, "%FirstName%");
    EXPECT_FALSE(letter.IsEmpty());
    // The merge gives an empty value, so no visible text remains, yet the letter is not empty.
    MergeDocument(letter.Body(), [](const QString&) { return QString(); });
    EXPECT_FALSE(letter.IsEmpty()) << "An emptied field is still a field";
    letter.Clear();
    // Taken again from Body() so that the test does not depend on what Clear did to the old
    // cursor.
    cursor = QTextCursor(&letter.Body());
    InsertPicture(letter, cursor, Png(Qt::red));
    EXPECT_FALSE(letter.IsEmpty());
    // Plain text is empty for a letter that holds just a picture, so it cannot be used to decide
    // whether a letter is empty.
    EXPECT_EQ(letter.PlainText(), "");
}

}  // namespace
