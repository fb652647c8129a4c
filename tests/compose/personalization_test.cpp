/*
 * Takes messages through personalization in its three steps: list the tokens of a text, collect a
 * KEY=value entry for those that need data, then replace the tokens. Member and recipients file
 * data come from a fake that the fixture installs, so a test sets up its fields before it
 * collects. Defaults come from ini files, and dates from the program's clock. The last tests do
 * the replacement through a run, which takes defaults and files at its start and hands out one
 * state per message, so that messages can be worked on by several threads.
 */
#include "compose/computed_tokens.h"
#include "compose/personalization.h"
#include "compose/personalization_defaults.h"
#include "compose/personalization_sources.h"
#include "compose/personalization_tokens.h"
#include "foundation/ini_file.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "tests/support/program_test.h"

#include <QMap>
#include <QSet>

#include <thread>
#include <vector>

namespace {

/// One member, and a recipients file of one row.
class FakeSources : public PersonalizationSources {
public:
    QMap<QString, QString> Fields;  ///< By upper-cased key.
    // Unlike Fields, looked up by the exact name, so case and blanks count.
    QMap<QString, QString> Columns;
    QString Groups = "News, Offers";
    // The field names in the order they were requested, which shows where a collection stopped.
    QStringList Asked;

    MemberFieldRead GetCurrentMemberFieldValue(const QString& name, bool, bool) override
    {
        Asked.append(name);
        // A missing key means an unknown field and makes the read fail. A key with an empty value
        // is a known field without content, which leads to the fallbacks and defaults instead.
        if (!Fields.contains(name.toUpper()))
            return {.Ok = false};
        return {.Value = Fields.value(name.toUpper())};
    }
    QString GetCurrentMemberGroupName() override { return Groups; }
    // Any other address is a non-member.
    bool LocateMemberByAddress(const QString& address) override { return address == "ann@example.org"; }
    std::optional<QString> GetRecipientsFileValue(const QString& column) override
    {
        // No value at all stands for a missing column, as opposed to an empty cell.
        if (!Columns.contains(column))
            return std::nullopt;
        return Columns.value(column);
    }
};

class PersonalizationTest : public ProgramTest {
protected:
    // A reference to the installed fake, so fields set inside a test are seen by the code under
    // test.
    FakeSources& sources = Provide<PersonalizationSources, FakeSources>();

