/*
 * Runs pdftotext on a file and turns its XHTML output into pages of placed words. ReadPdf waits
 * for the process to end, then walks the output once: a page element opens a new PdfPage, and a
 * word element goes to the last page opened.
 */
#include "tests/support/pdf_reader.h"

#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

QString PdfPage::Text() const
{
    QStringList words;
    for (const PdfWord& word : Words)
        words << word.Text;
    return words.join(' ');
}

QList<PdfPage> ReadPdf(const QString& fileName)
{
    QProcess process;
    process.start("pdftotext", {"-bbox", fileName, "-"});
    // The wait also gives false when the program could not be started or needs more than 60
    // seconds.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext cannot read " << fileName.toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    QList<PdfPage> pages;
    QXmlStreamReader xml(process.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            pages.append({.Width = attributes.value("width").toDouble(),
                          .Height = attributes.value("height").toDouble(),
                          .Words = {}});
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            const double x = attributes.value("xMin").toDouble();
            const double y = attributes.value("yMin").toDouble();
            // readElementText moves the reader on to the word's end tag, and the loop continues
            // from there.
            pages.last().Words.append({.Text = xml.readElementText(), .X = x, .Y = y});
        }
    }
    // A parse error also ends the loop, so the pages read up to it are still returned, with the
    // test marked as failed.
    if (xml.hasError())
        ADD_FAILURE() << "pdftotext gave no XHTML: " << xml.errorString().toStdString();
    return pages;
}
