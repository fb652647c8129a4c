/*
 * Checks the records that carry mail addresses, messages and server settings. Addresses are built
 * from loose text, and the foundation host decides what is a member reference and which addresses
 * are valid, so some tests put their own functions into TestFoundationHost. Server settings travel
 * through an IniFile under a section and a key prefix: Load accepts older keys as well, and Save
 * writes the current ones and removes clear-text passwords.
 */
#include "foundation/ini_file.h"
#include "foundation/mail_records.h"
#include "foundation/scrambler.h"
#include "tests/support/program_test.h"
#include "tests/support/test_foundation_host.h"

using SmtpAddressTest = ProgramTest;

TEST_F(SmtpAddressTest, MakesAddressesFromWhatCallersHave)
{
    // Quotes around a name go, and a name inside the address text is split off when none is
    // passed. Normalising turns "lee, ann" round and capitalises it to "Ann Lee".
    const struct {
        const char* address;
        const char* name;
        bool normalise;
        const char* expectedName;
        const char* expectedAddress;
    } cases[] = {
        {"ann@example.org", "\"Ann Lee\"", false, "Ann Lee", "ann@example.org"},
        {"ann@example.org", "lee, ann", true, "Ann Lee", "ann@example.org"},
        {" Ann Lee <ann@example.org> ", "", false, "Ann Lee", "ann@example.org"},
        {"ann@example.org", "", false, "", "ann@example.org"},
    };
    for (const auto& [address, name, normalise, expectedName, expectedAddress] : cases) {
        const TSmtpAddress made = MakeSmtpAddress(address, name, normalise);
        EXPECT_EQ(made.Name, expectedName) << address;
        EXPECT_EQ(made.Address, expectedAddress) << address;
    }
    EXPECT_EQ(TextToSmtpAddress("lee, ann <ann@example.org>", true).GetDisplayText(), "Ann Lee <ann@example.org>");

    TSmtpAddress set;
    set.SetText(" Ann Lee <ann@example.org>");
    EXPECT_EQ(set.Name, "Ann Lee");
    EXPECT_EQ(set.Address, "ann@example.org");
}

TEST_F(SmtpAddressTest, ResolvesMemberReferencesOnlyWhenMade)
{
    // Until the host functions are set below, "UID12" is no reference and stays as ordinary
    // address text.
    EXPECT_EQ(MakeSmtpAddress("UID12").Address, "UID12");

    TestFoundationHost& host = TestFoundationHost::Use();
    host.UIDAddress = [](const QString& text) { return text.startsWith("UID", Qt::CaseInsensitive); };
    host.AddressFromUID = [](const QString& text) {
        return text == "UID12" ? TSmtpAddress{.Name = "Ann Lee", .Address = "ann@example.org"} : TSmtpAddress();
    };
    // The name of the member found replaces the one passed in, so "Someone" is lost.
    EXPECT_EQ(MakeSmtpAddress("UID12", "Someone").GetDisplayText(), "Ann Lee <ann@example.org>");
    // The host recognises "uid99" as a reference but finds no member for it. The result is then
    // empty, so the reference text cannot pass for an address.
    EXPECT_TRUE(MakeSmtpAddress("uid99").IsEmpty());

    TSmtpAddress set;
    // SetText stores the reference untouched, although the host could resolve it by now.
    set.SetText("UID12");
    EXPECT_EQ(set.Address, "UID12");
}

