/*
 * Turns the chosen entry of the filter list and the editors beside it into a condition on the
 * members, and runs the two bulk buttons that go with some entries. The list index is the filter
 * kind, and this number decides which editors show, what the condition says and what a button
 * does. The constructor makes the widgets; Build then loads the saved values and connects the
 * signals, in that order. Changes of the number or unit are saved to the shared settings before
 * the display is refreshed, while GetCustomFilterText reads the widgets themselves.
 */
#include "ui/main/filter_panel.h"

#include "app/program_settings.h"
#include "database/data_module.h"
#include "database/search_state.h"
#include "database/sql_execution.h"
#include "database/sql_names.h"
#include "database/tables/member_table.h"
#include "database/tables/pending_table.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "members/batch_operations.h"
#include "members/member_filters.h"
#include "members/member_search.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "ui/controls/screen_helpers.h"
#include "ui/controls/spin_edit.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_modes.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <initializer_list>

namespace {

/// The kinds that show each control, as the filter catalogue's conditions use them.
constexpr int kNumberKinds[] = {2,  3,  4,  24, 25, 26, 28, 33, 34, 37, 38, 43,
                                44, 45, 53, 54, 58, 62, 63, 64, 66, 67, 68, 75};
// Each of these kinds is also in the number list, and none is in the label list below, so the
// number is followed by either this choice or a fixed text. Kinds 33 and 58 show the number alone.
constexpr int kUnitKinds[] = {2, 3, 24, 25, 28, 34, 37, 38, 44, 45, 53, 54, 62, 63, 66, 67, 75};
constexpr int kUnitLabelKinds[] = {4, 26, 43, 64, 68};
constexpr int kButtonKinds[] = {21, 27, 28, 31, 32, 33, 41, 42, 48, 49, 71, 72, 76, 77};
constexpr int kFreeFilterKind = 78;

// The array is taken by reference so that its length is deduced. The search is linear, so the
// lists need neither an order nor an end mark.
template <size_t N>
bool Among(const int (&kinds)[N], int kind)
{
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

/// Passes the resize of the panel and Enter in the free filter to the panel's handlers.
class FilterPanelEvents : public QObject {
public:
    FilterPanelEvents(QObject* parent, std::function<void()> resized, std::function<void()> enter)
        : QObject(parent), m_resized(std::move(resized)), m_enter(std::move(enter))
    {
    }

protected:
    // Only observes: the result of the base class is returned, so the watched widget still handles
    // the event itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A resize counts for the parent alone, which is the panel. The filter is also installed
        // on the editors, and their resizes must not arrange the panel again.
        if (event->type() == QEvent::Resize && watched == parent())
            m_resized();
        else if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Key_Return is the main key and Key_Enter the one on the keypad; both apply the
            // filter.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                m_enter();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_resized;
    std::function<void()> m_enter;
};

}  // namespace

// The other widgets are children of Panel and are freed with it, so these plain pointers need no
// deletion of their own.
struct FilterPanel::State {
    QWidget* Panel = nullptr;
    QComboBox* Combo = nullptr;
    TVtSpinEdit* Number = nullptr;
    QDateEdit* Date = nullptr;
    QComboBox* Unit = nullptr;
    QLabel* UnitLabel = nullptr;
    QLineEdit* FreeFilter = nullptr;
    QPushButton* FreeFilterButton = nullptr;
    QPushButton* SelectedButton = nullptr;
    QPushButton* AllButton = nullptr;
    // The time in milliseconds of the last NoteFilterDropped; GetCustomFilterText measures from
    // it.
    qint64 DropTick = 0;
};

FilterPanel::FilterPanel(MainWindow& window) : m_window(window), m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.Panel = new QWidget;
    s.Panel->setObjectName("pnlOther");
    s.Combo = new QComboBox(s.Panel);
    s.Combo->setObjectName("cmbCustomFilter");
    s.Combo->setMaxVisibleItems(30);
    s.Combo->setToolTip("Select a custom filter");
    // The items are added in the order of the kinds and must stay so: the index is saved in the
    // settings and used as the kind in the lists above and the switches below.
    for (int kind = 0; kind < kMemberFilterKindCount; ++kind)
        s.Combo->addItem(GetMemberFilterName(kind));
    s.Number = new TVtSpinEdit(s.Panel);
    s.Number->setObjectName("spnCustomFilter");
    s.Number->setRange(0, 999999);
    s.Date = new QDateEdit(s.Panel);
    s.Date->setObjectName("dtFilter");
    s.Date->hide();
    s.Unit = new QComboBox(s.Panel);
    s.Unit->setObjectName("cmbCustomFilterDateMod");
    // The position is what is saved and passed on as the unit, from 0 for days to 3 for years;
    // Build clamps to this range, so a new unit needs the limit there changed too.
    s.Unit->addItems({"days", "weeks", "months", "years"});
    s.UnitLabel = new QLabel(s.Panel);
    s.UnitLabel->setObjectName("lblCustomFilterText");
    s.FreeFilter = new QLineEdit(s.Panel);
    s.FreeFilter->setObjectName("edtCustomFilter");
    s.FreeFilterButton = new QPushButton("Apply", s.Panel);
    s.FreeFilterButton->setObjectName("btnCustomFilter");
    s.SelectedButton = new QPushButton(s.Panel);
    s.SelectedButton->setObjectName("btnOtherFilterSelected");
    s.AllButton = new QPushButton(s.Panel);
    s.AllButton->setObjectName("btnOtherFilterAll");
}

