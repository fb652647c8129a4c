/*
 * Provides a two-column check list of export fields, the radio choice of members and the start of
 * an export run. CurrentMemberListWindow reads the main window's state, MemberChoiceButtons::Apply
 * turns such a state into enabled and checked buttons, and Choice reads the user's decision back.
 * RunMemberListExport takes that choice, collects the selected IDs first if they are needed, and
 * passes the run to the shared MemberListExporter instance.
 */
#include "ui/exchange/member_list_controls.h"

#include "app/main_window_services.h"
#include "app/program_start.h"
#include "foundation/progress.h"
#include "members/batch_operations.h"
#include "platform/program_state.h"
#include "ui/controls/link_label.h"
#include "ui/controls/list_helpers.h"

#include <QHBoxLayout>
#include <QRadioButton>
#include <QResizeEvent>

TFieldCheckList::TFieldCheckList(QWidget* parent) : QListWidget(parent)
{
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (const QString& entry : ExportFieldListEntries())
        AddCheckListItem(*this, entry, true);
    // Must follow the loop, since the height is computed from the entries. It also decides where
    // the top-to-bottom flow wraps into the next column.
    setFixedHeight(sizeHint().height());
}

int TFieldCheckList::RowHeight() const
{
    return fontMetrics().height() + 6;
}

int TFieldCheckList::RowsPerColumn() const
{
    // Rounds up, so an odd entry goes to the left: 7 entries give (7 + 1) / 2 = 4 rows, 4 on the
    // left and 3 on the right. An empty list still counts as one row.
    return std::max(1, (count() + 1) / 2);
}

QSize TFieldCheckList::sizeHint() const
{
    int widest = 0;
    for (int row = 0; row < count(); ++row)
        widest = std::max(widest, fontMetrics().horizontalAdvance(item(row)->text()));
    // Room for the check box and the gaps around it in each column.
    const int column = widest + fontMetrics().height() * 3;
    // With 7 entries and a font height of 14, a row takes 20 and the height is 4 * 20 + 2 = 82
    // plus the frame. If it were too small for the rows, a third column would begin out of reach,
    // as both scroll bars are off.
    return {2 * column + 2 * frameWidth(), RowsPerColumn() * RowHeight() + 2 * frameWidth() + 2};
}

QSize TFieldCheckList::minimumSizeHint() const
{
    return sizeHint();
}

void TFieldCheckList::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    // Half the width, rounded down, lets two cells fit side by side: a viewport of 301 gives cells
    // of 150. The minimum of 1 matters because an empty grid size switches the grid off.
    setGridSize(QSize(std::max(1, viewport()->width() / 2), RowHeight()));
}

void TFieldCheckList::changeEvent(QEvent* event)
{
    QListWidget::changeEvent(event);
    // Row height and text widths come from the font, so the height fixed in the constructor no
    // longer fits after a change.
    if (event->type() == QEvent::FontChange)
        setFixedHeight(sizeHint().height());
}

QString TFieldCheckList::CheckedStates() const
{
    QString states;
    GetCheckedStates(*this, states);
    return states;
}

void TFieldCheckList::SetCheckedStates(const QString& states)
{
    ::SetCheckedStates(*this, states, true);
}

ExportFieldSet TFieldCheckList::FieldSet() const
{
    // The text holds only ones and zeros, so a field is known by its position alone: the rows must
    // stay in the order of ExportFieldListEntries.
    return FieldSetOfStates(CheckedStates());
}

QBoxLayout* AddFieldListLinks(TFieldCheckList& list, QWidget* owner)
{
    auto* selectAll = new TLinkLabel("Select All", owner);
    selectAll->setObjectName("lnkSelectAll");
    auto* deselectAll = new TLinkLabel("Deselect All", owner);
    deselectAll->setObjectName("lnkDeselectAll");
    // The list is the context object, so the connection ends with it and the captured reference
    // cannot outlive it.
    QObject::connect(selectAll, &TLinkLabel::Clicked, &list, [&list] { CheckAllItems(list); });
    QObject::connect(deselectAll, &TLinkLabel::Clicked, &list, [&list] { UncheckAllItems(list); });
    // Created without a parent: the caller has to insert it into a layout, while the labels belong
    // to the owner.
    auto* links = new QHBoxLayout;
    links->addWidget(selectAll);
    links->addSpacing(owner->fontMetrics().horizontalAdvance(u'M'));
    links->addWidget(deselectAll);
    links->addStretch(1);
    return links;
}

MemberListWindow CurrentMemberListWindow()
{
    return {.DisplayMode = Instance<MainWindowView>().DisplayMode(),
            .SelectedCount = Instance<MainWindowDialogs>().SelectedMemberCount()};
}

// All three pointers must be set before this is called. All is never disabled here, so one choice
// stays available whatever the window shows.
void MemberChoiceButtons::Apply(const MemberListWindow& window, bool displayedLastTime) const
{
    Selected->setEnabled(CanChooseSelected(window));
    Displayed->setEnabled(CanChooseDisplayed(window));
    switch (PreselectedChoice(window, displayedLastTime)) {
    case MemberListChoice::Selected: Selected->setChecked(true); break;
    case MemberListChoice::Displayed: Displayed->setChecked(true); break;
    case MemberListChoice::All: All->setChecked(true); break;
    }
}

MemberListChoice MemberChoiceButtons::Choice() const
{
    if (Selected->isChecked())
        return MemberListChoice::Selected;
    // All is also the answer when no button is checked.
    return Displayed->isChecked() ? MemberListChoice::Displayed : MemberListChoice::All;
}

std::optional<QStringList> CollectSelectedMemberIds()
{
    QStringList ids;
    // The flag is shared and outlasts a run; left over from an earlier cancellation, it would make
    // this collection count as cancelled too.
    SetProcessingCancelled(false);
    if (!BatchProcessSelectedMembers(BatchAction::CollectIds, {.List = &ids}) || ProcessingCancelled())
        return std::nullopt;
    // An empty list would stand for no selection at all, and so for every member.
    if (ids.isEmpty())
        return std::nullopt;
    return ids;
}

bool MemberListFileExport::Run(const MemberListExport& run)
{
    return ExportMemberList(run);
}

bool RunMemberListExport(const MemberListExport& run)
{
    return Instance<MemberListExporter>().Run(run);
}

// True means that the run was started; whether it wrote anything is not passed on. The run is
// taken by value, so the IDs go into a copy and the caller's run stays unchanged.
bool RunMemberListExport(MemberListExport run, MemberListChoice choice)
{
    if (choice == MemberListChoice::Selected) {
        std::optional<QStringList> ids = CollectSelectedMemberIds();
        if (!ids)
            return false;
        run.SelectedIds = std::move(*ids);
    }
    RunMemberListExport(run);
    return true;
}
