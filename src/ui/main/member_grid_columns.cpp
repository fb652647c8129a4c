/*
 * Builds the member grid's columns from a constant table and manages which of them are shown.
 * MakeColumns adds a column for each table row, remembers the indexes that other code needs, and
 * then attaches callbacks that compute cell texts, pictures and fonts when the grid asks for them.
 * The callbacks read the row's record and the cell cache in the shared state. Custom fields use a
 * fixed set of column slots, which SetupCustomFieldColumns fills from the list of chosen names;
 * adding or removing a field edits that list and runs the setup again.
 */
#include "app/program_settings.h"
#include "database/record_accessors.h"
#include "database/tables/member_table.h"
#include "foundation/email_address.h"
#include "foundation/languages.h"
#include "foundation/prompts.h"
#include "foundation/settings/request_settings.h"
#include "foundation/text.h"
#include "members/custom_fields.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "ui/controls/column_widths.h"
#include "ui/controls/grid_cell_painting.h"
#include "ui/controls/grid_routines.h"
#include "ui/main/member_grid.h"
#include "ui/main/member_grid_state.h"

namespace {

/// How a column shows its field.
enum class Shown { Text, OneLine, Date, StoredDate, Number, Check, ToggledCheck };

// One row of the table below; caption, width, kind of content and callbacks are all derived from
// it.
struct DesignedColumn {
    // The key by which code finds the column again through ColumnIndex, so renaming one here means
    // changing each lookup of it too.
    const char* Name;
    // Need not be unique: two columns read LastGroupJoined and all the custom slots read
    // CustomFields. An empty string marks the status picture column.
    const char* Field;
    const char* Caption = nullptr;  ///< The field's label when none.
    Shown How = Shown::Text;
    /// Room for a typical value, in average characters; dates and check boxes take what they show.
    int Characters = 12;
};

/// The columns shown until the user's layout says otherwise: enough to tell the members apart at a glance.
constexpr const char* kInitiallyShown[] = {
    "dxgGlyph",       "dxgMainEmail",      "dxgMainFullName",        "dxgMainCompany",     "dxgMainCity",
    "dxgMainCountry", "dxgMainRecordDate", "dxgMainGroupMembership", "dxgMainBounceCount", "dxgMainAdminSentDate"};

// The columns in their designed order; a user's layout moves and hides them.
constexpr DesignedColumn kColumns[] = {
    {"dxgMainTagged", "Tagged", "", Shown::ToggledCheck},
    {"dxgGlyph", "", ""},
    {"dxgMainIndex", "Index", "Member ID", Shown::Text, 8},
    {"dxgMainEmail", "Email", "Email Address", Shown::Text, 30},
    {"dxgMainDomain", "Domain", nullptr, Shown::Text, 16},
    {"dxgMainTLD", "TLD", nullptr, Shown::Text, 5},
    {"dxgMainFullName", "FullName", nullptr, Shown::Text, 20},
    {"dxgMainTitle", "Title", nullptr, Shown::Text, 6},
    {"dxgMainFirstName", "FirstName"},
    {"dxgMainLastName", "LastName"},
    {"dxgMainCompany", "Company", nullptr, Shown::Text, 18},
    {"dxgMainAddress", "Address", nullptr, Shown::OneLine, 26},
    {"dxgMainCity", "City", nullptr, Shown::Text, 13},
    {"dxgMainState", "State", nullptr, Shown::Text, 8},
    {"dxgMainZIP", "ZIP", nullptr, Shown::Text, 8},
    {"dxgMainCountry", "Country", nullptr, Shown::Text, 13},
    {"dxgMainPhone", "Phone"},
    {"dxgMainMobile", "Mobile", nullptr, Shown::OneLine},
    {"dxgMainFax", "Fax"},
    {"dxgMainBirthday", "Birthday", nullptr, Shown::Date},
    {"dxgMainRecordDate", "RecordDate", nullptr, Shown::Date},
    {"dxgMainLastBounce", "LastBounce", nullptr, Shown::Date},
    {"dxgMainAdminSentDate", "AdminSentDate", "Last Message Date", Shown::Date},
    {"dxgMainUserSentDate", "UserSentDate", "Last Message by Member", Shown::Date},
    {"dxgMainLastReadReceipt", "LastReadReceipt", nullptr, Shown::Date},
    {"dxgMainLastClick", "LastClick", nullptr, Shown::Date},
    {"dxgMainLastActivity", "LastActivity", "Last Activity Date", Shown::Date},
    {"dxgMainVacationSince", "VacationSince", nullptr, Shown::StoredDate},
    {"dxgMainLastReminder", "LastReminder", "Last Reminder Sent", Shown::StoredDate},
    {"dxgMainSex", "Sex", nullptr, Shown::Text, 6},
    {"dxgMainLanguage", "Language"},
    {"dxgMainGroupMembership", "LastGroupJoined", "Group Membership", Shown::Text, 18},
    {"dxgMainLastGroupJoined", "LastGroupJoined", nullptr, Shown::Text, 16},
    {"dxgMainGroupMembershipCount", "GroupMembership", "Group Count", Shown::Number, 6},
    {"dxgMainBounceCount", "BounceCount", nullptr, Shown::Number, 6},
    {"dxgMainAdminSentCount", "AdminSentCount", "Messages Sent Count", Shown::Number, 6},
    {"dxgMainUserSentCount", "UserSentCount", "Messages sent by Member", Shown::Number, 6},
    {"dxgMainReadReceiptCount", "ReadReceiptCount", nullptr, Shown::Number, 6},
    {"dxgMainClickCount", "ClickCount", nullptr, Shown::Number, 6},
    {"dxgMainActivityCount", "ActivityCount", nullptr, Shown::Number, 6},
    {"dxgMainAdminSentMsgID", "AdminSentMsgID", "Last Message Subject", Shown::Text, 26},
    {"dxgMainNewUser", "NewUser", nullptr, Shown::ToggledCheck},
    {"dxgMainSendRights", "SendRights", "Member Can Send", Shown::ToggledCheck},
    {"dxgMainVacation", "Vacation", nullptr, Shown::Check},
    {"dxgMainValidated", "Validated", nullptr, Shown::Text, 6},
    {"dxgMainCustomField1", "CustomFields", ""},
    {"dxgMainCustomField2", "CustomFields", ""},
    {"dxgMainCustomField3", "CustomFields", ""},
    {"dxgMainCustomField4", "CustomFields", ""},
    {"dxgMainCustomField5", "CustomFields", ""},
    {"dxgMainCustomField6", "CustomFields", ""},
};

/// The caption a column shows on a list: its own, else its field's label.
QString DesignedCaption(const DesignedColumn& designed)
{
    // Null and empty differ here: an empty caption is taken as it is, which leaves the check mark,
    // picture and custom columns without a title, while null goes on to the field's label.
    if (designed.Caption)
        return QString::fromLatin1(designed.Caption);
    // A field with an empty label shows its name; a field that is not in the list at all falls
    // through to the designed text below.
    for (const FieldSpec& field : Member::kFields)
        if (qstrcmp(field.Name, designed.Field) == 0)
            return QString::fromLatin1(*field.Label ? field.Label : field.Name);
    return QString::fromLatin1(designed.Field);
}

/// A column's width before the user sizes it: room for its caption and for what it typically shows. Check boxes and
/// the status picture need little more than their own size.
int DesignedWidth(const DesignedColumn& designed, const QFontMetrics& metrics)
{
    // All widths scale with the font: an average character of 7 pixels gives a padding of 18.
    const int padding = 2 * metrics.averageCharWidth() + 4;
    const int caption = metrics.horizontalAdvance(DesignedCaption(designed)) + padding;
    switch (designed.How) {
    case Shown::Check:
    case Shown::ToggledCheck: return std::max(caption, metrics.height() + padding);
    case Shown::Date:
    case Shown::StoredDate: return ColumnContentWidths(ColumnContent::Date, metrics, DesignedCaption(designed)).Natural;
    case Shown::Text:
    case Shown::OneLine:
    case Shown::Number: break;
    }
    // Must come before the text calculation, which would give the picture column the default room
    // of 12 characters.
    if (!*designed.Field)
        return 16 + padding;  // the status picture
    // With 7-pixel characters, a count column of 6 characters needs 6 * 7 + 18 = 60. Its caption
    // can widen it to at most 14 * 7 + 18 = 116, whereas a text column takes its full caption.
    const int content = designed.Characters * metrics.averageCharWidth() + padding;
    // A long caption over a short number may be cut rather than take the room of a column of text.
    if (designed.How == Shown::Number)
        return std::max(content, std::min(caption, 14 * metrics.averageCharWidth() + padding));
    return std::max(caption, content);
}

/// What a column holds, which decides what it keeps when the grid is short of room.
ColumnContent ContentOf(const DesignedColumn& designed)
{
    // Dates and counts are decided by how they are shown; the rest fall out of the switch and are
    // told apart by field name, with check boxes and the picture ending as short text.
    switch (designed.How) {
    case Shown::Date:
    case Shown::StoredDate: return ColumnContent::Date;
    case Shown::Number: return ColumnContent::Count;
    case Shown::Text:
    case Shown::OneLine:
    case Shown::Check:
    case Shown::ToggledCheck: break;
    }
    const QLatin1StringView field(designed.Field);
    if (field == QLatin1StringView("Email"))
        return ColumnContent::Address;
    if (field == QLatin1StringView("FullName") || field == QLatin1StringView("FirstName") ||
        field == QLatin1StringView("LastName"))
        return ColumnContent::Name;
    return ColumnContent::ShortText;
}

}  // namespace

