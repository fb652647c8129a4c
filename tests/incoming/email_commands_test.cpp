#include "foundation/mail_processing_options.h"
#include "foundation/settings/request_settings.h"
#include "incoming/email_commands.h"
#include "members/group_settings.h"
#include "tests/support/program_test.h"
#include "tests/support/test_command_services.h"
#include "tests/support/test_foundation_host.h"

#include <QMap>

namespace {

class FakeCommandServices : public TestCommandServices {
public:
    QMap<QString, QString> Members{{"UID12", "ann@example.org"}, {"UID1234", "bob@example.org"}};
    QStringList Groups{"Sales", "Support"};
    QMap<QString, int> RemoteCodes{{"LOCKGROUP", 5}, {"PROCESSRESPONSE", 21}};
    QList<EmailSubscriptionRequest> Subscriptions;
    QList<RemoteAdminCommandRequest> RemoteCommands;
    QStringList Calls;
    bool HandlerResult = true;

    bool IsMemberReference(const QString& word) override { return word.startsWith("UID") && word.size() > 3; }
    QString MemberReferenceAddress(const QString& word) override { return Members.value(word.toUpper()); }
    bool GroupExists(const QString& group) override { return Groups.contains(group, Qt::CaseInsensitive); }
    int RemoteAdminCommandFromName(const QString& word) override { return RemoteCodes.value(word.toUpper()); }
    bool ProcessSubscribeOrUnsubscribe(const EmailSubscriptionRequest& request) override
    {
        Subscriptions.append(request);
        return true;
    }
    bool PerformRemoteAdminCommand(const RemoteAdminCommandRequest& request) override
    {
        RemoteCommands.append(request);
        return HandlerResult;
    }
    bool MarkAddressUndeliverable(BounceKind kind, const TSmtpAddress& address, DateTime) override
    {
        Calls.append(QString("bounce %1 %2").arg(int(kind)).arg(address.Address));
        return HandlerResult;
    }
};

class EmailCommandsTest : public ProgramTest {
protected:
    FakeCommandServices& services = Provide<EmailCommandServices, FakeCommandServices>();
    TMailingListCommandOptions& options = Instance<TMailingListCommandOptions>();

    struct Expected {
        const char* line;
        TCommandMessageType type;
        const char* address = "";
        const char* group = "";
    };

    void ExpectParses(const Expected& expected, const QString& to = {})
    {
        ParsedCommand command;
        const bool isCommand = ParseCommandLine(expected.line, to, command);
        EXPECT_EQ(isCommand, expected.type != TCommandMessageType::None) << expected.line;
        EXPECT_EQ(int(command.Type), int(expected.type)) << expected.line;
        if (isCommand) {
            EXPECT_EQ(command.Address, expected.address) << expected.line;
            EXPECT_EQ(command.Group, expected.group) << expected.line;
        }
    }

    ParsedCommand Parse(const QString& line, const QString& to = {})
    {
        ParsedCommand command;
        ParseCommandLine(line, to, command);
        return command;
    }
};

}  // namespace

TEST_F(EmailCommandsTest, RecognisesCommandWords)
{
    using enum TCommandMessageType;
    const Expected cases[] = {
        {"subscribe Sales!", Subscribe, "", "Sales"},
        {"Re: please subscribe me Sales", Subscribe, "", "Sales"},
        {"SUBSCRIBE, Sales", Subscribe, "", "Sales"},
        {"JOIN \"Sales\"", Subscribe, "", "Sales"},
        {"Unsubscribe. ann@example.org", Unsubscribe, "ann@example.org", ""},
        {"MODIFY old@example.org new@example.org", Modify, "old@example.org", "new@example.org"},
        {"change old@example.org", None},
        {"VACATION", None},
        {"VACATION 14", Vacation, "", "14"},
        {"vacation off", Vacation, "", "off"},
        {"Vacation ON", Vacation, "", "ON"},
        {"holidaymode maybe", None},
        {"BounceHard ann@example.org", Bounce, "ann@example.org", ""},
        {"SubInfo", SubscriptionInfo},
        {"GroupInfo", None},  // Off by default.
        {"PROCESSRESPONSE 1234", Response, "bob@example.org", ""},
        {"ProcessRead 1234", ReadReceipt, "bob@example.org", ""},
        {"ProcessRead 99", ReadReceipt, "", "99"},
        {"subscribe UID12 Sales", Subscribe, "ann@example.org", "Sales"},
        {"hello there", None},
        {"", None},
        {"!!! ,,, ???", None},
    };
    for (const Expected& expected : cases)
        ExpectParses(expected);

    EXPECT_EQ(Parse("BounceRemove x@example.org").Bounce, BounceKind::RemoveAtOnce);
    EXPECT_EQ(Parse("BounceSoft x@example.org").Bounce, BounceKind::Temporary);
}

