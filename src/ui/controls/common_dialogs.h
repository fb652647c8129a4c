#pragma once

#include "foundation/file_filters.h"
#include "foundation/prompts.h"

#include <QColor>

class QLineEdit;
class QWidget;

/// The real dialogs behind the prompts: message boxes, the file and folder choices and the line of text. Each is
/// owned by the window that is active when it opens. In a run that nobody watches (RunIsUnattended) none is shown:
/// the prompts are logged and answered as foundation/prompts.h says.
class DialogPrompts : public Prompts {
public:
    PromptReply Show(const Prompt& prompt) override;
    /// Starts in the folder of the initial path when that exists, with the first filter chosen; only an existing
    /// file can be chosen. A file of the open list comes back as a copy that the engine made, so that whoever reads
    /// it leaves the engine's locks alone; its log and shared-memory files cannot be chosen.
    QString ChooseFileToOpen(const FileChoice& choice) override;
    QStringList ChooseFilesToOpen(const FileChoice& choice) override;
    /// Starts in the folder of the suggested name when that exists, else in that of the initial path. The chosen
    /// name takes the extension of the chosen filter.
    QString ChooseFileToSave(const FileChoice& choice) override;
    /// The image library's open-picture dialog (ui/imaging/open_picture_dialog.h), starting in the initial folder
    /// when that exists; only existing files can be chosen.
    QStringList ChoosePicturesToOpen(const PictureChoice& choice) override;
    QString ChooseFolder(const FolderChoice& choice) override;
    std::optional<QString> EnterText(const TextChoice& choice) override;
    void Beep() override;
};

/// The run was started with "/AUTOCLOSE", by a scheduler, or on a platform whose windows no person can see.
bool NobodyCanSeeThisRun();

/// The filters of a file dialog for filter pairs ("Text files|*.txt;*.csv").
QStringList NameFilters(const QList<FileFilter>& filters);

/// Lets the user choose a colour, starting at the given one, with the sixteen basic colours among the custom ones.
/// True and the chosen colour when the user confirms.
bool PickColor(QColor& color);

/// Chooses a folder starting at the edit's text, and writes a chosen one into the edit; true when one was chosen.
bool BrowseFolderForEdit(const QString& caption, QLineEdit& edit, bool newFolderButton = true);
