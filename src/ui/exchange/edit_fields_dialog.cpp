/*
 * Shows one table record as rows of label and text, and writes the edited rows back when OK is
 * pressed. LoadValues fills the grid through ValueText, with row n standing for field n, and
 * itemChanged then notes edited rows in m_changedRows. On OK, WriteChangedRows puts the table into
 * edit, passes those rows to WriteValue and posts. Both directions branch on KindOf, so a value
 * must be readable in the form in which it was shown. A failed conversion raises an error that
 * btnOKClick turns into a message, leaving the dialog open.
 */
#include "ui/exchange/edit_fields_dialog.h"

#include "compose/personalization_dates.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "members/member_values.h"
#include "store/table.h"
#include "ui/controls/string_grid.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

constexpr int kLabelColumn = 0;
constexpr int kValueColumn = 1;

/// The kinds of values by how they are shown and written back.
enum class ValueKind { Text, WholeNumber, Decimal, Date, DateAndTime, Fixed };

ValueKind KindOf(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo: return ValueKind::Text;
    case FieldType::SmallInt:
    case FieldType::Word:
    case FieldType::Integer: return ValueKind::WholeNumber;
    case FieldType::Float: return ValueKind::Decimal;
    case FieldType::Date: return ValueKind::Date;
    case FieldType::DateTime: return ValueKind::DateAndTime;
    // Identities, flags and bytes are not edited as text.
    case FieldType::AutoInc:
    case FieldType::Boolean:
    case FieldType::Blob: return ValueKind::Fixed;
    }
    return ValueKind::Fixed;
}

QLocale NumberLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

// Fixed is tested before null, so a null flag or blob shows the placeholder and not an empty cell
// that would invite typing.
QString ValueText(const Field& field)
{
    const ValueKind kind = KindOf(field.DataType());
    if (kind == ValueKind::Fixed)
        return kValueCannotBeModified;
    if (field.IsNull())
        return {};
    switch (kind) {
    case ValueKind::Text: return field.AsString();
    case ValueKind::WholeNumber: return QString::number(field.AsInteger());
    // Fifteen significant digits show 0.1 as 0.1, where seventeen would give 0.10000000000000001.
    // A stored value with more digits looks rounded, but it is rewritten only if its row is
    // edited.
    case ValueKind::Decimal: return NumberLocale().toString(field.AsFloat(), 'g', 15);
    case ValueKind::Date: return ShortDateText(field.AsDateTime());
    case ValueKind::DateAndTime: return DefaultDateTimeText(field.AsDateTime());
    case ValueKind::Fixed: break;
    }
    return kValueCannotBeModified;
}

/// The whole number of the text, within what the field holds.
qint64 ReadWholeNumberFor(const Field& field, const QString& text)
{
    const qint64 number = ReadWholeNumber(text);
    qint64 low = std::numeric_limits<qint32>::min();
    qint64 high = std::numeric_limits<qint32>::max();
    // SmallInt ends at -32768 and 32767, so 40000 is refused for it, while Word takes 40000 with
    // its range of 0 to 65535. Integer keeps the 32-bit limits set above.
    if (field.DataType() == FieldType::SmallInt) {
        low = std::numeric_limits<qint16>::min();
        high = std::numeric_limits<qint16>::max();
    } else if (field.DataType() == FieldType::Word) {
        low = 0;
        high = std::numeric_limits<quint16>::max();
    }
    if (number < low || number > high)
        throw EError(Format("%d is not a valid value for field '%s'. The allowed range is %d to %d", number,
                            field.DisplayLabel(), low, high));
    return number;
}

// The user's locale is tried first, then the C locale. With a decimal comma, "1,5" is read at
// once; a "1.5" that the locale refuses still becomes 1.5 in the second attempt.
double ReadDecimal(const QString& text)
{
    bool ok = false;
    double number = NumberLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        number = QLocale::c().toDouble(text.trimmed(), &ok);
    // Qt parses "inf" and "nan" successfully, so the finite check is what keeps them out of the
    // field.
    if (!ok || !std::isfinite(number))
        throw EError(Format("'%s' is not a valid floating point value", text));
    return number;
}

DateTime ReadDate(const QString& text, bool withTime)
{
    const std::optional<DateTime> value = ReadDateText(text);
    if (!value)
        throw EError(Format(withTime ? "'%s' is not a valid date and time" : "'%s' is not a valid date", text));
    return withTime ? *value : value->StartOfDay();
}

/// Converts the text into the field by the field's type; an empty text clears it.
void WriteValue(Field field, const QString& text)
{
    const ValueKind kind = KindOf(field.DataType());
    // The placeholder is tested as well because LoadValues also shows it for a value that failed
    // to read, whatever the field's type. Writing it back would replace a text value by the
    // placeholder, or fail to convert.
    if (kind == ValueKind::Fixed || SameText(text.trimmed(), QString::fromLatin1(kValueCannotBeModified)))
        return;
    // Blanks count as empty for numbers and dates. Text fields skip this branch and take what was
    // typed, leading and trailing blanks included.
    if (kind != ValueKind::Text && text.trimmed().isEmpty()) {
        field.SetValue(Value());
        return;
    }
    switch (kind) {
    case ValueKind::Text: field.SetValue(Value(text)); break;
    case ValueKind::WholeNumber: field.SetValue(Value(ReadWholeNumberFor(field, text))); break;
    case ValueKind::Decimal: field.SetValue(Value(ReadDecimal(text))); break;
    case ValueKind::Date: field.SetValue(Value(ReadDate(text, false))); break;
    case ValueKind::DateAndTime: field.SetValue(Value(ReadDate(text, true))); break;
    case ValueKind::Fixed: break;
    }
}

}  // namespace

