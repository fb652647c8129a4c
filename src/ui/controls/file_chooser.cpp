#include "ui/controls/file_chooser.h"

#include "database/engine_locks.h"
#include "platform/folders.h"
#include "platform/program_state.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeView>

namespace {

QString ExistingFolder(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

}  // namespace

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const
{
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return icon(Folder);
    const QMimeType type = m_types.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    QIcon themed = QIcon::fromTheme(type.iconName());
    if (themed.isNull())
        themed = QIcon::fromTheme(type.genericIconName());
    return themed.isNull() ? icon(File) : themed;
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const
{
    if (info.isDir())
        return QFileIconProvider::type(info);
    const QMimeType type = m_types.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    if (type.isDefault()) {
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
    }
    return type.comment().isEmpty() ? type.name() : type.comment();
}

FileChooser::FileChooser(QWidget* owner, const QString& title, const QString& folder)
    : m_dialog(std::make_unique<QFileDialog>(owner, title, EmptyFolder()))
{
    Prepare(folder);
}

FileChooser::FileChooser(std::unique_ptr<QFileDialog> dialog, const QString& folder) : m_dialog(std::move(dialog))
{
    Prepare(folder);
}

QString FileChooser::EmptyFolder()
{
    // Qt's dialog lists the folder that it is made with at once, with the icons that it has then; listing this one
    // first leaves no file to read before the name-only icons are in place.
    const QString folder = RunTempFolder() + "chooser/";
    QDir().mkpath(folder);
    return folder;
}

void FileChooser::Prepare(const QString& folder)
{
    // Qt's own dialog everywhere: a desktop's dialog inside this process reads the files it shows.
    m_dialog->setOption(QFileDialog::DontUseNativeDialog);
    m_dialog->setIconProvider(&m_icons);
    // Qt's dialog opens small enough to cut its sizes and dates short; room for them at any font.
    const QFontMetrics metrics(m_dialog->font());
    m_dialog->resize(m_dialog->sizeHint().expandedTo(QSize(metrics.averageCharWidth() * 130, metrics.height() * 30)));
    if (auto* details = m_dialog->findChild<QTreeView*>("treeView")) {
        // The detail view's columns by what they show, measured once (measuring every row would cost a large
        // folder its speed); the name takes what is left.
        QHeaderView& header = *details->header();
        const int margin = metrics.averageCharWidth() * 3;
        header.setStretchLastSection(false);
        header.setSectionResizeMode(0, QHeaderView::Stretch);
        header.resizeSection(1, metrics.horizontalAdvance(QStringLiteral("999.9 KiB")) + margin);
        header.resizeSection(2, metrics.horizontalAdvance(QStringLiteral("OpenDocument Text")) + margin);
        const QDateTime late(QDate(2000, 12, 30), QTime(23, 59, 59));
        header.resizeSection(3, std::max(metrics.horizontalAdvance(QLocale().toString(late, QLocale::ShortFormat)),
                                         metrics.horizontalAdvance(QLocale().toString(late, "dd MMM yyyy hh:mm:ss"))) +
                                    margin);
    }
    QString start = ExistingFolder(folder);
    if (start.isEmpty())
        start = DefaultFolder();
    m_dialog->setDirectory(start);
}

FileChooser::~FileChooser() = default;

QString FileChooser::DefaultFolder()
{
    if (const QString last = ExistingFolder(Instance<LastChosenFolder>().Folder); !last.isEmpty())
        return last;
    if (const QString documents = ExistingFolder(DocumentsFolder()); !documents.isEmpty())
        return documents;
    return QDir::homePath() + '/';
}

bool FileChooser::Run()
{
    const bool accepted = m_dialog->exec() == QDialog::Accepted;
    CheckDatabaseLocks("the dialog \"" + m_dialog->windowTitle() + '"');
    if (accepted && !m_dialog->selectedFiles().isEmpty()) {
        const QString chosen = m_dialog->selectedFiles().constFirst();
        const QFileInfo info(chosen);
        Instance<LastChosenFolder>().Folder =
            (m_dialog->fileMode() == QFileDialog::Directory && info.isDir() ? chosen : info.path()) + '/';
    }
    return accepted;
}
