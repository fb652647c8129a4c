/*
 * Lets the user search the members by a field, an evaluator and one or two values, and lists the
 * result lines of m_search. Choosing a field prepares the evaluators and the value editor, and
 * choosing an evaluator decides whether a second value is asked for, so SearchFieldChanged ends by
 * running SearchEvaluatorChanged. ExecuteSearch takes the request from a click or the Enter key,
 * and PerformSearch reads the controls, runs m_search and refreshes the grid. Two flags run
 * through the code: m_quiet marks changes that the program makes to the controls, and m_running
 * marks a search under way. The widgets exist from the constructor on, but Build must lay them
 * out, connect them and fill the field list before they are of use.
 */
#include "ui/main/search_panel.h"

#include "app/program_settings.h"
#include "app/retrieval_timer.h"
#include "compose/condition_value_choices.h"
#include "database/data_module.h"
#include "database/member_field_catalogue.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/product_registry.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "members/history_filters.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "ui/controls/check_list_combo.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/date_time_picker.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/icons.h"
#include "ui/controls/list_drawing.h"
#include "ui/controls/spin_edit.h"
#include "ui/editor/condition_value_editors.h"
#include "ui/main/action_catalogue.h"
#include "ui/main/display_mode.h"
#include "ui/main/display_modes.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"
#include "ui/main/window_state.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using E = SearchEvaluator;

constexpr char kTag[] = "PerformSearch";
// Applies both when the texts are loaded from the settings and after each search that adds one.
constexpr int kMaxTextHistory = 20;
constexpr int kMaxResultLines = 10;
// In pixels, the place where a field's caption starts; the picture stands to the left of it.
constexpr int kFieldIndent = 22;
/// The field list keeps each item's own text here; what it shows is the caption drawn for it.
constexpr int kItemTextRole = Qt::UserRole + 1;

// The order is the order of the list, and it also decides which category keeps a field that
// belongs to two. The texts are more than captions: "History", "Common Fields" and "Address
// Fields" are compared by their wording further down.
const char* const kCategories[] = {"Common Fields", "Address Fields", "Sending Fields",
                                   "Other Fields",  "Custom Fields",  "History"};
// The position of a symbol is its SearchEvaluator value, since the code casts in both directions.
// A new symbol has to go where the enum has its value, and must read exactly as the evaluator box
// shows it.
const char* const kEvaluatorSymbols[] = {"=", "<>", "*=", "*<>", "<", "<=", ">", ">=", "<>~", "=~", ">*<", "*</>*"};
// One picture for each entry of SearchTypeCaptions, in the same order; PlaceWidgets indexes this
// array by the caption's position, so both must grow together.
const int kSearchTypeImages[] = {13, 76, 189, 190};

/// The fields that a search offers besides the text fields; "History" is left out, since the history items of
/// their own category search the history more precisely.
constexpr unsigned kSearchFieldOptions =
    GroupFields | CounterFields | DateFields | YesNoFields | CustomFieldNames | SentMessageFields | AnnualBirthdayField;

// The list items carry their kind in the text: a leading "!" makes a heading, as in "!Address
// Fields", and an empty text makes a separator.
bool IsHeading(const QString& item)
{
    return item.startsWith('!');
}

// Two forms count: the bare text "Custom Fields", and an item whose field name is CustomFields.
// The heading "!Custom Fields" does not, and headings and separators are ruled out before the name
// is looked up.
bool StandsForAnyCustomField(const QString& item)
{
    return item == QLatin1String("Custom Fields") ||
           (!IsHeading(item) && !item.isEmpty() && DisplayNameToFieldName(item) == QLatin1String("CustomFields"));
}

/// What the field list shows for one of its items.
QString ShownCaption(const QString& item, int& image)
{
    // Minus one stands for no picture. It is set before the early returns, so headings and the
    // custom field entry come back without one.
    image = -1;
    if (IsHeading(item))
        return item.mid(1);
    if (StandsForAnyCustomField(item))
        return QStringLiteral("Any Custom Field");
    if (IsHistoryFilterItem(item))
        return GetHistoryFilterItemText(item, image);
    if (!item.isEmpty())
        image = GetFieldImageIndex(item);
    return item;
}

/// The field list draws a separator as a light line, a heading bold and muted, and the fields indented under them.
class FieldItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Works from the item's own text, because the caption no longer tells a heading from a field
    // once ShownCaption has cut off the "!".
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString item = index.data(kItemTextRole).toString();
        if (item.isEmpty()) {
            DrawCenteredLine(*painter, option.rect, QColor(223, 223, 223), kFieldIndent);
            return;
        }
        QStyleOptionViewItem shown = option;
        // Fills in text, font and picture from the model, so the changes to font and decoration
        // below have to come after it.
        initStyleOption(&shown, index);
        if (IsHeading(item)) {
            shown.font.setBold(true);
            // A selected heading keeps its palette as it is; the others are drawn at 65 percent
            // opacity.
            if (!(shown.state & QStyle::State_Selected)) {
                QColor muted = shown.palette.color(QPalette::Text);
                muted.setAlphaF(0.65);
                shown.palette.setColor(QPalette::Text, muted);
            }
        } else {
            // Fields with and without a picture line up, indented under their heading.
            shown.features |= QStyleOptionViewItem::HasDecoration;
            // Set for each field row, since the size would otherwise follow the picture, and a row
            // without one would start further left.
            shown.decorationSize = IconSize(option);
            // With pictures of 16 pixels the row moves by 22 - 16 - 4 = 2 pixels to the right;
            // with 24 pixels it moves 6 to the left, so the captions still start at the same
            // place.
            shown.rect.adjust(kFieldIndent - shown.decorationSize.width() - 4, 0, 0, 0);
        }
        // The style draws the row directly. The base class's paint would fill the option from the
        // model again and lose the changes made above.
        const QWidget* widget = shown.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &shown, painter, widget);
    }

    // Only the height is replaced. With a font 16 pixels high and pictures of 16, a separator gets
    // 8 and any other row 20; the minimum of 5 keeps a separator from vanishing with a tiny font.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.data(kItemTextRole).toString().isEmpty())
            size.setHeight(std::max(5, option.fontMetrics.height() / 2));
        else
            size.setHeight(std::max(option.fontMetrics.height(), IconSize(option).height()) + 4);
        return size;
    }