    /// Lists the tokens of the text, collects the member's values and personalizes.
    QString ForMember(const QString& text, bool isHtml = false, const TSmtpAddress& recipient = {})
    {
        QStringList tokens;
        QStringList defaults;
        GetPersonalizationFieldsUsedInMessage(text, tokens, false, false, &defaults);
        QStringList values;
        // Does not stop the helper, but a failed collection still fails the test that called it.
        // Texts with an unknown field therefore cannot go through here.
        EXPECT_TRUE(GetPersonalizationFieldsForCurrentMember(values, tokens, "News"));
        // The signature holds a bar and a token on purpose: in a member's value the bar would
        // become a line break.
        return ReplacePersonalizationFields({.Text = text,
                                             .IsHTML = isHtml,
                                             .Recipient = recipient,
                                             .Signature = "Best|Bob %FirstName%",
                                             .Sender = MakeSmtpAddress("list@example.org", "The List"),
                                             .Defaults = defaults,
                                             .Values = values,
                                             .Tokens = tokens});
    }
};

TEST(PersonalizationTokens, NameFieldKeys)
{
    // Outer blanks, the prefix and the modifiers after a dot are cut off. Underscores become
    // blanks after Field: and Column:, but Email_User_Name is a token of its own and keeps them.
    const struct {
        const char* token;
        const char* key;
    } cases[] = {{"%FirstName%", "FirstName"},
                 {" %Field:Favourite_Colour.UPCASE% ", "Favourite Colour"},
                 {"%Column:Post_Code%", "Post Code"},
                 {"%memberid%", "Index"},
                 {"%Email_User_Name.TICASE%", "Email_User_Name"},
                 {"%Email.ENC.LINK%", "Email"}};
    for (const auto& [token, key] : cases)
        EXPECT_EQ(TokenToFieldKey(token), key) << token;

    // The way back: the key Index has its own token, and a blank has to become an underscore
    // again.
    EXPECT_EQ(MakeFieldToken("index"), "%MemberID%");
    EXPECT_EQ(MakeFieldToken("Favourite Colour"), "%Field:Favourite_Colour%");
    EXPECT_TRUE(IsComputedToken("%SenderName.LOCASE%"));
    EXPECT_TRUE(IsComputedToken("%Date+14d%"));
    // The prefix decides: this is a column that happens to be called Date, not the date token.
    EXPECT_FALSE(IsComputedToken("%Column:Date%"));
    EXPECT_FALSE(IsComputedToken("%Field:City%"));
}

TEST(PersonalizationTokens, PersonalizedTextNeedsTwoPercentSignsApart)
{
    // Something has to stand between the two signs.
    EXPECT_FALSE(HasPersonalizationField(u"%%"));
    EXPECT_FALSE(HasPersonalizationField(u"100%"));
    EXPECT_TRUE(HasPersonalizationField(u"%A%"));
    EXPECT_TRUE(ListHasPersonalizationField({"plain", "Dear %FirstName%"}));
}

TEST_F(PersonalizationTest, TokensTakeTheirValuesFallbacksAndModifiers)
{
    // LASTNAME is present but empty, so reading it succeeds and the fallback to the display name
    // is used.
    sources.Fields = {{"FIRSTNAME", "ann"},
                      {"CITY", "Paris"},
                      {"EMAIL", "ann@example.org"},
                      {"ADDRESS", "1 Rue|Paris"},
                      {"LASTNAME", ""}};
    const TSmtpAddress recipient = MakeSmtpAddress("ann@example.org", "Ann Lee");
    const struct {
        const char* text;
        // Decides how breaks and links come out. The bar in "1 Rue|Paris" becomes a BR tag in HTML
        // and a line break in plain text, and .LINK makes an anchor in HTML alone.
        bool html;
        const char* expected;
    } cases[] = {
        {"Hi %firstname%, %FIRSTNAME.UPCASE% %FirstName.TICASE%", false, "Hi ann, ANN Ann"},
        {"%Field:City.LOCASE%", false, "paris"},
        {"%Email.LINK%", false, "ann@example.org"},
        {"%Email.LINK%", true, "<A HREF=\"mailto:ann@example.org\">ann@example.org</A>"},
        {"%Field:City.ENC%", false, "Paris"},
        // The last name comes from the display name, which the member lacks.
        {"%LastName%", false, "Lee"},
        {"%SenderName% <%SenderEmail%>", false, "The List <list@example.org>"},
        {"%Group%", false, "News"},
        {"%Field:Address%", true, "1 Rue<BR>Paris"},
        {"%Field:Address%", false, "1 Rue\r\nParis"},
        {"%Email_User_Name% at %Email_Domain_Name%", false, "Ann at Example"},
        {"100% %Unknown% %", false, "100% %Unknown% %"},
    };
    // The last case also shows that stray percent signs and %Unknown% stay as they are and do not
    // make the collection fail.
    for (const auto& [text, html, expected] : cases)
        EXPECT_EQ(ForMember(text, html, recipient), expected) << text;
}

TEST_F(PersonalizationTest, EmailUserNameChangesOnlyTheFirstLetter)
{
    // The "l" after the dot stays small, where title case might have raised it.
    EXPECT_EQ(ForMember("%Email_User_Name%", false, MakeSmtpAddress("ann.lee@example.org")), "Ann.lee");
}

TEST_F(PersonalizationTest, ARecipientsValueIsNeverReadForTokensOrTags)
{
    // The value looks like two tokens and a condition tag. If it were read again, the secret field
    // would appear or the tag would disturb the condition in the text. Its bar is still turned
    // into a line break.
    sources.Fields = {{"FIRSTNAME", "%LastName% %Field:Secret% %CONDITION:END%|x"},
                      {"LASTNAME", "Lee"},
                      {"SECRET", "hidden"},
                      {"CITY", "Paris"}};
    const QString text = "Dear %FirstName%, %CONDITION:City=Paris%in Paris%CONDITION:END%. %LastName%";
    // The %LastName% that came with the value stays, while the one written in the text becomes
    // Lee.
    EXPECT_EQ(ForMember(text), "Dear %LastName% %Field:Secret% %CONDITION:END%\r\nx, in Paris. Lee");
}

TEST_F(PersonalizationTest, SignatureAndFilesKeepTheirBarsAndAreStillPersonalized)
{
    sources.Fields = {{"FIRSTNAME", "Ann"}};
    const QString file = WriteFile("note.txt", "a|b <c>\n%Signature%");
    // Ann replaces the text's own %FirstName%; the one brought in by the signature stays.
    EXPECT_EQ(ForMember("%Signature% %FirstName%"), "Best|Bob %FirstName% Ann");
    // The signature follows the file in the token list, so the file's signature token is replaced.
    EXPECT_EQ(ForMember("%Read_From_File:" + file + "% %Signature%"),
              "a|b <c>\nBest|Bob %FirstName% Best|Bob %FirstName%");
    // In HTML the content of a .txt file is escaped and its line end becomes a BR tag. This text
    // has no signature token of its own, so the one from the file is not in the list and remains.
    EXPECT_EQ(ForMember("%Read_From_File:" + file + "%", true), "a|b &lt;c&gt;<BR>%Signature%");
    const QString html = WriteFile("note.html", "<b>x|y</b>");
    // An .html file goes in as it is, bar included, and blanks around its path are dropped.
    EXPECT_EQ(ForMember("%Read_From_File: " + html + " %", true), "<b>x|y</b>");
}

TEST_F(PersonalizationTest, DefaultsFallBackFromTheUsersFileToTheProgramsOwn)
{
    // All three are known but empty, which is what makes a default apply.
    sources.Fields = {{"FIRSTNAME", ""}, {"FAVOURITE COLOUR", ""}, {"CITY", ""}};
    IniFile user(UserDefaultsFileName());
    user.WriteString("Defaults", "FirstName", "NIL");
    user.WriteString("Defaults", "Favourite Colour", "blue|green");
    user.WriteString("Defaults", "City", "%Email_User_Name%");
    ASSERT_TRUE(user.UpdateFile());

    // %Field:FirstName% and %FirstName% share a default; "NIL" leaves it to the shipped file.
    EXPECT_EQ(GetPersonalizationDefault("%Field:FirstName%"), GetPersonalizationDefault("%FirstName%"));
    EXPECT_EQ(GetPersonalizationDefault("%FirstName%"), "Subscriber");
    // Bars in a default are treated as in a member's value, so "blue|green" takes two lines.
    EXPECT_EQ(ForMember("Dear %FirstName%, %Field:Favourite_Colour%"), "Dear Subscriber, blue\r\ngreen");
    EXPECT_EQ(ForMember("%Field:City%", false, MakeSmtpAddress("bob@example.org")), "Bob");
}

TEST_F(PersonalizationTest, CollectionStoresConditionsAndStopsAtAnUnknownField)
{
    sources.Fields = {{"FIRSTNAME", ""}, {"AGE", "21"}};
    QStringList values;
    // The list mixes the kinds of entry: a group, a computed token that needs no value, and two
    // conditions, one with its sign written as an HTML entity.
    EXPECT_TRUE(GetPersonalizationFieldsForCurrentMember(
        values, {"%Group%", "%SenderName%", "CONDITION:FirstName=NOTHING", "CONDITION:Age&gt;=21"}, kMembersOwnGroups));
    // A condition is stored with its outcome under field, operator and operand: an empty first
    // name equals NOTHING, and 21 >= 21 holds. %SenderName% leaves no entry.
    EXPECT_EQ(values, QStringList({"GROUP=News, Offers", "FIRSTNAME~NOTHING=True", "AGE>~21=True"}));
    EXPECT_EQ(sources.Asked, QStringList({"FirstName", "Age"}));

    // Age is known, so an entry for it would show that the work went on after the unknown
    // Shoe_Size. The entries of the first call must be gone as well.
    EXPECT_FALSE(GetPersonalizationFieldsForCurrentMember(values, {"%Field:Shoe_Size%", "%Field:Age%"}, {}));
    EXPECT_TRUE(values.isEmpty());
}

TEST_F(PersonalizationTest, RecipientsFileColumnsAskAboutAMissingColumn)
{
    sources.Columns = {{"Post Code", "N1 9GU"}};
    QStringList values;
    // %Group% is no column; it is passed over without making the call fail.
    EXPECT_TRUE(GetPersonalizationFieldsFromRecipientsFile(values, {"%Column:Post_Code%", "%Group%"}));
    EXPECT_EQ(values, QStringList({"POST CODE=N1 9GU"}));

    // Has to be set up before the call that asks. Answering No makes the collection fail.
    prompts.Expect("does not appear to be specified in your source file", Answer::No);
    EXPECT_FALSE(GetPersonalizationFieldsFromRecipientsFile(values, {"%Column:Town%"}, true, true));
}

TEST_F(PersonalizationTest, ATestMessageToANonMemberShowsTheFieldKeys)
{
    QStringList values;
    // The fake does not find this address, so the name is split into "J." and "Smith", and City,
    // which has no value, shows its own key. %Date% is computed later and gets no entry.
    GetPersonalizationFieldsForAddress(values, "j@x.org", "J. Smith", {"%Field:City%", "%FirstName%", "%Date%"}, true);
    EXPECT_EQ(values,
              QStringList({"EMAIL=j@x.org", "FULLNAME=J. Smith", "FIRSTNAME=J.", "LASTNAME=Smith", "CITY=CITY"}));
}

TEST_F(PersonalizationTest, AnAddressRecordPersonalizesAcknowledgements)
{
    // The member's Annie has to win over "ann" from the recipient's name, and Shoe Size is found
    // nowhere but here.
    sources.Fields = {{"SHOE SIZE", "42"}, {"FIRSTNAME", "Annie"}};
    const QString text = "%FirstName% %Group% %Field:City% %Result% %Field:Colour% %Field:Shoe_Size%"
                         "%CONDITION:SUCCESS=TRUE% ok%CONDITION:ELSE% failed%CONDITION:END%";
    // City comes from the address record, Colour from the extra values. "all groups" gets
    // capitals, and Success = false selects the part after ELSE.
    const QString result = PersonalizeMessageForAddress({.Text = text,
                                                         .Recipient = MakeSmtpAddress("ann@example.org", "ann lee"),
                                                         .AddressRecord = MakeQVNAddress({.City = "Paris"}),
                                                         .LookUpMember = true,
                                                         .ExtraValues = {"Colour=red"},
                                                         .GroupName = "all groups",
                                                         .ResultText = "Subscribed",
                                                         .Success = false});
    EXPECT_EQ(result, "Annie All Groups Paris Subscribed red 42 failed");

    // A value that the text does not name still goes into a signature that names it, as one of the later entries.
    EXPECT_EQ(PersonalizeMessageForAddress({.Text = "Thanks. %Signature%",
                                            .Recipient = MakeSmtpAddress("ann@example.org", "ann lee"),
                                            .Signature = "%FirstName%'s list, %Field:Colour%",
                                            .ExtraValues = {"Colour=red"}}),
              "Thanks. %FirstName%'s list, red");
}

TEST_F(PersonalizationTest, RandomTokensShareOneDrawPerMessage)
{
    // The draw outlives a single call, so it is cleared before the first one.
    ResetRandomFieldValue();
    const QString first = GetRandomFieldValue("%Random:6%");
    EXPECT_EQ(GetRandomFieldValue("%Random:6%"), first);
    EXPECT_GE(first.toInt(), 1);
    EXPECT_LE(first.toInt(), 6);
    // A limit of zero or one that is no number gives an empty text.
    EXPECT_EQ(GetRandomFieldValue("%Random:0%"), "");
    EXPECT_EQ(GetRandomFieldValue("%Random:six%"), "");
    for (int i = 0; i < 20; ++i) {
        // The question mark asks for a new draw each time. Two draws may be equal by chance, so
        // just the range of 1 to 3 is checked.
        const int fresh = GetRandomFieldValue("%Random:?3%").toInt();
        EXPECT_TRUE(fresh >= 1 && fresh <= 3) << fresh;
    }
}

}  // namespace

