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
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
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

QString MakeWordDocument(const QString& folder, QString* error)
{
    const QDir dir(folder);
    QFile flat(dir.filePath("letter.fodt"));
    if (!flat.open(QIODevice::WriteOnly) || flat.write(FlatDocument()) < 0) {
        if (error)
            *error = flat.errorString();
        return {};
    }
    flat.close();
    // A profile of its own, so that a copy of the suite that runs already takes no part.
    QProcess office;
    EndWithTestProcess(office);
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start("soffice", {"-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                             "--headless", "--convert-to", "docx", "--outdir", dir.path(), flat.fileName()});
    const bool ended = office.waitForFinished(180 * 1000 * kTimeOutScale);
    const QString docx = dir.filePath("letter.docx");
    if (!ended || QFileInfo(docx).size() <= 0) {
        if (!ended)
            office.kill();
        if (error)
            *error = "soffice did not write the document: " + QString::fromLocal8Bit(office.readAll());
        return {};
    }
    return docx;
}
