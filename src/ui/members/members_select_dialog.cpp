/*
 * Lets the user pick members in a grid or whole groups in a check tree, and hands back texts made
 * of name and address, or of name and mobile number. The grid reads a table of its own that
 * showEvent opens, so the mode must be set before the dialog is shown. A member counts as checked
 * when its text is in m_selection; painting, toggling, bulk checking and the members result all go
 * by that set. The group tree is filled when its page is first visible. OK goes through done,
 * which takes the result from the page in front and refuses an empty choice.
 */
#include "ui/members/members_select_dialog.h"

#include "database/data_module.h"
#include "database/sql_names.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/text.h"
#include "members/group_commands.h"
#include "members/group_tree.h"
#include "platform/events.h"
#include "platform/program_state.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/grid_routines.h"
#include "ui/controls/group_check_tree.h"
#include "ui/controls/link_label.h"
#include "ui/controls/list_drawing.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The column numbers must match the order of the AddColumn calls in BuildMembersPage, because
// cells, captions and visibility are addressed by position. A column added in between shifts the
// ones after it.
constexpr int kCheckColumn = 0;
constexpr int kEmailColumn = 1;
constexpr int kNameColumn = 2;
constexpr int kMobileColumn = 3;
constexpr int kGroupsPage = 1;
/// From this many members on, checking them all is not offered.
constexpr qint64 kCheckAllLimit = 10000;

// A QSet has no stable order, so the texts are sorted before they leave the dialog.
QStringList SortedTexts(const QSet<QString>& texts)
{
    QStringList list(texts.begin(), texts.end());
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        // Texts that differ only in case are ordered by a case-sensitive comparison, so the result
        // is the same each time: of "bob" and "Bob", "Bob" comes first.
        return order != 0 ? order < 0 : a < b;
    });
    return list;
}

}  // namespace

