#pragma once

#include "foundation/inline_picture_marker.h"

#include <QString>
#include <QStringList>

// An HTML body on its way out: its local pictures named by content id, and a background that Outlook shows too.

/// The body's pictures as content ids ("cid:" with blanks as "_"), or as bare names; content ids also get the
/// Outlook background when the settings ask for it.
QString SetHTMLImageSources(const QString& body, bool contentIds);
/// Adds a hidden copy of the body's background picture and the Outlook background block that shows it, once.
QString AddVmlBackground(const QString& body);
/// The inline markers of the pictures, under the content ids that SetHTMLImageSources gives them.
QStringList EmbeddedPictureMarkers(const QStringList& pictures);
