#include "ui/controls/browse_folder.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QSplitter>

bool BrowseFolder::Execute(QWidget* owner)
{
    using namespace BrowseFolderOption;
    m_path = InitialDir;
    QFileDialog dialog(owner ? owner : QApplication::activeWindow(), Title.isEmpty() ? "Select Folder" : Title);
    dialog.setObjectName("dlgBrowseFolder");
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog, the same on every desktop, with a folder tree in its side bar.
    QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    if (!(Options & ShowFiles))
        options |= QFileDialog::ShowDirsOnly;
    if (!(Options & NewFolder))
        options |= QFileDialog::ReadOnly;
    dialog.setOptions(options);
    if (!InitialDir.isEmpty())
        dialog.setDirectory(InitialDir);
    // The places on the left get room for their names.
    if (auto* splitter = dialog.findChild<QSplitter*>("splitter")) {
        const int side = dialog.fontMetrics().averageCharWidth() * 24;
        splitter->setSizes({side, std::max(side, dialog.width() - side)});
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    QString chosen = dialog.selectedFiles().constFirst();
    if (Options & ValidateDir && !QFileInfo(chosen).isDir())
        return false;
    if (!chosen.endsWith('/'))
        chosen += '/';
    m_path = chosen;
    return true;
}
