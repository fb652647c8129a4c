#include "ui/controls/shell_tree.h"

#include "foundation/file_masks.h"
#include "ui/controls/file_chooser.h"
#include "ui/controls/shell_item_menu.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileSystemModel>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QStyle>
#include <QWheelEvent>

namespace {

QString WithSlash(const QString& folder)
{
    return folder.endsWith('/') ? folder : folder + '/';
}

QString LocationOf(ShellRoot root)
{
    const auto location = [](QStandardPaths::StandardLocation where) {
        const QString folder = QStandardPaths::writableLocation(where);
        return QFileInfo(folder).isDir() ? folder : QString();
    };
    switch (root) {
    case ShellRoot::Personal: return location(QStandardPaths::DocumentsLocation);
    case ShellRoot::DesktopDirectory: return location(QStandardPaths::DesktopLocation);
    case ShellRoot::Programs: return location(QStandardPaths::ApplicationsLocation);
    case ShellRoot::Fonts: return location(QStandardPaths::FontsLocation);
    case ShellRoot::Templates: {
        const QString folder = QDir::homePath() + "/Templates";
        return QFileInfo(folder).isDir() ? folder : QString();
    }
    default: return {};
    }
}

}  // namespace

/// Leaves out what the tree does not list, gives it check boxes, and orders it: folders first by name, then files by
/// the chosen column and order.
class ShellTreeFilter : public QSortFilterProxyModel {
public:
    ShellTreeFilter(ShellTree& tree, QFileSystemModel& model)
        : QSortFilterProxyModel(&tree), m_tree(tree), m_model(model)
    {
        setSourceModel(&model);
        setDynamicSortFilter(true);
        setRecursiveFilteringEnabled(false);
    }

    QString Root;  ///< With "/".
    QStringList Masks;
    bool MaskUse = false;
    ShellSortType SortType = ShellSortType::Name;
    ShellSortOrder SortOrder = ShellSortOrder::Ascending;
    bool ShowIcons = true;
    bool LinkOverlay = true;
    bool CheckBoxes = false;
    QHash<QString, bool> Checked;

    void Changed() { invalidate(); }

