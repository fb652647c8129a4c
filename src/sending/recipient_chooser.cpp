/*
 * Counts, describes, walks through and builds recipients from one of three sources: the shared
 * members table, a recipients file or typed lines, picked by m_choice. SetRecipientMode puts the
 * filter of the choice on the members table, and the later counting and walking read the table
 * through it. m_index gives the position for all sources, while the table and the file also have a
 * cursor of their own that the walking methods move along with it. Member counts pass through a
 * one-entry cache keyed by choice and selection text; a change that the key does not hold has to
 * clear it. Errors while reading a recipient or building the table are caught, logged and shown,
 * and come back as false or -1.
 */
#include "sending/recipient_chooser.h"

#include "compose/personalization.h"
#include "database/current_member.h"
#include "database/data_module.h"
#include "database/member_lookup.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/text.h"
#include "members/group_counts.h"
#include "members/group_tree_view.h"
#include "platform/program_state.h"
#include "sending/sms_address.h"
#include "store/table.h"

#include <QFileInfo>

#include <stdexcept>

namespace {

// The limit is inclusive: 500 raw members are still counted by contact, while 501 without a cached
// count are reported as an estimate.
constexpr int kExactCountLimit = 500;
// The names of checked groups are used only in this mode. InGroupModes tests the range 4 to 6 with
// literal numbers, so it has to change together with these three constants.
constexpr int kGroupsMode = 4;
constexpr int kSearchMode = 5;
constexpr int kFilterMode = 6;

// The table is shared through the data module: a filter set or a cursor moved here is seen by all
// other code that uses tblMain.
Table& Members()
{
    return dmQV().tblMain;
}

// There is no default label, so a compiler can warn when a new RecipientType has no case here.
// Email leaves the switch and takes the return below it.
ContactKind KindOf(RecipientType type)
{
    switch (type) {
    case RecipientType::Sms: return ContactKind::Mobile;
    case RecipientType::Letter: return ContactKind::Postal;
    case RecipientType::Email: break;
    }
    return ContactKind::Email;
}

/// The runs of a search text that SQLite's lower() folds the way a case-blind comparison does: printable ASCII
/// without blanks and angle brackets, which the display text puts between name and address. Every member whose
/// display text holds the text holds each run in its name or address, so they select a superset of the hits.
QStringList AsciiRuns(const QString& text)
{
    QStringList runs;
    QString run;
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        // A blank, an angle bracket or a non-ASCII letter ends the run. "José <Jo" gives the runs
        // "jos" and "jo": é is 0xE9, above the limit, and the blank and the bracket only separate.
        if (code > 0x20 && code < 0x7f && code != '<' && code != '>') {
            run += QChar(code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code);
            continue;
        }
        if (!run.isEmpty())
            runs << run;
        run.clear();
    }
    // A run that reaches the end of the text has met no separator, so it is added here.
    if (!run.isEmpty())
        runs << run;
    return runs;
}

// FindRecipient matches against this text, which is put together like the DisplayText of
// GetCurrentRecipientDetails, so that a search finds what the user sees.
QString MemberDisplayText(const QString& email, const QString& fullName)
{
    return FormatAddressWithName(email.trimmed(), fullName.trimmed());
}

}  // namespace

// TRecipientCountCache

void TRecipientCountCache::Clear()
{
    // Keys in use are the choice plus 1000, so 1000 to 1004. The empty key 1127 lies outside that
    // range, and Get misses until the next Put.
    m_key = kEmptyKey;
    m_count = -1;
    m_selection.clear();
}

int TRecipientCountCache::Get(RecipientChoice choice, const QString& selection) const
{
    // Both parts must match. The recipient type is not part of the key, which is why
    // SetRecipientType clears the cache.
    if (m_key != static_cast<int>(choice) + 1000 || m_selection != selection)
        return -1;
    return m_count;
}

