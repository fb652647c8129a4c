#pragma once

#include <QFileDialog>
#include <QFileIconProvider>
#include <QMimeDatabase>

#include <memory>

// The one place that makes the program's file and folder choosers.
//
// A chooser must never open the files that it lists: on Linux the close() of any descriptor of a file drops every lock
// that the process holds on it, and a chooser that shows the open list's folder would so take the database engine's
// locks off the list, its log and its shared memory (database/engine_locks.h tells why that loses data). Qt's file
// model reads the start of each file to find its type and icon; a desktop's own dialog, loaded into this process,
// does the same. So every chooser is Qt's own dialog, its icons and types go by the file's name alone, it never
// lists a folder before that holds, and it starts outside the program's folders unless the caller names one. After
// it closes, the guard checks the locks of the open list.

/// Icons and type names by the file's name alone: no file is opened.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QMimeDatabase m_types;
};

/// One chooser, shown by Run.
///
///     FileChooser chooser(owner, "Select an Import File", initialFolder);
///     chooser.Dialog().setFileMode(QFileDialog::ExistingFile);
///     if (chooser.Run())
///         use(chooser.Dialog().selectedFiles().value(0));
class FileChooser {
public:
    /// Starts in folder when it exists; else in the folder that the user last chose a file or folder in during this
    /// run; else in the user's documents folder (the home folder when there is none).
    FileChooser(QWidget* owner, const QString& title, const QString& folder);
    /// The same for a dialog of the caller's own class, which must have been made on EmptyFolder() so that it lists
    /// nothing before the chooser's icons are in place.
    FileChooser(std::unique_ptr<QFileDialog> dialog, const QString& folder);
    ~FileChooser();
    FileChooser(const FileChooser&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;

    QFileDialog& Dialog() { return *m_dialog; }
    /// Shows the dialog modally; true when the user accepted it. Then the folder of the choice is remembered for the
    /// next chooser that is given none.
    bool Run();

    /// Where a chooser given no folder starts.
    static QString DefaultFolder();
    /// An empty folder of the run's own, where a dialog is made before it is shown the folder it starts in.
    static QString EmptyFolder();

private:
    void Prepare(const QString& folder);

    NameOnlyIconProvider m_icons;  // Before the dialog, which uses it until it goes.
    std::unique_ptr<QFileDialog> m_dialog;
};

/// The folder that the user last chose a file or folder in, in this run.
struct LastChosenFolder {
    QString Folder;
};
