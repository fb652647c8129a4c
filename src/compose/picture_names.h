#pragma once

#include <QString>

// Names and places of a message's local pictures: the clean names under which working copies are kept, the folder
// that holds them, content ids, and file addresses turned into paths and back.

/// The name with "&" as "and_" and blanks, "#", "%", "*", "+", ";", "<", ">" as single "_", without "_" at either
/// end; fallback when nothing is left.
QString SanitizePictureName(const QString& name, const QString& fallback = "image");
/// The folder of working copies, or its sub-folder "Automated/" for automated messages when that can be made.
QString TemporaryPictureFolder(bool automated);
/// A free path in that folder for a copy of the file: its clean name and its extension.
QString MakeTempPicturePath(const QString& fileName, bool automated);
/// The file lies in the folder of working copies (or below it).
bool IsInTemporaryPictureFolder(const QString& fileName);
/// The name under which a picture travels: its file name, blanks as "_", without leading "./" or "../".
QString ImageFileNameToContentID(const QString& path);

/// A "file://" address as a path; any other text as it is.
QString FileUrlToPath(const QString& text);
/// A path as a "file://" address with blanks as "%20"; an address stays as it is.
QString PathToFileUrl(const QString& path);
/// The path, from its address form when asked; when no file has it but one has it with "%20" read as a blank and
/// "&amp;" as "&", that one.
QString ResolvePicturePath(const QString& text, bool fromUrl = true);
/// Not a local file: a web, FTP, data or content-id address.
bool IsRemotePictureSource(const QString& source);