// Fetches by field ordinal from the row's own record, so the members cursor need not stand on that
// row. The initializers must follow the declaration order of MemberStatusValues.
MemberStatusValues StatusOfRecord(const GridRecord& record)
{
    return {.Vacation = RecordBoolean(record, Member::Vacation.Ordinal),
            .BounceCount = RecordInteger(record, Member::BounceCount.Ordinal),
            .LastActivity = RecordDate(record, Member::LastActivity.Ordinal),
            .AdminSentCount = RecordInteger(record, Member::AdminSentCount.Ordinal),
            .UserSentCount = RecordInteger(record, Member::UserSentCount.Ordinal),
            .RecordDate = RecordDate(record, Member::RecordDate.Ordinal)};
}

// Works in three passes: add the columns, store their indexes, then attach the special callbacks.
// The callbacks hold the grid by reference and some hold this object, so both must outlive every
// call to them.
void MemberGrid::MakeColumns()
{
    State& s = *m_state;
    DataGrid& grid = *s.Grid;
    int customIndex = 0;
    for (const DesignedColumn& designed : kColumns) {
        // The field's label even while the grid has no list to ask for it, so that a detached grid reads the same.
        GridColumn column{.Name = designed.Name, .FieldName = designed.Field, .Caption = DesignedCaption(designed)};
        switch (designed.How) {
        case Shown::OneLine: column.OneLine = true; break;
        case Shown::Date:
            // The column has no index until AddColumn returns, so the callback keeps the name and
            // looks the index up at each call.
            column.GetText = [&grid, name = QString(designed.Name)](const GridNode& node, QString& text) {
                GridDateColumnGetText(grid.ColumnIndex(name), node, text);
            };
            break;
        case Shown::Number:
            column.Alignment = Qt::AlignRight | Qt::AlignVCenter;
            column.GetText = [&grid, name = QString(designed.Name)](const GridNode& node, QString& text) {
                GridNumberColumnGetText(grid.ColumnIndex(name), node, text);
            };
            break;
        case Shown::Check: column.Kind = ColumnKind::CheckBox; break;
        case Shown::ToggledCheck:
            column.Kind = ColumnKind::CheckBox;
            column.ToggleOnClick = true;
            break;
        case Shown::Text:
        // A stored date gets no callback and keeps the text that the grid supplies; in width and
        // kind of content it is treated like any other date.
        case Shown::StoredDate: break;
        }
        // Content and width are set while the column is still a local object, since it is moved
        // into the grid below.
        column.Content = ContentOf(designed);
        column.Width = DesignedWidth(designed, grid.fontMetrics());
        // The status picture keeps its room.
        if (!*designed.Field)
            column.MinimumWidth = column.Width;
        // Only the starting state; a saved layout or the user can change it later.
        column.Visible = std::find_if(std::begin(kInitiallyShown), std::end(kInitiallyShown),
                                      [&designed](const char* name) { return qstrcmp(name, designed.Name) == 0; }) !=
                         std::end(kInitiallyShown);
        const int index = grid.AddColumn(std::move(column));
        // Slots are numbered in table order, so the first CustomFields row becomes slot 0. The
        // bound keeps further rows from writing past the array.
        if (QString(designed.Field) == "CustomFields" && customIndex < kCustomColumnCount)
            s.CustomColumns[static_cast<size_t>(customIndex++)] = index;
    }
    // Looked up by name after the loop, so that inserting or moving table rows needs no change
    // here.
    s.TaggedColumn = grid.ColumnIndex("dxgMainTagged");
    s.GlyphColumn = grid.ColumnIndex("dxgGlyph");
    s.GroupMembershipColumn = grid.ColumnIndex("dxgMainGroupMembership");
    s.FullNameColumn = grid.ColumnIndex("dxgMainFullName");
    s.FirstNameColumn = grid.ColumnIndex("dxgMainFirstName");
    s.LastNameColumn = grid.ColumnIndex("dxgMainLastName");
    s.VacationColumn = grid.ColumnIndex("dxgMainVacation");
    s.MobileColumn = grid.ColumnIndex("dxgMainMobile");
    s.RecordDateColumn = grid.ColumnIndex("dxgMainRecordDate");

    GridColumn& glyph = grid.Column(s.GlyphColumn);
    glyph.Kind = ColumnKind::Image;
    glyph.ImageIndex = [&grid](const GridNode& node) {
        const GridRecord* record = grid.RowRecord(node.Row);
        // A row without a record at hand gets no picture.
        if (!record)
            return -1;
        // Settings and time are read at each call, so changed star thresholds show at the next
        // painting without rebuilding the columns.
        return MemberStatusImageIndex(StatusOfRecord(*record), Instance<TStarStatusSettings>(), Now());
    };
    // The text arrives holding the field's value and is changed in place: 42 becomes UID42, and an
    // empty cell stays empty.
    grid.Column(grid.ColumnIndex("dxgMainIndex")).GetText = [](const GridNode&, QString& text) {
        if (!text.isEmpty())
            text = "UID" + text;
    };
    grid.Column(grid.ColumnIndex("dxgMainEmail")).GetText = [this, &grid](const GridNode& node, QString& text) {
        const State& state = *m_state;
        // The name joins the address only while none of the three name columns shows it.
        // Visibility is tested at each call, so hiding the last name column is enough to bring the
        // name in here.
        if (grid.IsColumnVisible(state.FullNameColumn) || grid.IsColumnVisible(state.FirstNameColumn) ||
            grid.IsColumnVisible(state.LastNameColumn))
            return;
        if (const GridRecord* record = grid.RowRecord(node.Row))
            text = FormatAddressWithName(text, RecordText(*record, Member::FullName.Ordinal));
    };
    grid.Column(grid.ColumnIndex("dxgMainSex")).GetText = [](const GridNode&, QString& text) {
        // Case and surrounding blanks do not matter, so " f" reads Female; a code other than these
        // two shows as blank.
        const QString code = text.trimmed().toUpper();
        text = code == "M" ? QStringLiteral("Male") : code == "F" ? QStringLiteral("Female") : QString();
    };
    grid.Column(grid.ColumnIndex("dxgMainLanguage")).GetText = [](const GridNode&, QString& text) {
        if (!text.trimmed().isEmpty())
            text = LanguageCodeToName(text.trimmed());
    };
    grid.Column(s.GroupMembershipColumn).GetText = [this, &grid](const GridNode& node, QString& text) {
        const GridRecord* record = grid.RowRecord(node.Row);
        // Without a record the supplied text is left as it is.
        if (!record)
            return;
        MemberCellCache& cache = m_state->Cache;
        const qint64 id = record->Id;
        // The column is bound to LastGroupJoined, but its text starts from the group count: a
        // count of 3 gives "3 Groups" with no lookup at all. The lookups are passed as functions
        // so that the cache is asked only for a count of 1.
        text = GroupMembershipText(RecordText(*record, Member::GroupMembership.Ordinal),
                                   RecordInteger(*record, Member::LastGroupJoined.Ordinal),
                                   {.GroupName = [&cache](int group) { return cache.GroupName(group); },
                                    .FirstGroupId = [&cache, id] { return cache.FirstGroup(id); }});
    };
    grid.Column(grid.ColumnIndex("dxgMainLastGroupJoined")).GetText = [this](const GridNode&, QString& text) {
        bool ok = false;
        const int id = text.toInt(&ok);
        // Text that is no number and a group without a name both end as Unknown.
        const QString name = ok ? m_state->Cache.GroupName(id) : QString();
        text = name.isEmpty() ? QStringLiteral("Unknown") : name;
    };
    grid.Column(grid.ColumnIndex("dxgMainAdminSentMsgID")).GetText = [this](const GridNode&, QString& text) {
        const QString trimmed = text.trimmed();
        // Zero stands for no message here, so it leaves the cell blank and no subject is looked
        // up.
        if (trimmed.isEmpty() || trimmed == "0") {
            text.clear();
            return;
        }
        text = m_state->Cache.Subject(trimmed.toInt());
    };
    GridColumn& validated = grid.Column(grid.ColumnIndex("dxgMainValidated"));
    validated.GetText = [&grid](const GridNode& node, QString& text) {
        // Uses the stored value instead of the text because there are three cases: null keeps the
        // supplied text, true reads Passed and false reads Failed.
        const Value value = grid.RowValue(node.Row, grid.ColumnIndex("dxgMainValidated"));
        if (!value.IsNull())
            text = value.AsBoolean() ? QStringLiteral("Passed") : QStringLiteral("Failed");
    };
    validated.CellFont = [&grid](const GridNode& node, const QFont& font) -> std::optional<QFont> {
        const Value value = grid.RowValue(node.Row, grid.ColumnIndex("dxgMainValidated"));
        // Only a stored false is emphasized; null and true ask for no font of their own.
        if (value.IsNull() || value.AsBoolean())
            return std::nullopt;
        QFont failed = font;
        failed.setBold(true);
        failed.setItalic(true);
        return failed;
    };
    // Each slot's callbacks capture the slot number and read the field ID when called, so giving
    // the slot to another custom field needs no new callbacks.
    for (size_t i = 0; i < kCustomColumnCount; ++i) {
        GridColumn& column = grid.Column(s.CustomColumns[i]);
        // A slot stays hidden until SetupCustomFieldColumns gives it an existing field.
        column.Visible = false;
        column.OneLine = true;
        column.GetText = [this, &grid, i](const GridNode& node, QString& text) {
            // Cleared first, so the raw CustomFields text never shows when the slot is unused or
            // the row has no record.
            text.clear();
            const State& state = *m_state;
            if (state.CustomFieldIds[i] <= 0)
                return;
            if (const GridRecord* record = grid.RowRecord(node.Row))
                text = DecodeLineBreaksOf(m_state->Cache.CustomValue(record->Id, state.CustomFieldIds[i]));
        };
        column.DrawCell = [this, &grid, i](const CellPaint& cell, const GridNode& node) {
            // Returning false without painting leaves the cell to be drawn as text; only slots of
            // the check box type are painted here.
            if (!m_state->CustomCheckboxes[i])
                return false;
            const GridRecord* record = grid.RowRecord(node.Row);
            return DrawCheckBoxCell(cell, record ? m_state->Cache.CustomValue(record->Id, m_state->CustomFieldIds[i])
                                                 : QString());
        };
    }
    // Comes last because the columns were changed directly, through references, after they had
    // been added.
    grid.UpdateColumns();
}

