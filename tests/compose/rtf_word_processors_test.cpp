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

#include <functional>

namespace {

// Encodes a picture of one flat colour as PNG in memory. PNG loses nothing, so a test can later
// compare a decoded pixel with the same colour exactly.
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

// Collects the font families named by the text runs, walking the blocks in document order, those
// in table cells included. Runs of nothing but white space are skipped, so a font that only
// dresses a blank or an empty stretch does not count as present.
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

// Finds pictures by the format of the fragments: an inline picture is a character of the text that
// carries an image format. The list follows document order, and each entry's name is the key to
// its data in the document's resources.
QList<QTextImageFormat> Pictures(const QTextDocument& document)
{
    QList<QTextImageFormat> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures.append(it.fragment().charFormat().toImageFormat());
    return pictures;
}

// Looks only at the direct children of the root frame, so a table nested in another one is not
// found. The table still belongs to the document: the pointer is good for as long as that document
// lives, and it is null when there is no table.
QTextTable* FirstTable(const QTextDocument& document)
{
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    return nullptr;
}

// Selects from the first to the last position in the cell and returns that text. Should a cell
// hold several paragraphs, Qt separates them here with U+2029 and not with a newline, so a
// comparison with "\n" would fail.
QString CellText(QTextTable& table, int row, int column)
{
    QTextCursor cursor = table.cellAt(row, column).firstCursorPosition();
    cursor.setPosition(table.cellAt(row, column).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

// Page() makes the source files, Convert() sends a file through the office suite, and
// ExpectTheLetter() checks what our reader made of the result. The page and ExpectTheLetter()
// belong together: a change to the text, fonts, table or picture of one needs the same change in
// the other.
class WordProcessorFilesTest : public ProgramTest {
protected:
    /// Has the office suite convert the file into the folder "converted", with a profile of its own; the path of
    /// what it wrote, empty when it wrote nothing.
    QString Convert(const QString& file, const QString& to, const QStringList& options = {})
    {
        const QString office = QStandardPaths::findExecutable("soffice");
        // A machine without the suite fails these tests instead of skipping them. The empty path
        // returned here then stops the caller at its own assertion, before it tries to load
        // anything.
        if (office.isEmpty()) {
            ADD_FAILURE() << "The office suite (soffice) is not installed";
            return {};
        }
        QProcess process;
        // Error output goes into the same stream as normal output, so that the message printed
        // below for a missing file holds both.
        process.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The home folder and the profile folder passed below both lie under the test's own path.
        // An office instance already running on the user's profile would otherwise take over the
        // command, and the run would depend on that user's settings.
        environment.insert("HOME", Path("office-home"));
        process.setProcessEnvironment(environment);
        QDir().mkpath(Path("office-home"));
        // The caller's options stand before the conversion, because an import filter has to be
        // known before the file is opened. The file comes last, after the output folder.
        process.start(office,
                      QStringList{"--headless", "--norestore",
                                  "-env:UserInstallation=" + QUrl::fromLocalFile(Path("office-profile")).toString()} +
                          options + QStringList{"--convert-to", to, "--outdir", Path("converted"), file});
        // After a time-out the process is killed and waited for again, so that it has ended before
        // its output is read and the QProcess goes out of scope. There is no early return: the
        // missing file reports the failure below, with whatever output there was.
        if (!process.waitForFinished(180'000 * kTimeOutScale)) {
            process.kill();
            process.waitForFinished();
        }
        const QString output = QString::fromLocal8Bit(process.readAll());
        // Rebuilds the name the suite gives its result: the source's base name plus the part of
        // the target before the colon. For "page/letter.html" and "rtf:Rich Text Format" that is
        // "converted/letter.rtf". Success is judged by this file and not by the exit code.
        const QString written = Path("converted/") + QFileInfo(file).completeBaseName() + '.' + to.section(':', 0, 0);
        EXPECT_TRUE(QFileInfo(written).isFile()) << output.toStdString();
        return QFileInfo(written).isFile() ? written : QString();
    }

    QString Page()
    {
        // The picture is written into the same folder as the page, since the page names it by the
        // relative path "photo.png". Its 40 by 30 pixels equal the size in the img tag, so it is
        // shown unscaled.
        WriteFile("page/photo.png", Png(QColor(0, 128, 255), 40, 30));
        return WriteFile("page/letter.html", QString::fromUtf8(R"(<html><body>
<p><font face="Liberation Serif" size="5"><b>Dear Anna,</b></font></p>
<p align="center"><font face="Liberation Mono">Centred in mono, Größe €</font></p>
<table border="1"><tr><td>Name</td><td>City</td></tr><tr><td>Anna</td><td>Paris</td></tr></table>
<p>A picture: <img src="photo.png" width="40" height="30"></p>
</body></html>)")
                                                 .toUtf8());
    }

    // An ASSERT in here leaves only this function, and the calling test would carry on. Both
    // callers therefore make it their last step; code added after such a call would also run when
    // the letter is wrong.
    void ExpectTheLetter(const LetterDocument& letter)
    {
        const QString text = letter.PlainText();
        EXPECT_TRUE(text.contains("Dear Anna,")) << text;
        EXPECT_TRUE(text.contains(QString::fromUtf8("Centred in mono, Größe €"))) << text;
        // Tests that the two families are among those found, not that they are the only ones: the
        // table and the picture's paragraph name no font on the page, so the suite may give them
        // one of its own.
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
        // The picture's name leads to its resource, which must hold the encoded bytes: were a
        // QImage stored there, toByteArray() would return nothing and the size check would fail.
        const QImage picture = QImage::fromData(
            letter.Body().resource(QTextDocument::ImageResource, QUrl(pictures[0].name())).toByteArray());
        EXPECT_EQ(picture.size(), QSize(40, 30));
        EXPECT_EQ(picture.pixelColor(5, 5), QColor(0, 128, 255));
        // The size above is that of the picture's own pixels, while this is the width at which the
        // letter shows it. That width passes through the file's units of length, hence the
        // tolerance of one pixel.
        EXPECT_NEAR(pictures[0].width(), 40, 1);
    }
};

TEST_F(WordProcessorFilesTest, ThePageAsTheOfficeSuiteWritesItInRtfOpensWithTextFontsTableAndPicture)
{
    // The import filter has the page opened as a text document. By default the suite treats HTML
    // as a web document, a different kind with its own set of export filters.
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
    // The second conversion names its result after its source, so moving the file out of
    // "converted" as "word.docx" makes that result "converted/word.rtf" and keeps source and
    // output apart. If the move failed, the conversion would find no source and the assertion on
    // its result would stop the test.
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
    // insertTable() leaves the cursor inside the first cell. Without this move to the paragraph
    // after the table, the picture would land in the cell next to "Name" and the check of that
    // cell's text would fail.
    cursor.movePosition(QTextCursor::End);
    QTextImageFormat picture;
    // The name returned for the stored bytes goes into the image format. It is the link between
    // the character in the text and its data, so the bytes have to be added before the picture is
    // inserted.
    picture.setName(AddLetterPicture(letter.Body(), Png(QColor(0, 128, 255), 40, 30)));
    picture.setWidth(40);
    picture.setHeight(30);
    cursor.insertImage(picture);
    QString error;
    ASSERT_TRUE(letter.SaveToFile(Path("fields.rtf"), &error)) << error;

    // RTF is converted to RTF on purpose: what comes back has been parsed and written anew by the
    // suite, so whatever it did not understand in our file is lost or altered. The result goes to
    // "converted/fields.rtf" and leaves our own file as it was.
    const QString back = Convert(Path("fields.rtf"), "rtf:Rich Text Format");
    ASSERT_FALSE(back.isEmpty());
    LetterDocument read;
    ASSERT_TRUE(read.LoadFromFile(back, &error)) << error;
    // The names are checked as fields first, because the plain text alone would look the same if
    // the suite had turned the fields into ordinary characters.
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

// Every format that the editor's commands and dialogs set, each on a paragraph or table of its own: what the letter
// holds after a save and a load, through our writer and reader and through the office suite.
TEST_F(WordProcessorFilesTest, EveryFormatTheEditorSetsSurvivesASaveAndALoad)
{
    using BlockCheck = std::function<bool(const QTextBlockFormat&)>;
    using CharCheck = std::function<bool(const QTextCharFormat&)>;
    using TableCheck = std::function<bool(const QTextTableFormat&)>;
    // Each row pairs a setter with the check that must hold after loading, so a new format needs
    // one row and no further code. Lengths are compared to within half a pixel, as they are
    // converted to the file's units and back. Rows whose last value is false are checked on our
    // own round trip only.
    const struct {
        const char* name;
        std::function<void(QTextBlockFormat&)> set;
        BlockCheck check;
        bool office;  ///< The office suite keeps it too.
    } paragraphs[] = {
        {"centred", [](auto& f) { f.setAlignment(Qt::AlignHCenter); },
         [](auto& f) { return f.alignment() == Qt::AlignHCenter; }, true},
        {"right", [](auto& f) { f.setAlignment(Qt::AlignRight); },
         [](auto& f) { return f.alignment() == Qt::AlignRight; }, true},
        {"justified", [](auto& f) { f.setAlignment(Qt::AlignJustify); },
         [](auto& f) { return f.alignment() == Qt::AlignJustify; }, true},
        {"indented", [](auto& f) { f.setLeftMargin(48); }, [](auto& f) { return qAbs(f.leftMargin() - 48) < 0.5; },
         true},
        {"right indent", [](auto& f) { f.setRightMargin(24); },
         [](auto& f) { return qAbs(f.rightMargin() - 24) < 0.5; }, true},
        {"first line", [](auto& f) { f.setTextIndent(-16); }, [](auto& f) { return qAbs(f.textIndent() + 16) < 0.5; },
         true},
        {"space before", [](auto& f) { f.setTopMargin(16); }, [](auto& f) { return qAbs(f.topMargin() - 16) < 0.5; },
         true},
        {"space after", [](auto& f) { f.setBottomMargin(8); }, [](auto& f) { return qAbs(f.bottomMargin() - 8) < 0.5; },
         true},
        {"one and a half", [](auto& f) { f.setLineHeight(150, QTextBlockFormat::ProportionalHeight); },
         [](auto& f) { return f.lineHeightType() == QTextBlockFormat::ProportionalHeight && f.lineHeight() == 150; },
         true},
        {"at least", [](auto& f) { f.setLineHeight(20, QTextBlockFormat::MinimumHeight); },
         [](auto& f) {
             return f.lineHeightType() == QTextBlockFormat::MinimumHeight && qAbs(f.lineHeight() - 20) < 0.5;
         },
         true},
        {"exactly", [](auto& f) { f.setLineHeight(18, QTextBlockFormat::FixedHeight); },
         [](auto& f) { return f.lineHeightType() == QTextBlockFormat::FixedHeight && qAbs(f.lineHeight() - 18) < 0.5; },
         true},
        {"tabs", [](auto& f) { f.setTabPositions({QTextOption::Tab(96, QTextOption::RightTab)}); },
         [](auto& f) {
             // The size is tested first, so that the first tab is not read from an empty list when
             // the tab was lost.
             return f.tabPositions().size() == 1 && qAbs(f.tabPositions()[0].position - 96) < 0.5 &&
                    f.tabPositions()[0].type == QTextOption::RightTab;
         },
         true},
        {"kept together", [](auto& f) { f.setNonBreakableLines(true); }, [](auto& f) { return f.nonBreakableLines(); },
         true},
        {"on a new page", [](auto& f) { f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore); },
         [](auto& f) { return (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) != 0; }, true},
        {"bordered",
         [](auto& f) {
             f.setProperty(LetterFormat::BorderSides, BorderTop | BorderBottom);
             f.setProperty(LetterFormat::BorderWidth, 30);
             f.setProperty(LetterFormat::BorderColor, QColor(255, 0, 0));
         },
         [](auto& f) {
             // Because the parameter is auto, the compiler cannot know that value is a member
             // template; the word template before it is required for this to parse.
             return f.property(LetterFormat::BorderSides).toInt() == (BorderTop | BorderBottom) &&
                    f.property(LetterFormat::BorderWidth).toInt() == 30 &&
                    f.property(LetterFormat::BorderColor).template value<QColor>() == QColor(255, 0, 0);
         },
         false},
    };
    // There is no office flag here: these formats must survive both ways. Each check is also run
    // on the plain text after the run, where it must be false, so a check that a default format
    // satisfies would not do for a new row.
    const struct {
        const char* name;
        std::function<void(QTextCharFormat&)> set;
        CharCheck check;
    } characters[] = {
        {"bold", [](auto& f) { f.setFontWeight(QFont::Bold); },
         [](auto& f) { return f.fontWeight() >= QFont::DemiBold; }},
        {"italic", [](auto& f) { f.setFontItalic(true); }, [](auto& f) { return f.fontItalic(); }},
        {"underlined", [](auto& f) { f.setFontUnderline(true); }, [](auto& f) { return f.fontUnderline(); }},
        {"struck", [](auto& f) { f.setFontStrikeOut(true); }, [](auto& f) { return f.fontStrikeOut(); }},
        {"raised", [](auto& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); },
         [](auto& f) { return f.verticalAlignment() == QTextCharFormat::AlignSuperScript; }},
        {"sized", [](auto& f) { f.setFontPointSize(18); }, [](auto& f) { return f.fontPointSize() == 18; }},
        {"mono", [](auto& f) { f.setFontFamilies({"Liberation Mono"}); },
         [](auto& f) { return f.fontFamilies().toStringList().value(0) == "Liberation Mono"; }},
        {"coloured", [](auto& f) { f.setForeground(QColor(0, 0, 255)); },
         [](auto& f) { return f.foreground().color() == QColor(0, 0, 255); }},
        {"marked", [](auto& f) { f.setBackground(QColor(255, 255, 0)); },
         [](auto& f) { return f.background().color() == QColor(255, 255, 0); }},
    };
    // officeCheck stays empty unless a row sets it, and an empty one means that check applies to
    // the suite's result too. It matters only in rows whose office flag is true.
    const struct {
        const char* name;
        std::function<void(QTextTableFormat&)> set;
        TableCheck check;
        bool office;
        /// What the office suite writes instead, where it differs.
        TableCheck officeCheck = {};
    } tables[] = {
        {"narrow", [](auto& f) { f.setWidth(QTextLength(QTextLength::PercentageLength, 80)); },
         [](auto& f) {
             return f.width().type() == QTextLength::PercentageLength && qAbs(f.width().rawValue() - 80) < 0.5;
         },
         true,
         // Its columns' widths, less the gaps between them: about 80 % of the page's 601 pixels of text.
         [](auto& f) {
             // Adds up the fixed column widths and counts other kinds as zero, so a table without
             // fixed widths fails. 80 % of 601 is about 481, and the accepted range runs from
             // about 451 to 493, which a full-width table would exceed.
             double sum = 0;
             for (const QTextLength& column : f.columnWidthConstraints())
                 sum += column.type() == QTextLength::FixedLength ? column.rawValue() : 0;
             return sum > 0.75 * 601 && sum < 0.82 * 601;
         }},
        {"centred", [](auto& f) { f.setAlignment(Qt::AlignHCenter); },
         [](auto& f) { return (f.alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignHCenter; }, true},
        {"right", [](auto& f) { f.setAlignment(Qt::AlignRight); },
         [](auto& f) { return (f.alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignRight; }, true},
        {"thick border",
         [](auto& f) {
             f.setBorder(3);
             f.setBorderBrush(QColor(0, 128, 0));
         },
         [](auto& f) { return qAbs(f.border() - 3) < 0.5 && f.borderBrush().color() == QColor(0, 128, 0); }, true},
        {"padded", [](auto& f) { f.setCellPadding(8); }, [](auto& f) { return qAbs(f.cellPadding() - 8) < 0.5; }, true},
        {"spaced", [](auto& f) { f.setCellSpacing(4); }, [](auto& f) { return qAbs(f.cellSpacing() - 4) < 0.5; },
         false},
        {"shaded", [](auto& f) { f.setBackground(QColor(220, 220, 220)); },
         [](auto& f) { return f.background().color() == QColor(220, 220, 220); }, false},
    };

    LetterDocument letter;
    QTextCursor cursor(&letter.Body());
    // A new document already has one empty block. It is formatted in place, so that the letter
    // really starts with this paragraph, and its margins test the start of the text.
    QTextBlockFormat first;
    first.setLeftMargin(40);
    first.setTopMargin(10);
    cursor.setBlockFormat(first);
    cursor.insertText("The first paragraph.");
    for (const auto& paragraph : paragraphs) {
        QTextBlockFormat format;
        paragraph.set(format);
        // Both formats are passed explicitly. insertBlock() without them would carry on the
        // formats of the block before, and a row could then pass or fail because of its neighbour.
        cursor.insertBlock(format, QTextCharFormat());
        // The full stop is part of the search text later on: it keeps "Paragraph right." from
        // matching the start of "Paragraph right indent.".
        cursor.insertText(QString("Paragraph %1.").arg(paragraph.name));
    }
    for (const auto& character : characters) {
        QTextCharFormat format;
        character.set(format);
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertText(QString("Run %1").arg(character.name), format);
        cursor.insertText(" and plain.", QTextCharFormat());
    }
    for (const auto& table : tables) {
        // This paragraph also keeps neighbouring tables apart. RTF describes tables as a run of
        // rows, so two tables with nothing between them could be read back as one.
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertText(QString("Table %1:").arg(table.name));
        QTextTableFormat format;
        // These are common starting values, set before the row's own setter so that it can
        // override them. "padded" replaces the padding of 2 with 8, for example, and "thick
        // border" the border of 1 with 3.
        format.setBorder(1);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);
        format.setCellPadding(2);
        format.setCellSpacing(0);
        table.set(format);
        QTextTable* inserted = cursor.insertTable(1, 2, format);
        inserted->cellAt(0, 0).firstCursorPosition().insertText(QString("In %1").arg(table.name));
        // The second cell gets paragraph formats of its own in each table, to show that a table's
        // settings and those of the text in its cells do not disturb each other.
        QTextCursor cell = inserted->cellAt(0, 1).firstCursorPosition();
        QTextBlockFormat inCell;
        inCell.setLeftMargin(20);
        inCell.setTopMargin(6);
        inCell.setAlignment(Qt::AlignHCenter);
        cell.setBlockFormat(inCell);
        cell.insertText(QString("Beside %1").arg(table.name));
        cursor.movePosition(QTextCursor::End);
    }
    // Last, so that the end of the text is tried as well.
    QTextBlockFormat last;
    last.setLeftMargin(32);
    last.setTopMargin(12);
    last.setAlignment(Qt::AlignRight);
    cursor.insertBlock(last, QTextCharFormat());
    cursor.insertText("The last paragraph.");

    // Returns the first block in document order that starts with the text, or an invalid block.
    // The result refers to the document it came from, which must stay alive while it is used.
    const auto blockOf = [](const LetterDocument& read, const QString& text) {
        for (QTextBlock block = read.Body().begin(); block.isValid(); block = block.next())
            if (block.text().startsWith(text))
                return block;
        return QTextBlock();
    };
    // Compares the whole text of the first cell, so "In right" cannot match a longer name. It
    // looks at top-level tables, which is where the loop above inserts them.
    const auto tableOf = [](const LetterDocument& read, const QString& text) -> QTextTable* {
        for (QTextFrame* frame : read.Body().rootFrame()->childFrames())
            if (auto* table = qobject_cast<QTextTable*>(frame))
                if (CellText(*table, 0, 0) == text)
                    return table;
        return nullptr;
    };
    // Runs the same checks on either round trip, with the trace telling in a failure which one it
    // was. An ASSERT leaves just this lambda, so a paragraph lost on our own round trip does not
    // keep the office suite's from being tried.
    const auto expectAll = [&](const LetterDocument& read, bool office, const char* through) {
        SCOPED_TRACE(through);
        for (const auto& paragraph : paragraphs) {
            if (office && !paragraph.office)
                continue;
            const QTextBlock block = blockOf(read, QString("Paragraph %1.").arg(paragraph.name));
            ASSERT_TRUE(block.isValid()) << paragraph.name;
            EXPECT_TRUE(paragraph.check(block.blockFormat())) << paragraph.name;
        }
        for (const auto& character : characters) {
            // There is no full stop to end the name here, because the run's format stops right
            // after it. No name in the list may therefore be the beginning of another one.
            const QTextBlock block = blockOf(read, QString("Run %1").arg(character.name));
            ASSERT_TRUE(block.isValid()) << character.name;
            EXPECT_TRUE(character.check(block.begin().fragment().charFormat())) << character.name;
            // Looks for the fragment with the unformatted rest of the line, to prove that the
            // format was switched off again. Had the run spread over the whole line, "plain" would
            // sit in the first fragment and the check below would hold where it must not.
            QTextBlock::iterator plain = block.begin();
            while (!plain.atEnd() && !plain.fragment().text().contains("plain"))
                ++plain;
            ASSERT_FALSE(plain.atEnd()) << character.name;
            EXPECT_FALSE(character.check(plain.fragment().charFormat())) << character.name << " ends with its run";
        }
        for (const auto& table : tables) {
            if (office && !table.office)
                continue;
            QTextTable* found = tableOf(read, QString("In %1").arg(table.name));
            ASSERT_NE(found, nullptr) << table.name;
            // Picks the suite's own check only on the office pass and only where a row has one.
            // "narrow" is such a row: our reader must return 80 per cent, the suite may return
            // column widths.
            EXPECT_TRUE((office && table.officeCheck ? table.officeCheck : table.check)(found->format())) << table.name;
            const QTextBlockFormat inCell = found->cellAt(0, 1).firstCursorPosition().blockFormat();
            EXPECT_NEAR(inCell.leftMargin(), 20, 0.5) << table.name;
            EXPECT_NEAR(inCell.topMargin(), 6, 0.5) << table.name;
            EXPECT_EQ(inCell.alignment(), Qt::AlignHCenter) << table.name;
        }
        // If the paragraph is missing, the invalid block yields a default format with margins of
        // 0, so the comparisons with 40 and 10 fail instead of passing unnoticed.
        const QTextBlockFormat start = blockOf(read, "The first paragraph.").blockFormat();
        EXPECT_NEAR(start.leftMargin(), 40, 0.5);
        EXPECT_NEAR(start.topMargin(), 10, 0.5);
        const QTextBlockFormat end = blockOf(read, "The last paragraph.").blockFormat();
        EXPECT_NEAR(end.leftMargin(), 32, 0.5);
        EXPECT_NEAR(end.topMargin(), 12, 0.5);
        EXPECT_EQ(end.alignment(), Qt::AlignRight);
    };

    QString error;
    ASSERT_TRUE(letter.SaveToFile(Path("formats.rtf"), &error)) << error;
    LetterDocument ours;
    ASSERT_TRUE(ours.LoadFromFile(Path("formats.rtf"), &error)) << error;
    expectAll(ours, false, "our writer and reader");
    // Compares the complete RTF written from the loaded letter with that of the original. This
    // catches drift that no row looks at, such as a length that shifts a little with each save.
    EXPECT_EQ(ours.ToRtf(), letter.ToRtf()) << "a second round changes nothing";

    const QString back = Convert(Path("formats.rtf"), "rtf:Rich Text Format");
    ASSERT_FALSE(back.isEmpty());
    LetterDocument office;
    ASSERT_TRUE(office.LoadFromFile(back, &error)) << error;
    expectAll(office, true, "the office suite");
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
    // The literal is plain ASCII, with other characters written as escapes, so Latin-1 maps it one
    // to one. What an escape means is left to the reader, which has to go by the code page and the
    // font's character set.
    ASSERT_TRUE(letter.FromRtf(QString::fromLatin1(kStoredLetter), &error)) << error;
    // The page values are expected in twips exactly as they stand in the file, without a detour
    // through pixels that could round them.
    EXPECT_EQ(letter.Page, (LetterPageSetup{.PaperWidth = 11906,
                                            .PaperHeight = 16838,
                                            .MarginLeft = 1134,
                                            .MarginRight = 1134,
                                            .MarginTop = 1417,
                                            .MarginBottom = 1134,
                                            .HeaderDistance = 567,
                                            .FooterDistance = 567}));
    // Two spaces follow \bullet in the source. The first ends the control word and the second is
    // text, so one space is expected after the bullet. The closing \par must not leave an empty
    // paragraph behind either.
    EXPECT_EQ(letter.Header().toPlainText(), QString::fromUtf8("Quorvane Club \u2022 Newsletter"));
    EXPECT_EQ(letter.Footer().toPlainText(), "Page 1");
    // The instructions come in several spellings: bare, in quotes inside a nested group, and with
    // a MERGEFORMAT switch. The name must come from the instruction and not from the result, since
    // the second field shows "Anna" and the address field shows nothing.
    EXPECT_EQ(MergeFieldNames(letter.Body()), QStringList({"%FirstName%", "%FirstName%", "%LastName%", "%Address%"}));

    const QString text = letter.PlainText();
    EXPECT_TRUE(text.startsWith("Letter to %FirstName%\nDear Anna %LastName%,\n")) << text;
    // The same kind of escape is decoded by the font in force: \'e9 is "é" under \f1 with
    // character set 0, while \'cf under \f2 with character set 204 is the Cyrillic "П".
    EXPECT_TRUE(text.contains(QString::fromUtf8("Café crème € 5 \u2013 Привет blue\tbold\nsecond line"))) << text;
    EXPECT_EQ(letter.Body().findBlockByNumber(2).text().count(QChar::LineSeparator), 1) << "\\line breaks the line";
    EXPECT_TRUE(text.contains("After the table.\nSecond section.\nThird page.")) << text;

    const QTextBlock heading = letter.Body().begin();
    EXPECT_EQ(heading.blockFormat().property(LetterFormat::StyleName).toString(), "Heading 1");
    // \fs counts half points, so \fs32 is 16 points.
    EXPECT_EQ(heading.begin().fragment().charFormat().fontPointSize(), 16);
    QTextBlock body = heading.next().next();
    EXPECT_EQ(body.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    EXPECT_EQ(body.blockFormat().leftMargin(), 720 / LetterFormat::TwipsPerPixel);
    EXPECT_EQ(body.blockFormat().property(LetterFormat::StyleName).toString(), "Normal");

    QTextTable* table = FirstTable(letter.Body());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 4);
    EXPECT_EQ(table->columns(), 2);
    // \clvmgf opens the merge in row 2 and \clvmrg continues it in row 3. Qt returns the spanning
    // cell for both positions, and that cell reports the row where it starts.
    EXPECT_EQ(table->cellAt(3, 0).row(), 2) << "The first column's last two cells are merged";
    EXPECT_EQ(CellText(*table, 1, 0), "Tea");
    EXPECT_EQ(CellText(*table, 1, 1), "2,50");
    // \cellx gives the right edge of a cell and not its width: the second column runs from 2000 to
    // 4000, so it is 2000 twips wide.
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
    // The merge has to come first, as it decides which fields are empty. It goes by field name, so
    // the stored "Anna" becomes "Bob" like the others, and only the address paragraph is left for
    // removal.
    EXPECT_EQ(RemoveEmptyFieldParagraphs(letter.Body()), 1);
    EXPECT_TRUE(letter.PlainText().startsWith("Letter to Bob\nDear Bob Bob,\nCaf")) << letter.PlainText();
}

}  // namespace