namespace {

/// Personalizes for the member as ForMember does, but through a run taken for the tokens.
class PersonalizationRunTest : public PersonalizationTest {
protected:
    QString ForMessage(const QString& text, MessagePersonalization& message, const QStringList& tokens,
                       const QStringList& values)
    {
        // The same message state must go with the call for its own text, as it carries the clock
        // reading and the draw, and it receives the error text.
        return ReplacePersonalizationFields({.Text = text,
                                             .Recipient = MakeSmtpAddress("ann@example.org", "Ann Lee"),
                                             .DateFormat = "yyyy-mm-dd",
                                             .Signature = "Best|Bob %FirstName%",
                                             .Sender = MakeSmtpAddress("list@example.org", "The List"),
                                             .Values = values,
                                             .Tokens = tokens,
                                             .Message = &message});
    }
};

TEST_F(PersonalizationRunTest, ARunGivesTheProgramsTextsAndReadsNothingAfterItsStart)
{
    // The two empty fields take different ways: FirstName falls back to the recipient's name,
    // Colour to the user's default.
    sources.Fields = {{"FIRSTNAME", ""}, {"CITY", "Paris"}, {"COLOUR", ""}};
    IniFile user(UserDefaultsFileName());
    user.WriteString("Defaults", "Colour", "blue");
    ASSERT_TRUE(user.UpdateFile());
    const QString file = WriteFile("note.txt", "from a file");
    Instance<Clock>().Set(DateTime(2025, 3, 12, 10, 30));
    const QString text = "%FirstName% %Field:Colour% %Field:City.UPCASE% %Group% %Date% %CurrentYear-1y% %DateCode% "
                         "%Read_From_File:" +
                         file + "% %Signature%";
    QStringList tokens;
    GetPersonalizationFieldsUsedInMessage(text, tokens);
    QStringList values;
    ASSERT_TRUE(GetPersonalizationFieldsForCurrentMember(values, tokens, "News"));
    // Without a Message this call reads clock, defaults and file directly, and so gives the text
    // that the run has to match.
    const QString expected = ReplacePersonalizationFields({.Text = text,
                                                           .Recipient = MakeSmtpAddress("ann@example.org", "Ann Lee"),
                                                           .DateFormat = "yyyy-mm-dd",
                                                           .Signature = "Best|Bob %FirstName%",
                                                           .Values = values,
                                                           .Tokens = tokens});
    // The date code follows here; its digits are compared through the full text below.
    EXPECT_TRUE(expected.startsWith("Ann blue PARIS News 2025-03-12 2024 ")) << expected.toStdString();
    EXPECT_TRUE(expected.contains("from a file Best|Bob")) << expected.toStdString();

    // Has to be created before the defaults and the file change, since it takes both now.
    PersonalizationRun run(tokens, std::nullopt);
    MessagePersonalization message = run.NextMessage();
    // What the run took at its start holds: the clock as read for the message, the defaults, the file.
    Instance<Clock>().Set(DateTime(2030, 1, 1));
    user.WriteString("Defaults", "Colour", "changed");
    ASSERT_TRUE(user.UpdateFile());
    WriteFile("note.txt", "changed");
    EXPECT_EQ(ForMessage(text, message, tokens, values), expected);
    EXPECT_TRUE(message.Error.isEmpty());
    // The clock is read per message, not per run: the first one still writes 2025, this one 2030.
    MessagePersonalization next = run.NextMessage();
    EXPECT_TRUE(ForMessage("%Date%", next, tokens, values).startsWith("2030"));
}

TEST_F(PersonalizationRunTest, MessagesOfARunShareADrawEachAndComeOutAlikeOnAnyThread)
{
    // The two plain tokens must agree within a message; the third draws anew.
    const QString text = "%Random:1000000% %Random:1000000% %Random:?1000000%";
    QStringList tokens;
    GetPersonalizationFieldsUsedInMessage(text, tokens);
    PersonalizationRun run(tokens, QStringList{});
    std::vector<MessagePersonalization> messages;
    // The messages are handed out one after another on this thread; the threads just use them.
    for (int i = 0; i < 8; ++i)
        messages.push_back(run.NextMessage());
    // Copied before use, so that each copy starts from the same state as the message a thread
    // works on.
    std::vector<MessagePersonalization> copies = messages;
    // Sized in advance: each thread writes to its own element, and the vector never moves while
    // they run.
    std::vector<QString> onThreads(messages.size());
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it; the rest is shared by
    // reference and outlives the threads.
    for (size_t i = 0; i < messages.size(); ++i)
        threads.emplace_back([&, i] { onThreads[i] = ForMessage(text, messages[i], tokens, {}); });
    // Joined before the results are read below.
    for (std::thread& thread : threads)
        thread.join();
    QSet<QString> shared;
    for (size_t i = 0; i < copies.size(); ++i) {
        // Equal texts mean that the fresh draw too depends on the message's state, not on the
        // thread or the order of work.
        EXPECT_EQ(ForMessage(text, copies[i], tokens, {}), onThreads[i]);
        const QStringList numbers = onThreads[i].split(' ');
        ASSERT_EQ(numbers.size(), 3);
        EXPECT_EQ(numbers[0], numbers[1]);
        shared.insert(numbers[0]);
    }
    // Eight draws out of a million are practically never all equal, so one single value would mean
    // that the messages share a draw.
    EXPECT_GT(shared.size(), 1);
}

}  // namespace
