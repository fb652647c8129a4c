/*
 * Picks the one editor of a condition row that suits a field's kind of value, fills it, and reads
 * or writes its value as text. PrepareConditionEditors must come first: it shows an editor,
 * refills the evaluator combo and then lets ShowConditionValueEditor swap a pick list for the
 * plain edit where the evaluator calls for it. Which editor is in use is stored nowhere;
 * GetConditionValue and SetConditionValue find it by asking which widget is not hidden. Visibility
 * is therefore the shared state, and a row may lack some of the editors.
 */
#include "ui/editor/condition_value_editors.h"

#include "compose/condition_value_choices.h"
#include "database/member_field_catalogue.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/settings/request_settings.h"
#include "foundation/text.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "ui/controls/check_list_combo.h"
#include "ui/controls/date_time_picker.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/group_tree_combo.h"
#include "ui/controls/list_drawing.h"
#include "ui/controls/spin_edit.h"

#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <exception>

namespace {

using K = FieldValueKind;

// Names the dynamic property in which a date picker keeps its own display format.
constexpr char kDefaultFormatProperty[] = "conditionDefaultFormat";
constexpr char kSentMessageDelegate[] = "sentMessageDelegate";
constexpr char kPlainDelegate[] = "plainDelegate";

bool Shown(const QWidget* editor)
{
    // isVisible would be false for every editor while the window itself is not shown yet; isHidden
    // asks about the widget's own state.
    return editor && !editor->isHidden();
}

// Turns an editor that the row lacks into an exception, which PrepareConditionEditors catches to
// fall back on the plain edit.
template <class T>
T& Need(T* editor)
{
    if (!editor)
        throw std::runtime_error("The condition row has no editor for this kind of value");
    return *editor;
}

// Leaves a single value editor showing, which reading and writing the value depend on. The others
// are hidden first, so two never compete for the same place.
void ShowOnly(QWidget& editor, const ConditionEditors& editors)
{
    for (QWidget* other : std::initializer_list<QWidget*>{editors.Edit, editors.SpinEdit, editors.DatePicker,
                                                          editors.Combo, editors.CheckCombo, editors.TreeCombo})
        if (other && other != &editor)
            other->hide();
    editor.show();
}

/// A combo shared by fields of several kinds draws sent messages with their tag at the right, and every other list
/// plainly.
void UseSentMessageDrawing(QComboBox& combo, bool sentMessages)
{
    const char* name = sentMessages ? kSentMessageDelegate : kPlainDelegate;
    // Each delegate is made once, as a named child of the combo, and found again when the field
    // changes back.
    auto* delegate = combo.findChild<QAbstractItemDelegate*>(name, Qt::FindDirectChildrenOnly);
    if (!delegate) {
        if (sentMessages)
            delegate = new ListItemDelegate(&combo, [](const QModelIndex& index) {
                const QString line = index.data().toString();
                const qsizetype tag = line.lastIndexOf(u'[');
                ListItemDrawing item;
                // The tag starts at the last "[": "Trip plans [A1]" is drawn as "Trip plans" with
                // "[A1]" at the right. A line whose only "[" is its first character stays whole,
                // since its text would otherwise be empty.
                item.Text = tag > 0 ? line.left(tag).trimmed() : line;
                item.RightText = tag > 0 ? line.mid(tag) : QString();
                item.RightAligned = true;
                return item;
            });
        else
            delegate = new QStyledItemDelegate(&combo);
        delegate->setParent(&combo);
        delegate->setObjectName(name);
    }
    if (combo.itemDelegate() != delegate)
        combo.setItemDelegate(delegate);
}

void FillCombo(QComboBox& combo, K kind, bool editable)
{
    QStringList values;
    FillValueList(values, kind);
    // Listeners must not react to the indexes that pass by while the list is emptied and refilled.
    // The block ends with this function, so the selection made by ShowCombo is signalled.
    const QSignalBlocker blocker(&combo);
    combo.setEditable(editable);
    UseSentMessageDrawing(combo, kind == K::SentMessage);
    combo.clear();
    combo.addItems(values);
}

void ShowCombo(const ConditionEditors& editors, K kind, bool editable, int selected)
{
    QComboBox& combo = Need(editors.Combo);
    FillCombo(combo, kind, editable);
    // Qt selects the first row when items enter an empty combo, so the index is set even when
    // nothing is to be selected. An index past the end, such as 0 in an empty list, becomes -1.
    combo.setCurrentIndex(selected < combo.count() ? selected : -1);
    if (editable && selected < 0)
        combo.setEditText(QString());
    ShowOnly(combo, editors);
}

void ShowDatePicker(const ConditionEditors& editors, K kind)
{
    TDateTimePicker& picker = Need(editors.DatePicker);
    // The format is saved only once: on a later call the picker may already show the birthday
    // format, which must not be taken for its own.
    if (!picker.property(kDefaultFormatProperty).isValid())
        picker.setProperty(kDefaultFormatProperty, picker.displayFormat());
    // A day number below 1 counts as no date, and the picker then starts at today.
    // SetConditionValue applies the same limit.
    if (DateTime(picker.dateTime()).DayNumber() < 1)
        picker.setDateTime(Today().ToQDateTime());
    picker.setDisplayFormat(kind == K::AnnualBirthday ? QStringLiteral("MMM d")
                                                      : picker.property(kDefaultFormatProperty).toString());
    ShowOnly(picker, editors);
}

void ShowPickList(const ConditionEditors& editors, K kind)
{
    // A check list is preferred where the row has one; otherwise the shared combo offers a single
    // choice.
    if (editors.CheckCombo) {
        QStringList values;
        FillValueList(values, kind);
        editors.CheckCombo->SetItems(values);
        ShowOnly(*editors.CheckCombo, editors);
        return;
    }
    int selected = 0;
    // The country list starts with nothing selected and can be typed in, so the value need not be
    // one of its names.
    if (kind == K::Country)
        selected = -1;
    if (kind == K::Language) {
        QStringList values;
        FillValueList(values, kind);
        // The language starts at the one set for automated messages. If the list lacks it, indexOf
        // gives -1 and the first entry is taken.
        selected = std::max<int>(0, int(values.indexOf(Instance<TAutomatedMessages>().AckLanguage)));
    }
    ShowCombo(editors, kind, kind == K::Country, selected);
}

void ShowGroupPicker(const ConditionEditors& editors)
{
    if (!editors.TreeCombo) {
        ShowCombo(editors, K::Group, false, 0);
        return;
    }
    TVtjvCheckTreeViewComboBox& picker = *editors.TreeCombo;
    InitGroupTreeCombo(picker, false, true);
    // The picker is reused from field to field, so text left by an earlier condition is removed.
    picker.SetTextSilently(QString());
    ShowOnly(picker, editors);
}

void ShowEditorOfKind(const ConditionEditors& editors, K kind)
{
    switch (kind) {
    case K::WholeNumber: ShowOnly(Need(editors.SpinEdit), editors); break;
    case K::Date:
    case K::HistoryFilterItem:
    case K::AnnualBirthday: ShowDatePicker(editors, kind); break;
    case K::YesNo:
    case K::Gender:
    case K::SentMessage: ShowCombo(editors, kind, false, 0); break;
    case K::Country:
    case K::TopLevelDomain:
    case K::Language: ShowPickList(editors, kind); break;
    case K::Group: ShowGroupPicker(editors); break;
    // Kinds not named above are typed as plain text.
    default: ShowOnly(Need(editors.Edit), editors); break;
    }
}

QStringList ItemTexts(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

// Refills the evaluators for the field. The current one survives only if the offered symbols are
// unchanged; otherwise "*=" is selected, or the first entry where "*=" is not offered.
void OfferEvaluators(QComboBox& combo, const QString& fieldName, K kind, bool allowRange)
{
    const QString chosen = combo.currentText();
    const QStringList before = ItemTexts(combo);
    const QStringList offered = ConditionEvaluatorSymbols(kind, allowRange);
    const QString wanted = offered == before ? chosen : QStringLiteral("*=");
    {
        const QSignalBlocker blocker(&combo);
        // The field name decides the captions, so it is set even when the symbols stay the same. A
        // plain QComboBox works too, but has no field name to keep.
        if (auto* evaluators = dynamic_cast<TEvaluatorCombo*>(&combo))
            evaluators->FieldName = fieldName;
        if (offered != before) {
            combo.clear();
            combo.addItems(offered);
        }
        combo.setCurrentIndex(std::max<int>(0, combo.findText(wanted)));
    }
    // Two fields can share symbols and index yet differ in captions. Nothing else would ask for a
    // repaint then, as the signals were blocked and the items left alone.
    combo.update();
}

// The items hold evaluator symbols, while the rows show captions. The field name is read at each
// paint, so a change of field needs no refill.
class EvaluatorDelegate : public QStyledItemDelegate {
public:
    explicit EvaluatorDelegate(TEvaluatorCombo* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shown = option;
        initStyleOption(&shown, index);
        DrawEvaluatorComboItem(*painter, *m_combo, index.row(), m_combo->FieldName, shown);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int iconExtent = m_combo->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_combo);
        size.setHeight(std::max(size.height(), iconExtent + 4));
        return size;
    }

private:
    TEvaluatorCombo* m_combo;
};

}  // namespace