TdlgEditFieldsOfTable::TdlgEditFieldsOfTable(QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel(this)), lblNote(new QLabel(this)), sgdFields(new TVtStringGrid(this))
{
    setObjectName("dlgEditFieldsOfTable");
    setWindowTitle("Edit Fields");
    lblHeading->setObjectName("lblHeading");
    lblHeading->setWordWrap(true);
    lblNote->setObjectName("lblNote");
    lblNote->setWordWrap(true);

    sgdFields->setObjectName("sgdFields");
    sgdFields->setColumnCount(2);
    sgdFields->SetFixedColumns(1);
    sgdFields->EllipsesForWideText = true;
    sgdFields->SetAutoColumnWidthMode(TAutoColumnWidthModes::acwMaxSizeHeaderRow);
    sgdFields->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                               QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    sgdFields->setSelectionMode(QAbstractItemView::SingleSelection);
    lblHeading->setBuddy(sgdFields);

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName("btnBox");
    auto* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName("btnCancel");

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblNote, 1);
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(sgdFields, 1);
    layout->addLayout(bottom);

    // Filling the grid also raises itemChanged, so m_loading keeps the initial fill from marking
    // every row as edited.
    connect(sgdFields, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_loading && item->column() == kValueColumn)
            SetRowChanged(item->row(), true);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgEditFieldsOfTable::btnOKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const int em = fontMetrics().horizontalAdvance(u'M');
    resize(em * 40, em * 26);
}

void TdlgEditFieldsOfTable::SetTable(Table& table)
{
    m_table = &table;
    LoadValues();
}

void TdlgEditFieldsOfTable::SetHeading(const QString& heading)
{
    lblHeading->setText(heading);
    lblHeading->setVisible(!heading.isEmpty());
}

void TdlgEditFieldsOfTable::SetNote(const QString& note)
{
    lblNote->setText(note);
}

// The added commas make the search match whole numbers: with ",11,4" stored, row 1 is looked up as
// ",1," in ",,11,4," and not found, while row 11 is.
bool TdlgEditFieldsOfTable::IsRowChanged(int row) const
{
    return (u',' + m_changedRows + u',').contains(u',' + QString::number(row) + u',');
}

void TdlgEditFieldsOfTable::SetRowChanged(int row, bool changed)
{
    if (!changed)
        throw EError("Cannot unset change status");
    if (!IsRowChanged(row))
        m_changedRows += u',' + QString::number(row);
}

void TdlgEditFieldsOfTable::LoadValues()
{
    m_loading = true;
    m_changedRows.clear();
    // Going down to zero rows first discards the old items, so a second SetTable starts from an
    // empty grid.
    sgdFields->setRowCount(0);
    const int fields = m_table ? m_table->FieldCount() : 0;
    sgdFields->setRowCount(fields);
    int widest = 0;
    for (int row = 0; row < fields; ++row) {
        const Field field = m_table->FieldAt(row);
        QString text;
        // A field that cannot be read costs its own row alone; the others still load.
        try {
            text = ValueText(field);
        } catch (const std::exception&) {
            text = kValueCannotBeModified;
        }
        sgdFields->SetCell(kLabelColumn, row, field.DisplayLabel());
        sgdFields->SetCell(kValueColumn, row, text);
        widest = std::max(widest, sgdFields->fontMetrics().horizontalAdvance(field.DisplayLabel()));
    }
    // The labels take the room of the widest one, and never more than half the grid.
    sgdFields->SetMaxHeaderColWidth(widest + 2 * sgdFields->TextMargin + 1);
    m_loading = false;
    // Room for every row, up to a screenful, without scrolling.
    const int rowsShown = std::clamp(fields, 4, 18);
    // Two fields still get the height of 4 rows, and thirty get that of 18; the frame is added for
    // top and bottom.
    sgdFields->setMinimumHeight(rowsShown * sgdFields->verticalHeader()->defaultSectionSize() +
                                2 * sgdFields->frameWidth());
    resize(width(), std::max(height(), sizeHint().height()));
}

void TdlgEditFieldsOfTable::WriteChangedRows()
{
    const CursorState before = m_table->State();
    // Remembers whether the caller already had an edit open; if so, a failure below does not
    // cancel it.
    const bool editing = before == CursorState::Edit || before == CursorState::Insert;
    try {
        // Edit comes before any field is set and Post after the last one, so the changed rows are
        // posted together.
        m_table->Edit();
        // The second bound guards against a table whose field count has dropped since the rows
        // were loaded.
        for (int row = 0; row < sgdFields->rowCount() && row < m_table->FieldCount(); ++row)
            if (IsRowChanged(row))
                WriteValue(m_table->FieldAt(row), sgdFields->Cell(kValueColumn, row));
        m_table->Post();
    } catch (...) {
        // A value that failed leaves the record as it was, not half written.
        if (!editing && (m_table->State() == CursorState::Edit || m_table->State() == CursorState::Insert))
            m_table->Cancel();
        throw;
    }
}

void TdlgEditFieldsOfTable::btnOKClick()
{
    if (!m_table) {
        accept();
        return;
    }
    try {
        WriteChangedRows();
    } catch (const std::exception& error) {
        ShowError("An error was encountered saving your changes: " + ErrorText(error));
        return;
    }
    // The marks go only after the post succeeded; after an error they stay, and the next OK tries
    // the same rows again.
    m_changedRows.clear();
    accept();
}

bool EditFieldsOfTable(QWidget* owner, Table& table, const QString& caption, const QString& heading,
                       const QString& note)
{
    TdlgEditFieldsOfTable dialog(owner);
    dialog.SetTable(table);
    dialog.setWindowTitle(caption);
    dialog.SetHeading(heading);
    dialog.SetNote(note);
    return dialog.exec() == QDialog::Accepted;
}