TEST_F(EmailCommandsTest, JoinsWordsIntoPartsByTheRules)
{
    using enum TCommandMessageType;
    // One-character words other than letters, digits and "@" are dropped.
    ExpectParses({"subscribe - A", Subscribe, "", "A"});
    // After a comma the next word joins the group list; after an address each word is a part of its own.
    ExpectParses({"UNSUBSCRIBE Sales, Support", Unsubscribe, "", "Sales,Support"});
    ExpectParses({"subscribe ann@example.org Sales Team", Subscribe, "ann@example.org", "Sales"});
    // Without joining, a third word is a part of its own and ignored.
    ExpectParses({"SUBSCRIBE Sales Team", Subscribe, "", "Sales"});
    // An address split at a blank is put together again, from the part before or after the "@".
    ExpectParses({"subscribe ann@ example.org Sales", Subscribe, "ann@example.org", "Sales"});
    ExpectParses({"subscribe Sales ann @example.org", Subscribe, "ann@example.org", "Sales"});
    ExpectParses({"subscribe Sales ann @ example.org", Subscribe, "ann@example.org", "Sales"});
    ExpectParses({"subscribe Sales%20Team", Subscribe, "", "Sales"});

    Instance<GroupSettings>().AllowGroupsContainingSpaces = true;
    ExpectParses({"SUBSCRIBE Sales Team", Subscribe, "", "Sales Team"});
    ExpectParses({"subscribe Sales ann @example.org", Subscribe, "", "Sales ann"});

    Instance<TRemoteAdminCommands>().AllowRemoteAdminCommands = true;
    services.RemoteCodes["SENDTOGROUP"] = 9;
    services.RemoteCodes["SETMEMBERFIELD"] = 14;
    ExpectParses({"SendToGroup Sales Team", RemoteAdmin, "", "Sales"});
    Instance<GroupSettings>().AllowGroupsContainingSpaces = false;
    ExpectParses({"SetMemberField ann@example.org City New York", RemoteAdmin, "ann@example.org", "City New York"});
}

TEST_F(EmailCommandsTest, TheSilentAndPasswordWordsAreTakenOut)
{
    const ParsedCommand silent = Parse("SILENT SUBSCRIBE Sales");
    EXPECT_EQ(silent.Type, TCommandMessageType::Subscribe);
    EXPECT_TRUE(silent.Silent);
    EXPECT_EQ(silent.Group, "Sales");

    const struct {
        const char* line;
        const char* password;
    } cases[] = {
        {"subscribe Sales Password:se!cret", "se!cret"},
        {"subscribe Sales pw:a!b!", "a!b!"},
        {"subscribe Sales!PW:x!y", "x!y"},
        {"subscribe Sales PW:a%20b", "a"},
    };
    for (const auto& [line, password] : cases) {
        const ParsedCommand command = Parse(line);
        EXPECT_EQ(command.Password, password) << line;
        EXPECT_EQ(command.Group, "Sales") << line;
    }
}

TEST_F(EmailCommandsTest, OnlyAConfiguredCommandAddressSubscribesWithoutACommandWord)
{
    using enum TCommandMessageType;
    // Both addresses are empty by default: neither an empty To nor any other matches them.
    ExpectParses({"", None});
    ExpectParses({"Sales", None}, "list@example.org");

    options.AddAddress = "join@example.org";
    options.RemoveAddress = "leave@example.org";
    ExpectParses({"", None});
    ExpectParses({"Sales", None});
    ExpectParses({"", Subscribe}, "JOIN@example.org");
    ExpectParses({"Sales Bogus", Subscribe, "", "Sales"}, "Join List <join@example.org>");
    ExpectParses({"Support", Unsubscribe, "", "Support"}, "leave@example.org");
    ExpectParses({"unsubscribe Sales", Unsubscribe, "", "Sales"}, "join@example.org");
}

TEST_F(EmailCommandsTest, RemoteAdministrationKeywordsNeedTheSwitch)
{
    ExpectParses({"LockGroup Sales", TCommandMessageType::None});
    Instance<TRemoteAdminCommands>().AllowRemoteAdminCommands = true;
    const ParsedCommand lock = Parse("LockGroup Sales");
    EXPECT_EQ(lock.Type, TCommandMessageType::RemoteAdmin);
    EXPECT_EQ(lock.RemoteCode, 5);
    EXPECT_EQ(Parse("PROCESSRESPONSE 1234").RemoteCode, 21);
}

TEST_F(EmailCommandsTest, ARemoteCommandHasTheRightsOfTheMessagesOwnSender)
{
    Instance<TRemoteAdminCommands>().AllowRemoteAdminCommands = true;
    const TSmtpAddress admin = MakeSmtpAddress("admin@example.org");
    const TSmtpAddress from = MakeSmtpAddress("stranger@example.net");
    bool handled = false;
    CommandLineRequest request{.Line = "LockGroup Sales PW:x", .Sender = admin, .MessageSender = from};
    EXPECT_TRUE(ProcessCommandLineEx(request, handled));
    EXPECT_TRUE(handled);
    request.MessageSender = TSmtpAddress();
    services.HandlerResult = false;
    EXPECT_TRUE(ProcessCommandLineEx(request, handled));
    EXPECT_FALSE(handled);
    // A script line has no message: its sender holds the rights.
    EXPECT_FALSE(ProcessCommandLine("LockGroup Sales", admin, true, kTestTime));

    ASSERT_EQ(services.RemoteCommands.size(), 3);
    EXPECT_EQ(services.RemoteCommands[0].Sender.Address, "stranger@example.net");
    EXPECT_EQ(services.RemoteCommands[0].Password, "x");
    EXPECT_EQ(services.RemoteCommands[0].Argument, "Sales");
    EXPECT_TRUE(services.RemoteCommands[1].Sender.IsEmpty());
    EXPECT_EQ(services.RemoteCommands[2].Sender.Address, "admin@example.org");
    EXPECT_TRUE(services.RemoteCommands[2].FromScript);
}

