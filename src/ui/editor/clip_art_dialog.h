#pragma once

#include "imaging/clip_art_cache.h"
#include "imaging/disk_scan.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPainter;
class QPushButton;
class QStyleOptionViewItem;

/// "Insert Clip Art": the pictures of the clip-art collection, a folder whose first-level sub-folders are the
/// categories, each picture listed with its thumbnail and its name ("sunny_day.png" shows as "sunny day") and
/// previewed on the right. "All Clip Art" lists every picture of every category, sub-folders included (those whose
/// name starts with a point are passed over), read once while the picker is open; pictures lying in the collection's
/// own folder belong to no category. The size and whether "All Clip Art" was shown last are kept in the settings,
/// and the picture chosen last is chosen again next time.
class TdlgClipArt : public QDialog {
public:
    /// On the collection in the folder given, or by default the one the settings name.
    explicit TdlgClipArt(QWidget* owner, const QString& folder = {});
    ~TdlgClipArt() override;

    /// The chosen picture's full path, empty for none.
    QString Choice() const { return m_choice; }
    /// The list's thumbnails; the picker's own for as long as it is open.
    TVtImageThumbnailCache& Cache() { return m_cache; }

    static constexpr int kCacheSize = 80;

    QListWidget* lstCategories;
    QListWidget* lstClipArt;
    QLabel* imgSample;
    QPushButton* btnOK;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void FillCategories(const QString& category);
    void FillPictures();
    void CategoryChanged();
    void PictureChanged();
    void Preview();
    void Accept();
    /// Every picture below the collection's categories, sorted by name; listed on first need.
    const QStringList& AllClipArt();
    QStringList PicturesOf(const QString& folder, bool recurse);

    TVtImageThumbnailCache m_cache{kCacheSize};
    TDiskScan m_scan;
    QString m_folder;
    QString m_choice;
    QStringList m_allClipArt;
    bool m_allListed = false;
    bool m_shown = false;
    bool m_filling = false;
};

/// Shows the picker; the chosen picture's full path on OK, else empty.
QString PromptForClipArt(QWidget* owner = nullptr);

/// Draws one entry of a clip-art list with its thumbnail, kept in the cache under the file and the colour the row is
/// drawn on; a picture that cannot be read is drawn without one and is not cached.
void DrawClipArtItem(QPainter& painter, const QWidget* control, const QStyleOptionViewItem& option,
                     const QString& fileName, TVtImageThumbnailCache& cache);
/// The name a clip-art list shows for a file: no folder, no extension, blanks for "_".
QString ClipArtCaption(const QString& fileName);
