/*
 * An editable combo box whose popup is a check tree of groups, with the line edit holding the
 * choice as a delimited list of names. Text and tree update each other: checking a node edits the
 * text at once, while typed text reaches the tree only when the popup next opens. Two flags stop
 * the echo. m_silent keeps Change from reacting to text set by the code, and m_treeFollowsText
 * keeps NodeCheckedChanged from reacting to checks set by the code. Code that sets the text
 * silently must therefore announce the change itself.
 */
#include "ui/controls/group_picker.h"

#include "foundation/prompts.h"
#include "foundation/scoped_value.h"
#include "ui/controls/delimited_list.h"

#include <QAction>
#include <QCompleter>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

TVtjvCheckTreeViewComboBox::TVtjvCheckTreeViewComboBox(QWidget* parent)
    : QComboBox(parent), m_popup(new QFrame(this, Qt::Popup)), m_tree(new TVtjvCheckTreeView(m_popup))
{
    setEditable(true);
    setInsertPolicy(NoInsert);
    setSizeAdjustPolicy(AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    lineEdit()->setPlaceholderText({});
    lineEdit()->installEventFilter(this);
    // textChanged comes for typing and for setText alike, so both lead to Change unless m_silent
    // is set.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { Change(); });

    m_popup->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_tree);
    m_tree->setObjectName("trvDropDown");
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setRootIsDecorated(false);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, moves would arrive only while a button is held, and TreeViewMouseMove
    // would be sent only then.
    m_tree->setMouseTracking(true);
    // Keys arrive at the tree and mouse events at its viewport, so both need the filter.
    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);
    connect(m_tree, &TVtjvCheckTreeView::NodeCheckedChange, this, &TVtjvCheckTreeViewComboBox::NodeCheckedChanged);

    m_selectAllAction = new QAction(CapSelectAll, m_tree);
    m_deselectAllAction = new QAction(CapDeSelectAll, m_tree);
    connect(m_selectAllAction, &QAction::triggered, this, [this] { SelectAll(false); });
    connect(m_deselectAllAction, &QAction::triggered, this, [this] { DeselectAll(); });
    m_tree->addAction(m_selectAllAction);
    m_tree->addAction(m_deselectAllAction);
    m_tree->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TVtjvCheckTreeViewComboBox::SetNoFocusColor(const QColor& color)
{
    m_noFocusColor = color;
    ApplyFocusColor(lineEdit()->hasFocus());
}

void TVtjvCheckTreeViewComboBox::ApplyFocusColor(bool focused)
{
    QPalette palette = lineEdit()->palette();
    const QColor base = this->palette().color(QPalette::Base);
    // An invalid m_noFocusColor means that no special colour is wanted, and the combo box's own
    // base colour is used with or without focus.
    palette.setColor(QPalette::Base, focused || !m_noFocusColor.isValid() ? base : m_noFocusColor);
    lineEdit()->setPalette(palette);
}

void TVtjvCheckTreeViewComboBox::SetSorted(bool sorted)
{
    m_sorted = sorted;
    m_tree->setSortingEnabled(sorted);
    if (sorted)
        m_tree->sortItems(0, Qt::AscendingOrder);
}

void TVtjvCheckTreeViewComboBox::SetDropDownLines(int lines)
{
    // A number outside 2 to 50 is ignored, not clamped: 60 leaves the earlier setting in place.
    if (lines >= 2 && lines <= 50)
        m_dropDownLines = lines;
}