TdlgMembersSelect::TdlgMembersSelect(QWidget* owner)
    : QDialog(owner), pgcSource(new QTabWidget(this)), lblHeading(new QLabel("Select members from mailing list", this)),
      btnButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName("dlgMembersSelect");
    setWindowTitle("Select Members");
    lblHeading->setObjectName("lblHeading");
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);
    pgcSource->setObjectName("pgcSource");
    pgcSource->addTab(BuildMembersPage(), " Members ");
    pgcSource->addTab(BuildGroupsPage(), " Groups ");
    btnButtons->setObjectName("btnButtons");
    btnButtons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    btnButtons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(pgcSource, 1);
    layout->addWidget(btnButtons);
    connect(btnButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(btnButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(pgcSource, &QTabWidget::currentChanged, this, &TdlgMembersSelect::PageChanged);
    // This may fire PageChanged, which does nothing while the dialog is not yet visible; showEvent
    // makes up for it by calling PageChanged again.
    pgcSource->setCurrentIndex(Instance<MembersSelectPageMemory>().GroupsPage ? kGroupsPage : 0);
    resize(620, 480);
}

TdlgMembersSelect::~TdlgMembersSelect()
{
    // The grid is a child widget and is deleted by the base class, after the member m_table is
    // gone. It has to let go of the table here, or it would hold a dangling pointer in between.
    dxgMembers->SetCursor(nullptr);
}

QWidget* TdlgMembersSelect::BuildMembersPage()
{
    tabMembers = new QWidget(this);
    tabMembers->setObjectName("tabMembers");
    dxgMembers = new DataGrid(tabMembers);
    dxgMembers->setObjectName("dxgMembers");
    dxgMembers->SetMultiSelect(true);
    lblSelection = new QLabel("0 Members Selected", tabMembers);
    lblSelection->setObjectName("lblSelection");
    edtFind = new QLineEdit(tabMembers);
    edtFind->setObjectName("edtFind");
    edtFind->setPlaceholderText("Search text");
    btnFind = new QPushButton("&Find", tabMembers);
    btnFind->setObjectName("btnFind");
    btnFind->setEnabled(false);
    popMembers = new QMenu(this);
    popMembers->setObjectName("popMembers");

    DataGrid& grid = *dxgMembers;
    // The check column shows the dialog's own selection; the stored fields of the members stay as they are.
    grid.AddColumn({.Name = "dxgMembersCheckBox",
                    .Caption = QString(),
                    .Width = 24,
                    .Customizable = false,
                    .DrawCell = [this](const CellPaint& cell, const GridNode& node) {
                        const int side = std::min(cell.Rect.height(), 14);
                        QRect box(0, 0, side, side);
                        box.moveCenter(cell.Rect.center());
                        // The state is looked up at each paint, so a change to m_selection shows
                        // as soon as the viewport is repainted, with nothing to keep in step in
                        // the grid.
                        DrawCheckBox(cell.Painter, cell.Widget, box, IsRowChecked(node.Row) ? 1 : 0, false, true);
                        return true;
                    }});
    grid.AddColumn({.Name = "dxgMembersEmail",
                    .FieldName = "Email",
                    .Caption = QString("Email"),
                    .Width = 260,
                    .SearchableText = true,
                    .GetText = [this](const GridNode& node, QString& text) { text = RowText(node.Row); }});
    grid.AddColumn({.Name = "dxgMembersFullName", .FieldName = "FullName", .Caption = QString("Name"), .Width = 160});
    grid.AddColumn({.Name = "dxgMembersMobile", .FieldName = "Mobile", .Caption = QString("Mobile"), .Width = 120});
    grid.OnKeyDown = [this](QKeyEvent& event) {
        if (event.key() == Qt::Key_Space && event.modifiers() == Qt::NoModifier) {
            // The focused row decides for all selected rows: if it is checked, the whole selection
            // is unchecked, otherwise the whole selection is checked. A mixed selection thus
            // becomes uniform instead of each row flipping. With no focused row IsRowChecked gives
            // false, so the rows are checked.
            SetChecks(!IsRowChecked(dxgMembers->FocusedRow()), false);
            return true;
        }
        if (event.key() == Qt::Key_A && event.modifiers() == Qt::ControlModifier) {
            dxgMembers->SelectAll();
            return true;
        }
        return false;
    };
    connect(&grid, &DataGrid::cellClicked, this,
            [this](int row, int column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
                // Only a plain left click toggles; clicks with Ctrl or Shift are left to the
                // grid's multiple selection. The focused row is preferred, with the clicked row as
                // fallback when nothing has the focus.
                if (column == kCheckColumn && button == Qt::LeftButton && modifiers == Qt::NoModifier && row >= 0)
                    ToggleRow(dxgMembers->FocusedRow() >= 0 ? dxgMembers->FocusedRow() : row);
                dxgMembers->View().viewport()->update();
            });
    connect(&grid, &DataGrid::contextMenu, this, &TdlgMembersSelect::ShowMembersPopup);
    connect(edtFind, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A changed text makes the next search start at the first record again, and gives back the
        // button that a failed search had disabled.
        m_restartSearch = true;
        btnFind->setEnabled(!text.isEmpty());
    });
    connect(edtFind, &QLineEdit::returnPressed, this, &TdlgMembersSelect::Find);
    connect(btnFind, &QPushButton::clicked, this, &TdlgMembersSelect::Find);

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(lblSelection, 1);
    findRow->addWidget(edtFind);
    findRow->addWidget(btnFind);
    auto* layout = new QVBoxLayout(tabMembers);
    layout->addWidget(dxgMembers, 1);
    layout->addLayout(findRow);
    setTabOrder(dxgMembers, edtFind);
    setTabOrder(edtFind, btnFind);
    return tabMembers;
}

QWidget* TdlgMembersSelect::BuildGroupsPage()
{
    tabGroups = new QWidget(this);
    tabGroups->setObjectName("tabGroups");
    trvGroups = new TVtjvCheckTreeView(tabGroups);
    trvGroups->setObjectName("trvGroups");
    trvGroups->setHeaderHidden(true);
    trvGroups->setRootIsDecorated(false);
    trvGroups->SetCheckboxes(true);
    trvGroups->setItemDelegate(new GroupCountDelegate(trvGroups));
    m_groupView = std::make_unique<CheckTreeGroupView>(*trvGroups);
    lblGroupsSelected = new QLabel("0 Groups Selected", tabGroups);
    lblGroupsSelected->setObjectName("lblGroupsSelected");
    lnkSelectAll = new TLinkLabel("Select All", tabGroups);
    lnkSelectAll->setObjectName("lnkSelectAll");
    lnkDeselectAll = new TLinkLabel("Deselect All", tabGroups);
    lnkDeselectAll->setObjectName("lnkDeselectAll");
    connect(lnkSelectAll, &TLinkLabel::Clicked, this, [this] {
        trvGroups->CheckAll(false);
        // The label is recounted here explicitly, so it does not depend on the tree reporting a
        // bulk change through NodeCheckedChange.
        UpdateGroupsLabel();
    });
    connect(lnkDeselectAll, &TLinkLabel::Clicked, this, [this] {
        trvGroups->UncheckAll();
        UpdateGroupsLabel();
    });
    connect(trvGroups, &TVtjvCheckTreeView::NodeCheckedChange, this, &TdlgMembersSelect::UpdateGroupsLabel);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblGroupsSelected, 1);
    bottom->addWidget(lnkSelectAll);
    bottom->addWidget(lnkDeselectAll);
    auto* layout = new QVBoxLayout(tabGroups);
    layout->addWidget(trvGroups, 1);
    layout->addLayout(bottom);
    return tabGroups;
}

