/*
 * Prepares the pictures of an HTML body for sending. The sources are rewritten first, and for
 * content ids the result then gets the Outlook background, which therefore finds its picture
 * already under a "cid:" name. The markers for the attached files derive their ids from the file
 * paths by the same blank-to-underscore rule, which is what ties an attachment to its place in the
 * body.
 */
#include "compose/picture_sending.h"

#include "compose/embedded_pictures.h"
#include "compose/picture_names.h"
#include "compose/picture_sources.h"
#include "foundation/format.h"
#include "foundation/html_text.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/settings/sending_settings.h"
#include "platform/program_state.h"

QString SetHTMLImageSources(const QString& body, bool contentIds)
{
    // Blanks change to "_" only along with content ids; bare names keep theirs, so that they still
    // match the files.
    const QString result = SetImageSources(body, contentIds, contentIds);
    return contentIds ? AddVmlBackground(result) : result;
}

QString AddVmlBackground(const QString& body)
{
    if (!Instance<TSendingSettings>().UseOutlookTextureBackgrounds)
        return body;
    const QString background = FindBodyBackground(body);
    if (background.isEmpty())
        return body;
    // A body that was rewritten before has "cid:" here and only loses the prefix; a path or file
    // address is reduced to the id its picture would get.
    const QString name = background.contains(u"cid:", Qt::CaseInsensitive)
                             ? QString(background).remove(QStringLiteral("cid:"), Qt::CaseInsensitive)
                             : ImageFileNameToContentID(FileUrlToPath(background));
    // A block already in the body ends the work, so that calling this twice does not add a second
    // one.
    if (body.contains(u"v:background"))
        return body;
    const QString html = AddHtmlTagAttribute(body, R"(xmlns:v="urn:schemas-microsoft-com:vml")");
    const QString line =
        Format(R"(<img src="cid:%s" v:src="cid:%s" width=0 height=0 class=shape style='display:none;width:0;height:0'>)"
               R"(<!--[if gte mso 9]><xml><v:background o:targetscreensize="1024,768"><v:fill src="cid:%s" )"
               R"(type="frame" /></v:background></xml><![endif]-->)",
               name, name, name);
    return InsertAtBodyStart(html, line);
}

QStringList EmbeddedPictureMarkers(const QStringList& pictures)
{
    QStringList markers;
    for (const QString& picture : pictures)
        markers.append(MakeCidMarker(picture, true, ImageFileNameToContentID(picture)));
    return markers;
}