private:
    // Used by both paint and sizeHint, so that the height reserved for a row fits the picture
    // drawn in it.
    static QSize IconSize(const QStyleOptionViewItem& option)
    {
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const int extent = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, widget);
        return {extent, extent};
    }
};

// Returns the items with their "!" marks and empty separators, so the list can go back into
// SetFieldItems; the captions would have lost both.
QStringList ItemsOf(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemData(i, kItemTextRole).toString();
    return items;
}

// Compares exactly and returns the first match or -1. A recently used field stands in the list
// twice, and here the entry at the top wins.
int IndexOfItem(const QComboBox& combo, const QString& item)
{
    for (int i = 0; i < combo.count(); ++i)
        if (combo.itemData(i, kItemTextRole).toString() == item)
            return i;
    return -1;
}

// Asks for the widget's own state. isVisible would also be false while the panel or its page is
// out of sight, and a search prepared at such a time would find no editor.
bool Shown(const QWidget* widget)
{
    return widget && !widget->isHidden();
}

/// Enter in an editor that has no signal of its own for it.
class EnterFilter : public QObject {
public:
    // The parent owns the filter, so whatever the callback captures has to last as long as the
    // parent does.
    EnterFilter(QObject* parent, std::function<void()> onEnter) : QObject(parent), m_onEnter(std::move(onEnter)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                // Swallows the key, so the editor itself does not act on it as well.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

/// Sets a flag for the length of a change that the program makes to the controls, so that their change signals
/// are not taken for the user's.
class Quiet {
public:
    // The end puts back the former value and not simply false, which lets these blocks nest: one
    // opened while the flag is already true leaves it true. PerformSearch uses the same class for
    // m_running.
    explicit Quiet(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~Quiet() { m_flag = m_was; }
    Q_DISABLE_COPY_MOVE(Quiet)

private:
    bool& m_flag;
    bool m_was;
};

}  // namespace

SearchPanel::SearchPanel(MainWindow& window) : m_window(window)
{
    MakeWidgets();
}

SearchPanel::~SearchPanel()
{
}

void SearchPanel::MakeWidgets()
{
    // The mailing list page must exist by now, as it becomes the parent and so the owner of the
    // panel and of all the controls in it.
    m_panel = new QWidget(m_window.Page(ModePage::MailingList));
    m_panel->setObjectName("pnlSearch");
    m_panel->hide();
    // Hands the pointer back with its own type, so that a control can be made, named and stored in
    // one expression.
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(name);
        return widget;
    };
    m_field = named(new QComboBox(m_panel), "cmbSearchField");
    m_evaluator = named(new TEvaluatorCombo(m_panel), "cmbSearchEvaluator");
    m_text = named(new QLineEdit(m_panel), "edtSearchString");
    m_date = named(new TDateTimePicker(m_panel), "dtSearchDate");
    m_number = named(new TVtSpinEdit(m_panel), "spnSearchInteger");
    m_groups = named(new TVtjvCheckTreeViewComboBox(m_panel), "cmbSearchGroups");
    m_single = named(new QComboBox(m_panel), "cmbSearchOtherSingle");
    m_multi = named(new TCheckListCombo(m_panel), "cmbSearchOtherMulti");
    m_history = named(new QComboBox(m_panel), "cmbSearchHistory");
    m_and = named(new QLabel(QStringLiteral("And"), m_panel), "lblSearchAnd");
    m_secondDate = named(new TDateTimePicker(m_panel), "dtSearchSecondDate");
    m_secondNumber = named(new TVtSpinEdit(m_panel), "spnSearchSecondInteger");
    m_secondText = named(new QLineEdit(m_panel), "edtSearchSecondString");
    m_type = named(new QComboBox(m_panel), "cmbSearchType");
    m_searchButton = named(new QPushButton(QStringLiteral("Search"), m_panel), "btnSearch");
    m_clearButton = named(new QPushButton(QStringLiteral("Clear"), m_panel), "btnClear");
    m_resultsLabel = named(new QLabel(QStringLiteral("Currently:"), m_panel), "lblSearchResults");
    m_results = named(new QListWidget(m_panel), "lbxSearchResults");
    // The date editors show a day, in the user's short form, and start on today.
    for (TDateTimePicker* date : {m_date, m_secondDate}) {
        date->setDisplayFormat(ShortDateFormat());
        date->setDateTime(Today().ToQDateTime());
    }
}

// PlaceWidgets comes first because it adds the search type entries, one of which
// UpdateSearchResultsList may select. The field list can be filled after Connect without setting
// off a handler, since SetFieldItems blocks the combo's signals.
void SearchPanel::Build()
{
    PlaceWidgets();
    Connect();
    FillSearchFieldCombo();
    UpdateSearchResultsList();
}

void SearchPanel::PlaceWidgets()
{
    m_field->setItemDelegate(new FieldItemDelegate(m_field));
    m_field->setMaxVisibleItems(24);
    // The width follows a fixed number of characters and not the longest entry, so refilling the
    // list does not make the panel jump.
    m_field->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_field->setMinimumContentsLength(16);

    // The captions must come in the order of SearchType, because the row of the combo is later
    // cast to that type.
    const QStringList types = SearchTypeCaptions();
    for (int i = 0; i < types.size(); ++i)
        m_type->addItem(PictureIcon(kSearchTypeImages[i]), types[i]);
    m_type->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    m_text->setClearButtonEnabled(true);
    m_history->setPlaceholderText(QStringLiteral("Recent Searches"));
    m_history->setToolTip(QStringLiteral("Recent Searches"));
    m_history->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_history->setMinimumContentsLength(8);
    m_history->addItems(Instance<TProgramSettings>().SearchHistory.mid(0, kMaxTextHistory));
    // With no entry chosen the box shows its placeholder.
    m_history->setCurrentIndex(-1);
    m_searchButton->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
    m_searchButton->setDefault(false);
    m_searchButton->setAutoDefault(false);
    m_clearButton->setEnabled(false);
    m_clearButton->setAutoDefault(false);
    // The result lines are only for reading: without focus or selection the list cannot draw the
    // keyboard away from the editors.
    m_results->setFocusPolicy(Qt::NoFocus);
    m_results->setSelectionMode(QAbstractItemView::NoSelection);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_and->setAlignment(Qt::AlignCenter);
    for (TVtSpinEdit* spin : {m_number, m_secondNumber}) {
        spin->SetMinValue(-2147483647);
        spin->SetMaxValue(2147483647);
    }

    // One row says what is searched: the field, the evaluator with the value, which takes the room that is left,
    // and Search and Clear; under it the search type, and the recent texts under the buttons.
    auto* values = m_values = new QHBoxLayout;
    values->setContentsMargins(0, 0, 0, 0);
    values->setSpacing(6);
    values->addWidget(m_evaluator);
    // Each editor gets the same stretch because hidden ones take no room: the one that shows fills
    // the row, and in a range the two share it evenly.
    for (QWidget* editor : std::initializer_list<QWidget*>{m_text, m_date, m_number, m_groups, m_single, m_multi})
        values->addWidget(editor, 1);
    values->addWidget(m_and);
    for (QWidget* editor : std::initializer_list<QWidget*>{m_secondDate, m_secondNumber, m_secondText})
        values->addWidget(editor, 1);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->addWidget(m_field, 0, 0);
    grid->addLayout(values, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(m_searchButton);
    buttons->addWidget(m_clearButton);
    grid->addLayout(buttons, 0, 2);
    grid->addWidget(m_type, 1, 0, Qt::AlignLeft);
    grid->addWidget(m_history, 1, 2);
    // Only the middle column grows with the window; the field list and the buttons keep their
    // widths.
    grid->setColumnStretch(1, 1);

    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(8, 8, 16, 10);
    column->setSpacing(6);
    column->addLayout(grid);
    column->addWidget(m_resultsLabel);
    column->addWidget(m_results);
    column->addStretch(1);
    // With a vertical policy of Maximum a layout gives the panel no more height than its contents
    // ask for.
    m_panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    // Only the first text box is left showing; SearchFieldChanged picks the proper editor once the
    // field list is filled.
    m_and->hide();
    for (QWidget* editor : std::initializer_list<QWidget*>{m_date, m_number, m_groups, m_single, m_multi, m_secondDate,
                                                           m_secondNumber, m_secondText})
        editor->hide();
    ArrangeSearchPanel();
}

// QComboBox sends activated only for a choice by the user, so the handlers for field and evaluator
// do without a test of m_quiet. The value signals also come from changes by the program and need
// it.
void SearchPanel::Connect()
{
    // The editors are renewed first, because SearchControlChange sets the Search button by the
    // value that it reads from the editor then shown.
    QObject::connect(m_field, &QComboBox::activated, m_panel, [this] {
        SearchFieldChanged();
        SearchControlChange(false);
    });
    QObject::connect(m_evaluator, &QComboBox::activated, m_panel, [this] {
        SearchEvaluatorChanged();
        SearchControlChange(false);
    });
    // The test keeps values that SearchFieldChanged or ClearClicked put into the editors from
    // enabling Clear or cancelling a search.
    auto valueChange = [this] {
        if (!m_quiet)
            SearchControlChange(true);
    };
    QObject::connect(m_text, &QLineEdit::textChanged, m_panel, valueChange);
    QObject::connect(m_secondText, &QLineEdit::textChanged, m_panel, valueChange);
    QObject::connect(m_date, &QDateTimeEdit::dateTimeChanged, m_panel, valueChange);
    QObject::connect(m_secondDate, &QDateTimeEdit::dateTimeChanged, m_panel, valueChange);
    QObject::connect(m_number, &QSpinBox::valueChanged, m_panel, valueChange);
    QObject::connect(m_secondNumber, &QSpinBox::valueChanged, m_panel, valueChange);
    QObject::connect(m_single, &QComboBox::currentIndexChanged, m_panel, valueChange);
    QObject::connect(m_multi, &TCheckListCombo::Changed, m_panel, valueChange);
    QObject::connect(m_groups, &TVtjvCheckTreeViewComboBox::Changed, m_panel, valueChange);
    QObject::connect(m_type, &QComboBox::activated, m_panel, [this] {
        if (!m_quiet)
            UpdateSearchResultsList();
    });
    QObject::connect(m_history, &QComboBox::activated, m_panel, [this](int index) {
        const QString text = m_history->itemText(index);
        {
            const Quiet quiet(m_quiet);
            // Goes back to no entry at once, so the box works like a menu and can offer the same
            // text again.
            m_history->setCurrentIndex(-1);
        }
        if (!Shown(m_text))
            return;
        // Stands outside the quiet block so that textChanged arrives as if the user had typed:
        // Search and Clear are updated, but the search waits for Enter or a click.
        m_text->setText(text);
        m_text->setFocus();
    });
    QObject::connect(m_searchButton, &QPushButton::clicked, m_panel, [this] { ExecuteSearch(); });
    QObject::connect(m_clearButton, &QPushButton::clicked, m_panel, [this] { ClearClicked(); });
    QObject::connect(m_text, &QLineEdit::returnPressed, m_panel, [this] { ExecuteSearch(); });
    QObject::connect(m_secondText, &QLineEdit::returnPressed, m_panel, [this] { ExecuteSearch(); });
    // The two text boxes report Enter themselves; the remaining editors share this one filter.
    auto* enter = new EnterFilter(m_panel, [this] { ExecuteSearch(); });
    for (QWidget* editor :
         std::initializer_list<QWidget*>{m_date, m_number, m_secondDate, m_secondNumber, m_single, m_multi, m_groups})
        editor->installEventFilter(enter);
}

QWidget* SearchPanel::Widget() const
{
    return m_panel;
}

// Bundles the editors of the first value for the shared condition functions. Those of the second
// value are not part of it, which is why SearchEvaluatorChanged shows and hides them itself.
ConditionEditors SearchPanel::Editors() const
{
    return {.Edit = m_text,
            .SpinEdit = m_number,
            .DatePicker = m_date,
            .Combo = m_single,
            .CheckCombo = m_multi,
            .TreeCombo = m_groups,
            .EvaluatorCombo = m_evaluator};
}

// The field list

void SearchPanel::FillSearchFieldCombo()
{
    // Has to be read before SetFieldItems clears the model, or the user's choice would be lost.
    const QString remembered = SearchFieldCaption();
    QStringList& recent = Instance<TProgramSettings>().RecentSearchFields;
    // The registry is asked only while the settings have no recent fields. A failure is logged and
    // leaves the list empty, and the categories are still filled.
    if (recent.isEmpty()) {
        try {
            recent = ProductRegRead(ProductRegistry::kRecentSearchFields).split(',', Qt::SkipEmptyParts);
        } catch (const std::exception& error) {
            AddToDebugLog("FillSearchFieldCombo", "Error: %s", error);
        }
    }

    QStringList items;
    for (const char* category : kCategories) {
        if (!items.isEmpty())
            items << QString();
        items << QStringLiteral("!") + category;
        if (QLatin1String(category) == QLatin1String("History"))
            FillHistoryFilterItems(items);
        else {
            // A field of two categories is listed under the first.
            QStringList fields;
            FillMemberFieldList(fields, kSearchFieldOptions, category);
            for (const QString& field : std::as_const(fields))
                if (!items.contains(field))
                    items << field;
        }
    }
    // Keeps the order but drops headings, blanks, repeats and names that the list does not offer:
    // from A, X, A with X unknown only A is left.
    QStringList kept;
    for (const QString& name : recent)
        if (!IsHeading(name) && !name.isEmpty() && items.contains(name) && !kept.contains(name))
            kept << name;
    // The variable refers to the settings themselves, so this stores the shortened list there too.
    recent = kept;
    // A recent field also stays under its category, so it appears twice in the list.
    if (!kept.isEmpty())
        items = QStringList{QStringLiteral("!Recently Used")} + kept + QStringList{QString()} + items;

    // Without a field chosen before, the search starts on the first field of the list.
    SetFieldItems(items, remembered.isEmpty() ? items.value(1) : remembered);
    // Filling the list sends no signal, so the evaluator and the editors have to be matched to the
    // field by this call.
    SearchFieldChanged();
}

void SearchPanel::SetFieldItems(const QStringList& items, const QString& selected)
{
    const Quiet quiet(m_quiet);
    // Blocks only the combo's own signals. Those of the model still reach the combo, which it
    // needs to follow the new rows.
    const QSignalBlocker blocker(m_field);
    auto* model = qobject_cast<QStandardItemModel*>(m_field->model());
    if (!model) {
        model = new QStandardItemModel(m_field);
        m_field->setModel(model);
    }
    model->clear();
    for (const QString& item : items) {
        int image = -1;
        auto* entry = new QStandardItem(ShownCaption(item, image));
        // The item's own text is kept beside the caption, as every lookup in this list goes by it.
        entry->setData(item, kItemTextRole);
        if (image >= 0)
            entry->setIcon(PictureIcon(image));
        // A separator cannot be chosen. Headings keep their flags, and SearchFieldChanged has a
        // case for the two whose fields are searched as text.
        if (item.isEmpty())
            entry->setFlags(Qt::NoItemFlags);
        if (IsHeading(item)) {
            // The delegate draws headings bold in any case; the font in the model makes its size
            // hint measure them bold too.
            QFont bold = m_field->font();
            bold.setBold(true);
            entry->setFont(bold);
        }
        model->appendRow(entry);
    }
    // An item that is not in the list falls back to the first row.
    m_field->setCurrentIndex(std::max(0, IndexOfItem(*m_field, selected)));
}

// Returns the item and not its caption, so a heading comes with its "!". Without a selection the
// text is empty.
QString SearchPanel::SearchFieldCaption() const
{
    return m_field->currentIndex() < 0 ? QString() : m_field->currentData(kItemTextRole).toString();
}

void SearchPanel::SelectSearchField(const QString& caption)
{
    const int index = IndexOfItem(*m_field, caption);
    {
        const Quiet quiet(m_quiet);
        const QSignalBlocker blocker(m_field);
        // An unknown field selects row 1, the first field below the first heading. In a list of
        // one row the minimum gives 0, and in an empty list -1, which is no selection.
        m_field->setCurrentIndex(index >= 0 ? index : std::min(1, m_field->count() - 1));
    }
    SearchFieldChanged();
}

// Works on a copy of the items and puts the changed list back. SearchFieldChanged is left out
// here, so the evaluator and the values that the user entered stay as they are.
void SearchPanel::AddRecentField(const QString& caption)
{
    QStringList items = ItemsOf(*m_field);
    AddRecentFieldToList(items, caption);
    // The user may have chosen another field while the search ran; that choice stays.
    SetFieldItems(items, SearchFieldCaption());
}

// An empty name makes PerformSearch return without searching.
QString SearchPanel::GetSearchFieldName() const
{
    return SearchFieldName(SearchFieldCaption());
}

// The evaluator and the editors

SearchEvaluator SearchPanel::GetSearchEvaluator() const
{
    // The row in the box need not match the enum, so the symbol is looked up instead: "*=" stands
    // third in the array and gives the value 2.
    const QString symbol = m_evaluator->currentText();
    for (int code = 0; code < int(std::size(kEvaluatorSymbols)); ++code)
        if (symbol == QLatin1String(kEvaluatorSymbols[code]))
            return static_cast<E>(code);
    // An empty or unknown symbol counts as Is.
    return E::Is;
}

// An evaluator that the box does not offer is ignored, and the current one stays. No signal is
// sent, so the caller has to run SearchEvaluatorChanged to bring the editors into line.
void SearchPanel::SetSearchEvaluator(SearchEvaluator evaluator)
{
    const int index = m_evaluator->findText(kEvaluatorSymbols[static_cast<int>(evaluator)]);
    if (index < 0)
        return;
    const Quiet quiet(m_quiet);
    const QSignalBlocker blocker(m_evaluator);
    m_evaluator->setCurrentIndex(index);
    m_evaluator->update();
}

void SearchPanel::SearchFieldChanged()
{
    const QString field = GetSearchFieldName();
    const FieldValueKind kind = SearchFieldKind(SearchFieldCaption());
    {
        const Quiet quiet(m_quiet);
        // The two category headings search their fields' texts; an entry of a pick list names its kind.
        const bool category = field == QLatin1String("Common Fields") || field == QLatin1String("Address Fields");
        PrepareConditionEditors(true, category || field.isEmpty() ? QStringLiteral("TEXT") : field, Editors());
        if (kind == FieldValueKind::AnnualBirthday || kind == FieldValueKind::Date)
            m_date->setCalendarPopup(true);
    }
    // Comes after the editors are prepared, because it reads the evaluator as it stands then.
    SearchEvaluatorChanged();
    UpdateSearchButton();
}

void SearchPanel::SearchEvaluatorChanged()
{
    m_window.State().NoteUserActivity();
    const QString field = GetSearchFieldName();
    const bool category = field == QLatin1String("Common Fields") || field == QLatin1String("Address Fields");
    const QString conditionField = category || field.isEmpty() ? QStringLiteral("TEXT") : field;
    const E evaluator = GetSearchEvaluator();
    const Quiet quiet(m_quiet);
    // Has to come before the lines below, which ask through Shown which editor this call has left
    // on view.
    ShowConditionValueEditor(conditionField, m_evaluator->currentText(), Editors());

    const bool range = EvaluatorHasSecondValue(evaluator);
    m_and->setVisible(range);
    // The second editor follows the first: in a range over numbers only m_secondNumber joins
    // m_number. Text is what remains when neither a date nor a number is shown.
    m_secondDate->setVisible(range && Shown(m_date));
    m_secondNumber->setVisible(range && Shown(m_number));
    m_secondText->setVisible(range && !Shown(m_date) && !Shown(m_number));
    if (Shown(m_secondDate)) {
        // Format and calendar are taken from the first date, so that both ends of a range look
        // alike.
        m_secondDate->setDisplayFormat(m_date->displayFormat());
        m_secondDate->setCalendarPopup(m_date->calendarPopup());
        // A date with a day number below 1 gives way to today.
        if (DateTime(m_secondDate->dateTime()).DayNumber() < 1)
            m_secondDate->setDateTime(Today().ToQDateTime());
    }
    // An evaluator without a value locks the text box but does not empty it; GetSearchValue
    // ignores the text in that case.
    m_text->setEnabled(EvaluatorNeedsValue(evaluator));
    // The recent texts fit only the text box, and an empty list is not worth its room.
    m_history->setVisible(Shown(m_text) && m_history->count() > 0);
    ArrangeSearchPanel();
}

void SearchPanel::ArrangeSearchPanel()
{
    // The field list is at least 200 pixels wide, 294 when a range shows two editors, and at most 350.
    const qreal scale = m_panel->logicalDpiX() / 96.0;
    // At 96 dpi the scale is 1 and the least width is 200 pixels; at 144 dpi it is 1.5, which
    // gives 300, or 441 for a range, with a limit of 525.
    const int least = static_cast<int>((Shown(m_and) ? 294 : 200) * scale);
    // The limit is never below the least width, so the two settings that follow cannot contradict
    // each other.
    const int most = std::max(least, static_cast<int>(350 * scale));
    m_field->setMinimumWidth(least);
    m_field->setMaximumWidth(most);
    // Lays the panel out now and not with the next pass of the event loop.
    if (m_panel->layout())
        m_panel->layout()->activate();
}

// Expects one editor for the first value to be on view; if there were more, the order here would
// decide. With none it returns null, which EditorValue and SetSearchValue turn into an EError.
QWidget* SearchPanel::VisibleEditor() const
{
    for (QWidget* editor : std::initializer_list<QWidget*>{m_text, m_date, m_number, m_groups, m_single, m_multi})
        if (Shown(editor))
            return editor;
    return nullptr;
}

namespace {

// Takes the content out of the controls into a plain value that SearchValueText can format. Only
// the member that belongs to the given kind is filled, and a null editor matches nothing and ends
// in the exception.
SearchEditorValue EditorValue(QWidget* editor, QLineEdit* text, TDateTimePicker* date, TVtSpinEdit* number,
                              TVtjvCheckTreeViewComboBox* groups, QComboBox* single, TCheckListCombo* multi)
{
    using Editor = SearchEditorValue::Editor;
    if (editor == text)
        return {.Shown = Editor::Text, .Text = text->text()};
    if (editor == date)
        return {.Shown = Editor::Date, .Date = DateTime(date->dateTime())};
    if (editor == number)
        return {.Shown = Editor::Number, .Number = number->Value()};
    if (editor == groups)
        return {.Shown = Editor::Groups, .Text = groups->Text()};
    if (editor == single)
        return {.Shown = Editor::SingleChoice, .Text = single->currentText()};
    if (editor == multi)
        return {.Shown = Editor::MultiChoice, .Checked = multi->CheckedItems()};
    throw EError("No Search Box");
}

}  // namespace

// The evaluator is asked first, so one that needs no value gives an empty text even when no editor
// is on view. Otherwise a missing editor throws, and both callers in this class catch that.
QString SearchPanel::GetSearchValue() const
{
    const E evaluator = GetSearchEvaluator();
    if (!EvaluatorNeedsValue(evaluator))
        return {};
    return SearchValueText(EditorValue(VisibleEditor(), m_text, m_date, m_number, m_groups, m_single, m_multi),
                           SearchFieldKind(SearchFieldCaption()), evaluator);
}

QString SearchPanel::GetSecondSearchValue() const
{
    const E evaluator = GetSearchEvaluator();
    if (!EvaluatorHasSecondValue(evaluator))
        return {};
    using Editor = SearchEditorValue::Editor;
    // Starts from the text box and is replaced when the date or the number is shown, the same
    // choice that SearchEvaluatorChanged makes. The kind is that of the one field, so both ends of
    // a range are formatted alike.
    SearchEditorValue second{.Shown = Editor::Text, .Text = m_secondText->text()};
    if (Shown(m_secondDate))
        second = {.Shown = Editor::Date, .Date = DateTime(m_secondDate->dateTime())};
    else if (Shown(m_secondNumber))
        second = {.Shown = Editor::Number, .Number = m_secondNumber->Value()};
    return SearchValueText(second, SearchFieldKind(SearchFieldCaption()), evaluator);
}

// Fills whichever editor is on view, so field and evaluator must be set before. The partial flag
// matters only for the pick lists, and a missing editor throws.
void SearchPanel::SetSearchValue(const QString& value, bool partial)
{
    QWidget* editor = VisibleEditor();
    if (!editor)
        throw EError("No Search Box");
    if (editor == m_text) {
        m_text->setText(value);
    } else if (editor == m_date) {
        m_date->setDateTime(SearchDateForValue(value).ToQDateTime());
    } else if (editor == m_number) {
        bool isNumber = false;
        // Blanks around the number are allowed, so " 12 " gives 12; text that is not a whole
        // number gives 0.
        const int number = value.trimmed().toInt(&isNumber);
        m_number->SetValue(isNumber ? number : 0);
    } else if (editor == m_groups) {
        m_groups->SetText(value);
    } else {
        QComboBox& list = editor == m_single ? *m_single : *m_multi;
        QStringList items;
        for (int i = 0; i < list.count(); ++i)
            items << list.itemText(i);
        const QList<int> matches = MatchSearchChoices(items, value, partial);
        if (editor == m_single) {
            m_single->setCurrentIndex(matches.first());
        } else {
            // Sets each box and not just the matches, so ticks left from an earlier value
            // disappear.
            for (int i = 0; i < m_multi->count(); ++i)
                m_multi->SetChecked(i, matches.contains(i));
        }
    }
}

bool SearchPanel::CanSearch() const
{
    try {
        // The leading colons call the free function; without them the method's own name would hide
        // it.
        return ::CanSearch(SearchFieldCaption(), GetSearchEvaluator(), GetSearchValue());
    } catch (const std::exception&) {
        // A value that cannot be read just means that no search is possible. This runs at every
        // change of the controls, where a message would get in the way.
        return false;
    }
}

void SearchPanel::UpdateSearchButton()
{
    // While a search runs the button stays off, whatever the controls hold.
    m_searchButton->setEnabled(!m_running && CanSearch());
}

void SearchPanel::SetSearchCancelled(bool cancelled, bool keep)
{
    ::SetSearchCancelled(cancelled, keep);
    // The button can come on only with cancelled set to true, which is why PerformSearch passes
    // true when it has finished.
    m_searchButton->setEnabled(cancelled && !m_running && CanSearch());
}

// Runs after a change by the user. Field and evaluator pass false, as they give Clear nothing to
// empty, so its state stays as it was.
void SearchPanel::SearchControlChange(bool valueChanged)
{
    SetSearchCancelled(true, false);
    if (valueChanged)
        m_clearButton->setEnabled(true);
    m_window.Actions().ScheduleUpdate();
}

// Empties the text, the ticked choices and the groups and returns the type to New. The field, the
// evaluator, dates, numbers and the single choice keep what they hold.
void SearchPanel::ClearClicked()
{
    m_window.State().NoteUserActivity();
    {
        // Without this the emptied text box would run SearchControlChange as if the user had
        // typed.
        const Quiet quiet(m_quiet);
        m_type->setCurrentIndex(static_cast<int>(SearchType::New));
        m_text->clear();
        m_multi->SetText(QString());
        m_groups->SetTextSilently(QString());
    }
    m_clearButton->setEnabled(false);
    // Comes after the type was reset, because the type helps to decide whether the result lines
    // are shown.
    UpdateSearchResultsList();
    UpdateSearchButton();
    m_window.Actions().ScheduleUpdate();
}

// Looks only at the value editors; the field, the evaluator, the search type and the buttons do
// not count. Focus on a widget inside an editor counts as focus on the editor.
bool SearchPanel::SearchControlFocused() const
{
    const QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return false;
    for (const QWidget* editor : std::initializer_list<const QWidget*>{
             m_text, m_date, m_number, m_groups, m_single, m_multi, m_secondDate, m_secondNumber, m_secondText})
        if (Shown(editor) && (focused == editor || editor->isAncestorOf(focused)))
            return true;
    return false;
}

// Searching

void SearchPanel::ExecuteSearch()
{
    // Counts each pass, including the repeats from the timer below.
    ++m_searchRequests;
    if (m_running) {
        // The search that runs has been stopped by the change that led here; this one follows once it is over.
        ::SetSearchCancelled(true, false);
        // Tries again every 50 milliseconds until m_running is false. Waiting in a loop here would
        // never end, as the running search is further down the same call stack and can go on only
        // when this returns. The panel as context drops the call if it is deleted first.
        QTimer::singleShot(50, m_panel, [this] { ExecuteSearch(); });
        return;
    }
    // Enter works exactly when a click would, since the button's state is the test for both.
    // Without a current type the maximum gives 0 and not -1.
    if (m_searchButton->isEnabled())
        PerformSearch(static_cast<SearchType>(std::max(0, m_type->currentIndex())));
}

void SearchPanel::PerformSearch(SearchType type)
{
    if (m_running)
        return;
    m_window.State().NoteUserActivity();
    // Read once and kept, because the user may choose another field while the search runs, and the
    // recent list must get the one that was searched.
    const QString caption = SearchFieldCaption();
    if (SearchFieldName(caption).isEmpty())
        return;

    MemberSearchRequest request{.FieldCaption = caption,
                                .Evaluator = GetSearchEvaluator(),
                                .EvaluatorCaption = m_evaluator->Caption(m_evaluator->currentIndex()),
                                .Type = type};
    try {
        // Reading the values can throw, so it is done before the grid is suspended and the running
        // flag is set.
        request.Value = GetSearchValue();
        request.SecondValue = GetSecondSearchValue();
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Search Error: %s", error);
        ShowInformation("An error was encountered performing your search: " + ErrorText(error));
        return;
    }

    DataGrid* grid = m_window.Members().Grid();
    // A copy for the comparison below: the search changes a list of its own, and the settings are
    // written only if that list comes back different.
    const QStringList recentBefore = Instance<TProgramSettings>().RecentSearchFields;
    // Stays like this when Perform throws, and the refresh below is then skipped.
    MemberSearch::Outcome outcome = MemberSearch::Outcome::Failed;
    {
        // The grid keeps what it shows while the statement runs, and reads the members anew afterwards.
        const Quiet running(m_running);
        m_searchButton->setEnabled(false);
        m_window.Members().Suspend(true, false);
        m_search.RecentFields() = recentBefore;
        try {
            outcome = m_search.Perform(request);
        } catch (const std::exception& error) {
            AddToDebugLog(kTag, "Search Error: %s", error);
            ShowInformation("An error was encountered performing your search: " + ErrorText(error));
        }
        // Also reached after a std::exception, since the catch above does not pass it on;
        // otherwise the grid would stay suspended.
        m_window.Members().Suspend(false, false);
    }
    if (m_search.RecentFields() != recentBefore) {
        Instance<TProgramSettings>().RecentSearchFields = m_search.RecentFields();
        AddRecentField(caption);
    }
    // Stands after the block on purpose: with m_running still true the button would remain off.
    SetSearchCancelled(true, true);

    if (outcome == MemberSearch::Outcome::Done) {
        // The grid may be null; the display and the recent texts are brought up to date all the
        // same.
        if (grid) {
            grid->RefreshData();
            AddToDebugLog(kTag, "Refreshed dxgMain, count is: %d", grid->RowCount());
        }
        m_window.Display().UpdateDisplay(true, false);
        RecordTextHistory();
    }
    UpdateSearchResultsList();
    m_window.Actions().ScheduleUpdate();
}

// Records only what was typed in the text box. The newest text comes first and none appears twice:
// after a search for b, the list a, b, c becomes b, a, c.
void SearchPanel::RecordTextHistory()
{
    if (!Shown(m_text) || m_text->text().isEmpty())
        return;
    QStringList& history = Instance<TProgramSettings>().SearchHistory;
    const QString text = m_text->text();
    history.removeAll(text);
    history.prepend(text);
    while (history.size() > kMaxTextHistory)
        history.removeLast();
    const Quiet quiet(m_quiet);
    m_history->clear();
    m_history->addItems(history);
    m_history->setCurrentIndex(-1);
    // The box may have been hidden while there was nothing to list; now it has at least one entry.
    m_history->show();
}

QString SearchPanel::ResultsFilter() const
{
    return m_search.ResultsFilter();
}

void SearchPanel::UpdateSearchResultsList()
{
    const QStringList& lines = m_search.ResultLines();
    {
        const Quiet quiet(m_quiet);
        // Without result lines the type is locked to New. This is settled first, because the call
        // to SearchResultsListShown below reads the type.
        m_type->setEnabled(!lines.isEmpty());
        if (!m_type->isEnabled())
            m_type->setCurrentIndex(static_cast<int>(SearchType::New));
    }
    m_results->clear();
    m_results->addItems(lines);
    const bool shown = SearchResultsListShown(lines, static_cast<SearchType>(std::max(0, m_type->currentIndex())));
    m_results->setVisible(shown);
    m_resultsLabel->setVisible(shown);
    if (shown) {
        // At most ten lines show, the last ones.
        const int rows = std::min<int>(kMaxResultLines, static_cast<int>(lines.size()));
        // sizeHintForRow gives -1 when there is no such row, and the font's height then takes its
        // place.
        const int rowHeight = std::max(m_results->sizeHintForRow(0), m_results->fontMetrics().height());
        // With rows of 18 pixels and a frame of 1, three lines give 3 * 18 + 2 = 56 pixels, and 25
        // lines are held to 10 * 18 + 2 = 182.
        m_results->setFixedHeight(rows * rowHeight + 2 * m_results->frameWidth());
        m_results->scrollToBottom();
    }
    ArrangeSearchPanel();
}

// Sets up a search for a caller. The steps have to keep their order of mode, field, evaluator and
// value, as each one works with the editors that the step before has left on view.
void SearchPanel::SearchMailingList(const QString& fieldCaption, const QString& value, bool contains, bool run)
{
    m_window.Display().SelectDisplayMode(dmFilterSearch, {}, false);
    // If the window did not take up the search mode, the panel is left as it is.
    if (m_window.Display().GetDisplayMode() != dmFilterSearch)
        return;
    const int index = IndexOfItem(*m_field, fieldCaption);
    // A field that the list does not offer ends the call without a message; the mode has already
    // changed by then.
    if (index < 0)
        return;
    {
        const Quiet quiet(m_quiet);
        const QSignalBlocker blocker(m_field);
        m_field->setCurrentIndex(index);
    }
    SearchFieldChanged();
    SetSearchEvaluator(contains ? E::Contains : E::Is);
    // Needed a second time, because SetSearchEvaluator sends no signal and the editors still match
    // the evaluator from before.
    SearchEvaluatorChanged();
    try {
        // Keeps the new value from passing through SearchControlChange; Clear and Search are set
        // by hand below.
        const Quiet quiet(m_quiet);
        SetSearchValue(value, contains);
    } catch (const std::exception& error) {
        AddToDebugLog("SearchMailingList", "Error: %s", error);
        ShowWarning(ErrorText(error));
        UpdateSearchButton();
        return;
    }
    m_clearButton->setEnabled(true);
    UpdateSearchButton();
    m_window.Display().DisplayModeChanged(true, true);
    // Without run the panel is left filled in for the user to start. With it the search uses
    // whatever type the box shows.
    if (run)
        ExecuteSearch();
}

void SearchPanel::ApplySearchFilter()
{
    Table& members = dmQV().tblMain;
    // The filter is in place before filtering is switched on, so the table does not apply an old
    // one in between.
    members.SetFilter(ResultsFilter());
    members.SetFiltered(true);
    UpdateSearchResultsList();
}

// Stores the evaluator's symbol and not its row, the same text that GetSearchEvaluator goes by.
void SearchPanel::CollectWindowState()
{
    // The recent fields and texts are kept in the settings as they change; the evaluator is taken as it stands.
    Instance<TProgramSettings>().SearchEvaluator = m_evaluator->currentText();
}
