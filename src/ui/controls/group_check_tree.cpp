/*
 * Loads groups into a check tree, paints counts over its rows, gives the group routines a view of
 * it, and turns mouse gestures into moves of groups. A filling flattens the loaded nesting into
 * entries, builds the nodes from them, then looks each node's id up again to give it picture,
 * check state and expansion. The mouse filter stores no nesting itself: a drop hands names and a
 * target id to MoveGroupsUnder, then calls back so that the owner can refill the tree. As a parent
 * or a drop target, -1 means the top level.
 */
#include "ui/controls/group_check_tree.h"

#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "members/group_information.h"
#include "members/group_tree.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/icons.h"

#include <QAbstractItemView>
#include <QDrag>
#include <QDropEvent>
#include <QHash>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

qint64 Tick()
{
    return Now().MSecs();
}

// Walks depth first, so a parent's entry always comes before those of its children. byId keeps
// pointers into nodes, not copies: the lists must outlive the hash and stay unchanged while it is
// used. If an id occurs twice, the later node replaces the earlier one in byId.
void AddEntries(const QList<FilledGroupNode>& nodes, int parentId, QList<GroupTreeEntry>& entries,
                QHash<int, const FilledGroupNode*>& byId)
{
    for (const FilledGroupNode& node : nodes) {
        entries.append({.Id = node.GroupID, .ParentId = parentId, .Name = node.Name});
        byId.insert(node.GroupID, &node);
        AddEntries(node.Children, node.GroupID, entries, byId);
    }
}

}  // namespace

void FillGroupCheckTree(TVtjvCheckTreeView& tree, const QString& checkedGroups)
{
    FillGroupCheckTreeStates(tree, GroupTreeFill{.Mode = 0, .CheckedGroups = checkedGroups});
}

void FillGroupCheckTreeStates(TVtjvCheckTreeView& tree, const GroupTreeFill& fill)
{
    // Must live until the loop below ends, because byId points into its nodes.
    const GroupTreeContents contents = LoadGroupTreeContents(fill);
    QList<GroupTreeEntry> entries;
    QHash<int, const FilledGroupNode*> byId;
    AddEntries(contents.Nodes, -1, entries, byId);
    // Blocks the tree's signals until the function returns, so that listeners do not take the
    // states set below for changes made by the user.
    const QSignalBlocker blocker(&tree);
    tree.SetGroups(entries);
    tree.setRootIsDecorated(contents.RootLines);
    for (TVtjvTreeNode* node : tree.Nodes()) {
        const FilledGroupNode* filled = byId.value(node->Id());
        if (!filled)
            continue;
        if (filled->ImageIndex >= 0)
            node->setIcon(0, ListIcon(ImageList::Toolbar16, filled->ImageIndex));
        tree.SetNodeCheckState(node, filled->State == GroupCheckState::Checked  ? kChecked
                                     : filled->State == GroupCheckState::Grayed ? kGrayed
                                                                                : kUnchecked);
        node->setExpanded(filled->Expanded);
    }
}

void GroupCountDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    try {
        const QString name = index.data(Qt::DisplayRole).toString();
        // A JoinDateMemberId above 0 switches the text from the count to that member's join date.
        const GroupTreeCountText count = GroupTreeNodeCountText(name, JoinDateMemberId > 0, JoinDateMemberId);
        if (count.Text.isEmpty())
            return;
        const QFontMetrics metrics(option.font);
        // The movement arrow stands before the count, so that it is not taken for the tree's own arrows.
        const int iconWidth = count.IconIndex == 9999 ? 0 : 16 + metrics.averageCharWidth() / 2;
        const int textWidth = metrics.horizontalAdvance(count.Text) + 8;
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        // Measuring from the viewport rather than from the row's own rectangle lines the counts up
        // in one column, whatever the indentation of the row.
        const int right = (view ? view->viewport()->width() : option.rect.right()) - metrics.averageCharWidth();
        QRect textRect(right - textWidth, option.rect.top(), textWidth, option.rect.height());
        // Example: a row starting at 40 with a caption 100 wide ends at 164. In a viewport 300
        // wide, with an average character of 6, right is 294; a count 20 wide takes 28 and its
        // arrow 19, so they start at 247 and are drawn. In a viewport 200 wide they would start at
        // 147, and the count is left out.
        const int captionEnd = option.rect.left() + metrics.horizontalAdvance(name) + 24;
        if (textRect.left() - iconWidth < captionEnd)
            return;
        painter->save();
        painter->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                   : QPalette::PlaceholderText));
        painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, count.Text);
        // An IconIndex of 9999 gave a width of 0 above, so that index never reaches ListIcon.
        if (iconWidth > 0) {
            // The text is right-aligned in a rectangle 8 wider than itself, so the arrow is placed
            // from the text's real left edge, not from textRect.
            const int textLeft = right - metrics.horizontalAdvance(count.Text);
            ListIcon(ImageList::Toolbar16, count.IconIndex)
                .paint(painter, QRect(textLeft - iconWidth, option.rect.center().y() - 8, 16, 16));
        }
        painter->restore();
    } catch (const std::exception&) {
        // A count that cannot be read is simply not drawn.
    }
}

QList<GroupTreeNode> CheckTreeGroupView::Nodes() const
{
    QList<GroupTreeNode> nodes;
    // The cast goes by number, so the tree's check state values have to agree with the enumerators
    // of GroupCheckState.
    for (TVtjvTreeNode* node : m_tree.Nodes())
        nodes.append({.Text = node->Text(),
                      .GroupID = node->Id(),
                      .State = static_cast<GroupCheckState>(m_tree.GetNodeCheckState(node))});
    return nodes;
}

int CheckTreeGroupView::SelectedGroupID() const
{
    const TVtjvTreeNode* node = m_tree.Selected();
    return node ? node->Id() : -1;
}

void CheckTreeGroupView::AddGroupNode(const QString& name, int groupId, int parentId, bool checked, bool selected)
{
    // Stays null when parentId is 0 or less, or when no node has that id.
    TVtjvTreeNode* parent = nullptr;
    if (parentId > 0)
        for (TVtjvTreeNode* node : m_tree.Nodes())
            if (node->Id() == parentId) {
                parent = node;
                break;
            }
    TVtjvTreeNode* node = m_tree.AddNode(parent, name, groupId);
    // The picture that a filling of the tree gives the group, so that it looks the same before the next one.
    if (TGroupDisplayInfo info; GetLiveGroupDisplayInfo(name, info) && info.ImageIndex >= 0)
        node->setIcon(0, ListIcon(ImageList::Toolbar16, info.ImageIndex));
    // Signals are not blocked here, unlike in a filling, so check changes that the tree reports do
    // reach its listeners.
    if (checked)
        m_tree.SetNodeStateCascade(node, kChecked, m_tree.CascadeLevels);
    m_tree.sortItems(0, Qt::AscendingOrder);
    // Comes after the sort, so that the tree scrolls to the row where the node ends up.
    if (selected) {
        m_tree.setCurrentItem(node);
        m_tree.scrollToItem(node);
    }
}

void CheckTreeGroupView::RenameNodes(const QString& oldName, const QString& newName)
{
    m_tree.RenameNodes(oldName, newName, true, false);
}

// The tree becomes the QObject parent and deletes this filter with itself. The filter sits on the
// viewport because that is where an item view receives its mouse and drop events.
GroupTreeMouse::GroupTreeMouse(TVtjvCheckTreeView& tree, std::function<void()> moved)
    : QObject(&tree), m_tree(tree), m_moved(std::move(moved))
{
    tree.viewport()->setAcceptDrops(true);
    tree.viewport()->installEventFilter(this);
}

bool GroupTreeMouse::eventFilter(QObject* watched, QEvent* event)
{
    if (Handle(*event))
        return true;
    return QObject::eventFilter(watched, event);
}

