#include "foundation/email_address.h"
#include "foundation/inline_picture_marker.h"
#include "tests/support/program_test.h"

TEST(EmailAddress, ExtractsTheBareAddress)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"  ann@example.org ", "ann@example.org"},
        {"Ann Lee <MailTo:ann@example.org>", "ann@example.org"},
        {"\"Lee, Ann\" <ann@example.org>", "ann@example.org"},
        {"mailto:ann@example.org", "ann@example.org"},
        {"[ann@example.org]", "ann@example.org"},
        {"Ann Lee [ann@example.org]", "ann@example.org"},
        // The brackets hold a name here, and the address stands before them.
        {"ann@example.org [Ann Lee]", "ann@example.org"},
        {"Ann <ann@example.org> [note]", "ann@example.org"},
        {"Ann Lee", "Ann Lee"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ExtractEmailAddress(QString(text)), expected) << text;
}

TEST(EmailAddress, ExtractsTheDisplayName)
{
    const struct {
        const char* text;
        const char* name;
        const char* nameOrAddress;
    } cases[] = {
        {"\"Ann Lee\" <ann@example.org>", "Ann Lee", "Ann Lee"},
        {"'Ann' [ann@example.org]", "Ann", "Ann"},
        {"ann@example.org", "", "ann@example.org"},
        {"Ann Lee", "Ann Lee", "Ann Lee"},
        {"ann@example.org [Ann Lee]", "", "ann@example.org"},
    };
    for (const auto& [text, name, nameOrAddress] : cases) {
        EXPECT_EQ(ExtractDisplayName(QString(text)), name) << text;
        EXPECT_EQ(ExtractDisplayNameOrAddress(QString(text)), nameOrAddress) << text;
    }
    EXPECT_EQ(CleanDisplayName(u"\"Ann Lee\""), "Ann Lee");
    EXPECT_EQ(CleanDisplayName(u"ann@example.org"), "");
}

TEST(EmailAddress, SplitsAddressAndName)
{
    const struct {
        const char* address;
        const char* name;
        bool normalise;
        const char* expectedAddress;
        const char* expectedName;
    } cases[] = {
        {"Ann Lee <ann@example.org>", "", false, "ann@example.org", "Ann Lee"},
        {"ann@example.org", "\"Ann Lee\"", false, "ann@example.org", "Ann Lee"},
        {"Ann <ann@example.org>", "bob@example.org", false, "ann@example.org", "Ann"},
        {"ann@example.org", "lee, ann", true, "ann@example.org", "Ann Lee"},
        {"ann@example.org", "lee, ann", false, "ann@example.org", "lee, ann"},
    };
    for (const auto& [address, name, normalise, expectedAddress, expectedName] : cases) {
        QString a = address;
        QString n = name;
        SplitAddressAndName(a, n, normalise);
        EXPECT_EQ(a, expectedAddress) << address << " / " << name;
        EXPECT_EQ(n, expectedName) << address << " / " << name;
    }
}

TEST(EmailAddress, LineBreaksCannotAddHeadersOrCommands)
{
    QString address = "ann@example.org\r\nDATA";
    QString name = QString("Ann\r\nX-Injected: yes\n") + QChar(0);
    SplitAddressAndName(address, name, false);
    EXPECT_EQ(address, "ann@example.org  DATA");
    EXPECT_EQ(name, "Ann  X-Injected: yes");
    EXPECT_EQ(FormatAddressWithName(u"ann@example.org\n", u"Ann\r\nBcc: x"), "Ann  Bcc: x <ann@example.org>");
    EXPECT_EQ(FormatAddressWithName(u"ann@example.org\r\nRSET", u""), "ann@example.org  RSET");
}

TEST(EmailAddress, FormatsAddressWithName)
{
    const struct {
        const char* address;
        const char* name;
        const char* expected;
    } cases[] = {
        {"", "Ann", ""},
        {" ann@example.org ", "", "ann@example.org"},
        {"ann@example.org", "ANN@example.org", "ann@example.org"},
        {"Ann <ann@example.org>", "Ann", "Ann <ann@example.org>"},
        {"ann@example.org", "Ann Lee", "Ann Lee <ann@example.org>"},
    };
    for (const auto& [address, name, expected] : cases)
        EXPECT_EQ(FormatAddressWithName(QString(address), QString(name)), expected) << address;
}

TEST(EmailAddress, TellsWhatLooksLikeAnAddress)
{
    for (const char* text : {"ann@example.org", "a@b.c"})
        EXPECT_TRUE(LooksLikeEmailAddress(QString(text))) << text;
    for (const char* text : {"ann lee@example.org", "@example.org", "ann.lee@", "ann@example", ".@x", ""})
        EXPECT_FALSE(LooksLikeEmailAddress(QString(text))) << text;
    EXPECT_TRUE(IsExchangeAddress(u"/o=Org/ou=Site/cn=Recipients/cn=ann"));
    EXPECT_FALSE(IsExchangeAddress(u"ann@example.org"));
}