FilterPanel::~FilterPanel()
{
    // This part owns the panel even when a layout has given it a parent, so the panel must still
    // exist here. It goes while m_state is still alive, and takes with it the event filter and the
    // connections that have it as context.
    delete m_state->Panel;
}

void FilterPanel::Build()
{
    State& s = *m_state;
    const TProgramSettings& settings = Instance<TProgramSettings>();
    {
        // Loading the saved values must not look like a choice by the user, so the signals of
        // these widgets are held back until the block ends.
        const QSignalBlocker blockCombo(s.Combo), blockNumber(s.Number), blockUnit(s.Unit);
        // The saved number may not fit the list: -1 becomes 0, and one past the end becomes the
        // last kind.
        s.Combo->setCurrentIndex(std::clamp(settings.OtherSearchIndex, 0, kMemberFilterKindCount - 1));
        s.Number->setValue(settings.OtherSearchValue);
        s.Unit->setCurrentIndex(std::clamp(settings.OtherSearchDateShift, 0, 3));
        s.FreeFilter->setText(settings.CustomOtherFilter);
    }
    MakeLayout();
    // The signals were blocked above, so the controls have to be matched to the loaded kind by
    // hand.
    UpdateCustomFilterControls();

    auto* events = new FilterPanelEvents(
        s.Panel, [this] { ArrangeCustomFilterPanel(); }, [this] { ApplyCustomFilter(); });
    s.Panel->installEventFilter(events);
    s.FreeFilter->installEventFilter(events);
    s.Date->installEventFilter(events);

    // Saves the number and the unit together, whichever of them changed, before the display is
    // refreshed. The date has no setting here and just causes the refresh.
    const auto refresh = [this] {
        TProgramSettings& current = Instance<TProgramSettings>();
        current.OtherSearchValue = m_state->Number->value();
        current.OtherSearchDateShift = m_state->Unit->currentIndex();
        m_window.Display().UpdateDisplay(true, false);
    };
    QObject::connect(s.Number, &QSpinBox::valueChanged, s.Panel, refresh);
    QObject::connect(s.Unit, &QComboBox::currentIndexChanged, s.Panel, refresh);
    QObject::connect(s.Date, &QDateEdit::dateChanged, s.Panel, refresh);
    QObject::connect(s.FreeFilterButton, &QPushButton::clicked, s.Panel, [this] { ApplyCustomFilter(); });
    // The text is saved with each change but not applied: that waits for the button or Enter, so a
    // half-typed condition is not run.
    QObject::connect(s.FreeFilter, &QLineEdit::textChanged, s.Panel,
                     [](const QString& text) { Instance<TProgramSettings>().CustomOtherFilter = text; });
    // Saves the kind and adapts the controls, but does not refresh the display itself.
    QObject::connect(s.Combo, &QComboBox::currentIndexChanged, s.Panel, [this](int index) {
        Instance<TProgramSettings>().OtherSearchIndex = index;
        UpdateCustomFilterControls();
    });
    QObject::connect(s.SelectedButton, &QPushButton::clicked, s.Panel, [this] { SelectedButtonClick(); });
    QObject::connect(s.AllButton, &QPushButton::clicked, s.Panel, [this] { AllButtonClick(); });
}

void FilterPanel::MakeLayout()
{
    State& s = *m_state;
    auto* row = new QHBoxLayout(s.Panel);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    row->addWidget(s.Combo);
    row->addWidget(s.Date);
    row->addWidget(s.Number);
    row->addWidget(s.Unit);
    row->addWidget(s.UnitLabel);
    // The free filter has the only stretch factor, so while it is shown it takes the spare width.
    // When it is hidden, the empty stretch at the end takes that width instead and keeps the other
    // controls at the left.
    row->addWidget(s.FreeFilter, 1);
    row->addWidget(s.FreeFilterButton);
    row->addWidget(s.SelectedButton);
    row->addWidget(s.AllButton);
    row->addStretch(0);
}

