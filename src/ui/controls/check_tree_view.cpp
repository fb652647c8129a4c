/*
 * Each node keeps its own box in m_box and mirrors it into Qt's check-state role for drawing. A
 * click enters as a setData call on the node, which hands it to the tree's BoxClicked; from there
 * it runs through SetNodeStateCascade and ToggleNode to the tree's WriteBox, which sends
 * NodeCheckedChange when the checked value flips. Setters that write a state directly, such as
 * SetNodeCheckState, skip OnToggling and Toggled. Work on the whole tree goes over the list from
 * Nodes().
 */
#include "ui/controls/check_tree_view.h"

#include "foundation/scoped_value.h"
#include "foundation/text.h"

#include <QContextMenuEvent>
#include <QHash>
#include <QHeaderView>
#include <QMenu>

namespace {

bool IsChecked(NodeBox box)
{
    return box == NodeBox::Checked || box == NodeBox::RadioChecked;
}

Qt::CheckState ShownState(NodeBox box)
{
    switch (box) {
    case NodeBox::Checked:
    case NodeBox::RadioChecked: return Qt::Checked;
    case NodeBox::Grayed: return Qt::PartiallyChecked;
    default: return Qt::Unchecked;
    }
}

// A node is appended before its children, which gives Nodes() its order. An item of another class
// is left out, but its children are still visited.
void Walk(QTreeWidgetItem* item, QList<TVtjvTreeNode*>& nodes)
{
    if (auto* node = dynamic_cast<TVtjvTreeNode*>(item))
        nodes.append(node);
    for (int i = 0; i < item->childCount(); ++i)
        Walk(item->child(i), nodes);
}

QList<TVtjvTreeNode*> ChildNodes(const TVtjvTreeNode* node)
{
    QList<TVtjvTreeNode*> children;
    for (int i = 0; i < node->childCount(); ++i) {
        if (auto* child = dynamic_cast<TVtjvTreeNode*>(node->child(i)))
            children.append(child);
    }
    return children;
}

}  // namespace

void TVtjvTreeNode::SetBold(bool bold)
{
    QFont shown = font(0);
    shown.setBold(bold);
    setFont(0, shown);
}

void TVtjvTreeNode::setData(int column, int role, const QVariant& value)
{
    // The delegate writes the check state here when the user clicks a box. The offered value is
    // dropped, because the tree works out the next state itself; outside such a tree the write
    // goes through as usual.
    if (role == Qt::CheckStateRole && column == 0 && !m_writing) {
        if (auto* tree = qobject_cast<TVtjvCheckTreeView*>(treeWidget())) {
            tree->BoxClicked(this);
            return;
        }
    }
    QTreeWidgetItem::setData(column, role, value);
}

void TVtjvTreeNode::WriteBox(NodeBox box, bool showBox)
{
    const ScopedValue writing(m_writing, true);
    // m_box keeps the state even while boxes are hidden, so showing them again brings it back. An
    // empty check-state value removes the box, and LabelNodeAt tests for just that. The base-class
    // call bypasses the override, so this write is not taken for a click.
    m_box = box;
    const bool shown = showBox && box != NodeBox::None;
    setFlags(shown ? flags() | Qt::ItemIsUserCheckable : flags() & ~Qt::ItemIsUserCheckable);
    QTreeWidgetItem::setData(0, Qt::CheckStateRole, shown ? QVariant(ShownState(box)) : QVariant());
}

TVtjvCheckTreeView::TVtjvCheckTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setSelectionMode(SingleSelection);
    header()->setStretchLastSection(true);
}

void TVtjvCheckTreeView::SetStyle(TVtjvTVCheckBoxStyle style)
{
    m_style = style;
    m_checkboxes = style != TVtjvTVCheckBoxStyle::cbsNone;
    RefreshBoxes();
}

void TVtjvCheckTreeView::SetCheckboxes(bool on)
{
    m_checkboxes = on;
    if (!on)
        m_style = TVtjvTVCheckBoxStyle::cbsNone;
    else if (m_style == TVtjvTVCheckBoxStyle::cbsNone)
        m_style = TVtjvTVCheckBoxStyle::cbsJVCL;
    // Nodes added while boxes were off hold NodeBox::None, which draws no box even when boxes are
    // on; they start out unchecked.
    if (on) {
        for (TVtjvTreeNode* node : Nodes()) {
            if (node->Box() == NodeBox::None)
                node->WriteBox(NodeBox::Unchecked, true);
        }
    }
    RefreshBoxes();
}

