#pragma once

#include <QString>

// A picture that goes into a message inline, under a content id, keeps a marker in place of its file name:
// "CID//" + content id + "///" + file name, or "CID//" + file name when it has no content id yet.

/// The file name itself when the picture is not inline; else the marker. Angle brackets around the content id go.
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