void TRecipientCountCache::Put(RecipientChoice choice, const QString& selection, int count)
{
    m_key = static_cast<int>(choice) + 1000;
    m_selection = selection;
    m_count = count;
}

// TRecipientChooser: set-up

TRecipientChooser::TRecipientChooser(SendingHost& host) : m_host(host)
{
    const TSendExclusionSettings& settings = Instance<TSendExclusionSettings>();
    ExcludeUnsubscribed = settings.ExcludeUnsubscribedAddresses;
    // One stored number carries both the switch and the days. With 0 the switch stays off and
    // LastDays keeps its default of 7, so the user finds a usable value when turning it on.
    if (settings.ExcludeAddressesSentInLastDays > 0) {
        ExcludeLastDaysChecked = true;
        LastDays = settings.ExcludeAddressesSentInLastDays;
    }
    ExcludeWithoutPostal = settings.ExcludeMembersWithoutPostal;
    m_cache.Clear();
}

void TRecipientChooser::SaveSettings() const
{
    TSendExclusionSettings& settings = Instance<TSendExclusionSettings>();
    settings.ExcludeUnsubscribedAddresses = ExcludeUnsubscribed;
    // GetExcludeLastDays gives 0 for a switch that is off, which the constructor reads back as
    // unchecked.
    settings.ExcludeAddressesSentInLastDays = GetExcludeLastDays();
    settings.ExcludeMembersWithoutPostal = ExcludeWithoutPostal;
}

// The callback is replaced each time, and leaving it out removes the earlier one. The cached count
// goes too, as it was made for the contact kind of the former type.
void TRecipientChooser::SetRecipientType(RecipientType type, std::function<void(TRecipientChooser&)> onChange)
{
    m_type = type;
    m_onChange = std::move(onChange);
    m_cache.Clear();
}

void TRecipientChooser::NotifyChange()
{
    if (m_onChange)
        m_onChange(*this);
}

void TRecipientChooser::SetRecipientMode(RecipientChoice choice)
{
    m_choice = choice;
    m_index = 0;
    Table& members = Members();
    // Leaving the checked members puts back the filter that was in force before them. This must
    // come before the switch below, so that SelectedGroups turns on the restored filter and not
    // the one on tagged members.
    if (choice != RecipientChoice::CheckedMembers && m_filterSaved) {
        members.SetFilter(m_savedFilter);
        m_filterSaved = false;
        m_savedFilter.clear();
    }
    switch (choice) {
    // Only the filtering is turned off; the filter text stays in the table for a later return to
    // SelectedGroups.
    case RecipientChoice::AllMembers: members.SetFiltered(false); break;
    case RecipientChoice::SelectedGroups: members.SetFiltered(true); break;
    case RecipientChoice::CheckedMembers:
        // Choosing the checked members twice must not save the tagged filter as the old one, or
        // the original would be lost.
        if (!m_filterSaved) {
            const QString condition = Format("%s = TRUE", QStringLiteral("\"Tagged\""));
            const QString old = members.Filter();
            // In display modes 4 to 6 the tagged condition narrows the current filter: an old
            // filter A = 1 becomes (A = 1) AND ("Tagged" = TRUE). In other modes, or with a blank
            // filter, the tagged condition stands alone. The brackets keep an OR in the old filter
            // from escaping the AND.
            const QString combined =
                !old.trimmed().isEmpty() && InGroupModes() ? Format("(%s) AND (%s)", old, condition) : condition;
            members.SetFilter(combined);
            m_savedFilter = old;
            m_filterSaved = true;
        }
        members.SetFiltered(true);
        break;
    case RecipientChoice::File:
    case RecipientChoice::CustomList: break;
    }
    // The owner is told last, when choice, index and filter already agree, so its callback may
    // count or describe the recipients at once.
    NotifyChange();
}

void TRecipientChooser::SetCustomList(const QStringList& lines)
{
    CustomList = lines;
    // The old position may lie beyond the end of the new list. The cache needs no clearing, since
    // counts of typed lines never go through it.
    m_index = 0;
}

