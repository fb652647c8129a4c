#pragma once

#include "compose/picture_files.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QImage;
class TPVBitmap;

// The local pictures of an HTML message: finding them in its source, bringing new ones in as working copies that
// mail programs can show, shrinking them to the size they are shown at, and keeping the list to those the body
// still uses. The editor holds the document; it passes its text, base folder and picture sizes in.

/// Which picture sources FindHtmlPictureSources collects.
struct PictureSourceKinds {
    bool Images = true;    ///< "src" of img (double-quoted) and v:imagedata tags.
    bool Unquoted = true;  ///< Also unquoted "src" of img and "background" of body tags.
    bool Tables = true;    ///< Double-quoted "background" of table and td tags.
    bool Body = true;      ///< "background" of body tags.
};
QStringList FindHtmlPictureSources(const QString& html, const PictureSourceKinds& kinds = {});
/// The first background of a body tag, quoted or not; empty when there is none.
QString FindBodyBackground(const QString& html);

struct PictureSearch {
    bool Rewrite = false;  ///< Writes the paths found into the source.
    bool Dialog = true;    ///< A missing picture may be looked for by the user.
    bool AskForMissing = false;
    bool ClearList = false;
};
/// Adds the local pictures of the source to the list. A missing one is asked for when the search allows it; Cancel
/// ends the search with what was found. A file that holds no picture is never listed, whatever its name says.
/// basePath may move to the folder of a picture that the user chose.
void ExtractImageSources(QString& source, QString& basePath, const PictureSearch& search, QStringList& list);

/// Converts a picture that mail programs cannot show into a JPEG working copy, and copies others when every picture
/// is to be copied. Gives the file to use; a failed conversion or copy gives the file itself.
QString PreparePictureForHTML(const QString& fileName, bool automated);
/// Resamples the picture to the size shown as a JPEG working copy; with shrink only when it is well over that size.
/// Raises EError "Load error" or "Save Error".
QString ResizePictureForHTML(const QString& path, int width, int height, bool shrink, bool automated);
/// Saves a pasted picture as a JPEG working copy, laid on white. Raises EError "Save Error".
QString SavePastedPicture(TPVBitmap& picture, bool automated);
/// The same for a picture of the program's own.
QString SavePastedPicture(const QImage& image, bool automated);
/// The same for the clipboard's data of another program; also "Save Error" when the data holds no picture.
QString SavePastedPicture(const QByteArray& data, ClipboardPictureKind kind, bool automated);

/// The fragment of a clipboard's HTML text between its "StartFragment:" and "EndFragment:" offsets; the text
/// itself without them.
QString ClipboardHtmlFragment(const QString& clipboardHtml);
/// Office picture tags turned into img tags with plain paths; nothing when the fragment has none.
std::optional<QString> ConvertOfficePictureTags(const QString& fragment);

/// The body's background attribute as a path: a bare name lies in the base folder.
QString GetBackgroundPicture(const QString& attribute, const QString& basePath);
/// A background picture that is a local file that exists.
bool HasLocalBackgroundPicture(const QString& path);

/// Asks for the address of a picture on the web; nothing when cancelled or left at "http://".
std::optional<QString> PromptForWebPicture(QString& lastAddress);
/// A picture dialog in the starting folder, the choice prepared for HTML; the folder becomes the chosen file's.
std::optional<QString> PickPictureForHTML(QString& defaultImageFolder, bool automated);

/// A picture element of the document as the editor shows it.
struct ShownPicture {
    QString Source;  ///< As written; a new path when compression replaced the picture.
    int Width = 0;
    int Height = 0;
};

/// The list of a message's local pictures, background included.
class EmbeddedPictures {
public:
    QStringList EmbeddedImages;
    bool Automated = false;
    /// Set when a picture changed that the list did not hold: the list should be searched again.
    bool NeedsSearch = false;
    /// The attachments frame learns of every change, with the source that caused it.
    std::function<void(const QString& source)> OnChanged;
    /// Remembers the unchanged picture that a working copy stands for, so that it can be reset.
    std::function<void(const QString& original, const QString& working)> OnReplaced;

    /// Appends the pictures of the body; basePath moves when the user found a picture elsewhere.
    void CheckSourceForEmbeddedImages(const QString& body, QString& basePath, bool askForMissing);
    /// Keeps the pictures that the body (or its background) still uses, sorted, without duplicates; a plain-text
    /// message keeps none.
    void GetTrueAttachmentsList(const QString& body, const QString& backgroundPicture, bool htmlMode = true);

    struct Insertion {
        bool Inserted = false;
        QString LocalPath;
        QString Source;  ///< For the img tag: the bare name in the base folder, else the full path.
    };
    /// Brings a picture into the message, as a working copy when it needs one.
    Insertion InsertPicture(const QString& fileName, const QString& basePath);
    /// InsertPicture, unless the path is empty, on the web or already listed.
    Insertion AddEmbeddedPicture(const QString& path, const QString& basePath);

    /// A picture of the document as it is shown: converted or shrunk to that size when needed. The new path.
    QString ParseImageFound(const QString& source, int width, int height, bool force);
    /// Passes every picture through ParseImageFound; true when a source changed. The editor then writes the new
    /// sources into the document and searches it again.
    bool CompressPictures(QList<ShownPicture>& pictures, bool force);

private:
    void Changed(const QString& source);
    bool ExistsInSource(const QString& path, const QString& body, const QString& background) const;
};