TEST_F(SmtpAddressTest, ComparesAndChecks)
{
    const TSmtpAddress ann{.Name = "Ann Lee", .Address = " ann@example.org "};
    const TSmtpAddress upper{.Name = "ANN LEE", .Address = "ANN@EXAMPLE.ORG"};
    const TSmtpAddress other{.Name = "Someone", .Address = "Ann@Example.org"};
    // Case and the spaces around the address do not count in comparisons. Differs also looks at
    // the name, so "Someone" at the same address differs, while SameAddress ignores the name.
    EXPECT_TRUE(TSmtpAddress::SameDisplayText(ann, upper));
    EXPECT_FALSE(TSmtpAddress::Differs(ann, upper));
    EXPECT_TRUE(TSmtpAddress::Differs(ann, other));
    EXPECT_TRUE(TSmtpAddress::SameAddress(ann, other));
    EXPECT_EQ(ann.GetAddress(), "ann@example.org");
    EXPECT_TRUE(ann.HasFullName());
    // A full name needs more than one word, and the leading space does not make " Ann" two.
    EXPECT_FALSE((TSmtpAddress{.Name = " Ann"}).HasFullName());
    EXPECT_TRUE((TSmtpAddress{.Address = "  "}).IsEmpty());

    EXPECT_TRUE(ann.IsValid());
    // A field in percent signs is accepted in place of an address, though it has no "@".
    EXPECT_TRUE((TSmtpAddress{.Address = "%Email%"}).IsValid());
    EXPECT_FALSE((TSmtpAddress{.Address = "ann"}).IsValid());
    // From here on the host's rule decides, so an otherwise well-formed address ending in ".net"
    // is refused.
    TestFoundationHost::Use().ValidEmailAddress = [](const QString& text) { return text.endsWith(".org"); };
    EXPECT_FALSE((TSmtpAddress{.Address = "ann@example.net"}).IsValid());
}

TEST_F(SmtpAddressTest, FindsAddressesInLists)
{
    const TSmtpAddress ann{.Name = "Ann", .Address = "Ann@Example.org"};
    // The third argument allows whole addresses to match, in any case, and the fourth allows
    // patterns. With patterns off, "*@example.org" is plain text and matches nobody.
    EXPECT_TRUE(AddressInList(ann, {"bob@example.net", "ann@example.org"}, true, false));
    EXPECT_FALSE(AddressInList(ann, {"*@example.org"}, true, false));
    EXPECT_TRUE(AddressInList(ann, {"*@example.org"}, false, true));
    EXPECT_FALSE(AddressInList(ann, {}, true, true));

    const QStringList lines = {"Bob <bob@example.net>", "ann@example.org [Ann]", "ANN@example.org"};
    EXPECT_EQ(FindAddressInStrings(ann, lines), 1);
    EXPECT_EQ(FindAddressInStrings({.Address = "eve@example.org"}, lines, true), -1);
}

TEST(VtMessage, FillsThePlainBodyOfPlainMessages)
{
    // An HTML message gets no plain text made from its markup; a plain one has its body copied to
    // PlainTextBody.
    const TVtMessage html = MakeVtMessage({.Subject = "News", .Body = "<p>Hi</p>", .HTML = true});
    EXPECT_EQ(html.PlainTextBody, "");
    EXPECT_EQ(html.GetPlainText(), "");
    const TVtMessage plain = MakeVtMessage({.Subject = "News", .Body = "Hi"});
    EXPECT_EQ(plain.PlainTextBody, "Hi");
    const TVtMessage simple = MakePlainVtMessage("News", "Hi", "utf-8", true);
    EXPECT_EQ(simple.GetPlainText(), "Hi");
    EXPECT_FALSE(simple.HTML);
    EXPECT_TRUE(simple.Urgent);
    EXPECT_EQ(simple.CharSet, "utf-8");
}

using MailServerSettings = ProgramTest;

namespace {

IniFile IniOf(const QByteArray& text)
{
    IniFile ini;
    ini.SetText(text);
    return ini;
}

}  // namespace

