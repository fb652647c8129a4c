/*
 * Puts the program's questions to the user in real windows and returns plain values. The methods
 * of DialogPrompts that ask something first test RunIsUnattended and, in such a run, return the
 * base class's answer without opening a window. Otherwise they take their parent from Owner, which
 * also removes the splash screen, set the dialog up, run it and read the choice. File dialogs
 * share FileChooser, ExistingFolderOf and NameFilters, and names picked for opening pass through
 * ReadableFiles before the caller sees them.
 */
#include "ui/controls/common_dialogs.h"

#include "database/database_copy.h"
#include "foundation/debug_log.h"
#include "foundation/files.h"
#include "foundation/splash_screen.h"
#include "platform/folders.h"
#include "ui/controls/file_chooser.h"
#include "ui/controls/message_box.h"
#include "ui/imaging/open_picture_dialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

/// The window that a prompt belongs to. A prompt during start-up must not hide behind the splash, so the splash
/// goes first.
QWidget* Owner()
{
    HideSplashScreen();
    return QApplication::activeWindow();
}

/// The folder of a file, or the path itself when it names a folder; empty when that folder does not exist.
QString ExistingFolderOf(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    // A path such as "C:/Data/list.txt" gives "C:/Data". A bare "list.txt" gives ".", the current
    // folder, which normally exists, so callers that may hold a bare name have to check for that
    // themselves.
    const QString folder = path.endsWith('/') || info.isDir() ? path : info.path();
    return QFileInfo(folder).isDir() ? folder : QString();
}

// A cancelled dialog gives an empty name, and so does an accepted one without a selection, because
// value(0) tolerates an empty list.
QString ChosenFile(FileChooser& chooser)
{
    return chooser.Run() ? chooser.Dialog().selectedFiles().value(0) : QString();
}

}  // namespace

PromptReply DialogPrompts::Show(const Prompt& prompt)
{
    if (RunIsUnattended())
        return Prompts::Show(prompt);
    // A program that runs by itself and waits for an answer can be told by its log.
    AddToDebugLog("Prompts", "Shown: %s", prompt.Text);
    MessageBox box(prompt, Owner());
    return box.Run();
}

// The platform name is known only once the application object exists; before that only the switch
// can give a true answer.
bool NobodyCanSeeThisRun()
{
    // These platforms draw into memory only.
    const QString platform = QGuiApplication::platformName();
    return HasSwitch(u"/AUTOCLOSE") || platform == u"offscreen" || platform.startsWith(u"minimal");
}

QStringList NameFilters(const QList<FileFilter>& filters)
{
    // Labels often repeat their masks. Cutting them off first turns "Text files (*.txt)" with the
    // masks *.txt and *.csv into "Text files (*.txt *.csv)" instead of showing two lists.
    static const QRegularExpression trailingMasks("\\s*\\([^()]*\\)\\s*$");
    QStringList names;
    for (const FileFilter& filter : filters) {
        QStringList masks = filter.Masks;
        // What is "all files" elsewhere would here miss the files without an extension.
        masks.replaceInStrings(QRegularExpression("^\\*\\.\\*$"), "*");
        // One name for each filter, in the same order: ChooseFileToSave uses a position in this
        // list as an index into the filters.
        names.append(QString(filter.Label).remove(trailingMasks) + " (" + masks.join(' ') + ')');
    }
    return names;
}

QString DialogPrompts::ChooseFileToOpen(const FileChoice& choice)
{
    if (RunIsUnattended())
        return Prompts::ChooseFileToOpen(choice);
    FileChooser chooser(Owner(), choice.Title, ExistingFolderOf(choice.InitialPath));
    QFileDialog& dialog = chooser.Dialog();
    dialog.setObjectName("dlgOpenFile");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    const QStringList filters = NameFilters(ParseFileFilter(choice.Filter));
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.first());
    }
    // A queued message's attachments wait where the copy is made.
    return ReadableFiles({ChosenFile(chooser)}, UserTempFolder()).value(0);
}

QStringList DialogPrompts::ChooseFilesToOpen(const FileChoice& choice)
{
    if (RunIsUnattended())
        return Prompts::ChooseFilesToOpen(choice);
    FileChooser chooser(Owner(), choice.Title, ExistingFolderOf(choice.InitialPath));
    QFileDialog& dialog = chooser.Dialog();
    dialog.setObjectName("dlgOpenFiles");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    const QStringList filters = NameFilters(ParseFileFilter(choice.Filter));
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.first());
    }
    // ChosenFile would keep only the first name, so the chooser is run directly here.
    return chooser.Run() ? ReadableFiles(dialog.selectedFiles(), UserTempFolder()) : QStringList();
}

QStringList DialogPrompts::ChoosePicturesToOpen(const PictureChoice& choice)
{
    if (RunIsUnattended())
        return Prompts::ChoosePicturesToOpen(choice);
    TOpenPictavoDialog dialog(Owner());
    dialog.Title = choice.Title;
    dialog.ShowFormats = pvsfImagesOnly;
    dialog.Options |= ofFileMustExist | ofPathMustExist;
    if (choice.Multiple)
        dialog.Options |= ofAllowMultiSelect;
    dialog.SetInitialDir(ExistingFolderOf(choice.InitialFolder));
    dialog.SetFileName(choice.FileName);
    if (!dialog.Execute())
        return {};
    // The dialog may leave its list empty and give only a single name; both cases become a list.
    const QStringList chosen = dialog.Files.isEmpty() ? QStringList{dialog.GetFileName()} : dialog.Files;
    return ReadableFiles(chosen, UserTempFolder());
}