TEST_F(EmailCommandsTest, CarriesOutACommandForTheSenderOrTheNamedAddress)
{
    const TSmtpAddress sender = MakeSmtpAddress("ann@example.org", "Ann Lee");
    bool handled = false;
    EXPECT_TRUE(ProcessCommandLineEx({.Line = "SILENT subscribe Sales",
                                      .Sender = sender,
                                      .MessageSender = sender,
                                      .MessageDate = kTestTime,
                                      .DetailsText = "details"},
                                     handled));
    EXPECT_TRUE(handled);
    EXPECT_TRUE(ProcessCommandLineEx({.Line = "unsubscribe bob@example.org", .Sender = sender}, handled));
    ASSERT_EQ(services.Subscriptions.size(), 2);
    const EmailSubscriptionRequest& join = services.Subscriptions[0];
    EXPECT_TRUE(join.Subscribe);
    EXPECT_EQ(join.Group, "Sales");
    EXPECT_EQ(join.Address.Address, "ann@example.org");
    EXPECT_FALSE(join.SendAcknowledgements);
    EXPECT_FALSE(join.AllowDoubleOptIn);
    EXPECT_EQ(join.Date, kTestTime);
    EXPECT_EQ(join.DetailsText, "details");
    EXPECT_TRUE(join.ChangeReason.startsWith("~105")) << join.ChangeReason;
    EXPECT_FALSE(services.Subscriptions[1].Subscribe);
    EXPECT_EQ(services.Subscriptions[1].Address.Address, "bob@example.org");
    EXPECT_TRUE(services.Subscriptions[1].SendAcknowledgements);

    // A command without anybody to act on is recognised but not carried out.
    EXPECT_TRUE(ProcessCommandLineEx({.Line = "subscribe Sales"}, handled));
    EXPECT_FALSE(handled);
    EXPECT_FALSE(ProcessCommandLineEx({.Line = "good morning", .Sender = sender}, handled));
    EXPECT_FALSE(handled);
    EXPECT_EQ(services.Subscriptions.size(), 2);

    // Handlers that report a result give it as handled; the command was recognised all the same.
    services.HandlerResult = false;
    EXPECT_TRUE(ProcessCommandLineEx({.Line = "BounceHard", .Sender = sender}, handled));
    EXPECT_FALSE(handled);
    EXPECT_EQ(services.Calls, QStringList({"bounce 1 ann@example.org"}));
}

TEST_F(EmailCommandsTest, HostileLinesEndQuicklyWithoutACommand)
{
    options.AddAddress = "join@example.org";
    const QString manyWords = QString("UID12 1234 me x@y @ , ").repeated(1400);
    const QString lines[] = {
        QString(100'000, u'a'),
        "subscribe " + QString(40'000, u'!'),
        "subscribe " + manyWords,
        "ProcessResponse " + manyWords,
        QString("\"\"\"\"").repeated(5000),
        QString("%20").repeated(8000),
        QString("subscribe Sa") + QChar(0) + "les" + QChar(0xD800),
        QString(",").repeated(30'000),
    };
    for (const QString& line : lines) {
        for (const QString& to : {QString(), QString("join@example.org")}) {
            ParsedCommand command;
            ParseCommandLine(line, to, command);
            bool handled = false;
            ProcessCommandLineEx({.Line = line, .Sender = MakeSmtpAddress("ann@example.org"), .ToAddress = to},
                                 handled);
        }
    }
    // Too long to be a command, even sent to the subscribe address.
    EXPECT_EQ(Parse(QString(100'000, u'a'), "join@example.org").Type, TCommandMessageType::None);
    EXPECT_EQ(Parse("subscribe " + manyWords).Type, TCommandMessageType::Subscribe);
}

TEST(EmailCommandWords, MatchSynonymsAndExtraWordsWithoutPunctuation)
{
    ProgramState program;
    TestFoundationHost::Use();
    const WordList extra{"JOIN"};
    const struct {
        const char* word;
        const char* synonyms;
        bool matches;
    } cases[] = {
        {"subscribe", "SUBSCRIBE", true},      {"Subscribe!?", "SUBSCRIBE", true}, {"join.", "SUBSCRIBE", true},
        {"SUB", "SUBSCRIBE", false},           {"", "SUBSCRIBE", false},           {"!!!", "SUBSCRIBE", false},
        {"vaction", "VACATION;VACTION", true},
    };
    for (const auto& [word, synonyms, matches] : cases)
        EXPECT_EQ(CheckForCommand(word, synonyms, &extra), matches) << word;
}