void TVtjvCheckTreeView::RefreshBoxes()
{
    for (TVtjvTreeNode* node : Nodes())
        node->WriteBox(node->Box(), ShowsBoxes());
}

void TVtjvCheckTreeView::SetMultiSelect(bool on)
{
    clearSelection();
    setSelectionMode(on ? ExtendedSelection : SingleSelection);
}

TVtjvTreeNode* TVtjvCheckTreeView::AddNode(TVtjvTreeNode* parent, const QString& text, int id)
{
    auto* node = parent ? new TVtjvTreeNode(parent) : new TVtjvTreeNode(this);
    node->setText(0, text);
    node->setData(0, TVtjvTreeNode::kIdRole, id);
    node->WriteBox(ShowsBoxes() ? NodeBox::Unchecked : NodeBox::None, ShowsBoxes());
    return node;
}

void TVtjvCheckTreeView::SetGroups(const QList<GroupTreeEntry>& groups)
{
    clear();
    QHash<int, const GroupTreeEntry*> byId;
    for (const GroupTreeEntry& group : groups)
        byId.insert(group.Id, &group);
    // Parents may come after their children in the list, so each node is made on demand.
    QHash<int, TVtjvTreeNode*> made;
    // With groups 3 (parent 2), 2 (parent 1) and 1 in that order, the call for 3 first makes 1,
    // then 2 below it, then 3; the later calls find 2 and 1 in made and return. byId points into
    // the caller's list, so it holds only during this call.
    std::function<TVtjvTreeNode*(const GroupTreeEntry&, int)> make = [&](const GroupTreeEntry& group, int depth) {
        if (TVtjvTreeNode* node = made.value(group.Id))
            return node;
        TVtjvTreeNode* parent = nullptr;
        // A depth beyond the list's length means a loop of parents; the group then stands at the top.
        if (group.ParentId != group.Id && byId.contains(group.ParentId) && depth < groups.size())
            parent = make(*byId.value(group.ParentId), depth + 1);
        TVtjvTreeNode* node = AddNode(parent, group.Name, group.Id);
        made.insert(group.Id, node);
        return node;
    };
    for (const GroupTreeEntry& group : groups)
        make(group, 0);
}

QList<TVtjvTreeNode*> TVtjvCheckTreeView::Nodes() const
{
    QList<TVtjvTreeNode*> nodes;
    for (int i = 0; i < topLevelItemCount(); ++i)
        Walk(topLevelItem(i), nodes);
    return nodes;
}

TVtjvTreeNode* TVtjvCheckTreeView::Selected() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (!selected.isEmpty())
        return dynamic_cast<TVtjvTreeNode*>(selected.first());
    return nullptr;
}

int TVtjvCheckTreeView::ItemIndex() const
{
    TVtjvTreeNode* selected = Selected();
    // Collapsed nodes count too: with A, its child B and then C, C has index 2 even while A is
    // closed.
    return selected ? static_cast<int>(Nodes().indexOf(selected)) : -1;
}

void TVtjvCheckTreeView::SetItemIndex(int index)
{
    const QList<TVtjvTreeNode*> nodes = Nodes();
    if (index < 0 || index >= nodes.size()) {
        clearSelection();
        return;
    }
    setCurrentItem(nodes[index]);
}

int TVtjvCheckTreeView::ItemHeight() const
{
    if (topLevelItemCount() > 0) {
        // The first node stands for all, as the rows share one height. Without a usable rectangle,
        // the size hint or the font height stands in.
        const int height = visualItemRect(topLevelItem(0)).height();
        if (height > 0)
            return height;
        return qMax(sizeHintForRow(0), fontMetrics().height());
    }
    return fontMetrics().height() + 4;
}

