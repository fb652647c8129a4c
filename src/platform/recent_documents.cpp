#include "platform/clock.h"
#include "platform/desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// The desktop's recently used documents live in an XBEL file that every program shares: entries of others are
// copied through unchanged, and one for the same file is replaced.

namespace {

constexpr auto kBookmarkNamespace = "http://www.freedesktop.org/standards/desktop-bookmarks";
constexpr auto kMimeNamespace = "http://www.freedesktop.org/standards/shared-mime-info";

void WriteBookmark(QXmlStreamWriter& xml, const QString& href, const QString& fileName)
{
    const QString now = Now().ToQDateTime().toUTC().toString(Qt::ISODateWithMs);
    xml.writeStartElement("bookmark");
    xml.writeAttribute("href", href);
    xml.writeAttribute("added", now);
    xml.writeAttribute("modified", now);
    xml.writeAttribute("visited", now);
    xml.writeStartElement("info");
    xml.writeStartElement("metadata");
    xml.writeAttribute("owner", "http://freedesktop.org");
    xml.writeEmptyElement(kMimeNamespace, "mime-type");
    xml.writeAttribute("type", QMimeDatabase().mimeTypeForFile(fileName).name());
    xml.writeStartElement(kBookmarkNamespace, "applications");
    xml.writeEmptyElement(kBookmarkNamespace, "application");
    xml.writeAttribute("name", QCoreApplication::applicationName());
    xml.writeAttribute("exec", "'" + QCoreApplication::applicationFilePath() + " %u'");
    xml.writeAttribute("modified", now);
    xml.writeAttribute("count", "1");
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
}

void WriteFresh(QXmlStreamWriter& xml, const QString& href, const QString& fileName)
{
    xml.writeStartDocument();
    xml.writeNamespace(kBookmarkNamespace, "bookmark");
    xml.writeNamespace(kMimeNamespace, "mime");
    xml.writeStartElement("xbel");
    xml.writeAttribute("version", "1.0");
    WriteBookmark(xml, href, fileName);
    xml.writeEndElement();
    xml.writeEndDocument();
}

/// Copies the old list, leaving out the file's own entry and adding the new one at the end.
bool Rewrite(QXmlStreamReader& old, QXmlStreamWriter& xml, const QString& href, const QString& fileName)
{
    int depth = 0;
    int skipping = 0;
    while (!old.atEnd()) {
        const QXmlStreamReader::TokenType token = old.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (skipping || (depth == 2 && old.name() == u"bookmark" && old.attributes().value("href") == href)) {
                ++skipping;
                continue;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (skipping) {
                --skipping;
                continue;
            }
            if (depth == 0)
                WriteBookmark(xml, href, fileName);
        } else if (skipping || token == QXmlStreamReader::Invalid) {
            continue;
        }
        xml.writeCurrentToken(old);
    }
    return !old.hasError();
}

}  // namespace

bool AddToRecentDocuments(const QString& fileName)
{
    const QFileInfo file(fileName);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!file.isFile() || data.isEmpty() || !QDir().mkpath(data))
        return false;
    const QString href = QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded);
    const QString listName = data + "/recently-used.xbel";

    QByteArray written;
    QXmlStreamWriter xml(&written);
    xml.setAutoFormatting(true);
    QFile existing(listName);
    if (existing.size() > 0 && existing.open(QIODevice::ReadOnly)) {
        QXmlStreamReader old(&existing);
        if (!Rewrite(old, xml, href, fileName))
            return false;  // A list that we cannot read is left for its owner rather than replaced.
    } else {
        WriteFresh(xml, href, fileName);
    }
    QSaveFile list(listName);
    return list.open(QIODevice::WriteOnly) && list.write(written) == written.size() && list.commit();
}