// Columns

bool MemberGrid::CheckBoxColumnVisible() const
{
    return m_state->Grid->IsColumnVisible(m_state->TaggedColumn);
}

// Also stores the choice in the program settings, so that grid and setting agree.
void MemberGrid::SetCheckBoxColumnVisible(bool visible)
{
    m_state->Grid->SetColumnVisible(m_state->TaggedColumn, visible);
    Instance<TProgramSettings>().ShowCheckedColumn = visible;
}

void MemberGrid::ToggleMemberColumn(int column)
{
    DataGrid& grid = *m_state->Grid;
    // A number outside the grid's columns is ignored.
    if (column < 0 || column >= grid.ColumnCount())
        return;
    const bool visible = !grid.IsColumnVisible(column);
    grid.SetColumnVisible(column, visible);
    const QString field = grid.Column(column).FieldName;
    if ((field == Member::ReadReceiptCount.Name || field == Member::LastReadReceipt.Name) &&
        !Instance<TMessageTrackingSettings>().ReadReceipt)
        ShowInformation("You have not enabled the message tracking options under \"File > Options, Other\" so "
                        "this column will not contain data.");
}

bool MemberGrid::IsCustomFieldColumn(int column) const
{
    return std::find(m_state->CustomColumns.begin(), m_state->CustomColumns.end(), column) !=
           m_state->CustomColumns.end();
}

