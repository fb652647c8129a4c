#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// One word of a PDF page as the system's PDF tools read it, with where it begins, in points from the top left.
struct PdfWord {
    QString Text;
    double X = 0;
    double Y = 0;
};

struct PdfPage {
    double Width = 0;
    double Height = 0;
    QList<PdfWord> Words;

    /// The words in reading order, separated by blanks.
    QString Text() const;
};

/// Reads a PDF file through pdftotext; a file that it cannot read fails the test and gives no pages.
QList<PdfPage> ReadPdf(const QString& fileName);
