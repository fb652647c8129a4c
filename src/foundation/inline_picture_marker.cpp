#include "foundation/inline_picture_marker.h"

#include "foundation/debug_log.h"
#include "foundation/text.h"

namespace {
constexpr QLatin1StringView kMarker("CID//");
constexpr QLatin1StringView kSeparator("///");

QString EscapeContentId(QStringView contentId)
{
    QString escaped = contentId.toString();
    escaped.replace(u'%', QLatin1StringView("%25"));
    escaped.replace(u'/', QLatin1StringView("%2F"));
    return escaped;
}

QString UnescapeContentId(const QString& written)
{
    if (!written.contains(u'%'))
        return written;
    QString contentId;
    contentId.reserve(written.size());
    for (qsizetype i = 0; i < written.size(); ++i) {
        const QStringView rest = QStringView(written).sliced(i);
        if (rest.startsWith(u"%25")) {
            contentId += u'%';
            i += 2;
        } else if (rest.startsWith(u"%2F")) {
            contentId += u'/';
            i += 2;
        } else {
            contentId += written[i];
        }
    }
    return contentId;
}
}  // namespace

QString MakeCidMarker(const QString& fileName, bool isInline, QStringView contentId)
{
    if (!isInline)
        return fileName;
    if (contentId.startsWith(u'<'))
        contentId = contentId.mid(1);
    if (contentId.endsWith(u'>'))
        contentId.chop(1);
    if (contentId.isEmpty())
        return kMarker + fileName;
    return kMarker + EscapeContentId(contentId) + kSeparator + fileName;
}

CidMarker ParseCidMarker(QStringView text)
{
    CidMarker marker{.FileName = TrimAll(text)};
    marker.IsMarker = marker.FileName.contains(kMarker);
    if (!marker.IsMarker)
        return marker;
    marker.FileName.remove(0, kMarker.size());
    const qsizetype separator = marker.FileName.indexOf(kSeparator);
    if (separator >= 0) {
        marker.ContentId = UnescapeContentId(marker.FileName.left(separator));
        marker.FileName.remove(0, separator + kSeparator.size());
    }
    return marker;
}

QString CidMarkerFileName(QStringView text)
{
    return ParseCidMarker(text).FileName;
}

QString CidMarkerContentId(QStringView text)
{
    return ParseCidMarker(text).ContentId;
}

bool HasCidMarker(QStringView text)
{
    return ParseCidMarker(text).IsMarker;
}

void NormalizeEmbeddedCIDMessages(QString& body, const QStringList& attachments)
{
    constexpr auto kTag = "NormalizeEmbeddedCIDMessages";
    AddToDebugLog(kTag, u"Start, Body: %s", body);
    for (const QString& entry : attachments) {
        const CidMarker marker = ParseCidMarker(entry);
        if (!marker.IsMarker || marker.ContentId.isEmpty())
            continue;
        const QString reference = "cid:" + marker.ContentId;
        AddToDebugLog(kTag, u"Replace %s with %s", reference, marker.FileName);
        body.replace(reference, marker.FileName, Qt::CaseInsensitive);
    }
    AddToDebugLog(kTag, u"End, Body: %s", body);
}