// Assigns the chosen custom fields to the slots by position and resets every slot, so it can be
// run again after any change to the list.
void MemberGrid::SetupCustomFieldColumns()
{
    State& s = *m_state;
    DataGrid& grid = *s.Grid;
    // A reference, so the trimming below shortens the stored list itself.
    QStringList& chosen = dmQV().GridCustomColumns;
    // Must run before the loop, which checks each chosen name against the loaded names.
    LoadCustomFieldNames();
    // Names are dropped from the front. As new fields are appended, the latest choice survives and
    // the one chosen earliest gives way.
    while (chosen.size() > kCustomColumnCount)
        chosen.removeFirst();
    for (int i = kCustomColumnCount - 1; i >= 0; --i) {
        const size_t slot = static_cast<size_t>(i);
        const int column = s.CustomColumns[slot];
        const QString name = i < chosen.size() ? chosen[i] : QString();
        // A chosen name that no longer exists keeps its place in the list, but its slot is hidden:
        // with A, B and C chosen and B gone, slots 0 and 2 show and slot 1 does not.
        const bool exists = !name.isEmpty() && CustomFieldNameList().contains(name, Qt::CaseInsensitive);
        s.CustomNames[slot] = exists ? name : QString();
        // The ID of -1 is what keeps the text callback blank for an unused slot.
        s.CustomFieldIds[slot] = exists ? GetCustomFieldID(name, false, true, false) : -1;
        s.CustomCheckboxes[slot] = exists && GetCustomFieldType(name) == static_cast<int>(CustomFieldType::Checkbox);
        grid.Column(column).FieldName = Member::CustomFields.Name;
        grid.SetColumnCaption(column, exists ? name : QString());
        // An empty slot is also marked as not customizable, not just hidden.
        grid.Column(column).Customizable = exists;
        grid.SetColumnVisible(column, exists);
    }
    // The slots may now stand for other fields, so looked-up texts are dropped before the repaint
    // is requested.
    InvalidateCellCaches();
    grid.View().viewport()->update();
}

