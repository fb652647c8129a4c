#pragma once

#include "ui/controls/check_tree_view.h"

#include <QComboBox>

class QFrame;
class QAction;

/// The group picker: an edit whose text lists the chosen group names ("Group_1,Group_2"), with a drop-down tree
/// of the groups with check boxes. The text and the tree are kept in step both ways: typing changes what the
/// tree checks when it next drops down, and checking in the tree rewrites the text.
class TVtjvCheckTreeViewComboBox : public QComboBox {
    Q_OBJECT

public:
    static constexpr const char* kAllGroups = "All Groups";

    explicit TVtjvCheckTreeViewComboBox(QWidget* parent = nullptr);

    QChar Delimiter = ',';
    QString CapSelectAll = "Select All";
    QString CapDeSelectAll = "Deselect All";

    /// The edit's background while it does not have the focus; invalid keeps the palette's.
    QColor NoFocusColor() const { return m_noFocusColor; }
    void SetNoFocusColor(const QColor& color);
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    int CheckboxOptionsCascadeLevels() const { return m_tree->CascadeLevels; }
    void SetCheckboxOptionsCascadeLevels(int levels) { m_tree->CascadeLevels = levels; }
    /// Visible lines of the drop-down, 2 to 50; other values are ignored.
    int DropDownLines() const { return m_dropDownLines; }
    void SetDropDownLines(int lines);
    /// Without check boxes the picker takes a single group.
    bool Checkboxes() const { return m_tree->Checkboxes(); }
    void SetCheckboxes(bool on) { m_tree->SetCheckboxes(on); }
    bool ShowRoot() const { return m_tree->rootIsDecorated(); }
    void SetShowRoot(bool show) { m_tree->setRootIsDecorated(show); }

    TVtjvCheckTreeView* Tree() const { return m_tree; }
    /// Fills the tree with the groups and offers their names for completion while typing.
    void SetGroups(const QList<GroupTreeEntry>& groups);
    void SetAutoCompleteItems(const QStringList& names);

    QString Text() const;
    /// Sets the text as typing would, with the picker's rules.
    void SetText(const QString& text);
    /// Sets the text without the picker's rules or Changed, and selects it.
    void SetTextSilently(const QString& text);

    /// Checks every group; with onlyWhenDropped and the drop-down showing, cycles the tree's check-all.
    void SelectAll(bool onlyWhenDropped);
    void DeselectAll();
    void SetNodeState(TVtjvTreeNode* node, int state) { m_tree->SetNodeCheckState(node, state); }

    bool IsDroppedDown() const;
    /// The drop-down's height for the current lines and font.
    int DropDownHeight() const;
    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    /// The text changed, by typing, by the tree, or by SetText.
    void Changed();
    /// The mouse moves over the drop-down tree (forms show group hints with it).
    void TreeViewMouseMove(const QPoint& position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PrepareDropDown();
    void Change();
    void NodeCheckedChanged(TVtjvTreeNode* node);
    void LabelClicked(TVtjvTreeNode* node);
    void ApplyFocusColor(bool focused);

    QFrame* m_popup;
    TVtjvCheckTreeView* m_tree;
    QAction* m_selectAllAction;
    QAction* m_deselectAllAction;
    QColor m_noFocusColor;
    int m_dropDownLines = 12;
    bool m_sorted = false;
    bool m_textChangedSinceDropDown = true;
    bool m_silent = false;
    /// While the text is the source, or is set whole at the end, the tree's checks leave it alone.
    bool m_treeFollowsText = false;
};