void TRecipientChooser::SetExclusionList(const QStringList& entries)
{
    m_exclusions = entries;
    m_cache.Clear();
}

bool TRecipientChooser::LastDaysEnabled() const
{
    return IsMemberChoice();
}

bool TRecipientChooser::UnsubscribedEnabled() const
{
    return m_type == RecipientType::Email || LastDaysEnabled();
}

int TRecipientChooser::GetExcludeLastDays() const
{
    // 0 means no such exclusion. It results from the switch being off as well as from a file or
    // typed list, whatever LastDays holds.
    return LastDaysEnabled() && ExcludeLastDaysChecked ? LastDays : 0;
}

void TRecipientChooser::SetExcludeLastDays(int days)
{
    // A call with 0 only turns the switch off. With LastDays at 7, SetExcludeLastDays(0) makes
    // GetExcludeLastDays give 0, while LastDays stays 7 for the next time.
    if (days > 0)
        LastDays = days;
    ExcludeLastDaysChecked = days > 0;
}

void TRecipientChooser::PrepareRecipients()
{
    if (m_choice == RecipientChoice::File && File)
        File->ReloadIfChanged();
}

// What the window shows

bool TRecipientChooser::IsMemberChoice() const
{
    return m_choice == RecipientChoice::AllMembers || m_choice == RecipientChoice::SelectedGroups ||
           m_choice == RecipientChoice::CheckedMembers;
}

DisplayedMembers TRecipientChooser::Displayed() const
{
    // An owner without a main window leaves the callback empty; the default value then stands for
    // its display state.
    return Window.Displayed ? Window.Displayed() : DisplayedMembers{};
}

bool TRecipientChooser::GridBound() const
{
    // Without a window there is no grid to ask, and an open members table counts as bound.
    return Window.GridBound ? Window.GridBound() : Members().Active();
}

bool TRecipientChooser::InGroupModes() const
{
    const int mode = Displayed().DisplayMode;
    return mode >= 4 && mode <= 6;
}

QString TRecipientChooser::SelectionKey() const
{
    // A count holds only for the members it was made of: the filter of the members table and the groups checked in
    // the main window, which the filter follows.
    const Table& members = Members();
    const DisplayedMembers shown = Displayed();
    // The names are joined with the control character 0x1f, so that one group called "A, B" gives
    // another key than the two groups "A" and "B".
    return Format("%d|%d|%d|%s|%s|%s", members.Filtered() ? 1 : 0, shown.DisplayMode, shown.HideGroupMembers ? 1 : 0,
                  shown.CheckedGroupNames.join(QChar(0x1f)), shown.SearchSummary.join(QChar(0x1f)), members.Filter());
}