// Returns true only for events that the tree must not handle as well. Presses and releases pass
// through, so the tree still does its own selecting, on which the drag and the Alt click rely.
bool GroupTreeMouse::Handle(QEvent& event)
{
    TVtjvCheckTreeView& tree = m_tree;
    const auto draggable = [&tree] { return Instance<TDatabaseSettings>().AllowSubGroups && tree.Selected(); };
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        m_drag.MouseDown(static_cast<QMouseEvent&>(event).position().toPoint(), Tick());
        return false;
    case QEvent::MouseMove: {
        auto& mouse = static_cast<QMouseEvent&>(event);
        if (!(mouse.buttons() & Qt::LeftButton) || !draggable())
            return false;
        if (m_drag.MouseMove(mouse.position().toPoint(), Tick())) {
            // Ends the press before exec, which returns only when the drag is over; otherwise
            // m_drag would still count the button as held.
            m_drag.MouseUp();
            auto* drag = new QDrag(&tree);
            auto* data = new QMimeData;
            data->setData(QStringLiteral("application/x-group-node"), QByteArray::number(tree.Selected()->Id()));
            drag->setMimeData(data);
            drag->exec(Qt::MoveAction);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        m_drag.MouseUp();
        if (static_cast<QMouseEvent&>(event).modifiers() & Qt::AltModifier)
            if (TVtjvTreeNode* node = tree.Selected())
                tree.SetNodeGrayedCascade(node, true);
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto& drag = static_cast<QDragMoveEvent&>(event);
        const TVtjvTreeNode* source = tree.Selected();
        const auto* target = dynamic_cast<TVtjvTreeNode*>(tree.itemAt(drag.position().toPoint()));
        // Refuses drags that come from elsewhere. Empty space below the rows gives no target,
        // which asks for a move to the top level.
        const bool fits = drag.source() == &tree && source && CanDropGroup(source->Id(), target ? target->Id() : -1);
        if (fits)
            drag.acceptProposedAction();
        else
            drag.ignore();
        return true;
    }
    case QEvent::Drop: {
        auto& drop = static_cast<QDropEvent&>(event);
        const auto* target = dynamic_cast<TVtjvTreeNode*>(tree.itemAt(drop.position().toPoint()));
        const int targetId = target ? target->Id() : -1;
        QStringList names;
        // A group that is itself the target is left out, so that it is not asked to move under
        // itself.
        for (QTreeWidgetItem* item : tree.selectedItems())
            if (item != target)
                names << item->text(0);
        // A failed move is reported, and the steps after it still run, so the tree is refreshed in
        // either case.
        try {
            MoveGroupsUnder(names, targetId);
        } catch (const std::exception& error) {
            ShowError(QString::fromUtf8(error.what()));
        }
        // The tree shows the stored nesting again; nothing of the drag itself is kept.
        drop.setDropAction(Qt::IgnoreAction);
        drop.accept();
        // For a drag begun in this tree, this runs while exec in the MouseMove case has not yet
        // returned. The callback may replace the nodes, so no node pointer may be used after it,
        // here or after that exec.
        if (m_moved)
            m_moved();
        return true;
    }
    default: return false;
    }
}

void FillGroupTreeMenu(QMenu& menu, const QList<GroupTreeMenuItem>& items,
                       const std::function<bool(const QString& action)>& available,
                       const std::function<void(const QString& action)>& run)
{
    menu.clear();
    bool separatorDue = false;
    for (const GroupTreeMenuItem& item : items) {
        // An item without a caption only notes that a separator is due; the next command shown
        // adds it. Example: separator, A, separator, B (not available), separator, C, separator
        // gives A, one separator, C, with none at either end.
        if (item.Caption.isEmpty()) {
            separatorDue = !menu.isEmpty();
            continue;
        }
        if (!available(item.Action))
            continue;
        if (separatorDue)
            menu.addSeparator();
        separatorDue = false;
        QAction* entry = menu.addAction(ListIcon(ImageList::Toolbar16, item.ImageIndex), item.Caption);
        entry->setObjectName(item.Action);
        entry->setEnabled(item.Enabled);
        // run and the action name are captured by value, because the references passed in may be
        // gone when the entry is chosen.
        QObject::connect(entry, &QAction::triggered, &menu, [run, action = item.Action] { run(action); });
    }
}
