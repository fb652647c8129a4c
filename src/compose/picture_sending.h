#pragma once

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
/// The reverse of sending: every "cid:" reference of an inline attachment becomes its file.
void NormalizeEmbeddedCIDMessages(QString& body, const QStringList& attachments);
