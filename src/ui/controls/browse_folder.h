#pragma once

#include <QString>

class QWidget;

/// What the folder dialog offers. The values are bits; forms store their sum.
namespace BrowseFolderOption {
inline constexpr int NewFolder = 1;     ///< The user may make a folder.
inline constexpr int ShowEdit = 2;      ///< A line in which the user may type the folder.
inline constexpr int ShowShares = 4;    ///< Network shares too.
inline constexpr int NewUI = 8;         ///< The larger dialog that may be resized.
inline constexpr int ShowFiles = 16;    ///< Files are shown beside the folders.
inline constexpr int ValidateDir = 32;  ///< Only a folder that exists may be chosen.
inline constexpr int Default = NewFolder | NewUI;
}  // namespace BrowseFolderOption

/// The dialog in which the user chooses a folder ("Select Folder", "Select Source Folder"...).
///
///     BrowseFolder browse;
///     browse.Title = "Select Source Folder";
///     browse.InitialDir = edtFolder->text();
///     if (browse.Execute(this))
///         edtFolder->setText(browse.Path());
class BrowseFolder {
public:
    QString InitialDir;  ///< The folder shown first; empty shows none chosen.
    int Options = BrowseFolderOption::Default;
    QString Title;  ///< The dialog's title.

    /// Shows the dialog, starting at InitialDir. True when the user chose a folder, which is then Path; after a
    /// cancel Path is InitialDir.
    bool Execute(QWidget* owner = nullptr);
    /// The folder of the last Execute, with "/".
    QString Path() const { return m_path; }

private:
    QString m_path;
};