void DrawEvaluatorComboItem(QPainter& painter, const QComboBox& combo, int index, const QString& fieldName,
                            const QStyleOptionViewItem& option)
{
    ListItemDrawing item;
    // An index outside the list draws a row without text.
    if (index >= 0 && index < combo.count())
        item.Text = ConditionEvaluatorCaption(combo.itemText(index), ConditionFieldKind(fieldName));
    DrawListItemEx(painter, &combo, option, item);
}

TEvaluatorCombo::TEvaluatorCombo(QWidget* parent) : QComboBox(parent)
{
    // Captions are drawn in place of the stored symbols, so the width rests on a fixed 14
    // characters instead of the item texts.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(14);
    setItemDelegate(new EvaluatorDelegate(this));
}

QString TEvaluatorCombo::Caption(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return ConditionEvaluatorCaption(itemText(index), ConditionFieldKind(FieldName));
}

void TEvaluatorCombo::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Only the drawn text is replaced. currentText still returns the symbol, which
    // PrepareConditionEditors passes on.
    option.currentText = Caption(currentIndex());
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void PrepareConditionEditors(bool allowRange, const QString& fieldName, const ConditionEditors& editors)
{
    const K kind = ConditionFieldKind(fieldName);
    if (editors.Edit) {
        for (QWidget* editor : std::initializer_list<QWidget*>{editors.SpinEdit, editors.DatePicker, editors.Combo,
                                                               editors.CheckCombo, editors.TreeCombo}) {
            if (!editor)
                continue;
            // Editors in a layout share its place already; loose ones are stacked on the edit.
            if (!editor->parentWidget() || !editor->parentWidget()->layout())
                editor->move(editors.Edit->x(), editor->y());
            editor->hide();
        }
        editors.Edit->hide();
    }
    // A failure while filling or showing an editor is logged, and the condition can still be typed
    // into the plain edit if there is one.
    try {
        ShowEditorOfKind(editors, kind);
    } catch (const std::exception& error) {
        AddToDebugLog("PrepareConditionEditors", "Error: %s", ErrorText(error));
        if (editors.Edit)
            ShowOnly(*editors.Edit, editors);
    }
    if (!editors.EvaluatorCombo)
        return;
    // The evaluators come before the last step, because refilling them may change the current one,
    // and that decides between list and edit.
    OfferEvaluators(*editors.EvaluatorCombo, fieldName, kind, allowRange);
    ShowConditionValueEditor(fieldName, editors.EvaluatorCombo->currentText(), editors);
}

