#pragma once

#include <QString>
#include <QStringList>

// A picture that goes into a message inline, under a content id, keeps a marker in place of its file name:
// "CID//" + content id + "///" + file name, or "CID//" + file name when it has no content id yet.
//
// The marker is split at the first "///", and a content id is the sender's choice: it may hold "/" and "///" itself
// ("<../../x///y@z>"). So a content id is written with every "%" as "%25" and every "/" as "%2F", and holds no "/" in
// the marker; the file name then always begins after the first "///". Content ids without either character, as our
// editor and nearly every mail program write them, keep the form that markers have always had, and markers stored
// before read as they did; only an older marker whose content id held "%25" or "%2F" itself reads that as "%" or "/".

/// The file name itself when the picture is not inline; else the marker. Angle brackets around the content id go.
/// The marker's content id is written as above; ParseCidMarker gives it back as it was.
QString MakeCidMarker(const QString& fileName, bool isInline, QStringView contentId);

struct CidMarker {
    QString FileName;
    bool IsMarker = false;
    QString ContentId;
};
/// The parts of a marker; a plain file name gives itself, IsMarker false and no content id.
CidMarker ParseCidMarker(QStringView text);
QString CidMarkerFileName(QStringView text);
QString CidMarkerContentId(QStringView text);
bool HasCidMarker(QStringView text);
/// The reverse of sending: every "cid:" reference of an inline attachment (a marker of the list) becomes its file.
void NormalizeEmbeddedCIDMessages(QString& body, const QStringList& attachments);
