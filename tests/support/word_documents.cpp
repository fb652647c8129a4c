/*
 * Makes two Word files for tests in two different ways. One is a flat XML letter that soffice
 * converts to docx, so the result has the form that a real office suite writes. The other is put
 * together by hand from the four parts a minimal docx needs and zipped by Python, because its
 * picture has to stay an external link. Both functions run a child process to its end, give the
 * path on success, and give an empty text on failure with the reason in error when the caller
 * passed one.
 */
#include "tests/support/word_documents.h"

#include "tests/support/program_test.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QUrl>

namespace {

/// A word-processor document in the suite's flat XML: a paragraph in a font of its own, bold words, a table of two
/// by two cells and a PNG picture.
QByteArray FlatDocument()
{
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    // The buffer writes straight into png, so png is declared first and holds the finished file
    // once save returns.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Flat XML has no package around it that could hold a separate picture file, so the PNG is
    // embedded as base64 text. The style names P1 and T1 tie the first paragraph and the bold span
    // to their declarations above the body; renaming one side alone would lose the font or the
    // bold type.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="Liberation Mono" svg:font-family="'Liberation Mono'"/>
</office:font-face-decls>
<office:automatic-styles>
<style:style style:name="P1" style:family="paragraph"><style:text-properties style:font-name="Liberation Mono"
 fo:font-size="14pt"/></style:style>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:p text:style-name="P1">Dear member,</text:p>
<text:p><text:span text:style-name="T1">Bold words</text:span> follow.</text:p>
<table:table table:name="Compass"><table:table-column table:number-columns-repeated="2"/>
<table:table-row><table:table-cell><text:p>North</text:p></table:table-cell>
<table:table-cell><text:p>South</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell><text:p>East</text:p></table:table-cell>
<table:table-cell><text:p>West</text:p></table:table-cell></table:table-row>
</table:table>
<text:p><draw:frame draw:name="Picture" text:anchor-type="as-char" svg:width="2cm" svg:height="1.5cm"><draw:image>
<office:binary-data>)" +
           png.toBase64() + R"(</office:binary-data></draw:image></draw:frame></text:p>
</office:text></office:body></office:document>
)";
}

}  // namespace

// Works in three steps inside the folder: write letter.fodt, let soffice convert it, then check
// that letter.docx is there. The suite's profile also lands in the folder, so the folder must
// exist and be writable, and it keeps letter.fodt and the profile afterwards.
QString MakeWordDocument(const QString& folder, QString* error)
{
    const QDir dir(folder);
    QFile flat(dir.filePath("letter.fodt"));
    if (!flat.open(QIODevice::WriteOnly) || flat.write(FlatDocument()) < 0) {
        if (error)
            *error = flat.errorString();
        return {};
    }
    // Closing flushes the text to disk; soffice opens the file by name in another process and
    // could otherwise read a part of it.
    flat.close();
    // A profile of its own, so that a copy of the suite that runs already takes no part.
    QProcess office;
    EndWithTestProcess(office);
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start("soffice", {"-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                             "--headless", "--convert-to", "docx", "--outdir", dir.path(), flat.fileName()});
    // Three minutes times kTimeOutScale, since a first start with an empty profile has to build
    // that profile before it converts.
    const bool ended = office.waitForFinished(180 * 1000 * kTimeOutScale);
    const QString docx = dir.filePath("letter.docx");
    // The output file is the proof of success, not the exit code: QFileInfo gives size 0 for a
    // missing file, so a missing and an empty document both count as failures.
    if (!ended || QFileInfo(docx).size() <= 0) {
        if (!ended)
            office.kill();
        if (error)
            *error = "soffice did not write the document: " + QString::fromLocal8Bit(office.readAll());
        return {};
    }
    return docx;
}

// Builds the package part by part. The content types name the main document part, the package
// links lead to word/document.xml, and that part's own links resolve the picture's id to the URL.
QString MakeWordDocumentLinkingPicture(const QString& folder, const QString& url, QString* error)
{
    const QByteArray types = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml"
 ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
    const QByteArray packageLinks = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1"
 Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
</Relationships>)";
    // TargetMode "External" makes the target a URL instead of a part in the package. The id rId5
    // must match the r:link of the blip in the document below, or the picture has no source.
    const QByteArray documentLinks = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId5"
 Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target=")" +
                                     url.toUtf8() + R"(" TargetMode="External"/></Relationships>)";
    // The blip uses r:link, where an embedded picture would use r:embed. Sizes are in EMU, 914400
    // to the inch, so 952500 is about 1.04 inches or 100 pixels at 96 dpi; the extent of the frame
    // and that of the shape agree.
    const QByteArray document = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"
 xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
 xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"
 xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body>
<w:p><w:r><w:t>A linked picture:</w:t></w:r></w:p>
<w:p><w:r><w:drawing><wp:inline><wp:extent cx="952500" cy="952500"/><wp:docPr id="1" name="Picture 1"/>
<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>
<pic:nvPicPr><pic:cNvPr id="1" name="linked.png"/><pic:cNvPicPr/></pic:nvPicPr>
<pic:blipFill><a:blip r:link="rId5"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>
<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="952500" cy="952500"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/>
</a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>
</w:body></w:document>)";
    const QDir dir(folder);
    // With -c, Python puts "-c" in argv[0], so argv[1] is the target file and the pairs of part
    // name and content begin at argv[2]. Four parts make ten entries, and the loop takes i = 2, 4,
    // 6 and 8.
    QStringList arguments{"-c",
                          "import sys, zipfile\n"
                          "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                          "    for i in range(2, len(sys.argv), 2):\n"
                          "        z.writestr(sys.argv[i], sys.argv[i + 1])\n",
                          dir.filePath("linked.docx")};
    // Name and content must be appended in turn, because the script tells them apart by position
    // alone. The contents travel as command line arguments, which works for parts as short as
    // these.
    for (const auto& [part, content] : {std::pair{"[Content_Types].xml", types},
                                        {"_rels/.rels", packageLinks},
                                        {"word/_rels/document.xml.rels", documentLinks},
                                        {"word/document.xml", document}})
        arguments << part << QString::fromUtf8(content);
    QProcess zip;
    EndWithTestProcess(zip);
    zip.setProcessChannelMode(QProcess::MergedChannels);
    zip.start("python3", arguments);
    // An end in time is not enough: a Python error ends the process normally with a nonzero exit
    // code, and its traceback is in the merged output that goes into the error text.
    if (!zip.waitForFinished(60 * 1000 * kTimeOutScale) || zip.exitCode() != 0) {
        if (error)
            *error = "the document could not be zipped: " + QString::fromLocal8Bit(zip.readAll());
        return {};
    }
    return dir.filePath("linked.docx");
}