// Swaps the pick list for the plain edit when the evaluator does not suit a list. Other kinds
// return at once and keep the editor they have. No text is carried across the swap.
void ShowConditionValueEditor(const QString& fieldName, const QString& evaluator, const ConditionEditors& editors)
{
    const K kind = ConditionFieldKind(fieldName);
    if (!HasPickList(kind))
        return;
    // This must pick the same widget as ShowPickList and ShowGroupPicker, or a second editor would
    // appear beside the one they showed.
    QWidget* pickList = kind == K::Group ? static_cast<QWidget*>(editors.TreeCombo) : editors.CheckCombo;
    if (!pickList)
        pickList = editors.Combo;
    const bool fits = PickListFitsEvaluator(evaluator);
    // A swap needs both widgets. With no list the edit is shown whatever the evaluator; with no
    // edit the list stays as it is.
    if (!pickList || !editors.Edit) {
        if (editors.Edit)
            editors.Edit->show();
        return;
    }
    editors.Edit->setVisible(!fits);
    pickList->setVisible(fits);
}

// Returns the text of the first editor found showing. The plain edit comes last and untested, as
// the fallback.
QString GetConditionValue(const ConditionEditors& editors)
{
    if (Shown(editors.DatePicker))
        return DateTimeText(DateTextKind::ShortDate, 0, {}, DateTime(editors.DatePicker->dateTime()), false);
    if (Shown(editors.SpinEdit))
        return QString::number(editors.SpinEdit->Value());
    if (Shown(editors.Combo))
        return editors.Combo->currentText();
    if (Shown(editors.CheckCombo))
        return editors.CheckCombo->Text();
    if (Shown(editors.TreeCombo))
        return editors.TreeCombo->Text();
    return editors.Edit ? editors.Edit->text() : QString();
}

// Writes to the editor showing now, so the row must already be prepared for the field and
// evaluator.
void SetConditionValue(const ConditionEditors& editors, const QString& value)
{
    if (Shown(editors.DatePicker)) {
        const DateTime date = TextToTimeDef(value.trimmed(), DateTime());
        // Text that gives no date leaves the picker's date alone.
        if (date.DayNumber() >= 1)
            editors.DatePicker->setDateTime(date.ToQDateTime());
    } else if (Shown(editors.SpinEdit)) {
        bool isNumber = false;
        const int number = value.trimmed().toInt(&isNumber);
        // "12" is set, while "12 KB" does not convert and leaves the old number in place.
        if (isNumber)
            editors.SpinEdit->SetValue(number);
    } else if (Shown(editors.Combo)) {
        const int index = editors.Combo->findText(value);
        // A value the list does not have gives index -1 and clears the selection. A combo that is
        // not editable then reads back as empty.
        editors.Combo->setCurrentIndex(index);
        // An editable list takes a value of its own, such as a country that it does not name.
        if (index < 0 && editors.Combo->isEditable())
            editors.Combo->setEditText(value);
    } else if (Shown(editors.CheckCombo)) {
        editors.CheckCombo->SetText(value);
    } else if (Shown(editors.TreeCombo)) {
        editors.TreeCombo->SetText(value);
    } else if (editors.Edit) {
        editors.Edit->setText(value);
    }
}