TEST(EmailAddress, TakesDomainsApart)
{
    EXPECT_EQ(ExtractUserName(u"Ann <ann.lee@example.org>"), "ann.lee");
    EXPECT_EQ(ExtractUserName(u"ANN.LEE@example.org", true), "Ann.Lee");
    EXPECT_EQ(ExtractDomain(u"ann@mail.example.org"), "mail.example.org");
    EXPECT_EQ(ExtractDomain(u"ann@mail.example.org", false, true), "Mail");
    EXPECT_EQ(ExtractDomain(u"example.org"), "example.org");
    EXPECT_EQ(ExtractTopLevelDomain(u"ann@example.org"), "org");
    EXPECT_EQ(ExtractTopLevelDomain(u"localhost"), "localhost");
    EXPECT_EQ(ReplaceDomain(u"Ann <ann@old.example>", u"bob@new.example.org"), "ann@new.example.org");
    EXPECT_EQ(DomainWildcard(u"ann@example.org"), "*@Example.org");
    EXPECT_TRUE(IsDomainWildcard(u"  *@example.org"));
    EXPECT_FALSE(IsDomainWildcard(u"*@"));
    EXPECT_FALSE(IsDomainWildcard(u"a*@example.org"));

    const struct {
        const char* text;
        const char* expected;
    } tails[] = {
        {"ann@a.b.example.co.uk", "co.uk"},
        {"ann@www.abc.com", "abc.com"},
        {"ann@abc.com", "abc.com"},
        {"ann@longdomainname", "longdomainname"},
    };
    for (const auto& [text, expected] : tails)
        EXPECT_EQ(DomainTail(QString(text)), expected) << text;
}

TEST(EmailAddress, ComparesAndMatchesAddresses)
{
    EXPECT_TRUE(SameEmailAddress(u"Ann <ANN@example.org>", u"ann@EXAMPLE.org [Ann]"));
    EXPECT_FALSE(SameEmailAddress(u"", u""));
    EXPECT_FALSE(SameEmailAddress(u"ann@example.org", u"bob@example.org"));

    const QString list = "bob@example.net,*@Example.ORG";
    EXPECT_TRUE(AddressInCommaList(u" Bob <BOB@example.net> ", list));
    EXPECT_TRUE(AddressInCommaList(u"ann@example.org", list));
    EXPECT_FALSE(AddressInCommaList(u"ann@example.net", list));
    EXPECT_FALSE(AddressInCommaList(u"bob@example.net", u"ann@example.net, bob@example.net"));
    EXPECT_FALSE(AddressInCommaList(u"", list));
}

TEST(EmailAddress, ReadsANumberOrTheDefaultAsAByte)
{
    EXPECT_EQ(StrToIntOrDefault(u"-42", 7), -42);
    EXPECT_EQ(StrToIntOrDefault(u"x", 7), 7);
    EXPECT_EQ(StrToIntOrDefault(u"", 300), 44);
    EXPECT_EQ(StrToIntOrDefault(u"", -1), 255);
}

TEST(InlinePictureMarker, MakesAndReadsMarkers)
{
    EXPECT_EQ(MakeCidMarker("logo.png", false, u"id1"), "logo.png");
    EXPECT_EQ(MakeCidMarker("logo.png", true, u"<id1@example.org>"), "CID//id1@example.org///logo.png");
    EXPECT_EQ(MakeCidMarker("logo.png", true, u""), "CID//logo.png");

    const struct {
        const char* text;
        const char* fileName;
        bool isMarker;
        const char* contentId;
    } cases[] = {
        {" pictures/logo.png ", "pictures/logo.png", false, ""},
        {"CID//id1@example.org///pictures/logo.png", "pictures/logo.png", true, "id1@example.org"},
        {"CID//logo.png", "logo.png", true, ""},
        {"cid//logo.png", "cid//logo.png", false, ""},
    };
    for (const auto& [text, fileName, isMarker, contentId] : cases) {
        const CidMarker marker = ParseCidMarker(QString(text));
        EXPECT_EQ(marker.FileName, fileName) << text;
        EXPECT_EQ(marker.IsMarker, isMarker) << text;
        EXPECT_EQ(marker.ContentId, contentId) << text;
        EXPECT_EQ(HasCidMarker(QString(text)), isMarker) << text;
    }
}

TEST(InlinePictureMarker, NoCharacterOfAContentIdMovesWhereTheMarkerPoints)
{
    // A sender's content id may hold the separator, slashes and escapes of its own; each comes back as it was, and
    // the file stays the file.
    for (const char* contentId : {"../../../../etc///x@y", "a/b@c", "x//@y/", "100%2F@z", "%", "///"}) {
        const QString marker = MakeCidMarker("/tmp/in/pic.png", true, QString("<%1>").arg(contentId));
        EXPECT_FALSE(marker.mid(5).section("///", 0, 0).contains('/')) << marker.toStdString();
        const CidMarker read = ParseCidMarker(marker);
        EXPECT_EQ(read.FileName, "/tmp/in/pic.png") << contentId;
        EXPECT_EQ(read.ContentId, contentId);
    }
    // Markers written before read as they always did.
    EXPECT_EQ(ParseCidMarker(u"CID//a/b@c///pics/x.png").ContentId, "a/b@c");
    EXPECT_EQ(ParseCidMarker(u"CID//a/b@c///pics/x.png").FileName, "pics/x.png");
}