    bool IsChecked(const QString& path) const { return Checked.value(QDir::cleanPath(path), false); }
    void SetChecked(const QString& path, bool checked)
    {
        const QString key = QDir::cleanPath(path);
        if (Checked.value(key, false) == checked)
            return;
        Checked.insert(key, checked);
        if (const QModelIndex index = mapFromSource(m_model.index(key)); index.isValid())
            Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
        if (m_tree.OnCheckBoxChanged)
            m_tree.OnCheckBoxChanged(WithSlash(key), checked);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DecorationRole) {
            if (!ShowIcons)
                return {};
            if (LinkOverlay && index.column() == 0 && m_model.fileInfo(mapToSource(index)).isSymLink())
                return WithLinkEmblem(QSortFilterProxyModel::data(index, role).value<QIcon>());
        }
        if (role == Qt::CheckStateRole && index.column() == 0) {
            if (!CheckBoxes)
                return {};
            return IsChecked(m_model.filePath(mapToSource(index))) ? Qt::Checked : Qt::Unchecked;
        }
        return QSortFilterProxyModel::data(index, role);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role == Qt::CheckStateRole && CheckBoxes) {
            SetChecked(m_model.filePath(mapToSource(index)), value.toInt() == Qt::Checked);
            return true;
        }
        return QSortFilterProxyModel::setData(index, value, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = QSortFilterProxyModel::flags(index) & ~(Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        if (CheckBoxes)
            flags |= Qt::ItemIsUserCheckable;
        if (!CanRename(mapToSource(index)))
            flags &= ~Qt::ItemIsEditable;
        return flags;
    }

    bool CanRename(const QModelIndex& source) const
    {
        const QString path = m_model.filePath(source);
        if (path.isEmpty() || QDir::cleanPath(path) == "/" || WithSlash(path) == Root)
            return false;
        const QFileInfo folder(QFileInfo(path).absolutePath());
        return folder.isWritable();
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        const QModelIndex index = m_model.index(sourceRow, 0, sourceParent);
        const QString path = m_model.filePath(index);
        const QString slashed = WithSlash(path);
        // Above the root only the way down to it is listed.
        if (!slashed.startsWith(Root))
            return Root.startsWith(slashed);
        if (slashed == Root)
            return true;
        if (m_model.isDir(index))
            return !m_tree.OnDirAdd || m_tree.OnDirAdd(slashed);
        if (MaskUse && !MatchesFileMasks(m_model.fileName(index), Masks))
            return false;
        return !m_tree.OnFileAdd || m_tree.OnFileAdd(path);
    }

    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        const bool leftFolder = m_model.isDir(left), rightFolder = m_model.isDir(right);
        if (leftFolder != rightFolder)
            return leftFolder;
        const auto byName = [&](const QModelIndex& a, const QModelIndex& b) {
            return QString::localeAwareCompare(m_model.fileName(a).toCaseFolded(), m_model.fileName(b).toCaseFolded()) <
                   0;
        };
        if (leftFolder)
            return byName(left, right);
        const QModelIndex& a = SortOrder == ShellSortOrder::Ascending ? left : right;
        const QModelIndex& b = SortOrder == ShellSortOrder::Ascending ? right : left;
        switch (SortType) {
        case ShellSortType::Size:
            if (m_model.size(a) != m_model.size(b))
                return m_model.size(a) < m_model.size(b);
            break;
        case ShellSortType::Type:
            if (const int order = QString::localeAwareCompare(m_model.type(a), m_model.type(b)); order != 0)
                return order < 0;
            break;
        case ShellSortType::Date:
            if (m_model.lastModified(a) != m_model.lastModified(b))
                return m_model.lastModified(a) < m_model.lastModified(b);
            break;
        case ShellSortType::Name: break;
        }
        return byName(a, b);
    }

private:
    /// The icon with the link emblem in its lower left quarter.
    QIcon WithLinkEmblem(const QIcon& icon) const
    {
        const int size = m_tree.iconSize().isValid() ? m_tree.iconSize().height()
                                                     : m_tree.style()->pixelMetric(QStyle::PM_SmallIconSize);
        QPixmap picture = icon.pixmap(size, size);
        QPainter painter(&picture);
        QIcon::fromTheme("emblem-symbolic-link").paint(&painter, QRect(0, size / 2, size / 2, size / 2));
        return QIcon(picture);
    }

    ShellTree& m_tree;
    QFileSystemModel& m_model;
};

ShellTree::ShellTree(QWidget* parent)
    : QTreeView(parent), m_icons(std::make_unique<NameOnlyIconProvider>()), m_model(new QFileSystemModel(this)),
      m_filter(new ShellTreeFilter(*this, *m_model))
{
    m_model->setIconProvider(m_icons.get());
    m_model->setReadOnly(false);
    m_model->setRootPath("/");
    setModel(m_filter);
    setHeaderHidden(true);
    for (int column = 1; column < m_model->columnCount(); ++column)
        hideColumn(column);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    // The folders above the selected one are listed in the background, and each listing moves it down: it stays in
    // view until the user takes over.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString& folder) {
        if (m_revealCurrent && Path().startsWith(WithSlash(folder)))
            scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
    });
    Rebuild(false);
}

ShellTree::~ShellTree()
{
    // The model goes before the icons that it uses, also from its gathering thread.
    setModel(nullptr);
    delete m_filter;
    delete m_model;
}

void ShellTree::SetRootDir(const QString& folder)
{
    m_rootDir = folder;
    if (!m_rootUsePidl)
        Rebuild(true);
}

void ShellTree::SetRootPIDL(ShellRoot root)
{
    m_rootPidl = root;
    if (m_rootUsePidl)
        Rebuild(true);
}

void ShellTree::SetRootUsePIDL(bool usePidl)
{
    m_rootUsePidl = usePidl;
    Rebuild(true);
}

