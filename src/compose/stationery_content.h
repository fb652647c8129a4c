#pragma once

#include <QString>

// What applying stationery reads from a message's HTML: the body, the picture that an earlier stationery left, and
// whether anything of the user's is there to carry into the new stationery.

/// The HTML between the opening and the last closing body tag; the whole text when it has no body tag.
QString HtmlBodyContent(const QString& html);

struct StationeryPictureRemoval {
    QString Html;
    bool Removed = false;
};
/// Removes the first picture of the body when it is the picture of a stationery: its tag holds the marker "ridImg"
/// or names the stationery folder, also through a source relative to the base folder.
StationeryPictureRemoval RemoveStationeryPicture(const QString& html, const QString& stationeryFolder,
                                                 const QString& baseFolder);

/// The body shows some text: not only tags, comments, blanks and non-breaking spaces.
bool HasVisibleText(const QString& bodyHtml);
bool HasPicture(const QString& bodyHtml);
bool HasTable(const QString& bodyHtml);

/// The local pictures and backgrounds that the HTML names relative to the base folder, named by their full paths, so
/// that they stay found when the HTML moves into a document of another folder. Sources on the web, "cid:" and
/// "data:" sources and personalization tokens stay as they are.
QString AnchorPictureSources(const QString& html, const QString& baseFolder);

/// The HTML without the empty paragraphs at its start and end, which each stationery brings for typing into.
QString TrimEmptyParagraphs(const QString& html);

/// The stationery as a short sample message looks in it: the sample paragraphs take the place, and the look, of the
/// first empty paragraph of the body, where the user's text would go; without one they close the body. Stationery
/// that shows text of its own, as a template does, stays as it is.
QString WithSampleMessage(const QString& stationeryHtml);

/// A new table of empty cells as HTML, with the table's attributes and the attributes of each cell.
QString NewTableHtml(int rows, int columns, const QString& tableAttributes, const QString& caption,
                     const QString& cellAttributes);