TVtjvTreeNode* TVtjvCheckTreeView::LabelNodeAt(const QPoint& position) const
{
    auto* node = dynamic_cast<TVtjvTreeNode*>(itemAt(position));
    if (!node)
        return nullptr;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The item's rectangle starts after the indentation, so a point on the branch lines fails the
    // test although itemAt finds the node.
    option.rect = visualItemRect(node);
    if (!option.rect.contains(position))
        return nullptr;
    if (node->data(0, Qt::CheckStateRole).isValid()) {
        // The style makes room for the indicator only when the option says there is one. With the
        // box ending at x = 20, a point at 20 counts as box and one at 21 as text.
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
        if (position.x() <= box.right())
            return nullptr;
    }
    return node;
}

void TVtjvCheckTreeView::SelectNode(TVtjvTreeNode* node, bool deselect)
{
    if (node)
        node->setSelected(!deselect);
}

bool TVtjvCheckTreeView::IsNodeChecked(const TVtjvTreeNode* node) const
{
    return node && IsChecked(node->Box());
}

int TVtjvCheckTreeView::GetNodeCheckState(const TVtjvTreeNode* node) const
{
    if (!node)
        return kUnchecked;
    if (node->Box() == NodeBox::Grayed)
        return kGrayed;
    return IsChecked(node->Box()) ? kChecked : kUnchecked;
}

// Radio items and nodes without a box are excluded, which is what stops the cascades at them.
bool TVtjvCheckTreeView::IsCheckBoxNode(const TVtjvTreeNode* node) const
{
    return node &&
           (node->Box() == NodeBox::Unchecked || node->Box() == NodeBox::Checked || node->Box() == NodeBox::Grayed);
}

int TVtjvCheckTreeView::NextCheckState(const TVtjvTreeNode* node) const
{
    if (!AllowGrayed)
        return IsNodeChecked(node) ? kUnchecked : kChecked;
    return GetNodeCheckState(node) == kChecked ? kUnchecked : kChecked;
}

void TVtjvCheckTreeView::WriteBox(TVtjvTreeNode* node, NodeBox box)
{
    // The old value is read before the write. Going from unchecked to grayed sends nothing, as
    // neither counts as checked; going from checked to grayed does. Handlers run after the write
    // and see the new box.
    const bool wasChecked = IsChecked(node->Box());
    node->WriteBox(box, ShowsBoxes());
    if (wasChecked != IsChecked(box) && !m_suppressCheckEvents)
        Q_EMIT NodeCheckedChange(node);
}

bool TVtjvCheckTreeView::ToggleNode(TVtjvTreeNode* node)
{
    if (!node)
        return false;
    // OnToggling is asked before the first write, so a refusal changes no box and sends no signal.
    if (OnToggling && !OnToggling(node))
        return false;
    if (node->Box() == NodeBox::None)
        node->WriteBox(NodeBox::Unchecked, ShowsBoxes());
    switch (node->Box()) {
    case NodeBox::Unchecked:
    case NodeBox::Grayed: WriteBox(node, NodeBox::Checked); break;
    case NodeBox::Checked: WriteBox(node, NodeBox::Unchecked); break;
    case NodeBox::RadioUnchecked: {
        QTreeWidgetItem* parent = node->parent();
        const int count = parent ? parent->childCount() : topLevelItemCount();
        // The siblings are cleared first, so the signal for the old choice comes before the one
        // for the new. Siblings with ordinary check boxes are left alone, and radio items at the
        // top level form one group.
        for (int i = 0; i < count; ++i) {
            auto* sibling = dynamic_cast<TVtjvTreeNode*>(parent ? parent->child(i) : topLevelItem(i));
            if (sibling && sibling != node &&
                (sibling->Box() == NodeBox::RadioChecked || sibling->Box() == NodeBox::RadioUnchecked))
                WriteBox(sibling, NodeBox::RadioUnchecked);
        }
        WriteBox(node, NodeBox::RadioChecked);
        break;
    }
    default: break;  // a checked radio item stays as it is
    }
    Q_EMIT Toggled(node);
    return true;
}

void TVtjvCheckTreeView::SetNodeCheckState(TVtjvTreeNode* node, int state)
{
    if (!node)
        return;
    if (state == kUnchecked || state == kChecked)
        WriteBox(node, state == kChecked ? NodeBox::Checked : NodeBox::Unchecked);
    else if (state == kGrayed)
        WriteBox(node, NodeBox::Grayed);
}