QString TdlgMembersSelect::KeyField() const
{
    // The grid's filter, its incremental search, the bulk check and Find all take their field from
    // here, which keeps them on the same key in either mode.
    return m_mobileMode ? QStringLiteral("Mobile") : QStringLiteral("Email");
}

void TdlgMembersSelect::showEvent(QShowEvent* event)
{
    const auto hourglass = ShowHourglass();
    try {
        // A second Table on the main table's data gives the dialog its own position and filter,
        // apart from tblMain. If opening fails, m_table can be null or inactive, which is why
        // later methods test for both.
        m_table = std::make_unique<Table>(dmQV().DBQV, dmQV().tblMain.TableName());
        ApplyGridCacheSettings(*dxgMembers);
        // Members without a key are left out. The one case that goes unfiltered is address mode
        // with OnlyInsertEmailEntries set. The filter is in place before Open, so the grid starts
        // out with the narrowed rows.
        if (m_mobileMode || !Instance<TDatabaseSettings>().OnlyInsertEmailEntries) {
            m_table->SetFilter(Format("%s IS NOT NULL", SqlField(KeyField())));
            m_table->SetFiltered(true);
        }
        m_table->Open();
        dxgMembers->SetCursor(m_table.get());
        dxgMembers->SetIncrementalSearchField(KeyField());
        dxgMembers->SetColumnCaption(kEmailColumn, m_mobileMode ? "Mobile" : "Email");
        // In mobile mode the second column already shows the number under the caption "Mobile", so
        // the separate column would repeat it. RowText still reads the number from that hidden
        // column.
        dxgMembers->SetColumnVisible(kMobileColumn, !m_mobileMode);
    } catch (const std::exception& error) {
        ShowError(Format("Error encountered displaying your member list: %s", ErrorText(error)));
    }
    UpdateSelectionLabel();
    QDialog::showEvent(event);
    // The groups page may have been chosen in the constructor, when PageChanged could not yet fill
    // the tree; now that the dialog is visible it can.
    if (pgcSource->currentIndex() == kGroupsPage)
        PageChanged(kGroupsPage);
}

QString TdlgMembersSelect::RowText(int row) const
{
    // This text is both what the grid shows and the identity of a checked member. Two rows with
    // the same name and key therefore share one entry: checking one checks both, and the result
    // has the text once. SetChecks must build its texts in the same way, trimming included, or the
    // boxes would not match.
    const QString key = dxgMembers->RowValueText(row, m_mobileMode ? kMobileColumn : kEmailColumn);
    return FormatAddressWithName(key.trimmed(), dxgMembers->RowValueText(row, kNameColumn).trimmed());
}

bool TdlgMembersSelect::IsRowChecked(int row) const
{
    return row >= 0 && m_selection.contains(RowText(row));
}

void TdlgMembersSelect::ToggleRow(int row)
{
    if (row < 0)
        return;
    const QString text = RowText(row);
    // QSet::remove tells whether the text was there, so a failed removal means the row was
    // unchecked and is to be added.
    if (!m_selection.remove(text))
        m_selection.insert(text);
    UpdateSelectionLabel();
}

QStringList TdlgMembersSelect::Selection() const
{
    return SortedTexts(m_selection);
}

void TdlgMembersSelect::UpdateSelectionLabel()
{
    lblSelection->setText(Format("%s Members Selected", FormatThousands(m_selection.size())));
}

