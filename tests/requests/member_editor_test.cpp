/*
 * Drives the member editor without its window: a test loads or prepares a member, sets texts and
 * groups, calls SaveMember, and then looks in the database for what was written. When an address
 * already belongs to another member, the editor asks through the test host, which answers with the
 * fixture's choice of replace, merge or cancel. The export of a record as text or CSV and the
 * import of custom fields are checked here too, partly with plain functions that need no database.
 */
#include "database/member_lookup.h"
#include "foundation/settings/database_settings.h"
#include "members/custom_fields.h"
#include "members/member_history.h"
#include "members/membership.h"
#include "platform/program_state.h"
#include "requests/member_editor.h"
#include "tests/requests/request_fixture.h"

#include <gtest/gtest.h>

namespace {

class MemberEditorTest : public RequestTest {
protected:
    // Addresses are required unless a test says otherwise. The duplicate question records its
    // heading and returns the answer as it is at that moment, so a test can choose it right up to
    // the call of SaveMember.
    MemberEditorTest()
    {
        news = NewGroup("News");
        offers = NewGroup("Offers");
        Instance<TDatabaseSettings>().OnlyInsertEmailEntries = true;
        TestRequestHost::Use().Duplicate = [this](const QString& heading) {
            headings << heading;
            return answer;
        };
    }

    /// A member in the groups, with a history row of its own.
    int Member(const QString& email, const QString& name, QList<int> groups, int historyCode = 14012)
    {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, email);
        dm.tblMain.Set(Member::FullName, name);
        // The member starts in no group; the groups are added below, once the row has an ID.
        dm.tblMain.Set(Member::GroupMembership, 0);
        dm.tblMain.Set(Member::LastGroupJoined, -1);
        dm.tblMain.Post();
        const int id = static_cast<int>(dm.tblMain.LastInsertId());
        for (int group : groups)
            AddUserToGroup(id, group);
        // The note's code, 14012 by default, marks this row, so that later tests can see which
        // member it belongs to after a replace or merge.
        AddToHistoryEx(id, {name, email}, historyCode, "A note about " + name);
        return id;
    }

    /// An editor on the member, as the member window opens it.
    MemberEditor Editing(int memberId)
    {
        // LoadMember takes the member the table stands on, so it has to be located first.
        EXPECT_TRUE(LocateMemberByID(memberId, true));
        MemberEditor editor;
        editor.LoadMember();
        return editor;
    }

    // History belongs to a member by ID, so rows moved to another member no longer count here.
    qint64 HistoryOf(int memberId) { return Count("SELECT COUNT(*) FROM qvn_hist WHERE UserID = ?", {memberId}); }
    qint64 MemberCount() { return Count("SELECT COUNT(*) FROM qvn_main"); }
    // A column name cannot be bound as a parameter, so it is put into the SQL text; the ID is
    // bound.
    QString Field(int memberId, const char* field)
    {
        return dm.DBQV.QueryValue(QString("SELECT \"%1\" FROM qvn_main WHERE \"Index\" = ?").arg(field), {memberId})
            .AsString();
    }

    int news = 0;
    int offers = 0;
    // Cancel unless a test chooses otherwise.
    int answer = DuplicateCancel;
    QStringList headings;
};

TEST_F(MemberEditorTest, SavingWithTheGroupsUnopenedKeepsTheMembershipsAndWritesNoGroupHistory)
{
    const int id = Member("ann@example.org", "Ann Smith", {news, offers});
    // Clears the history row that Member wrote, so the list at the end holds only what the save
    // added.
    StartAfresh();
    // GroupsShown is not called, so the editor must leave the memberships alone rather than take
    // its unfilled group list for a wish to leave them all.
    MemberEditor editor = Editing(id);
    editor.SetText(mfCompany, "Smith & Daughters");
    EXPECT_TRUE(editor.SaveMember());
    EXPECT_EQ(Field(id, "Company"), "Smith & Daughters");
    EXPECT_EQ(Memberships("ann@example.org", news), 1);
    EXPECT_EQ(Memberships("ann@example.org", offers), 1);
    EXPECT_EQ(HistoryCodes(), QList<int>{1002});
}