bool MemberGrid::IsCustomFieldColumnShown(const QString& name) const
{
    return dmQV().GridCustomColumns.contains(name, Qt::CaseInsensitive);
}

// Later fields move up to close the gap: taking A out of A, B and C puts B in slot 0 and C in slot
// 1.
void MemberGrid::RemoveCustomFieldColumn(const QString& name)
{
    dmQV().GridCustomColumns.removeAll(name);
    SetupCustomFieldColumns();
}

// A newly shown field goes to the end of the list; when all slots are taken, the setup drops the
// first one to make room.
void MemberGrid::ToggleCustomFieldColumn(const QString& name)
{
    if (IsCustomFieldColumnShown(name))
        RemoveCustomFieldColumn(name);
    else {
        dmQV().GridCustomColumns << name;
        SetupCustomFieldColumns();
    }
    // The rows are read again only while a data source is attached; a detached grid has just its
    // columns changed.
    if (DataSourceAttached())
        m_state->Grid->RefreshData();
}

// Applies the choice to the grid and stores it in the program settings in one step.
void MemberGrid::SetAutoFitColumns(bool autoFit)
{
    m_state->Grid->SetAutoFitColumns(autoFit);
    Instance<TProgramSettings>().AutoResizeColumnsToFit = autoFit;
}

bool MemberGrid::AutoFitColumns() const
{
    return m_state->Grid->AutoFitColumns();
}

void MemberGrid::SetColumnGroupingAllowed(bool allowed)
{
    DataGrid& grid = *m_state->Grid;
    grid.SetGroupByPanelVisible(allowed);
    // Hiding the panel also ends any grouping, which would otherwise stay in force without the
    // panel that shows it.
    if (!allowed)
        grid.ClearGrouping();
}

bool MemberGrid::ColumnGroupingAllowed() const
{
    // The panel's visibility is itself the state, so there is no separate flag to keep in step.
    return m_state->Grid->GroupByPanelVisible();
}