void TVtjvCheckTreeView::SetNodeGrayed(TVtjvTreeNode* node)
{
    if (node)
        WriteBox(node, NodeBox::Grayed);
}

void TVtjvCheckTreeView::SetNodeStateCascade(TVtjvTreeNode* node, int state, int levels)
{
    // A node already in the wanted state ends the descent there, whatever its children hold.
    if (!node || GetNodeCheckState(node) == state)
        return;
    if (state == kGrayed && AllowGrayed) {
        SetNodeGrayed(node);
        return;
    }
    if (!ToggleNode(node) || levels == 0 || !IsCheckBoxNode(node))
        return;
    // Levels of 2 reach the children as 1 and the grandchildren as 0, where the descent ends; a
    // negative value is passed on unchanged and so never runs out.
    for (TVtjvTreeNode* child : ChildNodes(node)) {
        if (IsCheckBoxNode(child))
            SetNodeStateCascade(child, state, levels > 0 ? levels - 1 : levels);
    }
}

void TVtjvCheckTreeView::SetNodeChecked(TVtjvTreeNode* node, bool value, bool silent)
{
    // The flag is combined with its old value, so a call that is not silent cannot lift a
    // suppression already in force. OnToggling and Toggled are not affected by it.
    const ScopedValue suppressed(m_suppressCheckEvents, m_suppressCheckEvents || silent);
    SetNodeStateCascade(node, value ? kChecked : kUnchecked, silent ? 0 : CascadeLevels);
}

void TVtjvCheckTreeView::SetNodeGrayedCascade(TVtjvTreeNode* node, bool cascade)
{
    if (!AllowGrayed || !node || node->Box() == NodeBox::Grayed)
        return;
    std::function<void(TVtjvTreeNode*, int)> gray = [&](TVtjvTreeNode* current, int levels) {
        if (!IsCheckBoxNode(current))
            return;
        SetNodeGrayed(current);
        if (!cascade || levels == 0)
            return;
        // A child that is grayed already does not stop the descent; only the starting node is
        // tested for that.
        for (TVtjvTreeNode* child : ChildNodes(current))
            gray(child, levels > 0 ? levels - 1 : levels);
    };
    gray(node, CascadeLevels);
}

void TVtjvCheckTreeView::BoxClicked(TVtjvTreeNode* node)
{
    setCurrentItem(node);
    SetNodeStateCascade(node, NextCheckState(node), CascadeLevels);
    // The expansion follows the cascade: one level opens just this node, while 2 or -1 opens
    // everything below it.
    if (CascadeLevels == 1)
        node->setExpanded(true);
    else if (CascadeLevels != 0)
        expandRecursively(indexFromItem(node));
}

void TVtjvCheckTreeView::SetAllNodes(int state, bool toggle)
{
    // SetNodeCheckState itself does not cascade; the 0 covers calls that NodeCheckedChange
    // handlers make during the loop.
    const ScopedValue noCascade(CascadeLevels, 0);
    const QList<TVtjvTreeNode*> nodes = Nodes();
    bool anyChanged = false;
    bool allGrayed = !nodes.isEmpty();
    for (TVtjvTreeNode* node : nodes) {
        const int before = GetNodeCheckState(node);
        anyChanged = anyChanged || before != state;
        allGrayed = allGrayed && before == kGrayed;
        SetNodeCheckState(node, state);
    }
    if (!toggle)
        return;
    // With AllowGrayed, CheckAll(true) on mixed nodes checks them all. The next call changes
    // nothing and goes on to gray. The third finds all of them grayed before its write, so they
    // pass through checked and end unchecked. An empty tree counts as unchanged but not as all
    // grayed, and the recursion still ends with the unchecked pass.
    if (AllowGrayed && allGrayed)
        SetAllNodes(kUnchecked, false);
    else if (!anyChanged && AllowGrayed && state == kChecked)
        SetAllNodes(kGrayed, true);
    else if (!anyChanged)
        SetAllNodes(kUnchecked, false);
}