QWidget* FilterPanel::Widget() const
{
    return m_state->Panel;
}

QComboBox* FilterPanel::FilterCombo() const
{
    return m_state->Combo;
}

int FilterPanel::GetCustomFilterIndex() const
{
    return m_state->Combo->currentIndex();
}

void FilterPanel::SetCustomFilterIndex(int index)
{
    // An index outside the list is brought to the nearest end. Setting the index that is already
    // current emits no signal, so no handler runs then.
    m_state->Combo->setCurrentIndex(std::clamp(index, 0, kMemberFilterKindCount - 1));
}

void FilterPanel::NoteFilterDropped()
{
    m_state->DropTick = Now().MSecs();
}

bool FilterPanel::GetCustomFilterText(QString& text)
{
    const State& s = *m_state;
    // All the editors are passed whatever the kind. JustChosen holds for less than 250 ms after
    // the list was dropped or closed: with a note at 10000, a call at 10200 counts as just chosen
    // and one at 10250 does not. The caller's text is overwritten even when the result is false.
    text = GetMemberFilterCondition(GetCustomFilterIndex(), {.Value = s.Number->value(),
                                                             .Text = s.FreeFilter->text().trimmed(),
                                                             .Unit = s.Unit->currentIndex(),
                                                             .JustChosen = Now().MSecs() - s.DropTick < 250});
    return !text.isEmpty();
}

void FilterPanel::UpdateCustomFilterControls()
{
    State& s = *m_state;
    const int kind = GetCustomFilterIndex();
    // The date is hidden for every kind; nothing here shows it again.
    s.Date->hide();
    s.Number->setVisible(Among(kNumberKinds, kind));
    s.Unit->setVisible(Among(kUnitKinds, kind));
    s.UnitLabel->setVisible(Among(kUnitLabelKinds, kind));
    s.UnitLabel->setText(GetMemberFilterUnit(kind));
    s.FreeFilter->setVisible(kind == kFreeFilterKind);
    s.FreeFilterButton->setVisible(kind == kFreeFilterKind);
    const bool buttons = Among(kButtonKinds, kind);
    // The buttons' present texts are the starting values, so whatever the call below leaves alone
    // stays as it is on the button.
    MemberFilterButton selected{s.SelectedButton->text(), s.SelectedButton->toolTip(), true};
    MemberFilterButton all{s.AllButton->text(), s.AllButton->toolTip(), true};
    SetMemberFilterButtons(kind, selected, all);
    s.SelectedButton->setText(selected.Caption);
    s.SelectedButton->setToolTip(selected.Hint);
    s.AllButton->setText(all.Caption);
    s.AllButton->setToolTip(all.Hint);
    // Both conditions count: for kind 2 the button stays hidden although Visible starts as true,
    // because the kind is not in the button list.
    s.SelectedButton->setVisible(buttons && selected.Visible);
    s.AllButton->setVisible(buttons && all.Visible);
    // Has to come last, since the width of the list depends on which controls were hidden above.
    ArrangeCustomFilterPanel();
}

void FilterPanel::ArrangeCustomFilterPanel()
{
    // The list takes what the other controls leave, but no less than a third of the panel.
    State& s = *m_state;
    const int panelWidth = s.Panel->width();
    // Asks isHidden rather than isVisible, because a control that is meant to be shown is still
    // not visible while its window is not on the screen.
    const auto shownWidth = [](QWidget* control) { return control->isHidden() ? 0 : control->sizeHint().width(); };
    int width = panelWidth - shownWidth(s.SelectedButton) - shownWidth(s.AllButton) - shownWidth(s.Unit) -
                shownWidth(s.Number) - 32;
    width = std::max(width, panelWidth / 3);
    // The limits have the last word, after the third of the panel. With unscaled limits, a panel
    // of 900 and controls of 268 leave 600, which is cut to 350 and gives 342. A panel of 240 with
    // controls of 200 leaves 8, raised to 80 by the third, then to 100, and gives 92.
    width = std::clamp(width, ScaleToScreen(100), ScaleToScreen(350)) - 8;
    s.Combo->setFixedWidth(width);
}

void FilterPanel::ApplyCustomFilter()
{
    // Blanks alone count as empty, since GetCustomFilterText trims the text as well. For the other
    // kinds the free text does not matter.
    if (GetCustomFilterIndex() == kFreeFilterKind && m_state->FreeFilter->text().trimmed().isEmpty()) {
        ShowError("You have not specified a custom filter.");
        return;
    }
    m_window.Display().UpdateDisplay(true, false);
}