void TVtjvCheckTreeViewComboBox::SetGroups(const QList<GroupTreeEntry>& groups)
{
    m_tree->SetGroups(groups);
    // Sub-groups need the arrows at the top level, or a collapsed group could not be opened.
    const bool nested = std::any_of(groups.begin(), groups.end(), [&](const GroupTreeEntry& group) {
        return std::any_of(groups.begin(), groups.end(), [&](const GroupTreeEntry& other) {
            return other.Id == group.ParentId && other.Id != group.Id;
        });
    });
    // Example: entries 5 (parent -1) and 7 (parent 5) are nested; an entry whose parent is not in
    // the list does not count. The arrows are only switched on here, so a later flat list leaves
    // them as they are.
    if (nested)
        SetShowRoot(true);
    if (m_sorted)
        m_tree->sortItems(0, Qt::AscendingOrder);
    QStringList names;
    for (const GroupTreeEntry& group : groups)
        names.append(group.Name);
    SetAutoCompleteItems(names);
    // The new nodes have not been matched with the text yet; this makes the next opening do it.
    m_textChangedSinceDropDown = true;
}

void TVtjvCheckTreeViewComboBox::SetAutoCompleteItems(const QStringList& names)
{
    auto* completer = new QCompleter(names, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    setCompleter(completer);
}

QString TVtjvCheckTreeViewComboBox::Text() const
{
    return lineEdit()->text();
}

void TVtjvCheckTreeViewComboBox::SetText(const QString& text)
{
    // If the text differs, textChanged runs Change, so Changed is emitted as it is for typing.
    lineEdit()->setText(text);
}

// Change returns at once while m_silent is set, so neither Changed nor m_textChangedSinceDropDown
// follows from this. The whole text is left selected; Change moves the cursor to the end after its
// corrections, or the next key typed would replace everything.
void TVtjvCheckTreeViewComboBox::SetTextSilently(const QString& text)
{
    const ScopedValue silent(m_silent, true);
    lineEdit()->setText(text);
    lineEdit()->setSelection(0, static_cast<int>(text.size()));
}

void TVtjvCheckTreeViewComboBox::Change()
{
    if (m_silent)
        return;
    m_textChangedSinceDropDown = true;
    const QString text = Text();
    if (Checkboxes()) {
        // "All Groups" stands alone: a list that names it means it alone.
        if (text != kAllGroups && (text + ',').contains(QString(kAllGroups) + ',')) {
            // The comma added for the test lets the name match at the end of the list too:
            // "Staff,All Groups" is cut down to "All Groups", while "All Groups 2" is left alone.
            SetTextSilently(kAllGroups);
            lineEdit()->setCursorPosition(static_cast<int>(Text().size()));
        }
    } else if (text.contains(Delimiter)) {
        // Without checkboxes only one group can be chosen, so the text is cut at the first
        // delimiter: "Staff,Board" becomes "Staff".
        Beep();
        SetTextSilently(text.left(text.indexOf(Delimiter)));
        lineEdit()->setCursorPosition(static_cast<int>(Text().size()));
    }
    Q_EMIT Changed();
}

void TVtjvCheckTreeViewComboBox::NodeCheckedChanged(TVtjvTreeNode* node)
{
    if (m_treeFollowsText)
        return;
    QString text = Text();
    if (m_tree->IsNodeChecked(node))
        AddListItem(node->Text(), text, Delimiter);
    else
        DeleteListItem(node->Text(), text, Delimiter);
    // Set silently and followed by a direct call, so that Change runs exactly once for this edit,
    // even when the text stays the same.
    SetTextSilently(text);
    Change();
}

// A click on the label picks this group alone: its name replaces the whole text, whatever was
// listed before. The quiet scope keeps the check from also adding the name through
// NodeCheckedChanged.
void TVtjvCheckTreeViewComboBox::LabelClicked(TVtjvTreeNode* node)
{
    {
        const ScopedValue quiet(m_treeFollowsText, true);
        if (Checkboxes())
            m_tree->SetNodeCheckState(node, kChecked);
    }
    SetTextSilently(node->Text());
    Q_EMIT Changed();
    hidePopup();
}

void TVtjvCheckTreeViewComboBox::SelectAll(bool onlyWhenDropped)
{
    if (onlyWhenDropped && IsDroppedDown()) {
        // m_treeFollowsText is not set on this path, so the text follows from the check changes
        // that the tree reports.
        m_tree->CheckAll(true);
        return;
    }
    QStringList names;
    {
        // Without this, each check reported would edit the text and emit Changed by itself;
        // instead the names are gathered and Change runs once at the end.
        const ScopedValue quiet(m_treeFollowsText, true);
        for (TVtjvTreeNode* node : m_tree->Nodes()) {
            if (!m_tree->IsNodeChecked(node))
                m_tree->CheckNode(node, true);
            names.append(node->Text());
        }
    }
    SetTextSilently(names.join(Delimiter));
    update();
    Change();
}

void TVtjvCheckTreeViewComboBox::DeselectAll()
{
    {
        const ScopedValue quiet(m_treeFollowsText, true);
        for (TVtjvTreeNode* node : m_tree->Nodes())
            m_tree->CheckNode(node, false);
    }
    SetTextSilently({});
    Change();
}

bool TVtjvCheckTreeViewComboBox::IsDroppedDown() const
{
    return m_popup->isVisible();
}

int TVtjvCheckTreeViewComboBox::DropDownHeight() const
{
    // Example: rows 18 high and 10 lines give 184.
    return m_tree->ItemHeight() * m_dropDownLines + 4;
}

void TVtjvCheckTreeViewComboBox::PrepareDropDown()
{
    m_dropDownLines = std::clamp(m_dropDownLines, 2, 50);
    m_selectAllAction->setText(CapSelectAll);
    m_deselectAllAction->setText(CapDeSelectAll);
    // The popup is a window of its own, and Qt windows do not take over their parent's font by
    // default.
    m_popup->setFont(font());
    m_popup->resize(width(), DropDownHeight());
    // When the text has not changed since the last opening, the tree keeps its checks. Otherwise
    // they are set from the text, quietly, so that they do not write back into it.
    if (m_textChangedSinceDropDown) {
        m_textChangedSinceDropDown = false;
        const ScopedValue quiet(m_treeFollowsText, true);
        m_tree->SetCheckedFromText(Text(), Delimiter, true);
    }
}

void TVtjvCheckTreeViewComboBox::showPopup()
{
    // Has to come first, because the placing below uses the popup's new size.
    PrepareDropDown();
    QPoint at = mapToGlobal(rect().bottomLeft());
    if (const QScreen* shown = screen()) {
        const QRect area = shown->availableGeometry();
        // Example: with the screen ending at 1000, a popup 184 high placed at 900 would reach
        // 1084, so it goes above the box; if the box's top is at 876, it starts at 692.
        if (at.y() + m_popup->height() > area.bottom())
            at.setY(mapToGlobal(rect().topLeft()).y() - m_popup->height());
        // qMax keeps the upper bound from falling below the lower one when the popup is wider than
        // the screen, which std::clamp does not allow.
        at.setX(std::clamp(at.x(), area.left(), qMax(area.left(), area.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    m_tree->setFocus(Qt::PopupFocusReason);
    // Gives the arrow keys a row to start from; NoUpdate keeps that row from being selected.
    if (!m_tree->currentItem() && m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
}

void TVtjvCheckTreeViewComboBox::hidePopup()
{
    m_popup->hide();
}

bool TVtjvCheckTreeViewComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit()) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            ApplyFocusColor(event->type() == QEvent::FocusIn);
        return false;
    }
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Escape closes the popup but takes nothing back, since checks made in the tree are
        // already in the text. With a modifier held, the key goes on to the tree.
        if (key->modifiers() == Qt::NoModifier &&
            (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            hidePopup();
            return true;
        }
        return false;
    }
    if (watched == m_tree->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            Q_EMIT TreeViewMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                // Only a release on a label is consumed. Elsewhere, as on a check box, no node is
                // returned and the tree handles the release itself.
                if (TVtjvTreeNode* node = m_tree->LabelNodeAt(mouse->position().toPoint())) {
                    LabelClicked(node);
                    return true;
                }
            }
        }
    }
    return QComboBox::eventFilter(watched, event);
}