int TVtjvCheckTreeView::CollectChecked(QString* text, bool stopAtFirst, QChar delimiter) const
{
    int count = 0;
    if (text)
        text->clear();
    for (TVtjvTreeNode* node : Nodes()) {
        if (!IsNodeChecked(node))
            continue;
        ++count;
        if (text)
            *text += (text->isEmpty() ? QString() : QString(delimiter)) + node->Text();
        if (stopAtFirst)
            break;
    }
    return count;
}

bool TVtjvCheckTreeView::HasChecked(bool orSelected) const
{
    if (orSelected && Selected())
        return true;
    return CollectChecked(nullptr, true, ',') > 0;
}

QString TVtjvCheckTreeView::CheckedText(QChar delimiter) const
{
    QString text;
    CollectChecked(&text, false, delimiter);
    return text;
}

bool TVtjvCheckTreeView::MeansAllNodes(const QString& upperText)
{
    // The comparison is exact, so the caller must pass upper-case text; "all" gives false.
    return upperText == u"ALL" || upperText == u"ALL_GROUPS" || upperText == u"ALL GROUPS";
}

void TVtjvCheckTreeView::SetCheckedFromText(const QString& text, QChar delimiter, bool expandParents)
{
    const ScopedValue noCascade(CascadeLevels, 0);
    const QString upper = UpperAZ(text);
    // Delimiters at both ends make a name match only as a whole entry: "Ann,Bob" becomes
    // ",ANN,BOB,", which holds ",BOB," but not ",BO,". The second form finds names in a list
    // written with a blank after each comma, such as "Ann, Bob".
    const QString wrapped = delimiter + upper + delimiter;
    const QString wrappedWithBlanks = ", " + upper + ",";
    bool allMode = MeansAllNodes(upper);
    for (TVtjvTreeNode* node : Nodes()) {
        const QString name = UpperAZ(node->Text());
        // Worked out before allMode can be cleared, so the node that means all groups is checked
        // itself. With "ALL" and the nodes All Groups, Work and Home, only the first gets checked.
        const bool wanted =
            allMode || wrapped.contains(delimiter + name + delimiter) || wrappedWithBlanks.contains(", " + name + ",");
        // A node that itself stands for all groups takes the "all" alone.
        if (MeansAllNodes(name))
            allMode = false;
        SetNodeCheckState(node, wanted ? kChecked : kUnchecked);
        if (wanted && expandParents)
            ExpandParents(node);
    }
}

TVtjvTreeNode* TVtjvCheckTreeView::FindNodeByText(const QString& text) const
{
    for (TVtjvTreeNode* node : Nodes()) {
        if (SameText(node->Text(), text))
            return node;
    }
    return nullptr;
}

bool TVtjvCheckTreeView::IsTextChecked(const QString& text) const
{
    return IsNodeChecked(FindNodeByText(text));
}

void TVtjvCheckTreeView::RenameNodes(const QString& oldText, const QString& newText, bool sort, bool firstOnly)
{
    // The list is made before the loop starts, so sorting siblings inside it neither skips nor
    // repeats a node.
    for (TVtjvTreeNode* node : Nodes()) {
        if (node->Text() != oldText)
            continue;
        node->setText(0, newText);
        if (sort) {
            if (QTreeWidgetItem* parent = node->parent())
                parent->sortChildren(0, Qt::AscendingOrder);
            else
                sortItems(0, Qt::AscendingOrder);
        }
        if (firstOnly)
            break;
    }
}

void TVtjvCheckTreeView::ExpandParents(TVtjvTreeNode* node)
{
    for (QTreeWidgetItem* parent = node ? node->parent() : nullptr; parent; parent = parent->parent()) {
        if (parent->isExpanded())
            break;
        parent->setExpanded(true);
    }
}

void TVtjvCheckTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    auto* node = dynamic_cast<TVtjvTreeNode*>(itemAt(event->pos()));
    if (node && node->PopupMenu) {
        // The node becomes current before the menu opens, so actions that work on the selection
        // get the node under the pointer.
        setCurrentItem(node);
        node->PopupMenu->popup(event->globalPos());
        return;
    }
    QTreeWidget::contextMenuEvent(event);
}