QString DialogPrompts::ChooseFileToSave(const FileChoice& choice)
{
    if (RunIsUnattended())
        return Prompts::ChooseFileToSave(choice);
    QString folder = ExistingFolderOf(QFileInfo(choice.SuggestedName).path());
    // A suggested name without a slash has "." as its path, and that would win over the initial
    // path if only its existence were tested. So "report.txt" starts in the initial folder, and
    // "C:/Out/report.txt" in C:/Out if that exists.
    if (folder.isEmpty() || !choice.SuggestedName.contains('/'))
        folder = ExistingFolderOf(choice.InitialPath);
    FileChooser chooser(Owner(), choice.Title, folder);
    QFileDialog& dialog = chooser.Dialog();
    dialog.setObjectName("dlgSaveFile");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The extension is settled only after the dialog, so a question about the name as typed would mislead.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QList<FileFilter> filters = ParseFileFilter(choice.Filter);
    const QStringList names = NameFilters(filters);
    if (!names.isEmpty())
        dialog.setNameFilters(names);
    if (!choice.SuggestedName.isEmpty())
        dialog.selectFile(QFileInfo(choice.SuggestedName).fileName());

    const QString chosen = ChosenFile(chooser);
    // Read after the dialog has run, because the user may have switched filters. If two filters
    // have the same name, the first one counts.
    const qsizetype index = names.indexOf(dialog.selectedNameFilter());
    // Counted from one: the first filter gives 1, and 0 means that none matched. It is written
    // after a cancel too, so the returned name, not this number, tells whether a file was chosen.
    if (choice.ChosenFilter)
        *choice.ChosenFilter = static_cast<int>(index + 1);
    return index >= 0 ? ForceFilterExtension(chosen, filters[index]) : chosen;
}

QString DialogPrompts::ChooseFolder(const FolderChoice& choice)
{
    if (RunIsUnattended())
        return Prompts::ChooseFolder(choice);
    FileChooser chooser(Owner(), choice.Caption, choice.InitialFolder);
    QFileDialog& dialog = chooser.Dialog();
    dialog.setObjectName("dlgChooseFolder");
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // A read-only dialog offers no new folder.
    dialog.setOption(QFileDialog::ReadOnly, !choice.NewFolderButton);
    return ChosenFile(chooser);
}

std::optional<QString> DialogPrompts::EnterText(const TextChoice& choice)
{
    if (RunIsUnattended())
        return Prompts::EnterText(choice);
    QInputDialog dialog(Owner());
    dialog.setObjectName("dlgEnterText");
    dialog.setWindowTitle(choice.Caption);
    dialog.setLabelText(choice.Label);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(choice.Text);
    if (auto* edit = dialog.findChild<QLineEdit*>())
        edit->setObjectName("edtText");
    // Nothing means cancelled; an empty string means that the user confirmed an empty text.
    // Callers can tell the two apart.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

void DialogPrompts::Beep()
{
    if (RunIsUnattended())
        return;
    QApplication::beep();
}

// The caller's colour changes only when the user confirms; on every false return it is as it was.
bool PickColor(QColor& color)
{
    if (RunIsUnattended()) {
        LogUnseenPrompt("Choose a colour", "Cancel");
        return false;
    }
    // The basic colours as the settings of older versions wrote them: blue, green, red from the high byte down.
    constexpr unsigned kCustom[] = {0x808080, 0xC0C0C0, 0xFFFFFF, 0x800000, 0xFF0000, 0x800080, 0xFF00FF, 0x000080,
                                    0x0000FF, 0x008080, 0x00FFFF, 0x008000, 0x00FF00, 0x808000, 0xFFFF00};
    for (int i = 0; i < int(std::size(kCustom)); ++i) {
        const unsigned bgr = kCustom[i];
        // The low byte is red: 0x800000 becomes red 0, green 0, blue 128, a dark blue. Qt keeps
        // custom colours for the whole program, so other colour dialogs show these as well, and
        // whatever was in slots 1 to 15 is replaced on each call.
        QColorDialog::setCustomColor(i + 1, QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
    }
    QColorDialog dialog(color, Owner());
    dialog.setObjectName("dlgPickColor");
    if (dialog.exec() != QDialog::Accepted)
        return false;
    color = dialog.selectedColor();
    return true;
}

// Goes through PromptForFolder instead of opening a dialog itself, so the unattended case needs no
// test here. An empty answer leaves the edit as it was.
bool BrowseFolderForEdit(const QString& caption, QLineEdit& edit, bool newFolderButton)
{
    const QString folder =
        PromptForFolder({.Caption = caption, .InitialFolder = edit.text(), .NewFolderButton = newFolderButton});
    if (folder.isEmpty())
        return false;
    edit.setText(folder);
    return true;
}