TEST_F(MemberEditorTest, AMemberWithoutGroupsIsRefusedAndStaysAsItWas)
{
    const int id = Member("ann@example.org", "Ann Smith", {news});
    MemberEditor editor = Editing(id);
    editor.SetText(mfCity, "Leeds");
    // Tells the editor that the group list has been opened, so that the unchecked group counts in
    // the save.
    editor.GroupsShown();
    editor.SetGroupChecked(news, false);
    // An existing member without groups is pointed to deletion, while a new one, below, is only
    // told that groups are missing.
    prompts.Expect("Click \"Delete\" if you wish to completely remove this user");
    EXPECT_FALSE(editor.SaveMember());
    // The city was valid, but a refused save writes none of the fields.
    EXPECT_EQ(Field(id, "City"), "");
    EXPECT_EQ(Memberships("ann@example.org", news), 1);

    MemberEditor blank;
    blank.PrepareNewMember();
    blank.SetText(mfEmail, "bob@example.org");
    prompts.Expect("You have not specified any groups for this member.");
    EXPECT_FALSE(blank.SaveMember());
    EXPECT_EQ(Members("bob@example.org"), 0);
}

TEST_F(MemberEditorTest, ANewMemberThatReplacesAnotherTakesItsRecordButNoneOfItsHistory)
{
    const int other = Member("carol@example.org", "Carol Old", {news});
    MemberEditor editor;
    editor.PrepareNewMember();
    editor.SetText(mfEmail, "carol@example.org");
    editor.SetText(mfFullName, "Carol New");
    editor.SetGroupChecked(offers, true);
    // The answer to the question about the address already in use, asked while saving.
    answer = DuplicateReplace;
    EXPECT_TRUE(editor.SaveMember());
    EXPECT_EQ(headings, QStringList{"The contact, carol@example.org, already exists in your mailing list!"});
    EXPECT_EQ(MemberCount(), 1);
    // The new member is written over the existing row and takes its ID, so the count stays at 1
    // instead of rising to 2.
    EXPECT_EQ(editor.EditedMemberId(), other);
    EXPECT_EQ(Field(other, "FullName"), "Carol New");
    // The old member's history is not deleted: its row moves to UserID 0, where it no longer
    // belongs to the new person who holds this ID.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE UserID = ? AND HistoryCode = 14012", {other}), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE UserID = 0 AND HistoryCode = 14012"), 1);
    EXPECT_EQ(Memberships("carol@example.org", offers), 1);
    // Replacing also drops the old memberships, leaving only the group checked in the editor.
    EXPECT_EQ(Memberships("carol@example.org", news), 0);
}

TEST_F(MemberEditorTest, AMergedAddressChangeMovesTheHistoryAndRemovesTheOtherMember)
{
    const int kept = Member("dan@example.org", "Dan", {news});
    const int other = Member("dan@work.example.com", "Daniel Jones", {offers});
    // The city is set only on the member that will disappear, so finding it on the other one later
    // proves that the details were merged.
    dm.DBQV.Execute("UPDATE qvn_main SET City = 'York' WHERE \"Index\" = ?", {other});
    MemberEditor editor = Editing(kept);
    editor.SetText(mfEmail, "dan@work.example.com");
    answer = DuplicateMerge;
    EXPECT_TRUE(editor.SaveMember());
    EXPECT_EQ(MemberCount(), 1);
    // The edited member had no city, so the merge fills the gap from the other one.
    EXPECT_EQ(Field(kept, "City"), "York");
    EXPECT_EQ(HistoryOf(other), 0);
    // One row is the member's own and one came from the other member. The change of address adds a
    // row of its own, with code 1010.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE UserID = ? AND HistoryCode = 14012", {kept}), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qvn_hist WHERE UserID = ? AND HistoryCode = 1010", {kept}), 1);
    // Both groups are now found under the new address: one from each member.
    EXPECT_EQ(Memberships("dan@work.example.com", news), 1);
    EXPECT_EQ(Memberships("dan@work.example.com", offers), 1);
}