// Acts on the kind chosen in the list at this moment. ApplyCustomFilterToAll also calls it, after
// selecting all rows.
void FilterPanel::SelectedButtonClick()
{
    const int kind = GetCustomFilterIndex();
    const auto batch = [](BatchAction action) { BatchProcessSelectedMembers(action); };
    switch (kind) {
    case 21: batch(BatchAction::ClearNewUser); break;
    case 27:
    case 28: batch(BatchAction::VacationOff); break;
    case 31:
    case 32:
    case 33:
        // Removal goes through the window's action, so it does nothing where that command is
        // missing or disabled.
        if (QAction* remove = m_window.Actions().Action("actRemoveMember"); remove && remove->isEnabled())
            remove->trigger();
        break;
    case 41: batch(BatchAction::DisableSendRights); break;
    case 42: batch(BatchAction::EnableSendRights); break;
    case 48: batch(BatchAction::Uncheck); break;
    case 49: batch(BatchAction::Check); break;
    case 76: ShowCheckboxFieldCounts(CheckboxCountMode::ShowCounts); break;
    case 77:
        // The duplicates are worked out anew first, so that the refreshed display shows the new
        // result.
        RefreshDuplicateMembers();
        m_window.Display().UpdateDisplay(true, false);
        break;
    default: break;
    }
}

void FilterPanel::AllButtonClick()
{
    const int kind = GetCustomFilterIndex();
    // This runs as a button's slot, and an exception must not escape into Qt's event loop, so a
    // failure ends as a message. The refresh and the cache reset below are then skipped.
    try {
        if (kind == 76) {
            ShowCheckboxFieldCounts(CheckboxCountMode::ClearAll);
        } else if (kind == 77) {
            BatchProcessDisplayedMembers(BatchAction::CopyToClipboard, false);
        } else {
            ApplyCustomFilterToAll(kind);
            // Also reached for the kinds that ApplyCustomFilterToAll hands to a command instead of
            // updating the table itself.
            m_window.Display().UpdateDisplay(true, false);
            m_window.Members().InvalidateCellCaches();
        }
    } catch (const std::exception& error) {
        ShowInformation(QString("An error was encountered updating your database: ") + error.what());
    }
}

// Picks one flag and its new value by the kind and sets it with a single statement. The kinds that
// work through commands return from the switch before any SQL is made.
void FilterPanel::ApplyCustomFilterToAll(int kind)
{
    SetSearchCancelled(false, false);
    const QString members = SqlTable(Member::kTable);
    QString field;
    bool value = false;
    switch (kind) {
    case 21: field = Member::NewUser.Name; break;
    case 27:
    case 28: field = Member::Vacation.Name; break;
    case 41: field = Member::SendRights.Name; break;
    case 42:
        field = Member::SendRights.Name;
        value = true;
        break;
    case 48:
    case 49:
        field = Member::Tagged.Name;
        // The two kinds share the field and differ in the value: 49 sets the flag and 48 clears
        // it.
        value = kind == 49;
        m_window.Members().SetOnlyCheckedShown(false);
        break;
    case 31:
    case 32:
    case 33:
        // These kinds reach the displayed rows only, through the grid's selection.
        // SelectedButtonClick takes the kind from the list and not from the parameter, so the two
        // must agree.
        m_window.Members().SelectAllRows();
        SelectedButtonClick();
        return;
    case 71:
    case 72:
        if (QAction* validate = m_window.Actions().Action("actValidate"); validate && validate->isEnabled())
            validate->trigger();
        return;
    default: return;
    }

    const auto hourglass = ShowHourglass();
    m_window.Members().Suspend(true, false);
    // There is no WHERE part, so members that the present filter hides are changed too. Kind 42
    // gives TRUE for the sending rights, kind 41 gives FALSE.
    QString sql = Format(value ? "UPDATE %s SET %s=TRUE" : "UPDATE %s SET %s=FALSE", members, SqlField(field));
    // A member whose sending is enabled again is no longer on vacation at all: the date and the row that carries
    // its expiry go with the flag.
    const bool vacation = kind == 27 || kind == 28;
    if (vacation)
        sql = Format("UPDATE %s SET %s=FALSE, %s=NULL", members, SqlField(field), SqlField(Member::VacationSince.Name));
    bool done = ExecuteSQLQuery({.Sql = sql, .Refresh = &dmQV().tblMain});
    // The rows of the second table are deleted only after the first statement worked and was not
    // stopped, so an expiry is not lost while its vacation flag remains.
    if (done && vacation && !Search().Aborted)
        done = ExecuteSQLQuery(
            {.Sql = Format("DELETE FROM %s WHERE %s=-3", SqlTable(Pending::kTable), SqlField(Pending::Action.Name)),
             .Refresh = &dmQV().tblPending});
    // The failure is thrown after the grid is released, so that a failed statement does not leave
    // it suspended.
    m_window.Members().Suspend(false, false);
    if (!done)
        throw EError("The members could not be updated");
}
