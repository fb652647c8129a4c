#pragma once

#include "compose/stationery_catalogue.h"

#include <QDialog>

class HtmlControl;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

/// "Select Stationery": browses the stationery folders, the program's templates and themes and the user's own list,
/// previews each entry and gives the chosen file. The user's list is read when the picker is made and written when
/// it goes, so that additions and removals last also when the picker is cancelled.
class TdlgStationery : public QDialog {
public:
    TdlgStationery(QWidget* owner, const StationeryFolderSet& folders = StationeryFolderSet::Current());
    ~TdlgStationery() override;

    /// The selected entry: a full file path, empty for "< None >".
    QString SelectedFile() const;
    QString CurrentPlace() const { return m_place; }
    /// Lists a place: a folder, or "My Stationery", "Templates" or "Themes".
    void ShowStationeryFolder(const QString& place);
    /// Shows the stationery with a sample message in it.
    void ShowHtmlPreview(const QString& htmlFile);
    /// Previews the theme in the preview; false after telling the user when it cannot be shown.
    bool ShowCssPreview(const QString& cssFile);

    QListWidget* lstStationery;
    HtmlControl* webPreview;
    QCheckBox* chkDefault;
    QPushButton* btnAddFile;
    QPushButton* btnRemove;
    QPushButton* btnGetMore;
    QPushButton* btnOK;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Activation { OkButton, ListKeyOrClick };
    void Activate(Activation how);
    void Select(const QString& text);
    void Preview();
    void AddFiles();
    void RemoveFile();
    const StationeryEntry* CurrentEntry() const;

    StationeryFolderSet m_folders;
    UserStationeryList m_userList;
    QList<StationeryEntry> m_entries;
    QString m_place;
};

/// Shows the picker; true on OK with the chosen file (empty for none). With offerDefault the picker offers to make
/// the choice the default stationery, which a ticked box then does, also for none.
bool PromptToSelectStationery(QWidget* owner, bool offerDefault, QString& fileName);

/// The stationery page of the maker's web site; empty when the build names no web site.
QString StationeryDownloadPage();