TEST_F(MailServerSettings, PopPasswordLeavesTheClearText)
{
    IniFile ini = IniOf("[Account]\nPOP_Name=pop.example.org\nPOP_Username=ann\nPOP_Password=secret\n");
    TPopSettings pop;
    EXPECT_TRUE(pop.Load(ini, "Account", "POP_"));
    EXPECT_EQ(pop.Host, "pop.example.org");
    EXPECT_EQ(pop.Password, "secret");
    // The text gives neither port nor SSL, so both take their defaults.
    EXPECT_EQ(pop.Port, 110);
    EXPECT_FALSE(pop.UseSSL);

    pop.Save(ini, "Account", "POP_");
    // Saving moves the password to the "X" key and deletes the old one, which would otherwise keep
    // "secret" readable in the file. Scrambling the same text twice gives the same result, so the
    // stored value can be compared directly.
    EXPECT_FALSE(ini.ValueExists("Account", "POP_Password"));
    EXPECT_EQ(ini.ReadString("Account", "POP_PasswordX"), ScrambleText("secret"));
    EXPECT_FALSE(ini.ToText().contains("secret"));

    // An emptied password stays empty: the clear text is gone and cannot come back.
    pop.Password.clear();
    pop.Save(ini, "Account", "POP_");
    TPopSettings reloaded;
    reloaded.Load(ini, "Account", "POP_");
    EXPECT_EQ(reloaded.Password, "");
    EXPECT_TRUE(TPopSettings::Equals(reloaded, pop));
}

TEST_F(MailServerSettings, PopSettingsCompareAndDefault)
{
    const TPopSettings a{.Host = "pop.example.org", .Username = "ann", .Password = "x", .UseSSL = true, .Port = 995};
    TPopSettings b = a;
    EXPECT_TRUE(TPopSettings::Equals(a, b));
    // Hosts are compared with their case here, unlike mail addresses.
    b.Host = "POP.example.org";
    EXPECT_FALSE(TPopSettings::Equals(a, b));
    EXPECT_TRUE(a.IsSet());
    b.Clear();
    EXPECT_TRUE(TPopSettings::Equals(b, DefaultPopSettings()));
    EXPECT_FALSE(b.IsSet());
    // A host alone is not enough: with port 0 the settings count as not set.
    EXPECT_FALSE((TPopSettings{.Host = "pop", .Port = 0}).IsSet());
}

TEST_F(MailServerSettings, SmtpSettingsRoundTripInWritingOrder)
{
    const TSmtpSettings written{.Host = " smtp.example.org ",
                                .Authentication = SmtpAuthentication::PopBeforeSmtp,
                                .Username = "ann",
                                .Password = "secret",
                                .UseSSL = true,
                                .Port = 465,
                                .TimeOut = 30,
                                .ThreadCount = 4,
                                .AuthPOP = {.Host = "pop.example.org", .Password = "pop secret", .Port = 995}};
    // The old clear-text passwords are there to be removed: neither key may appear in the section
    // list below.
    IniFile ini = IniOf("[Profile]\nSMTP_Password=old\nSMTP_AuthPOP_Password=old\n");
    written.Save(ini, "Profile", "SMTP_");
    // The list fixes the order of writing as well as the names. The nested POP settings use the
    // prefix "SMTP_AuthPOP_", and their empty user name is written too.
    EXPECT_EQ(
        ini.ReadSection("Profile"),
        QStringList({"SMTP_Host", "SMTP_Authentication", "SMTP_Username", "SMTP_PasswordX", "SMTP_UseSSL", "SMTP_Port",
                     "SMTP_TimeOut", "SMTP_ThreadCount", "SMTP_AuthPOP_Host", "SMTP_AuthPOP_Username",
                     "SMTP_AuthPOP_PasswordX", "SMTP_AuthPOP_UseSSL", "SMTP_AuthPOP_Port"}));
    // The spaces around the host are trimmed on the way to the file.
    EXPECT_EQ(ini.ReadString("Profile", "SMTP_Host"), "smtp.example.org");
    EXPECT_EQ(ini.ReadString("Profile", "SMTP_UseSSL"), "True");

    TSmtpSettings read;
    read.Load(ini, "Profile", "SMTP_");
    EXPECT_EQ(read.Host, "smtp.example.org");
    EXPECT_EQ(read.Authentication, SmtpAuthentication::PopBeforeSmtp);
    EXPECT_EQ(read.Password, "secret");
    EXPECT_EQ(read.Port, 465);
    EXPECT_EQ(read.TimeOut, 30);
    EXPECT_EQ(read.ThreadCount, 4);
    EXPECT_TRUE(read.UseSSL);
    EXPECT_TRUE(TPopSettings::Equals(read.AuthPOP, written.AuthPOP));
}