// m_index counts in this list and not in CustomList. With the lines "Ann", "" and "Bob", index 1
// is "Bob". The list is made anew on each call, so a changed CustomList takes effect at once.
QStringList TRecipientChooser::CustomLines() const
{
    QStringList lines;
    for (const QString& line : CustomList)
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

qint64 TRecipientChooser::MemberCount() const
{
    // A closed table counts as empty, so that the counting methods can be called before a database
    // is open.
    const Table& members = Members();
    return members.Active() ? members.RecordCount() : 0;
}

// Counts and texts

int TRecipientChooser::GetRawRecipientCount() const
{
    switch (m_choice) {
    case RecipientChoice::File: return File && File->FileLoaded() ? static_cast<int>(File->RowCount()) : 0;
    case RecipientChoice::CustomList: return static_cast<int>(CustomLines().size());
    case RecipientChoice::SelectedGroups:
        // A group selection means what the grid shows, so without a bound grid it has no
        // recipients, even if the table holds members.
        if (!GridBound())
            return 0;
        break;
    case RecipientChoice::AllMembers:
    case RecipientChoice::CheckedMembers: break;
    }
    return static_cast<int>(MemberCount());
}

RecipientCount TRecipientChooser::GetRecipientCountEstimate()
{
    const int raw = GetRawRecipientCount();
    // Files and typed lists have their raw count as the final one. The same goes for e-mail when
    // the database setting OnlyInsertEmailEntries is on; no count by contact is made then.
    if (!IsMemberChoice() || (m_type == RecipientType::Email && Instance<TDatabaseSettings>().OnlyInsertEmailEntries))
        return {raw, false};
    const int count = GetUniqueRecipientCount(raw);
    // The raw count stands in and is marked as estimated. It is an upper figure, since members
    // without the needed contact are still in it.
    if (count < 0)
        return {raw, true};
    return {count, false};
}

int TRecipientChooser::GetUniqueRecipientCount(int rawCount)
{
    const QString selection = SelectionKey();
    int count = m_cache.Get(m_choice, selection);
    // The cache is asked first whatever the size; only a miss with at most 500 raw members starts
    // a count. A failed count, below 0, is not stored, so the next call tries again.
    if (count < 0 && rawCount <= kExactCountLimit) {
        count = CountMembersWithContact(KindOf(m_type), m_type == RecipientType::Letter && ExcludeWithoutPostal);
        if (count >= 0)
            m_cache.Put(m_choice, selection, count);
    }
    return count;
}

QString TRecipientChooser::GetRecipientsDescription(bool longForm) const
{
    QString shortText;
    QString longText;
    switch (m_choice) {
    case RecipientChoice::AllMembers:
        shortText = "All Groups";
        longText = "All Mailing List Members";
        break;
    case RecipientChoice::File:
        if (File && File->FileLoaded()) {
            const QString name = QFileInfo(File->FileName()).fileName();
            shortText = "File: " + name;
            longText = "Contacts in File: " + name;
        }
        break;
    case RecipientChoice::CustomList: {
        const QStringList lines = CustomLines();
        // A single typed recipient is shown by its own text in both forms, which tells more than a
        // count of one.
        if (lines.size() == 1) {
            shortText = longText = lines.first();
        } else {
            shortText = "Specified Contacts";
            longText = Format("%s Specified Contacts", FormatThousands(lines.size()));
        }
        break;
    }
    case RecipientChoice::SelectedGroups:
    case RecipientChoice::CheckedMembers:
        if (GridBound() && MemberCount() > 0) {
            const DisplayedMembers shown = Displayed();
            shortText = GetSelectionDescription(shown, SelectionDescriptionKind::Short, SelectionDescriptionCase::AsIs);
            longText = GetSelectionDescription(shown, SelectionDescriptionKind::Long, SelectionDescriptionCase::AsIs);
        }
        // The suffix is added only to a text that exists. Otherwise an empty selection would show
        // the suffix alone and miss the fallback text below.
        if (m_choice == RecipientChoice::CheckedMembers) {
            if (!shortText.isEmpty())
                shortText += " (Checked Members only)";
            if (!longText.isEmpty())
                longText += " (Checked Members only)";
        }
        break;
    }
    if (shortText.isEmpty())
        shortText = "NO RECIPIENTS SPECIFIED";
    if (!longForm)
        return shortText;
    // A choice that set no long text, such as a file that is not loaded, gives the short one,
    // which is never empty here.
    return longText.isEmpty() ? shortText : longText;
}

QString TRecipientChooser::GetRecipientGroupsText() const
{
    if (m_choice == RecipientChoice::AllMembers)
        return "ALL GROUPS";
    const DisplayedMembers shown = Displayed();
    if (m_choice != RecipientChoice::SelectedGroups || shown.DisplayMode != kGroupsMode)
        return {};
    const QString names = shown.CheckedGroupNames.join(", ");
    // With the groups "Club" and "Staff" checked this gives "Club, Staff", or "NOT Club, Staff"
    // when the tree hides the members of its checked groups.
    return shown.HideGroupMembers ? "NOT " + names : names;
}

QString TRecipientChooser::GetPersonalizationGroups() const
{
    if (m_choice == RecipientChoice::AllMembers)
        return "All Groups";
    const DisplayedMembers shown = Displayed();
    // Checked members count here too, unlike in GetRecipientGroupsText. With hidden groups the
    // result is empty, because the checked names are then the groups left out.
    if ((m_choice == RecipientChoice::SelectedGroups || m_choice == RecipientChoice::CheckedMembers) &&
        shown.DisplayMode == kGroupsMode && !shown.HideGroupMembers)
        return shown.CheckedGroupNames.join(", ");
    return {};
}

bool TRecipientChooser::IsSearchSelection() const
{
    const int mode = Displayed().DisplayMode;
    return (m_choice == RecipientChoice::SelectedGroups || m_choice == RecipientChoice::CheckedMembers) &&
           (mode == kSearchMode || mode == kFilterMode);
}

bool TRecipientChooser::IsGroupSelection() const
{
    const DisplayedMembers shown = Displayed();
    return m_choice == RecipientChoice::SelectedGroups && shown.DisplayMode == kGroupsMode && !shown.HideGroupMembers;
}

QStringList TRecipientChooser::GetSelectedGroupNames() const
{
    return IsGroupSelection() ? Displayed().CheckedGroupNames : QStringList{};
}

bool TRecipientChooser::CanBuildListWhenSending() const
{
    if (m_type != RecipientType::Email)
        return false;
    const DisplayedMembers shown = Displayed();
    // All members qualify, or a group selection with at least one checked group, whether shown or
    // hidden. An exclusion list or a checked last-days switch rules it out, as does a type other
    // than e-mail.
    const bool choiceAllows = m_choice == RecipientChoice::AllMembers ||
                              (m_choice == RecipientChoice::SelectedGroups && shown.DisplayMode == kGroupsMode &&
                               !shown.CheckedGroupNames.isEmpty());
    return choiceAllows && m_exclusions.isEmpty() && !ExcludeLastDaysChecked;
}

void TRecipientChooser::IncrementGroupSentCounts() const
{
    if (m_choice == RecipientChoice::AllMembers) {
        IncrementGroupSentCount("ALL GROUPS", false);
        return;
    }
    // Checked members, files, typed lists and searches belong to no group as a whole, so no
    // group's count changes.
    if (m_choice != RecipientChoice::SelectedGroups || Displayed().DisplayMode != kGroupsMode)
        return;
    const GroupTreeView* tree = Window.GroupTree ? Window.GroupTree() : nullptr;
    if (!tree)
        return;
    if (!Displayed().HideGroupMembers) {
        IncrementSentCountOfCheckedGroups(*tree, false);
        return;
    }
    // The tree hides the members of its checked groups: the message went to the others.
    for (const GroupTreeNode& node : tree->Nodes())
        if (node.State != GroupCheckState::Checked)
            IncrementGroupSentCount(node.Text, false);
}

// Walking through

void TRecipientChooser::FirstRecipient()
{
    m_index = 0;
    if (IsMemberChoice())
        Members().First();
    else if (m_choice == RecipientChoice::File && File)
        File->First();
}

bool TRecipientChooser::NextRecipient()
{
    if (IsMemberChoice()) {
        Table& members = Members();
        // The index grows only after a move that succeeded, so a refused step at the end leaves it
        // on the last recipient.
        members.Next();
        if (members.Eof())
            return false;
        ++m_index;
        return true;
    }
    if (m_choice == RecipientChoice::File) {
        if (!File)
            return false;
        File->Next();
        if (File->Eof()) {
            // The step went past the last row; going back keeps a current row for the details that
            // are read next.
            File->Last();
            return false;
        }
        ++m_index;
        return true;
    }
    if (m_index + 1 >= CustomLines().size())
        return false;
    ++m_index;
    return true;
}

void TRecipientChooser::PriorRecipient()
{
    // The index stops at 0, so repeated steps back at the start do not make it negative.
    if (m_index > 0)
        --m_index;
    if (IsMemberChoice())
        Members().Prior();
    else if (m_choice == RecipientChoice::File && File)
        File->Prior();
}

void TRecipientChooser::LastRecipient()
{
    // With 12 recipients the index becomes 11; with none it is 0 and not -1.
    m_index = qMax(0, GetRawRecipientCount() - 1);
    if (IsMemberChoice())
        Members().Last();
    else if (m_choice == RecipientChoice::File && File)
        File->Last();
}

bool TRecipientChooser::IsFirstRecipient() const
{
    // After steps back the table itself is asked whether its start was reached. At index 0 the
    // answer is true without asking it.
    if (IsMemberChoice() && m_index > 0)
        return Members().Bof();
    return m_index <= 0;
}

bool TRecipientChooser::IsLastRecipient()
{
    // With no recipients this is true, as 0 is not below -1. For members the end of the table
    // counts too, in case the index and the row count differ.
    return m_index >= GetRawRecipientCount() - 1 || (IsMemberChoice() && Members().Eof());
}

bool TRecipientChooser::FindRecipient(const QString& text)
{
    if (text.isEmpty())
        return false;
    bool found = false;
    if (m_choice == RecipientChoice::File) {
        const qint64 index = File ? File->Find(text, m_index) : -1;
        if (index >= 0) {
            m_index = index;
            found = true;
        }
    } else if (m_choice == RecipientChoice::CustomList) {
        const QStringList lines = CustomLines();
        // The search starts after the current line and tests that line last. With 5 lines and
        // index 3 the order is 4, 0, 1, 2, 3. An empty list never enters the loop, so the
        // remainder is not taken by 0.
        for (qint64 step = 1; step <= lines.size() && !found; ++step) {
            const qint64 index = (m_index + step) % lines.size();
            if (lines[index].contains(text, Qt::CaseInsensitive)) {
                m_index = index;
                found = true;
            }
        }
    } else {
        // The members are searched by a query in the table's own order, from the next member round to the current
        // one: the candidates that the name and address may hold, then the display text of each.
        Table& members = Members();
        QStringList terms;
        QList<Value> values;
        for (const QString& run : AsciiRuns(text)) {
            // Coalesce matters because joining with a NULL gives NULL, which would drop members
            // that lack a name or an address. The blank between the two columns keeps a run from
            // matching across them, as runs hold no blanks. The run itself is bound as a value, so
            // quotes in it need no escaping.
            terms << "instr(lower(coalesce(\"FullName\", '') || ' ' || coalesce(\"Email\", '')), ?) > 0";
            values << Value(run);
        }
        const int email = members.Layout().FieldIndex("Email");
        const int fullName = members.Layout().FieldIndex("FullName");
        // The query may give too many candidates: "Lee Ann" also selects "Ann Lee", as each run
        // occurs somewhere. This test on the whole display text decides.
        auto accept = [&](const QList<Value>& fields) {
            return MemberDisplayText(fields[email].AsString(), fields[fullName].AsString())
                .contains(text, Qt::CaseInsensitive);
        };
        // A text without a usable run, such as "é", gives the condition 1. Each member is then a
        // candidate, and accept alone does the matching.
        if (members.Active() && members.LocateNextWhere(terms.isEmpty() ? QStringLiteral("1") : terms.join(" AND "),
                                                        values, true, accept)) {
            // Record numbers start at 1 and the index at 0, so record 8 becomes index 7.
            m_index = qMax<qint64>(0, members.RecNo() - 1);
            found = true;
        }
    }
    if (!found)
        ShowInformation("The specified recipient could not be found");
    return found;
}

bool TRecipientChooser::GetCurrentRecipientDetails(RecipientDetails& details, const QStringList* tokens,
                                                   QStringList* values, bool testExclusion)
{
    details = {};
    // Values are made only when both pointers are given; one alone is ignored.
    const bool withValues = tokens && values;
    const bool first = m_index == 0;
    try {
        switch (m_choice) {
        case RecipientChoice::CustomList: {
            const QStringList lines = CustomLines();
            // An index outside the list leaves the details empty without an error: the method
            // still returns true, with "Contact" as the display text. A true result therefore does
            // not prove that there is a recipient.
            if (m_index < 0 || m_index >= lines.size())
                break;
            const QString line = lines[m_index];
            if (m_type == RecipientType::Sms) {
                TSmsAddress sms;
                sms.SetText(line);
                details.Address = sms.Number;
                details.Name = sms.Name;
                // The lookup runs only for a number that is not empty. It has to come before the
                // personalization below, which reads the member that it made current.
                details.IsMember = !details.Address.isEmpty() && LocateMobilePhone(MobileDigits(details.Address), true);
            } else {
                TSmtpAddress address;
                address.SetText(line);
                details.Address = address.GetAddress();
                details.Name = address.Name;
                details.IsMember = LocateMemberByAddress(address, AddressMatch::EmailAndNameThenEmail, true);
            }
            if (withValues) {
                if (details.IsMember)
                    GetPersonalizationFieldsForCurrentMember(*values, *tokens, GetPersonalizationGroups(), true, first);
                else
                    GetPersonalizationFieldsForAddress(*values, details.Address, details.Name, *tokens, false);
            }
            break;
        }
        case RecipientChoice::File:
            if (!File || !File->FileLoaded() || File->Eof())
                break;
            details.Address = m_type == RecipientType::Sms ? File->Mobile() : File->Address().trimmed();
            details.Name = File->Name().trimmed();
            if (withValues) {
                // The call below is given no file. This object, made from File, exists until the
                // call has returned.
                const ActiveRecipientsFile personalizedFrom(File);
                GetPersonalizationFieldsFromRecipientsFile(*values, *tokens, true, first);
            }
            break;
        case RecipientChoice::AllMembers:
        case RecipientChoice::SelectedGroups:
        case RecipientChoice::CheckedMembers: {
            const Table& members = Members();
            if (members.IsEmpty())
                break;
            details.Address = m_type == RecipientType::Sms ? members.Get(Member::Mobile).trimmed()
                                                           : members.Get(Member::Email).trimmed();
            details.Name = members.Get(Member::FullName).trimmed();
            details.IsMember = true;
            if (withValues)
                GetPersonalizationFieldsForCurrentMember(*values, *tokens, GetPersonalizationGroups(), true, first);
            break;
        }
        }
        // The test comes after the switch because it needs the address and the member flag found
        // there. The excluded object is passed by pointer and so must live until the call ends.
        if (testExclusion) {
            const ExcludedRecipients excluded(m_exclusions);
            details.Exclusion = IsMemberExcludedFromSending(ExclusionCheck{
                .Kind = KindOf(m_type),
                .Address = details.Address,
                .IsMember = details.IsMember,
                .RequirePostal = PostalEnabled() && ExcludeWithoutPostal,
                .Days = GetExcludeLastDays(),
                .ExcludeUnsubscribed = ExcludeUnsubscribed,
                .Excluded = &excluded,
            });
        }
        details.DisplayText = FormatAddressWithName(details.Address, details.Name);
        // The display text falls back from address and name to the name alone and then to a fixed
        // word, so a window never shows an empty line.
        if (details.DisplayText.isEmpty())
            details.DisplayText = details.Name;
        if (details.DisplayText.isEmpty())
            details.DisplayText = "Contact";
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("GetCurrentRecipientDetails", "ERROR: %s", error);
        // Details and values may be half filled when the exception comes, so both are emptied
        // before returning false.
        details = {};
        if (values)
            values->clear();
        ShowError("Error encountered retrieving recipient.");
        return false;
    }
}

TSmtpAddress TRecipientChooser::GetCurrentRecipientAddress()
{
    RecipientDetails details;
    // The result is not checked: after an error the details are empty, and so are the address and
    // name passed on.
    GetCurrentRecipientDetails(details);
    return MakeSmtpAddress(details.Address, details.Name);
}

// Building

int TRecipientChooser::BuildRecipientTable(bool personalized, const QStringList& tokens, int sentMailId)
{
    try {
        bool built = false;
        switch (m_choice) {
        case RecipientChoice::File:
            // The exception goes to the handler of this same method, which logs its text, shows a
            // general message and returns -1.
            if (!File || !File->FileLoaded())
                throw std::runtime_error("No recipients file is loaded");
            built = BuildRecipientList(m_host, FileRecipientBuild{
                                                   .Rows = File,
                                                   .Interactive = true,
                                                   .Personalized = personalized,
                                                   .Tokens = tokens,
                                                   .MobileNumbers = m_type == RecipientType::Sms,
                                                   .ExcludeUnsubscribed = ExcludeUnsubscribed,
                                                   .Excluded = m_exclusions,
                                               });
            break;
        case RecipientChoice::CustomList:
            built = BuildRecipientList(LineRecipientBuild{
                .Lines = CustomLines(),
                .Interactive = true,
                .Personalized = personalized,
                .MobileNumbers = m_type == RecipientType::Sms,
                .ExcludeUnsubscribed = ExcludeUnsubscribed,
                .Excluded = m_exclusions,
                .HistoryDetailId = sentMailId,
                .GroupName = GetPersonalizationGroups(),
                .Tokens = tokens,
            });
            break;
        case RecipientChoice::SelectedGroups:
        case RecipientChoice::CheckedMembers:
            // Only the two choices that depend on the grid need it bound. All members enter below
            // this test and share the build, which takes its members without being told the
            // choice.
            if (!GridBound())
                throw std::runtime_error("Invalid current selection");
            [[fallthrough]];
        case RecipientChoice::AllMembers:
            built = BuildRecipientList(MemberRecipientBuild{
                .Interactive = true,
                .Kind = KindOf(m_type),
                .HistoryDetailId = sentMailId,
                .RequirePostal = PostalEnabled() && ExcludeWithoutPostal,
                .Days = GetExcludeLastDays(),
                .ExcludeUnsubscribed = ExcludeUnsubscribed,
                .Excluded = m_exclusions,
                .GroupName = GetPersonalizationGroups(),
                .Tokens = tokens,
                .Personalized = personalized,
            });
            break;
        }
        // A build that stopped (the user cancelled, or it told of its own error) has no table to count.
        if (!built)
            return -1;
        // 0 is a valid result, a finished build that left no recipients, and differs from -1 for a
        // build that stopped or failed.
        return static_cast<int>(dmQV().tblSendList->RecordCount());
    } catch (const std::exception& error) {
        AddToDebugLog("BuildRecipientTable", "ERROR: %s", error);
        ShowError("Unexpected error generating your recipients.");
        return -1;
    }
}

bool TRecipientChooser::CanClose() const
{
    // At most one question is asked, since each test belongs to another choice. All members and
    // checked members close without one.
    if (m_choice == RecipientChoice::CustomList && CustomLines().isEmpty())
        return Confirm(
            "You have not specified any addresses for sending of this message. Are you sure you want to continue?");
    if (m_choice == RecipientChoice::File && !(File && File->FileLoaded()))
        return Confirm("You have not specified an import file for your recipients. Are you sure you want to continue?");
    if (m_choice == RecipientChoice::SelectedGroups && !InGroupModes())
        return Confirm(
            "You have not specified any recipient groups for this message. Are you sure you want to continue?");
    return true;
}
