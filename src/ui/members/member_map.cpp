/*
 * Shows an address on a map by writing a self-contained web page and handing it to the desktop to
 * open. ShowAddressOnMap cleans the address, has MemberMapPage fill the page template from the
 * program settings, saves the result in the run's temporary folder and opens it. The address
 * lookup is done by the page's own script once it has loaded, so an address that cannot be found
 * is reported in the page and not by this code.
 */
#include "ui/members/member_map.h"

#include "app/program_settings.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/shell.h"
#include "platform/folders.h"
#include "platform/program_state.h"

#include <QDir>
#include <QUrl>

namespace {

/// A string of the page's script: every character that could end the string, the script element or the page's
/// markup is written as an escape.
QString ScriptString(const QString& text)
{
    QString quoted = "\"";
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\t': quoted += "\\t"; break;
        default:
            if (c.unicode() < 0x20 || c == '<' || c == '>' || c == '&' || c == '\'' || c.unicode() == 0x2028 ||
                c.unicode() == 0x2029)
                quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
            else
                quoted += c;
        }
    }
    return quoted + '"';
}

constexpr char kPageTemplate[] = R"page(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta name="viewport" content="initial-scale=1.0, user-scalable=yes">
<title>Member Map</title>
<style>
html, body { height: 100%; margin: 0; padding: 0; overflow: hidden; }
#map_canvas { width: 100%; height: 100%; border: 0; display: block; }
#not_found { display: none; height: 100%; align-items: center; justify-content: center; font: bold 12pt sans-serif; }
</style>
<script>
var mapAddress = %ADDRESS%;
var mapZoom = %ZOOM%;
var searchURL = %SEARCH%;
var viewURL = %VIEW%;
var marker = null;

function ViewOf(lat, lng, withMarker) {
  var half = 180 / Math.pow(2, mapZoom);
  var box = [lng - half, lat - half / 2, lng + half, lat + half / 2].join(",");
  return viewURL + "?bbox=" + encodeURIComponent(box) + "&layer=mapnik" +
         (withMarker ? "&marker=" + encodeURIComponent(lat + "," + lng) : "");
}
function Show(lat, lng, title) {
  var canvas = document.getElementById("map_canvas");
  canvas.src = ViewOf(lat, lng, marker !== null);
  canvas.title = title;
}
function PutMarker(lat, lng, title) {
  marker = { lat: lat, lng: lng };
  Show(lat, lng, title);
}
function ClearMarkers() {
  var centre = marker;
  marker = null;
  if (centre) Show(centre.lat, centre.lng, "");
}
function GotoLatLng(lat, lng) {
  PutMarker(lat, lng, "(" + lat + ", " + lng + ")");
}
function NotFound() {
  document.getElementById("map_canvas").style.display = "none";
  var box = document.getElementById("not_found");
  box.textContent = "The location could not be found!";
  box.style.display = "flex";
}
function Initialize() {
  fetch(searchURL + encodeURIComponent(mapAddress))
    .then(function (reply) { return reply.json(); })
    .then(function (places) {
      if (!places || !places.length) { NotFound(); return; }
      var lat = parseFloat(places[0].lat), lng = parseFloat(places[0].lon);
      PutMarker(lat, lng, mapAddress + " (" + lat + ", " + lng + ")");
    })
    .catch(NotFound);
}
</script>
</head>
<body onload="Initialize()">
<iframe id="map_canvas"></iframe>
<div id="not_found"></div>
</body>
</html>
)page";

}  // namespace

QString MemberMapPage(const QString& address, int zoomLevel)
{
    const TProgramSettings& settings = Instance<TProgramSettings>();
    QString page = QString::fromUtf8(kPageTemplate);
    // A level below 2 counts as not set and gives 15; 2 and above are used as they are.
    page.replace("%ZOOM%", QString::number(zoomLevel < 2 ? 15 : zoomLevel));
    // ScriptString supplies the surrounding quotes, so the template has none around its place
    // holders.
    page.replace("%SEARCH%", ScriptString(settings.MapSearchURL));
    page.replace("%VIEW%", ScriptString(settings.MapViewURL));
    // Last, so that nothing in the address is taken for a place holder.
    page.replace("%ADDRESS%", ScriptString(address));
    return page;
}

void ShowAddressOnMap(const QString& address)
{
    QString text = address.trimmed();
    // The pair is replaced first, so that a Windows line end gives one space and not two.
    text.replace("\r\n", " ").replace('\n', ' ').replace('\r', ' ');
    if (text.isEmpty()) {
        ShowError("You have not specified an address");
        return;
    }
    const auto hourglass = ShowHourglass();
    try {
        const QString file = QDir(RunTempFolder()).filePath("MemberMap.html");
        // A failed write is thrown so that it takes the same path as other errors: logged, then
        // shown to the user.
        if (!SaveFileText(file, MemberMapPage(text, Instance<TProgramSettings>().MapZoomLevel)))
            throw EError("The page " + file + " could not be written");
        OpenDocument(QUrl::fromLocalFile(file).toString());
    } catch (const std::exception& error) {
        AddToDebugLog("ShowAddressOnMap", "%s", ErrorText(error));
        ShowError("An error was encountered loading your map: " + ErrorText(error));
    }
}