// The duplicate's removal or merge waits for the other checks and goes in with the record: a refused or failed
// save leaves both members whole.
TEST_F(MemberEditorTest, ASaveThatFailsAfterTheDuplicateQuestionChangesNeitherMember)
{
    // The first case is stopped by a check of the editor, the missing group, and the other two by
    // the database while writing. Replace is tried both ways.
    const struct {
        int choice;
        bool failWrite;
        QString message;
    } cases[] = {
        {DuplicateReplace, false, "You have not specified any groups"},
        {DuplicateMerge, true, "Error saving database changes: "},
        {DuplicateReplace, true, "Error saving database changes: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        // Every round starts with empty tables, since the members of the last one would still hold
        // the same addresses.
        for (const char* table : {"qvn_main", "qvn_link", "qvn_hist"})
            dm.DBQV.Execute(QString("DELETE FROM %1").arg(table));
        // The trigger outlives its round, and creating it a second time under the same name would
        // fail.
        dm.DBQV.Execute("DROP TRIGGER IF EXISTS refuse_write");
        // The rows were deleted by direct SQL, so the table object has to read them again.
        dm.tblMain.Refresh();
        const int kept = Member("erin@example.org", "Erin", {news});
        const int other = Member("erin@work.example.com", "Erin Work", {offers});
        const qint64 keptHistory = HistoryOf(kept);
        const qint64 otherHistory = HistoryOf(other);
        MemberEditor editor = Editing(kept);
        editor.SetText(mfEmail, "erin@work.example.com");
        // The trigger refuses only an update that writes the new address, so preparing the members
        // is not affected. In SQLite, ABORT undoes the failing statement but not earlier ones in
        // the transaction, so the save itself must take back anything it has already done to the
        // duplicate.
        if (c.failWrite)
            dm.DBQV.Execute("CREATE TRIGGER refuse_write BEFORE UPDATE OF Email ON qvn_main WHEN "
                            "NEW.Email = 'erin@work.example.com' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        else {
            editor.GroupsShown();
            editor.SetGroupChecked(news, false);
        }
        answer = c.choice;
        prompts.Expect(c.message);
        EXPECT_FALSE(editor.SaveMember());
        // Both members must still be there with their history, old address and groups, as if the
        // question had never been answered.
        EXPECT_EQ(MemberCount(), 2);
        EXPECT_EQ(HistoryOf(kept), keptHistory);
        EXPECT_EQ(HistoryOf(other), otherHistory);
        EXPECT_EQ(Field(kept, "Email"), "erin@example.org");
        EXPECT_EQ(Memberships("erin@work.example.com", offers), 1);
        EXPECT_EQ(Memberships("erin@example.org", news), 1);
    }
}

TEST_F(MemberEditorTest, TheCompactGridRewritesOnlyTheRowsTheUserEdited)
{
    const int id = Member("fay@example.org", "Fay", {news});
    // In the grid a "|" stands for a line break, but these stored texts contain a real one.
    // Writing back a row nobody edited would turn it into a break and damage the text.
    dm.DBQV.Execute("UPDATE qvn_main SET Address = ?, Comments = ?, Birthday = '1990-05-04' WHERE \"Index\" = ?",
                    {"Unit 4|5 Mill Lane", "Prefers A|B tests", id});
    MemberEditor editor = Editing(id);
    // The Notes row of the grid shows the Comments column.
    EXPECT_EQ(editor.GridText(mfNotes), "Prefers A|B tests");
    editor.SetGridText(mfCity, "Hull");
    // A bad date brings up a prompt but does not stop the save: the city is written and the old
    // birthday stays.
    editor.SetGridText(mfBirthday, "not a date");
    prompts.Expect("You have not specified a valid date for \"Birthday\"");
    EXPECT_TRUE(editor.SaveMember());
    EXPECT_EQ(Field(id, "Address"), "Unit 4|5 Mill Lane");
    EXPECT_EQ(Field(id, "Comments"), "Prefers A|B tests");
    EXPECT_EQ(Field(id, "Birthday").left(10), "1990-05-04");

    // Now the row has been edited, so its "|" is taken as a line break and stored as CR LF.
    editor.SetGridText(mfAddress, "Flat 2|9 High Street");
    EXPECT_TRUE(editor.SaveMember());
    EXPECT_EQ(Field(id, "Address"), "Flat 2\r\n9 High Street");
}

TEST_F(MemberEditorTest, AnAddressIsNotNeededWhileEntriesMayLackOne)
{
    Instance<TDatabaseSettings>().OnlyInsertEmailEntries = false;
    MemberEditor editor;
    editor.PrepareNewMember();
    // With no address given, the full name is enough. The last name is taken from it, "Porter"
    // from "Gus Porter".
    editor.SetText(mfFullName, "Gus Porter");
    editor.SetGroupChecked(news, true);
    EXPECT_TRUE(editor.SaveMember());
    EXPECT_EQ(MemberCount(), 1);
    EXPECT_EQ(Field(editor.EditedMemberId(), "LastName"), "Porter");
}

TEST_F(MemberEditorTest, AMemberPrefilledFromAnotherTakesItsDetailsGroupsAndFieldsButNotItsAddress)
{
    CreateCustomField("Team", CustomFieldType::Text, {});
    const int id = Member("kim@example.org", "Kim Park", {news, offers});
    // Company should be copied and the count of messages sent should not: the 12 must become 0 in
    // the new member.
    dm.DBQV.Execute("UPDATE qvn_main SET Company = 'Park Joinery', AdminSentCount = 12 WHERE \"Index\" = ?", {id});
    LocateMemberByID(id, true);
    SetCustomFieldOfCurrentMember("Team", "Blue");
    // The SQL update went past the table object, so it is refreshed, and the member is located
    // again for LoadMember.
    dm.tblMain.Refresh();
    LocateMemberByID(id, true);
    MemberEditor editor;
    // The mode has to be set before loading, as it decides what LoadMember takes over and that
    // saving adds a new row.
    editor.SetEditMode(MemberEditor::NewCopy);
    editor.LoadMember();
    EXPECT_EQ(editor.Text(mfEmail), "");
    EXPECT_EQ(editor.Text(mfMessagesSent), "0");
    editor.SetText(mfEmail, "lee@example.org");
    EXPECT_TRUE(editor.SaveMember());
    // After the save the editor refers to the new member, no longer to the one it was filled from.
    const int copy = editor.EditedMemberId();
    EXPECT_NE(copy, id);
    EXPECT_EQ(Field(copy, "Company"), "Park Joinery");
    EXPECT_EQ(Field(copy, "AdminSentCount").toInt(), 0);
    // The groups are copied although the group list was never opened.
    EXPECT_EQ(Memberships("lee@example.org", news), 1);
    EXPECT_EQ(Memberships("lee@example.org", offers), 1);
    EXPECT_EQ(GetCustomFieldValueOfMember(copy, "Team"), "Blue");
    EXPECT_EQ(MemberCount(), 2);
}

TEST(MemberRecordCsv, QuotesWhatWouldBreakTheRow)
{
    // A comma, a quote or a line break puts the field in quotes, and quotes inside it are doubled.
    // Other texts, the empty one included, stay as they are.
    const struct {
        QString text;
        QString field;
    } cases[] = {
        {"plain", "plain"},
        {"Smith, Ann", "\"Smith, Ann\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line one\r\nline two", "\"line one\r\nline two\""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemberRecordCsvField(c.text), c.field) << c.text.toStdString();
}

TEST_F(MemberEditorTest, TheRecordInCsvFormKeepsEmptyValuesThatTheTextFormLeavesOut)
{
    const int id = Member("ivy@example.org", "Ivy Stone", {news});
    // The company has a comma, and the comment has both quotes and a line break, so each rule of
    // CSV quoting is met in a whole record.
    dm.DBQV.Execute("UPDATE qvn_main SET Company = 'Stone, Brick & Co', Comments = ? WHERE \"Index\" = ?",
                    {"Said \"call me\"\r\nafter six", id});
    MemberEditor editor = Editing(id);
    const QStringList text = MemberRecordText(editor, {.Csv = false}).split("\r\n");
    EXPECT_EQ(text.mid(0, 3), (QStringList{"Email: ivy@example.org", "Full Name: Ivy Stone", "Groups: News"}));
    EXPECT_TRUE(text.contains("Company: Stone, Brick & Co"));
    // The text form leaves out a field without a value; the CSV form, below, keeps it as "Fax," so
    // that every record has the same rows.
    EXPECT_FALSE(text.contains("Fax: "));
    const QString csv = MemberRecordText(editor, {.Csv = true});
    EXPECT_TRUE(csv.contains("\r\nFax,\r\n"));
    EXPECT_TRUE(csv.contains("\r\nCompany,\"Stone, Brick & Co\"\r\n"));
    // The line break inside the quotes belongs to the value and does not end the row.
    EXPECT_TRUE(csv.contains("\r\nNotes,\"Said \"\"call me\"\"\r\nafter six\"\r\n"));
}

TEST(CustomFieldImport, TheSeparatorIsTheOneThatComesFirst)
{
    // One separator serves the whole text. In the first case "=" stands at position 6 and the
    // comma at 10, so "=" wins, and "Size,10" becomes a name without a value. In the second, blank
    // lines are skipped, spaces trimmed, and ",orphan" dropped for lack of a name. "Colour=" keeps
    // its empty value, which on import clears the field.
    const struct {
        QString text;
        QChar separator;
        QList<QPair<QString, QString>> rows;
    } cases[] = {
        {"Colour=red, or blue\nSize,10", '=', {{"Colour", "red, or blue"}, {"Size,10", ""}}},
        {"Colour,red\n\n Size , 10 \n,orphan", ',', {{"Colour", "red"}, {"Size", "10"}}},
        {"Colour=\n", '=', {{"Colour", ""}}},
    };
    for (const auto& c : cases) {
        const CustomFieldImport import = ReadCustomFieldImport(c.text);
        EXPECT_EQ(import.Separator, c.separator) << c.text.toStdString();
        EXPECT_EQ(import.Rows, c.rows) << c.text.toStdString();
    }
    // Text with no content, or with neither separator, is an error rather than an empty import.
    EXPECT_THROW(ReadCustomFieldImport(" \n\n"), EError);
    EXPECT_THROW(ReadCustomFieldImport("Colour red"), EError);
}

TEST_F(MemberEditorTest, ImportedValuesClearFieldsAndCreateUnknownOnesOnceAsked)
{
    CreateCustomField("Colour", CustomFieldType::Text, {});
    const int id = Member("hal@example.org", "Hal", {news});
    // The custom field is written to the current member, so the table must stand on Hal.
    LocateMemberByID(id, true);
    SetCustomFieldOfCurrentMember("Colour", "red");
    MemberEditor editor = Editing(id);
    // Size and Shoe are both unknown, but the question comes once and names the first. Yes creates
    // both.
    prompts.Expect("Your import file contains some unknown fields, such as Size.", Answer::Yes);
    // All three rows count as applied, including the empty Colour that clears "red". The stored
    // values are checked only after the save.
    EXPECT_EQ(ApplyCustomFieldImport(editor, ReadCustomFieldImport("Colour=\nSize=10\nShoe=42")), 3);
    EXPECT_TRUE(editor.SaveMember());
    EXPECT_EQ(GetCustomFieldValueOfMember(id, "Colour"), "");
    EXPECT_EQ(GetCustomFieldValueOfMember(id, "Size"), "10");
    EXPECT_EQ(GetCustomFieldValueOfMember(id, "Shoe"), "42");
}

}  // namespace