void ShellTree::SetUserDefinedRoot(const QString& folder)
{
    m_userRoot = folder;
    if (m_rootUsePidl && m_rootPidl == ShellRoot::UserDefined)
        Rebuild(true);
}

QString ShellTree::RootFolder() const
{
    QString folder;
    if (!m_rootUsePidl)
        folder = NearestExistingFolder(m_rootDir);
    else if (m_rootPidl == ShellRoot::UserDefined)
        folder = NearestExistingFolder(m_userRoot);
    else
        folder = NearestExistingFolder(LocationOf(m_rootPidl));
    return folder.isEmpty() ? QStringLiteral("/") : folder;
}

void ShellTree::Rebuild(bool keepPath)
{
    const QString path = keepPath ? (m_pendingPath.isEmpty() ? Path() : m_pendingPath) : QString();
    QDir::Filters filters = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives;
    if (m_options & ShellTreeOption::NonFolders)
        filters |= QDir::Files;
    if (m_options & ShellTreeOption::Hidden)
        filters |= QDir::Hidden;
    m_model->setFilter(filters);

    const QString root = RootFolder();
    m_filter->Root = root;
    m_filter->Masks = m_masks;
    m_filter->MaskUse = m_maskUse;
    m_filter->SortType = m_sortType;
    m_filter->SortOrder = m_sortOrder;
    m_filter->ShowIcons = m_showIcons;
    m_filter->Changed();
    m_filter->sort(0);

    // The root stands as the one item at the top, so its folder's parent is the tree's invisible top.
    const QString above = root == "/" ? QString() : QFileInfo(QDir::cleanPath(root)).absolutePath();
    setRootIndex(above.isEmpty() ? QModelIndex() : m_filter->mapFromSource(m_model->index(above)));
    const QModelIndex top = m_filter->mapFromSource(m_model->index(QDir::cleanPath(root)));
    expand(top);
    setCurrentIndex(top);
    if (!path.isEmpty())
        SetPath(path);
}

void ShellTree::SetOptions(int options)
{
    m_options = options;
    Rebuild(true);
}

void ShellTree::SetFileMask(const QString& masks)
{
    m_masks = SplitFileMasks(masks);
    m_filter->Masks = m_masks;
    if (m_options & ShellTreeOption::NonFolders)
        m_filter->Changed();
}

void ShellTree::SetFileMaskUse(bool use)
{
    m_maskUse = use;
    m_filter->MaskUse = use;
    if (m_options & ShellTreeOption::NonFolders)
        m_filter->Changed();
}

void ShellTree::SetFileSortType(ShellSortType type)
{
    m_sortType = m_filter->SortType = type;
    m_filter->Changed();
}

void ShellTree::SetFileSortOrder(ShellSortOrder order)
{
    m_sortOrder = m_filter->SortOrder = order;
    m_filter->Changed();
}

void ShellTree::SetShowIcons(bool show)
{
    m_showIcons = m_filter->ShowIcons = show;
    viewport()->update();
}

QString ShellTree::PathOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    const QModelIndex source = m_filter->mapToSource(index);
    const QString path = m_model->filePath(source);
    return m_model->isDir(source) ? WithSlash(path) : path;
}

QString ShellTree::Path() const
{
    return m_pendingPath.isEmpty() ? PathOf(currentIndex()) : m_pendingPath;
}

void ShellTree::SetPath(const QString& path)
{
    if (!testAttribute(Qt::WA_WState_Created) || !isVisible()) {
        m_pendingPath = path;
        return;
    }
    if (path != Path())
        GoToPath(path);
}

void ShellTree::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    if (m_pendingPath.isEmpty())
        return;
    const QString path = std::exchange(m_pendingPath, {});
    GoToPath(path);
}

QModelIndex ShellTree::FindNodeByPath(const QString& path) const
{
    const QString folder = NearestExistingFolder(path);
    if (folder.isEmpty() || !folder.startsWith(m_filter->Root))
        return {};
    return m_filter->mapFromSource(m_model->index(QDir::cleanPath(folder)));
}

