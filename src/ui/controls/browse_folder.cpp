#include "ui/controls/browse_folder.h"

#include "ui/controls/file_chooser.h"

#include <QApplication>
#include <QFileInfo>
#include <QSplitter>

bool BrowseFolder::Execute(QWidget* owner)
{
    using namespace BrowseFolderOption;
    m_path = InitialDir;
    FileChooser chooser(owner ? owner : QApplication::activeWindow(), Title.isEmpty() ? "Select Folder" : Title,
                        InitialDir);
    QFileDialog& dialog = chooser.Dialog();
    dialog.setObjectName("dlgBrowseFolder");
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog (the chooser insists on it), with a folder tree in its side bar.
    QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    if (!(Options & ShowFiles))
        options |= QFileDialog::ShowDirsOnly;
    if (!(Options & NewFolder))
        options |= QFileDialog::ReadOnly;
    dialog.setOptions(options);
    // The places on the left get room for their names.
    if (auto* splitter = dialog.findChild<QSplitter*>("splitter")) {
        const int side = dialog.fontMetrics().averageCharWidth() * 24;
        splitter->setSizes({side, std::max(side, dialog.width() - side)});
    }
    if (!chooser.Run() || dialog.selectedFiles().isEmpty())
        return false;
    QString chosen = dialog.selectedFiles().constFirst();
    if (Options & ValidateDir && !QFileInfo(chosen).isDir())
        return false;
    if (!chosen.endsWith('/'))
        chosen += '/';
    m_path = chosen;
    return true;
}