void TdlgMembersSelect::UpdateGroupsLabel()
{
    int checked = 0;
    // Counting afresh instead of adding and subtracting keeps the number right however many nodes
    // a single change touched.
    for (const TVtjvTreeNode* node : trvGroups->Nodes())
        if (trvGroups->IsNodeChecked(node))
            ++checked;
    lblGroupsSelected->setText(Format("%s Groups Selected", FormatThousands(checked)));
}

void TdlgMembersSelect::SetChecks(bool check, bool allRows)
{
    if (!m_table || !m_table->Active())
        return;
    const auto hourglass = ShowHourglass();
    const QString caption = windowTitle();
    dxgMembers->BeginUpdate();
    const qint64 rows = dxgMembers->RowCount();
    const qint64 selected = dxgMembers->SelectedCount();
    try {
        // Part of the grid is handled row by row; a selection that covers the grid is treated like
        // allRows. With 3 of 50 rows selected the first branch runs and the title goes 33%, 66%,
        // 100%; with 50 of 50 the set is rebuilt as a whole.
        if (!allRows && selected < rows) {
            qint64 done = 0;
            m_selection.reserve(m_selection.size() + selected);
            dxgMembers->VisitSelectedRows([&](const GridNode& node, const GridRecord&) {
                const QString text = RowText(node.Row);
                if (check)
                    m_selection.insert(text);
                else
                    m_selection.remove(text);
                setWindowTitle(Format("%s - Updating Selection - %d%%", caption,
                                      static_cast<int>(++done * 100 / std::max<qint64>(selected, 1))));
                LetEventsThrough();
                return true;
            });
        } else {
            // For unchecking, emptying the set is all there is to do. For checking, it is filled
            // again from the records below.
            m_selection.clear();
            if (check) {
                // Every record shown, read through a cursor of its own so that the grid stays where it is.
                Table walker(dmQV().DBQV, m_table->TableName());
                // The same filter as the grid's, so that members hidden for want of a key do not
                // slip into the selection.
                walker.SetFilter(m_table->Filter());
                walker.SetFiltered(m_table->Filtered());
                walker.Open();
                const qint64 total = std::max<qint64>(walker.RecordCount(), 1);
                m_selection.reserve(total);
                const QString key = KeyField();
                qint64 done = 0;
                for (walker.First(); !walker.Eof(); walker.Next()) {
                    m_selection.insert(FormatAddressWithName(walker.FieldByName(key).AsString().trimmed(),
                                                             walker.FieldByName("FullName").AsString().trimmed()));
                    // The title is renewed and events are let through at every 500th record only,
                    // to keep the loop fast. Of 6000 records, number 1500 gives 25%. The total is
                    // at least 1, so the division holds for an empty table.
                    if (++done % 500 == 0) {
                        setWindowTitle(
                            Format("%s - Updating Selection - %d%%", caption, static_cast<int>(done * 100 / total)));
                        LetEventsThrough();
                    }
                }
            }
        }
    } catch (const std::exception&) {
        // The error ends here so that the lines below still run: BeginUpdate gets its EndUpdate,
        // and the title and label are restored. Texts changed before the error stay changed.
        Beep();
    }
    dxgMembers->EndUpdate();
    dxgMembers->View().viewport()->update();
    setWindowTitle(caption);
    UpdateSelectionLabel();
}

void TdlgMembersSelect::ShowMembersPopup(const QPoint& where)
{
    // The menu is built anew each time, so "Check All" is judged by the current record count: it
    // is offered at 9,999 members and hidden at 10,000.
    popMembers->clear();
    const auto add = [this](const QString& caption, const char* name, bool check, bool all) {
        QAction* action = popMembers->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, check, all] { SetChecks(check, all); });
        return action;
    };
    add("Check Selected", "mnuCheckSelected", true, false);
    add("Uncheck Selected", "mnuUncheckSelected", false, false);
    popMembers->addSeparator();
    add("Check All", "mnuCheckAll", true, true)
        ->setVisible(m_table && m_table->Active() && m_table->RecordCount() < kCheckAllLimit);
    add("Uncheck All", "mnuUncheckAll", false, true);
    popMembers->exec(where);
}

