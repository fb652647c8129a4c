#include "foundation/inline_picture_marker.h"

#include "foundation/text.h"

namespace {
constexpr QLatin1StringView kMarker("CID//");
constexpr QLatin1StringView kSeparator("///");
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
    return kMarker + contentId.toString() + kSeparator + fileName;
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
        marker.ContentId = marker.FileName.left(separator);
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
