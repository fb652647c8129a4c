#include "sending/sms_gateway.h"
#include "tests/support/program_test.h"

namespace {

class SmsGateway : public ProgramTest {};

TEST_F(SmsGateway, FilesOfEveryVersionLoad)
{
    const struct {
        const char* name;
        QStringList lines;
        QString signUp;
        bool plus;
    } cases[] = {
        {"100", {"http://gw.example/send", "+4477", "United Kingdom (+44)", "150", "5", "to=%Recipient%"}, "", false},
        {"200",
         {"200", "http://gw.example/send", "+4477", "United Kingdom (+44)", "True", "150", "5", "to=%Recipient%"},
         "",
         true},
        {"300",
         {"300", "http://gw.example/send", "http://gw.example/join", "+4477", "United Kingdom (+44)", "True", "150",
          "5", "to=%Recipient%"},
         "http://gw.example/join",
         true},
        {"400",
         {"400", "http://gw.example/send", "http://gw.example/join", "+4477", "United Kingdom (+44)", "True", "150",
          "5", "---", "to=%Recipient%", "", " "},
         "http://gw.example/join",
         true},
    };
    for (const auto& [name, lines, signUp, plus] : cases) {
        // Written by other programs: with line breaks of CR LF, and a byte-order mark before the newest.
        const QByteArray bom = QString(name) == "400" ? "\xEF\xBB\xBF" : "";
        const QString file = WriteFile(QString("hosts/%1.vtsms").arg(name), bom + lines.join("\r\n").toUtf8());
        TSmsHostSettings settings;
        ASSERT_TRUE(settings.LoadFromFile(file)) << name;
        EXPECT_EQ(settings.PostURL, "http://gw.example/send") << name;
        EXPECT_EQ(settings.SignUpURL, signUp) << name;
        EXPECT_EQ(settings.Sender, "+4477") << name;
        EXPECT_EQ(settings.GetCountryCallingCode(), "44") << name;
        EXPECT_EQ(settings.IncludePlusPrefix, plus) << name;
        EXPECT_EQ(settings.MaxLength, 150) << name;
        EXPECT_EQ(settings.RecipientsPerPost, 5) << name;
        EXPECT_EQ(settings.PostParameters, QStringList{"to=%Recipient%"}) << name;

        // Written back as version 400, it reads the same.
        const QString copy = Path(QString("copy%1.ddt").arg(name));
        ASSERT_TRUE(settings.SaveToFile(copy));
        TSmsHostSettings again;
        ASSERT_TRUE(again.LoadFromFile(copy));
        EXPECT_EQ(again.ToLines(), settings.ToLines()) << name;
        EXPECT_EQ(again.ToLines().value(0), "400");
    }
}

TEST_F(SmsGateway, BrokenFilesAreRefusedWithTheDefaults)
{
    const QString badSeparator =
        WriteFile("bad.vtsms", "400\nhttp://gw.example/send\n\n+1\nUSA (+1)\nFalse\n160\n1\n--\nto=%Recipient%\n");
    prompts.Expect("Error Encountered processing SMS configuration: \r\n\r\n" + badSeparator);
    TSmsHostSettings settings;
    settings.PostURL = "http://before.example/";
    EXPECT_FALSE(settings.LoadFromFile(badSeparator));
    EXPECT_TRUE(settings.PostURL.isEmpty());
    EXPECT_EQ(settings.ToLines(), TSmsHostSettings().ToLines());

    EXPECT_FALSE(settings.LoadFromFile(WriteFile("short.vtsms", "300\nhttp://gw.example/send\n")));
    EXPECT_FALSE(settings.LoadFromFile(Path("missing.vtsms")));
    // Numbers that are not numbers read as 1.
    ASSERT_TRUE(settings.LoadFromLines({"http://gw.example/", "", "", "many", "x"}));
    EXPECT_EQ(settings.MaxLength, 1);
    EXPECT_EQ(settings.RecipientsPerPost, 1);
}

TEST_F(SmsGateway, AccountNameAndCountryCode)
{
    TSmsHostSettings settings;
    EXPECT_EQ(settings.GetAccountName(), "Default SMS Account");
    EXPECT_EQ(settings.GetCountryCallingCode(), "1");
    settings.Sender = "+15550100";
    settings.CountryPrefix = "United Kingdom (+ 44 )";
    EXPECT_EQ(settings.GetAccountName(), "Default SMS Account (+15550100)");
    EXPECT_EQ(settings.GetCountryCallingCode(), "44");
}

TEST_F(SmsGateway, AskPhoneNumberParsesTheAnswer)
{
    const TSmsAddress current{.Name = "Ann", .Number = "+44 7700 900100"};
    TSmsAddress result;
    prompts.ExpectChoice("Send to:", "Bea Lee <07700 900200>");
    ASSERT_TRUE(AskPhoneNumber("Send to:", current, result));
    EXPECT_EQ(result.Name, "Bea Lee");
    EXPECT_EQ(result.Number, "07700 900200");
    prompts.ExpectChoice("Send to:", "  ");
    EXPECT_FALSE(AskPhoneNumber("Send to:", current, result));
    prompts.ExpectChoice("Send to:", std::nullopt);
    EXPECT_FALSE(AskPhoneNumber("Send to:", current, result));
    EXPECT_EQ(result.Number, "07700 900200");
}

TEST(SmsNumbers, NormalForm)
{
    const struct {
        const char* number;
        bool plus;
        const char* expected;
    } cases[] = {
        {"(0)20 7946-0000", false, "442079460000"},
        {"(0)20 7946-0000", true, "+442079460000"},
        {"+44 20 7946 0000", false, "442079460000"},
        {" +44 20 7946 0000", true, "+442079460000"},
        // "00" is the international prefix: the country code after it is the number's own.
        {"0044 20 7946 0000", false, "442079460000"},
        {"0044 20 7946 0000", true, "+442079460000"},
        {"555 0100", true, "5550100"},
        {"", true, ""},
    };
    for (const auto& [number, plus, expected] : cases)
        EXPECT_EQ(NormalizePhoneNumber(number, "44", plus), expected) << number << " " << plus;
    EXPECT_EQ(NormalizePhoneNumber("020 7946", "", false), "0207946");
}

TEST(SmsText, EncodingAndLength)
{
    EXPECT_EQ(SmsUrlEncode("Hi Ann & Bob: 50% off?\r\nnow=1+1, a.b/c;\"#*<>"),
              "Hi%20Ann%20%26%20Bob%3A%2050%25%20off%3F%0Anow%3D1%2B1%2C%20a%2Eb%2Fc%3B%22%23%2A%3C%3E");
    EXPECT_EQ(SmsUrlEncode("user-name_1@x[y]!'"), "user-name_1@x[y]!'");
    // Non-Latin text goes as its UTF-8 bytes.
    EXPECT_EQ(SmsUrlEncode(QString::fromUtf8("Grüße €")), "Gr%C3%BC%C3%9Fe%20%E2%82%AC");
    EXPECT_EQ(SmsUrlEncode(QString::fromUtf8("Привет")), "%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82");

    EXPECT_EQ(GetSmsLength("abc[def]g"), 11);
    EXPECT_EQ(GetSmsLength("a\r\nb"), 4);
    EXPECT_EQ(GetSmsLength("a\nb"), 2);
    EXPECT_EQ(GetSmsLength(QString::fromUtf8("5€ {x}|^~\\")), 17);
    EXPECT_EQ(GetSmsLength(QString::fromUtf8("😀")), 1);
}

TEST(SmsAnswers, ErrorWordsFailThePost)
{
    const struct {
        const char* body;
        SmsPostResult result;
        const char* response;
    } cases[] = {
        {"ID: 1234abcd", SmsPostResult::Accepted, "ID: 1234abcd"},
        {"Err: 105, Invalid destination\n", SmsPostResult::Refused, "105, Invalid destination"},
        {"OK\nerror: quota exceeded", SmsPostResult::Refused, "quota exceeded"},
        {"<result>ERROR 7</result>", SmsPostResult::Refused, "<result>ERROR 7</result>"},
        {"<reply><error /></reply>", SmsPostResult::Accepted, "<reply><error /></reply>"},
        {"line1\nline2", SmsPostResult::Accepted, "line1\r\nline2"},
    };
    for (const auto& [body, result, response] : cases) {
        QString text;
        EXPECT_EQ(ReadSmsGatewayAnswer(body, text), result) << body;
        EXPECT_EQ(text, response) << body;
    }
}

TEST(SmsLogs, ShowNamesAndPlaceholdersOnly)
{
    EXPECT_EQ(MaskedPostParameters(
                  {"user=ann", " password = s3cret ", "api_id=", "to = %recipient% ", "text=%Text%", "", "k3y-alone"}),
              QStringList({"user=****", "password=****", "api_id=", "to=%recipient%", "text=%Text%", "****"}));
    EXPECT_EQ(MaskedPostUrl("https://gw.example/send?user=ann&password=s3cret"), "https://gw.example/****?****");
    EXPECT_EQ(MaskedPostUrl("https://ann:s3cret@gw.example:8443/send"), "https://****@gw.example:8443/****");
    EXPECT_EQ(MaskedPostUrl("http://gw.example/api/k3y-in-the-path/send"), "http://gw.example/****");
    EXPECT_EQ(MaskedPostUrl("http://gw.example"), "http://gw.example");
}

}  // namespace