void TdlgMembersSelect::Find()
{
    const QString text = edtFind->text();
    // Return in the search box gets here even while the button is disabled, so the text and the
    // table are tested again.
    if (text.isEmpty() || !m_table || !m_table->Active()) {
        Beep();
        return;
    }
    const auto hourglass = ShowHourglass();
    const QString key = SqlField(KeyField());
    const QString name = SqlField("FullName");
    // The engine narrows the rows by the parts of the text; the exact text of name and key decides.
    const QString condition =
        Format("instr(casefold(COALESCE(%s, '') || ' <' || COALESCE(%s, '') || '>'), casefold(?)) > 0 OR "
               "instr(casefold(COALESCE(%s, '')), casefold(?)) > 0",
               name, key, key);
    // The accept function receives a record as a plain list of values, so the positions of key and
    // name are looked up once beforehand.
    const int keyOrdinal = m_table->Layout().FieldIndex(KeyField());
    const int nameOrdinal = m_table->Layout().FieldIndex("FullName");
    const auto accept = [&](const QList<Value>& fields) {
        return ContainsNoCase(text, FormatAddressWithName(fields[keyOrdinal].AsString().trimmed(),
                                                          fields[nameOrdinal].AsString().trimmed()));
    };
    bool found = false;
    if (m_restartSearch) {
        // From the first record: the first itself counts.
        const Bookmark before = m_table->GetBookmark();
        // LocateNextWhere starts after the current record, so the first record has to be tested by
        // hand or a match there would be missed.
        m_table->First();
        const QList<Value> first = [&] {
            QList<Value> values;
            for (int i = 0; i < m_table->FieldCount(); ++i)
                values << m_table->ValueAt(i);
            return values;
        }();
        found = !m_table->IsEmpty() && accept(first);
        if (!found)
            found = m_table->LocateNextWhere(condition, {Value(text), Value(text)}, false, accept);
        // A new search without a hit puts the table back on the record it was on before First
        // moved it.
        if (!found)
            m_table->GotoBookmark(before);
    } else {
        found = m_table->LocateNextWhere(condition, {Value(text), Value(text)}, false, accept);
    }
    if (!found) {
        Beep();
        // Searching on with the same text is pointless after a miss; typing enables the button
        // again.
        btnFind->setEnabled(false);
        return;
    }
    // From now on the same text continues after this hit, so pressing Find repeatedly walks
    // through the matches.
    m_restartSearch = false;
    dxgMembers->FollowCursor();
}

void TdlgMembersSelect::PageChanged(int index)
{
    // The tree is filled once per dialog. The flag is set after the fill, so if filling throws,
    // the next visit to the page tries again.
    if (index == kGroupsPage && !m_groupsFilled && isVisible() && dmQV().DatabaseOpen) {
        FillGroupCheckTree(*trvGroups, QString());
        m_groupsFilled = true;
        UpdateGroupsLabel();
    }
}

bool TdlgMembersSelect::CollectGroupMembers()
{
    const QString ids = GetTreeGroupsText(m_groupView->Nodes(), m_groupView->SelectedGroupID(), false, true);
    if (ids.isEmpty()) {
        ShowInformation("You have not selected any groups.");
        return false;
    }
    const auto hourglass = ShowHourglass();
    QStringList list;
    // On failure m_result is left alone and done keeps the dialog open, just as when no group is
    // checked.
    if (!GetGroupMemberAddresses(list, ids, m_mobileMode))
        return false;
    m_result = list;
    return true;
}

void TdlgMembersSelect::done(int result)
{
    // QDialog's accept and reject both end in done, so this is the one place to check the choice.
    // Returning before QDialog::done leaves the dialog open for another try.
    if (result == QDialog::Accepted) {
        // Only the page in front counts: members checked on the other page are ignored when OK is
        // pressed on the groups page, and the other way round.
        if (pgcSource->currentIndex() == kGroupsPage) {
            if (!CollectGroupMembers())
                return;
        } else {
            if (m_selection.isEmpty()) {
                ShowInformation("You have not selected any members.");
                return;
            }
            m_result = Selection();
        }
    }
    // Reached on Cancel as well as on an accepted OK, so the page is remembered either way.
    Instance<MembersSelectPageMemory>().GroupsPage = pgcSource->currentIndex() == kGroupsPage;
    QDialog::done(result);
}

bool PromptToSelectMembers(QWidget* owner, QStringList& result, bool mobileMode)
{
    TdlgMembersSelect dialog(owner);
    dialog.SetMobileMode(mobileMode);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The texts are added behind what the caller already has in the list; duplicates between the
    // two are not removed.
    result.append(dialog.Result());
    return true;
}
