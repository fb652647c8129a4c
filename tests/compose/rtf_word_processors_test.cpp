// RTF as other word processors write it: by a real office suite, run headless at test time on a page made here, and
// in the shape that a Windows word-processor component wrote into earlier rows of the sent-mail table.
#include "compose/letter_document.h"
#include "compose/rtf_format.h"
#include "tests/support/program_test.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

namespace {

QByteArray Png(QColor color, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

QSet<QString> FontFamilies(const QTextDocument& document)
{
    QSet<QString> families;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (!it.fragment().text().trimmed().isEmpty())
                for (const QString& family : it.fragment().charFormat().fontFamilies().toStringList())
                    families.insert(family);
    return families;
}

QList<QTextImageFormat> Pictures(const QTextDocument& document)
{
    QList<QTextImageFormat> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures.append(it.fragment().charFormat().toImageFormat());
    return pictures;
}

QTextTable* FirstTable(const QTextDocument& document)
{
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    return nullptr;
}

QString CellText(QTextTable& table, int row, int column)
{
    QTextCursor cursor = table.cellAt(row, column).firstCursorPosition();
    cursor.setPosition(table.cellAt(row, column).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

class WordProcessorFilesTest : public ProgramTest {
protected:
    /// Has the office suite convert the file into the folder "converted", with a profile of its own; the path of
    /// what it wrote, empty when it wrote nothing.
    QString Convert(const QString& file, const QString& to, const QStringList& options = {})
    {
        const QString office = QStandardPaths::findExecutable("soffice");
        if (office.isEmpty()) {
            ADD_FAILURE() << "The office suite (soffice) is not installed";
            return {};
        }
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", Path("office-home"));
        process.setProcessEnvironment(environment);
        QDir().mkpath(Path("office-home"));
        process.start(office,
                      QStringList{"--headless", "--norestore",
                                  "-env:UserInstallation=" + QUrl::fromLocalFile(Path("office-profile")).toString()} +
                          options + QStringList{"--convert-to", to, "--outdir", Path("converted"), file});
        if (!process.waitForFinished(180'000 * kTimeOutScale)) {
            process.kill();
            process.waitForFinished();
        }
        const QString output = QString::fromLocal8Bit(process.readAll());
        const QString written = Path("converted/") + QFileInfo(file).completeBaseName() + '.' + to.section(':', 0, 0);
        EXPECT_TRUE(QFileInfo(written).isFile()) << output.toStdString();
        return QFileInfo(written).isFile() ? written : QString();
    }

    QString Page()
    {
        WriteFile("page/photo.png", Png(QColor(0, 128, 255), 40, 30));
        return WriteFile("page/letter.html", QString::fromUtf8(R"(<html><body>
<p><font face="Liberation Serif" size="5"><b>Dear Anna,</b></font></p>
<p align="center"><font face="Liberation Mono">Centred in mono, Größe €</font></p>
<table border="1"><tr><td>Name</td><td>City</td></tr><tr><td>Anna</td><td>Paris</td></tr></table>
<p>A picture: <img src="photo.png" width="40" height="30"></p>
</body></html>)")
                                                 .toUtf8());
    }

    void ExpectTheLetter(const LetterDocument& letter)
    {
        const QString text = letter.PlainText();
        EXPECT_TRUE(text.contains("Dear Anna,")) << text;
        EXPECT_TRUE(text.contains(QString::fromUtf8("Centred in mono, Größe €"))) << text;
        const QSet<QString> families = FontFamilies(letter.Body());
        EXPECT_TRUE(families.contains("Liberation Serif")) << QStringList(families.values()).join(", ");
        EXPECT_TRUE(families.contains("Liberation Mono")) << QStringList(families.values()).join(", ");
        QTextTable* table = FirstTable(letter.Body());
        ASSERT_NE(table, nullptr) << letter.Body().toHtml();
        EXPECT_EQ(table->rows(), 2);
        EXPECT_EQ(table->columns(), 2);
        EXPECT_EQ(CellText(*table, 0, 0), "Name");
        EXPECT_EQ(CellText(*table, 1, 1), "Paris");
        const QList<QTextImageFormat> pictures = Pictures(letter.Body());
        ASSERT_EQ(pictures.size(), 1);
        const QImage picture = QImage::fromData(
            letter.Body().resource(QTextDocument::ImageResource, QUrl(pictures[0].name())).toByteArray());
        EXPECT_EQ(picture.size(), QSize(40, 30));
        EXPECT_EQ(picture.pixelColor(5, 5), QColor(0, 128, 255));
        EXPECT_NEAR(pictures[0].width(), 40, 1);
    }
};

TEST_F(WordProcessorFilesTest, ThePageAsTheOfficeSuiteWritesItInRtfOpensWithTextFontsTableAndPicture)
{
    const QString rtf = Convert(Page(), "rtf:Rich Text Format", {"--infilter=HTML (StarWriter)"});
    ASSERT_FALSE(rtf.isEmpty());
    LetterDocument letter;
    QString error;
    ASSERT_TRUE(letter.LoadFromFile(rtf, &error)) << error;
    ExpectTheLetter(letter);
}

TEST_F(WordProcessorFilesTest, AWordDocumentConvertedToRtfByTheOfficeSuiteOpensWithTextFontsTableAndPicture)
{
    const QString docx = Convert(Page(), "docx:MS Word 2007 XML", {"--infilter=HTML (StarWriter)"});
    ASSERT_FALSE(docx.isEmpty());
    QFile::rename(docx, Path("word.docx"));
    const QString rtf = Convert(Path("word.docx"), "rtf:Rich Text Format");
    ASSERT_FALSE(rtf.isEmpty());
    LetterDocument letter;
    QString error;
    ASSERT_TRUE(letter.LoadFromFile(rtf, &error)) << error;
    ExpectTheLetter(letter);
}

TEST_F(WordProcessorFilesTest, TheOfficeSuiteReadsOurLettersWithTheirMergeFieldsTablesAndPictures)
{
    LetterDocument letter;
    QTextCursor cursor(&letter.Body());
    QTextCharFormat serif;
    serif.setFontFamilies({"Liberation Serif"});
    serif.setFontPointSize(12);
    cursor.insertText("Dear ", serif);
    InsertMergeField(cursor, "%FirstName%");
    cursor.insertText(" ", serif);
    InsertMergeField(cursor, "%LastName%");
    cursor.insertText(", welcome.", serif);
    QTextTable* table = cursor.insertTable(2, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText("Name", serif);
    table->cellAt(1, 1).firstCursorPosition().insertText("Paris", serif);
    cursor.movePosition(QTextCursor::End);
    QTextImageFormat picture;
    picture.setName(AddLetterPicture(letter.Body(), Png(QColor(0, 128, 255), 40, 30)));
    picture.setWidth(40);
    picture.setHeight(30);
    cursor.insertImage(picture);
    QString error;
    ASSERT_TRUE(letter.SaveToFile(Path("fields.rtf"), &error)) << error;

    const QString back = Convert(Path("fields.rtf"), "rtf:Rich Text Format");
    ASSERT_FALSE(back.isEmpty());
    LetterDocument read;
    ASSERT_TRUE(read.LoadFromFile(back, &error)) << error;
    EXPECT_EQ(MergeFieldNames(read.Body()), QStringList({"%FirstName%", "%LastName%"}));
    EXPECT_TRUE(read.PlainText().startsWith("Dear %FirstName% %LastName%, welcome.")) << read.PlainText();
    EXPECT_TRUE(FontFamilies(read.Body()).contains("Liberation Serif"));
    QTextTable* readTable = FirstTable(read.Body());
    ASSERT_NE(readTable, nullptr);
    EXPECT_EQ(CellText(*readTable, 0, 0), "Name");
    EXPECT_EQ(CellText(*readTable, 1, 1), "Paris");
    const QList<QTextImageFormat> pictures = Pictures(read.Body());
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(
        QImage::fromData(read.Body().resource(QTextDocument::ImageResource, QUrl(pictures[0].name())).toByteArray())
            .size(),
        QSize(40, 30));
}

// The shape of the RTF that earlier rows of the sent-mail table hold: what a Windows word-processor component wrote,
// with its font, colour and style tables, page, header and footer, merge fields, a table and section and page breaks.
constexpr char kStoredLetter[] = R"({\rtf1\ansi\ansicpg1252\deff0\deflang1033
{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman\fcharset0 Times New Roman;}{\f2\fswiss\fcharset204 Arial Cyr;}{\f3\fnil\fcharset2 Symbol;}}
{\colortbl;\red0\green0\blue0;\red255\green0\blue0;\red0\green0\blue255;}
{\stylesheet{\s0\f0\fs20 Normal;}{\s1\sb240\sa60\keepn\b\f0\fs32 Heading 1;}{\*\cs10 Default Paragraph Font;}}
\paperw11906\paperh16838\margl1134\margr1134\margt1417\margb1134\headery567\footery567
\sectd
{\header \pard\plain\qr\f0\fs16 Quorvane Club \bullet  Newsletter\par}
{\footer \pard\plain\qc\f0\fs16 Page {\field{\*\fldinst PAGE}{\fldrslt 1}}\par}
\pard\plain\s1\sb240\sa60\keepn\b\f0\fs32 Letter to {\field{\*\fldinst MERGEFIELD %FirstName%}{\fldrslt %FirstName%}}\par
\pard\plain\s0\f0\fs20 Dear {\field{\*\fldinst{ MERGEFIELD "%FirstName%" }}{\fldrslt{\cf2 Anna}}} {\field{\*\fldinst MERGEFIELD %LastName% \\* MERGEFORMAT}{\fldrslt %LastName%}},\par
\pard\plain\s0\qj\li720\ri360\f1\fs24 Caf\'e9 cr\'e8me \'80 5 \endash  {\f2 \'cf\'f0\'e8\'e2\'e5\'f2} {\i\cf3 blue}\tab {\b bold}\line second line\par
\pard\plain\s0\f0\fs20{\field{\*\fldinst MERGEFIELD %Address%}{\fldrslt }}\par
\trowd\trgaph108\trleft0\clbrdrt\brdrs\brdrw10\cellx2000\clbrdrt\brdrs\brdrw10\cellx4000
\pard\plain\intbl\f0\fs20 Item\cell Price\cell\row
\trowd\trgaph108\trleft0\clbrdrt\brdrs\brdrw10\cellx2000\clbrdrt\brdrs\brdrw10\cellx4000
\pard\plain\intbl\f0\fs20 Tea\cell 2,50\cell\row
\trowd\trgaph108\trleft0\clvmgf\cellx2000\clbrdrt\brdrs\brdrw10\cellx4000
\pard\plain\intbl\f0\fs20 Down\cell One\cell\row
\trowd\trgaph108\trleft0\clvmrg\cellx2000\clbrdrt\brdrs\brdrw10\cellx4000
\pard\plain\intbl\f0\fs20 \cell Two\cell\row
\pard\plain\s0\f0\fs20 After the table.\par
\sect\sectd\pard\plain\s0\f0\fs20 Second section.\page Third page.\par
})";

TEST_F(WordProcessorFilesTest, ALetterAsEarlierRowsOfTheSentMailTableHoldItIsRead)
{
    LetterDocument letter;
    QString error;
    ASSERT_TRUE(letter.FromRtf(QString::fromLatin1(kStoredLetter), &error)) << error;
    EXPECT_EQ(letter.Page, (LetterPageSetup{.PaperWidth = 11906,
                                            .PaperHeight = 16838,
                                            .MarginLeft = 1134,
                                            .MarginRight = 1134,
                                            .MarginTop = 1417,
                                            .MarginBottom = 1134,
                                            .HeaderDistance = 567,
                                            .FooterDistance = 567}));
    EXPECT_EQ(letter.Header().toPlainText(), QString::fromUtf8("Quorvane Club \u2022 Newsletter"));
    EXPECT_EQ(letter.Footer().toPlainText(), "Page 1");
    EXPECT_EQ(MergeFieldNames(letter.Body()), QStringList({"%FirstName%", "%FirstName%", "%LastName%", "%Address%"}));

    const QString text = letter.PlainText();
    EXPECT_TRUE(text.startsWith("Letter to %FirstName%\nDear Anna %LastName%,\n")) << text;
    EXPECT_TRUE(text.contains(QString::fromUtf8("Café crème € 5 \u2013 Привет blue\tbold\nsecond line"))) << text;
    EXPECT_EQ(letter.Body().findBlockByNumber(2).text().count(QChar::LineSeparator), 1) << "\\line breaks the line";
    EXPECT_TRUE(text.contains("After the table.\nSecond section.\nThird page.")) << text;

    const QTextBlock heading = letter.Body().begin();
    EXPECT_EQ(heading.blockFormat().property(LetterFormat::StyleName).toString(), "Heading 1");
    EXPECT_EQ(heading.begin().fragment().charFormat().fontPointSize(), 16);
    QTextBlock body = heading.next().next();
    EXPECT_EQ(body.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    EXPECT_EQ(body.blockFormat().leftMargin(), 720 / LetterFormat::TwipsPerPixel);
    EXPECT_EQ(body.blockFormat().property(LetterFormat::StyleName).toString(), "Normal");

    QTextTable* table = FirstTable(letter.Body());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 4);
    EXPECT_EQ(table->columns(), 2);
    EXPECT_EQ(table->cellAt(3, 0).row(), 2) << "The first column's last two cells are merged";
    EXPECT_EQ(CellText(*table, 1, 0), "Tea");
    EXPECT_EQ(CellText(*table, 1, 1), "2,50");
    EXPECT_EQ(table->format().columnWidthConstraints().value(1).rawValue(), 2000 / LetterFormat::TwipsPerPixel);

    // The section and the page break each start a new page.
    int breaks = 0;
    for (QTextBlock block = letter.Body().begin(); block.isValid(); block = block.next())
        if (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
            ++breaks;
            EXPECT_TRUE(block.text() == "Second section." || block.text() == "Third page.") << block.text();
        }
    EXPECT_EQ(breaks, 2);

    // The emptied address field takes its whole paragraph along when empty fields' paragraphs are removed.
    MergeDocument(letter.Body(), [](const QString& name) { return name == "%Address%" ? "" : "Bob"; });
    EXPECT_EQ(RemoveEmptyFieldParagraphs(letter.Body()), 1);
    EXPECT_TRUE(letter.PlainText().startsWith("Letter to Bob\nDear Bob Bob,\nCaf")) << letter.PlainText();
}

}  // namespace