bool ShellTree::GoToPath(const QString& path)
{
    const QModelIndex index = FindNodeByPath(path);
    if (!index.isValid())
        return false;
    for (QModelIndex parent = index.parent(); parent.isValid() && parent != rootIndex(); parent = parent.parent())
        expand(parent);
    expand(index);
    setCurrentIndex(index);
    scrollTo(index);
    m_revealCurrent = true;
    return true;
}

void ShellTree::RefreshAll()
{
    // The file system tells the model of every change in the folders it lists; what may have changed here is the
    // callers' veto and the masks.
    m_filter->Changed();
}

bool ShellTree::Rename(const QModelIndex& index, const QString& newName)
{
    if (!index.isValid() || newName == index.data(Qt::DisplayRole).toString())
        return false;
    if (!m_filter->CanRename(m_filter->mapToSource(index)))
        return false;
    const bool renamed = m_filter->setData(index, newName, Qt::EditRole);
    if (renamed)
        Q_EMIT pathChanged(Path());
    return renamed;
}

bool ShellTree::ShowLinkOverlay() const
{
    return m_filter->LinkOverlay;
}

void ShellTree::SetShowLinkOverlay(bool show)
{
    m_filter->LinkOverlay = show;
    viewport()->update();
}

bool ShellTree::CheckBoxes() const
{
    return m_filter->CheckBoxes;
}

void ShellTree::SetCheckBoxes(bool show)
{
    m_filter->CheckBoxes = show;
    viewport()->update();
}

bool ShellTree::IsChecked(const QString& path) const
{
    return m_filter->IsChecked(path);
}

void ShellTree::SetChecked(const QString& path, bool checked)
{
    m_filter->SetChecked(path, checked);
}

void ShellTree::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (current != previous)
        Q_EMIT pathChanged(PathOf(current));
}

bool ShellTree::DoPopupMenu(const QModelIndex& index) const
{
    return index.isValid() && (!OnPopupMenu || OnPopupMenu(index));
}

void ShellTree::contextMenuEvent(QContextMenuEvent* event)
{
    QModelIndex index;
    QPoint at;
    if (event->reason() == QContextMenuEvent::Keyboard) {
        index = currentIndex();
        const QRect item = visualRect(index);
        at = viewport()->mapToGlobal(item.topLeft() + QPoint(item.width() / 4, item.height() / 4));
    } else {
        index = indexAt(event->pos());
        at = event->globalPos();
    }
    event->accept();
    if (DoPopupMenu(index))
        ShowMenuAt(index, at);
}

void ShellTree::ShowMenuAt(const QModelIndex& index, const QPoint& globalPos)
{
    if (PopupMenuMode == ShellPopupMode::PopupMenu) {
        if (PopupMenu)
            PopupMenu->exec(globalPos);
        return;
    }
    // Renaming is the caller's to start, in place, as F2 does; the menu only reports it.
    bool renameChosen = false;
    ShowShellItemMenu({PathOf(index)}, globalPos, this, renameChosen);
}

void ShellTree::mousePressEvent(QMouseEvent* event)
{
    m_revealCurrent = false;
    QTreeView::mousePressEvent(event);
}

void ShellTree::keyPressEvent(QKeyEvent* event)
{
    m_revealCurrent = false;
    QTreeView::keyPressEvent(event);
}

void ShellTree::wheelEvent(QWheelEvent* event)
{
    m_revealCurrent = false;
    // One notch of the wheel turns a page; finer wheels and touch pads scroll as usual.
    const int delta = event->angleDelta().y();
    if (delta == QWheelEvent::DefaultDeltasPerStep || delta == -QWheelEvent::DefaultDeltasPerStep) {
        verticalScrollBar()->triggerAction(delta < 0 ? QAbstractSlider::SliderPageStepAdd
                                                     : QAbstractSlider::SliderPageStepSub);
        event->accept();
        return;
    }
    QTreeView::wheelEvent(event);
}