TEST_F(MailServerSettings, SmtpSettingsTakeOverOlderKeys)
{
    const struct {
        const char* servers;
        SmtpAuthentication expected;
    } cases[] = {
        {"SMTPLogon=True\nAuthenticateSMTPViaPOP=True\n", SmtpAuthentication::SmtpLogon},
        {"SMTPLogon=False\nAuthenticateSMTPViaPOP=Yes\n", SmtpAuthentication::PopBeforeSmtp},
        {"", SmtpAuthentication::None},
    };
    for (const auto& [servers, expected] : cases) {
        // "x" is no usable method, so the older flags in [Servers] decide, and SMTPLogon wins when
        // both are true. The user name comes from the older SMTP_ID key. The empty
        // SMTP_AuthPOP_Host still counts as a logon-server key of its own.
        const IniFile ini = IniOf(QByteArray("[Servers]\n") + servers +
                                  "[Profile]\nSMTP_Host=smtp.example.org\nSMTP_ID=ann\nSMTP_Authentication=x\n"
                                  "SMTP_AuthPOP_Host=\n");
        TSmtpSettings read;
        read.Load(ini, "Profile", "SMTP_");
        EXPECT_EQ(read.Authentication, expected) << servers;
        EXPECT_EQ(read.Username, "ann");
        EXPECT_EQ(read.TimeOut, 120);
        EXPECT_EQ(read.Port, 25);
    }

    // Without logon-server keys of its own, the server takes the one older files kept for all.
    const IniFile ini = IniOf("[Servers]\nAuthenticateSMTPViaPOP=True\nAuthenticatePopServerHost=pop.example.org\n"
                              "AuthenticatePopServerPort=995\n[Profile]\nSMTP_Authentication=0\n");
    TSmtpSettings read;
    read.Load(ini, "Profile", "SMTP_");
    EXPECT_EQ(read.AuthPOP.Host, "pop.example.org");
    EXPECT_EQ(read.AuthPOP.Port, 995);
    // A stored method of 0 does not stop the older flag from choosing PopBeforeSmtp.
    EXPECT_EQ(read.Authentication, SmtpAuthentication::PopBeforeSmtp);

    TSmtpSettings cleared = read;
    cleared.Clear();
    // Clear sets a time-out of 60, whereas Load gives 120 when the key is missing, as checked
    // above.
    EXPECT_EQ(cleared.TimeOut, 60);
    EXPECT_EQ(cleared.AuthPOP.Port, 110);
    EXPECT_EQ(MakeSmtpSettings({.Host = "smtp", .Authenticate = true}).Authentication, SmtpAuthentication::SmtpLogon);
    // Authenticate alone means SmtpLogon; the method passed here takes its place.
    const TSmtpSettings withPop =
        MakeSmtpSettingsWithPop({.Host = "smtp", .Authenticate = true}, SmtpAuthentication::PopBeforeSmtp,
                                MakePopSettings("pop", "ann", "x", true, 995));
    EXPECT_EQ(withPop.Authentication, SmtpAuthentication::PopBeforeSmtp);
    EXPECT_EQ(withPop.AuthPOP.Port, 995);
}

TEST_F(MailServerSettings, NamesTheSendingMethods)
{
    // Numbers 1 to 8 have names. The values just outside, 0 and 9, return the caller's fallback
    // text.
    const struct {
        int method;
        const char* name;
    } cases[] = {{1, "Default e-mail software"},
                 {2, "SMS"},
                 {3, "Outlook"},
                 {4, "SMTP"},
                 {5, "QVN's SMTP Server"},
                 {6, "Amazon SES"},
                 {7, "Amazon SMTP"},
                 {8, "Test Sender"},
                 {0, "?"},
                 {9, "?"}};
    for (const auto& [method, name] : cases)
        EXPECT_EQ(SendingMethodName(method, "?"), name) << method;
}
