#pragma once

#include <QList>
#include <QPointer>
#include <QTreeWidget>

#include <functional>

class QMenu;

// The tree of groups with check boxes that every group list shows, and the nodes it is made of.

/// How a tree shows check boxes. Every group tree uses cbsJVCL, where each node carries its own box.
enum class TVtjvTVCheckBoxStyle { cbsNone = 0, cbsNative = 1, cbsJVCL = 2 };

/// What a node shows in front of its text.
enum class NodeBox { None, Unchecked, Checked, Grayed, RadioUnchecked, RadioChecked };

/// Check states as numbers, as the group routines store them.
enum CheckStateValue { kUnchecked = 0, kChecked = 1, kGrayed = 2 };

/// One group as the caller gives it; a parent ID that names no listed group puts the group at the top.
struct GroupTreeEntry {
    int Id = -1;
    int ParentId = -1;
    QString Name;
};

class TVtjvCheckTreeView;

class TVtjvTreeNode : public QTreeWidgetItem {
public:
    static constexpr int kIdRole = Qt::UserRole + 1;

    using QTreeWidgetItem::QTreeWidgetItem;

    NodeBox Box() const { return m_box; }
    QString Text() const { return text(0); }
    int Id() const { return data(0, kIdRole).toInt(); }

    bool Bold() const { return font(0).bold(); }
    void SetBold(bool bold);

    /// Shown when this node is right-clicked; not owned.
    QPointer<QMenu> PopupMenu;

    /// The tree takes a click on the box here, so that its own rules decide the new state.
    void setData(int column, int role, const QVariant& value) override;

private:
    friend class TVtjvCheckTreeView;
    /// Writes the box and shows it; the tree tells of a change in the checked value.
    void WriteBox(NodeBox box, bool showBox);

    NodeBox m_box = NodeBox::None;
    bool m_writing = false;
};

class TVtjvCheckTreeView : public QTreeWidget {
    Q_OBJECT

public:
    explicit TVtjvCheckTreeView(QWidget* parent = nullptr);

    // Options, read at the time of each call.
    TVtjvTVCheckBoxStyle Style() const { return m_style; }
    void SetStyle(TVtjvTVCheckBoxStyle style);
    bool Checkboxes() const { return m_checkboxes; }
    void SetCheckboxes(bool on);
    /// How many levels below a node follow its check: 0 none, n that many, negative all.
    int CascadeLevels = 0;
    /// Nodes have a third, grayed state.
    bool AllowGrayed = false;
    /// Asked before a node toggles; false keeps it as it is.
    std::function<bool(TVtjvTreeNode*)> OnToggling;
    bool MultiSelect() const { return selectionMode() == ExtendedSelection; }
    void SetMultiSelect(bool on);

    /// A new node with an unchecked box (while boxes are shown) at the end of parent's children.
    TVtjvTreeNode* AddNode(TVtjvTreeNode* parent, const QString& text, int id = 0);
    /// Replaces the nodes by the groups, in the order given, children below their parents.
    void SetGroups(const QList<GroupTreeEntry>& groups);
    /// Every node in tree order, each parent before its children.
    QList<TVtjvTreeNode*> Nodes() const;
    TVtjvTreeNode* Selected() const;
    /// The selected node's position in Nodes(); -1 when none is selected. -1 clears the selection.
    int ItemIndex() const;
    void SetItemIndex(int index);
    /// The height of one line, as the drop-down of a picker measures itself.
    int ItemHeight() const;
    /// The node whose text (not its box, nor the lines before it) lies at a point of the viewport.
    TVtjvTreeNode* LabelNodeAt(const QPoint& position) const;

    int SelectionCount() const { return static_cast<int>(selectedItems().size()); }
    bool IsNodeSelected(TVtjvTreeNode* node) const { return node && node->isSelected(); }
    void SelectNode(TVtjvTreeNode* node, bool deselect);
    void ClearSelectionList() { clearSelection(); }

    bool IsNodeChecked(const TVtjvTreeNode* node) const;
    int GetNodeCheckState(const TVtjvTreeNode* node) const;
    bool IsCheckBoxNode(const TVtjvTreeNode* node) const;
    /// The state a click gives; a click never grays a node.
    int NextCheckState(const TVtjvTreeNode* node) const;
    /// Unchecked and grayed become checked, checked unchecked; a radio item unchecks its siblings. False when
    /// OnToggling refused.
    bool ToggleNode(TVtjvTreeNode* node);
    /// Sets the state of this node alone.
    void SetNodeCheckState(TVtjvTreeNode* node, int state);
    void SetNodeGrayed(TVtjvTreeNode* node);
    /// Gives a node another kind of box, such as a radio item.
    void SetNodeBox(TVtjvTreeNode* node, NodeBox box) { WriteBox(node, box); }
    /// Brings the node to the state and, when it toggled, its check-box children, down to levels (negative: all).
    void SetNodeStateCascade(TVtjvTreeNode* node, int state, int levels);
    /// Silent suppresses NodeCheckedChange and keeps the children as they are.
    void SetNodeChecked(TVtjvTreeNode* node, bool value, bool silent);
    void CheckNode(TVtjvTreeNode* node, bool value) { SetNodeChecked(node, value, false); }
    void SetNodeGrayedCascade(TVtjvTreeNode* node, bool cascade);

    /// With toggle, repeated calls cycle checked, grayed (with AllowGrayed) and unchecked.
    void CheckAll(bool toggle) { SetAllNodes(kChecked, toggle); }
    void UncheckAll() { SetAllNodes(kUnchecked, false); }
    void GrayAll() { SetAllNodes(kGrayed, false); }

    /// Counts the checked nodes in tree order; with text, also joins their names.
    int CollectChecked(QString* text, bool stopAtFirst, QChar delimiter) const;
    int CheckedCount() const { return CollectChecked(nullptr, false, ','); }
    bool HasChecked(bool orSelected) const;
    int GetCheckedText(QChar delimiter, QString& text) const { return CollectChecked(&text, false, delimiter); }
    QString CheckedText(QChar delimiter = ',') const;

    /// Checks exactly the listed names. "ALL", "ALL_GROUPS" and "ALL GROUPS" check every node up to and including
    /// a node that itself means all groups.
    void SetCheckedFromText(const QString& text, QChar delimiter, bool expandParents);
    TVtjvTreeNode* FindNodeByText(const QString& text) const;
    bool IsTextChecked(const QString& text) const;
    void RenameNodes(const QString& oldText, const QString& newText, bool sort, bool firstOnly);

    /// Expands the collapsed ancestors of a node, up to the first one that is open already.
    static void ExpandParents(TVtjvTreeNode* node);
    static bool MeansAllNodes(const QString& upperText);

Q_SIGNALS:
    /// A node's checked value changed.
    void NodeCheckedChange(TVtjvTreeNode* node);
    void Toggled(TVtjvTreeNode* node);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class TVtjvTreeNode;
    /// A click or the space bar on a node's box.
    void BoxClicked(TVtjvTreeNode* node);
    void WriteBox(TVtjvTreeNode* node, NodeBox box);
    void SetAllNodes(int state, bool toggle);
    bool ShowsBoxes() const { return m_checkboxes && m_style != TVtjvTVCheckBoxStyle::cbsNone; }
    void RefreshBoxes();

    TVtjvTVCheckBoxStyle m_style = TVtjvTVCheckBoxStyle::cbsJVCL;
    bool m_checkboxes = true;
    bool m_suppressCheckEvents = false;
};
