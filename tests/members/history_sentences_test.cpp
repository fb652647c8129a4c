/*
 * Checks, word for word, the sentence that GetHistoryDescription builds from a history row's code,
 * detail text, detail number and address. The fixture stores two groups, one mailing and one
 * command name, because sentences look up names by number. Each table of cases goes through Check,
 * which asks for a sentence twice, with the address and without it. The detail text and number
 * change their meaning from code to code, so a case can only be read together with its code.
 */
#include "foundation/mail_processing_options.h"
#include "members/history_sentences.h"
#include "tests/support/list_test.h"
#include "tests/support/test_member_host.h"

namespace {

class HistorySentences : public ListTest {
protected:
    // The rows get explicit Index values because the cases refer to groups and mailings by number
    // and expect their names. Changing an index or a name here changes the expected sentences in
    // most of the tests below.
    HistorySentences()
    {
        // Groups 1 and 2 and mailing 12 of the list; the remote commands' keywords are the program's.
        dm.DBQV.Execute(R"(INSERT INTO "qvn_grps" ("Index","Group") VALUES (1,'News'),(2,'Sales'))");
        dm.DBQV.Execute(R"(INSERT INTO "qvn_sent" ("Index","Subject") VALUES (12,'Spring sale'))");
        // The rows went in through SQL, past the table objects, so both tables are refreshed
        // before any sentence is built.
        dm.tblGroups.Refresh();
        dm.tblSendLog.Refresh();
        // Only command 3 has a name, SUBSCRIBE; other numbers give an empty string. The remote
        // command cases therefore use 3 as their detail number.
        TestMemberHost::Use().CommandName = [](int command) {
            return command == 3 ? QStringLiteral("SUBSCRIBE") : QString();
        };
        // This is the 2 in "increased by 2 to 4". One test sets the ratio to 0, and the next
        // fixture puts it back here.
        Instance<TBounceOptions>().HardBounceRatio = 2;
    }

    // Shorthand for single checks outside the tables. It takes the detail number before the flag,
    // the other way round from GetHistoryDescription, so that the flag can be left out.
    static QString Sentence(int code, const QString& detail = {}, int detailId = 0, bool includeAddress = true)
    {
        // The address has spaces around it and mixed case. The expected sentences show that the
        // spaces are trimmed and the case is kept.
        return GetHistoryDescription(MakeSmtpAddress(" Ann@Example.org "), code, detail, includeAddress, detailId);
    }
};

struct Case {
    int code;
    // The text as the row stores it. Depending on the code it is a group name, a subject, an error
    // text, a number in text form or two parts joined by a tilde.
    const char* detail;
    // Depending on the code this is a group, a mailing, a member, a remote command, a count or a
    // number of days. 0 often means that there is none.
    int detailId;
    const char* withAddress;
    const char* withoutAddress;  ///< Null where the sentence is the same.
};

// Takes a pointer range so that tables of different lengths can share it. It uses EXPECT rather
// than ASSERT, so one wrong sentence does not hide the rest of the table.
void Check(const Case* begin, const Case* end)
{
    for (const Case* c = begin; c != end; ++c) {
        // Builds the sentence for the current row. Both calls below differ only in the flag, so a
        // difference between the results comes from the address alone.
        const auto sentence = [&](bool include) {
            return GetHistoryDescription(MakeSmtpAddress(" Ann@Example.org "), c->code, c->detail, include,
                                         c->detailId);
        };
        // A failure inside the loop would point only to this line, so the message carries the
        // code, detail and number that identify the row.
        EXPECT_EQ(sentence(true), c->withAddress) << c->code << " " << c->detail << " " << c->detailId;
        // A null second sentence is a check of its own: the flag must then change nothing, either
        // because the sentence names no address or because it keeps the address even when asked to
        // leave it out.
        EXPECT_EQ(sentence(false), c->withoutAddress ? c->withoutAddress : c->withAddress)
            << c->code << " " << c->detail << " " << c->detailId << " (without the address)";
    }
}

// For 1001, 1005, 1007 and 1008 the number is a group. Group 9 is not stored, so the sentence for
// 1001 speaks of the mailing list instead. Code 14012 reads exactly like 1009: the address and a
// colon before the note, or the note alone.
TEST_F(HistorySentences, AdministratorRows)
{
    // For 1000 the number counts groups. One named group is quoted; an empty detail gives "1
    // groups", and two names are replaced by "2 groups". For 1003 a detail with " to " in it
    // already holds both addresses and is used whole, while a single address is taken as the new
    // one and paired with the row's own. For 1004 the number 1 drops the address even when the
    // caller asks for it.
    const Case cases[] = {
        {1000, "News", 1, "Administrator changed the membership for Ann@Example.org to \"News\"",
         "Administrator changed the membership to \"News\""},
        {1000, "", 1, "Administrator changed the membership for Ann@Example.org to 1 groups",
         "Administrator changed the membership to 1 groups"},
        {1000, "News,Sales", 2, "Administrator changed the membership for Ann@Example.org to 2 groups",
         "Administrator changed the membership to 2 groups"},
        {1001, "", 1, "Ann@Example.org deleted from the group, News, by the Administrator",
         "Member deleted from the group, News, by the Administrator"},
        {1001, "", 9, "Ann@Example.org deleted from the mailing list by the Administrator",
         "Member deleted from the mailing list by the Administrator"},
        {1002, "", 0, "Admin modified the member's address details for Ann@Example.org",
         "Admin modified the member's address details"},
        {1003, "old@x.org to new@x.org", 0, "Admin updated member address old@x.org to new@x.org", nullptr},
        {1003, "new@x.org", 0, "Admin changed address from Ann@Example.org to new@x.org", nullptr},
        {1004, "Called back", 0, "Added History for Ann@Example.org: Called back", "Called back"},
        {1004, "Called back", 1, "Called back", nullptr},
        {1005, "", 2, "Administrator moved Ann@Example.org to the group, Sales",
         "Administrator moved member to the group, Sales"},
        {1006, "news", 3, "Remote command \"SUBSCRIBE news\" performed for Ann@Example.org", nullptr},
        {1006, "", 3, "Remote command \"SUBSCRIBE\" performed for Ann@Example.org", nullptr},
        {1006, "all_groups", 3, "Remote command \"SUBSCRIBE All Groups\" performed for Ann@Example.org", nullptr},
        {1007, "", 1, "The group, News, was deleted", nullptr},
        {1008, "", 2, "The group, Sales, was created", nullptr},
        {1009, "Met at the fair", 0, "Ann@Example.org: Met at the fair", "Met at the fair"},
        {14012, "Met at the fair", 0, "Ann@Example.org: Met at the fair", "Met at the fair"},
        {1010, "ann@other.org", 0, "Admin merged details of Ann@Example.org with ann@other.org", nullptr},
    };
    // The 1006 cases put the command's name before the detail: an empty detail leaves no space
    // behind SUBSCRIBE, and "all_groups" is shown as "All Groups".
    Check(std::begin(cases), std::end(cases));
}

// The suffix about the undeliverable count has two forms. The permanent failures, 1999 and 2008,
// name the step as well, "increased by 2 to 4", while the temporary ones, 2000 and 2007, give only
// the new count, "increased to 3". The step comes from HardBounceRatio.
TEST_F(HistorySentences, UndeliverableRowsAndTheirCountSuffixes)
{
    // For 1999 with "550 unknown" and 4, the detail follows a colon and the suffix comes last.
    // With a count of 1 the same code has no suffix. In 2003 the number is how many messages came
    // back, but in 2004 it is the group that the member was removed from, so 1 reads as News. 2006
    // shows that the colon goes away together with an empty detail.
    const Case cases[] = {
        {1999, "", 1, "Message to Ann@Example.org was returned due to permanent delivery failure",
         "Message was returned due to permanent delivery failure"},
        {1999, "550 unknown", 4,
         "Message to Ann@Example.org was returned due to permanent delivery failure: 550 unknown (Undeliverable "
         "Count increased by 2 to 4)",
         "Message was returned due to permanent delivery failure: 550 unknown (Undeliverable Count increased by 2 to "
         "4)"},
        {2000, "", 1, "Message to Ann@Example.org was returned due to delivery failure",
         "Message was returned due to delivery failure"},
        {2000, "full", 3,
         "Message to Ann@Example.org was returned due to delivery failure: full (Undeliverable Count increased to 3)",
         "Message was returned due to delivery failure: full (Undeliverable Count increased to 3)"},
        {2001, "", 0, "Ann@Example.org not found while processing undeliverable message", nullptr},
        {2002, "", 0,
         "Undeliverable Message Count not increased for Ann@Example.org because the count has already been recently "
         "adjusted for this member",
         "Undeliverable Message Count not increased because the count has already been recently adjusted for this "
         "member"},
        {2003, "", 5,
         "Ann@Example.org was removed from the mailing list because 5 messages have been returned as undeliverable",
         "Member was removed from the mailing list because 5 messages have been returned as undeliverable"},
        {2004, "", 1,
         "Ann@Example.org removed from the group, News, because too many emails have been returned as undeliverable",
         "Member removed from the group, News, because too many emails have been returned as undeliverable"},
        {2005, "", 0, "Ann@Example.org was successfully validated", "Member was successfully validated"},
        {2006, "no MX", 0, "Ann@Example.org failed validation: no MX", "Member failed validation: no MX"},
        {2006, "", 0, "Ann@Example.org failed validation", "Member failed validation"},
        {2007, "", 3,
         "Admin marked address, Ann@Example.org, as temporarily undeliverable (Undeliverable Count "
         "increased to 3)",
         "Admin marked address as temporarily undeliverable (Undeliverable Count increased to 3)"},
        {2008, "", 3,
         "Admin marked address, Ann@Example.org, as permanently undeliverable (Undeliverable Count increased by 2 to "
         "3)",
         "Admin marked address as permanently undeliverable (Undeliverable Count increased by 2 to 3)"},
        {2009, "", 0, "Admin removed address, Ann@Example.org, that is permanently undeliverable",
         "Admin removed address that is permanently undeliverable"},
    };
    // The table has to run before the ratio is changed below, because its sentences contain the
    // step of 2.
    Check(std::begin(cases), std::end(cases));

    // A ratio of 0 removes the whole suffix, even with a count of 4 that showed it in the table
    // above.
    Instance<TBounceOptions>().HardBounceRatio = 0;
    EXPECT_EQ(Sentence(1999, "", 4), "Message to Ann@Example.org was returned due to permanent delivery failure");
}

// Codes from 3002 to 3009, and 3011, keep the address even when asked to leave it out, since the
// sentence is about who received or wrote the message. 3000, 3001 and 3010 can do without it and
// lose the words that lead up to it as well.
TEST_F(HistorySentences, AutomatedMessageAndDatabaseRows)
{
    // An empty detail has its own wording for several codes: all groups for 3000, the mailing list
    // for 3002 and the default reminder for 3011. "ALL GROUPS" reads like empty for 3000, and
    // "all" names no group for 3001. In 4002 the number is the ID of a member who no longer
    // exists, so it is printed as UID15007 and the address is not used.
    const Case cases[] = {
        {3000, "", 0, "Information on all groups was sent to Ann@Example.org", "Information on all groups was sent"},
        {3000, "ALL GROUPS", 0, "Information on all groups was sent to Ann@Example.org",
         "Information on all groups was sent"},
        {3000, "News", 0, "Information on the group, News, was sent to Ann@Example.org",
         "Information on the group, News, was sent"},
        {3001, "all", 0, "Membership information was sent to Ann@Example.org", "Membership information was sent"},
        {3001, "News", 0, "Membership information for the group, News, was sent to Ann@Example.org",
         "Membership information for the group, News, was sent"},
        {3002, "", 0, "The mailing list was exported and emailed to Ann@Example.org", nullptr},
        {3002, "News", 0, "The group, News, was exported and emailed to Ann@Example.org", nullptr},
        {3003, "News", 0, "A Welcome message for News was sent to Ann@Example.org", nullptr},
        {3004, "News", 0, "A Subscribe Acknowledgement message for News was sent to Ann@Example.org", nullptr},
        {3005, "", 0, "An Address Update Acknowledgement message was sent to Ann@Example.org", nullptr},
        {3006, "", 0, "A message was sent to Ann@Example.org confirming that Vacation mode has been enabled", nullptr},
        {3007, "", 0, "A message was sent to Ann@Example.org confirming that Vacation mode has been disabled", nullptr},
        {3008, "", 0, "An automated birthday greeting message was sent to Ann@Example.org", nullptr},
        {3009, "", 0, "An automated message was sent in response to a message from Ann@Example.org", nullptr},
        {3010, "Follow-up", 0, "Sent Scheduled messages to Ann@Example.org for task \"Follow-up\"",
         "Sent Scheduled messages for task \"Follow-up\""},
        {3011, "News", 0, "A reminder message for News was sent to Ann@Example.org", nullptr},
        {3011, "", 0, "The default reminder message was sent to Ann@Example.org", nullptr},
        {4000, "", 0, "Mailing list was created", nullptr},
        {4001, "", 0, "Ann@Example.org imported from legacy database", "Member imported from legacy database"},
        {4002, "", 15007, "Removed reference to non-existent member (UID15007) from database", nullptr},
    };
    Check(std::begin(cases), std::end(cases));
}

// In the rows for messages that were not forwarded, the detail holds the group before the tilde
// and the subject after it: "Nws~Hello" gives the group Nws and the subject Hello. Nothing before
// the tilde reads as All Groups. Without a tilde the text is not taken as the subject, so 5005
// with "News" shows an empty one.
TEST_F(HistorySentences, MemberSendingRowsSplitTheDetailAtItsTilde)
{
    // The subject "A 100% %s offer" must come through unchanged, so text from a row may not be
    // treated as a format string. In 5004 the number counts recipients and gets a thousands
    // separator, 1,234. In 5008 the part before the tilde is the sender, and the group comes from
    // the number instead, where 2 is Sales. 5001, 5005 and 5009 do not mention the group, although
    // the detail holds one.
    const Case cases[] = {
        {5000, "Nws~Hello", 0,
         "Message from Ann@Example.org, \"Hello\", was not forwarded because the group, Nws, was invalid",
         "Message, \"Hello\", was not forwarded because the group, Nws, was invalid"},
        {5002, "~Hello", 0,
         "Message from Ann@Example.org, \"Hello\", was not forwarded because the group, All Groups, does not allow "
         "sending",
         "Message, \"Hello\", was not forwarded because the group, All Groups, does not allow sending"},
        {5003, "News~A 100% %s offer", 0,
         "Message from Ann@Example.org, \"A 100% %s offer\", was not forwarded because there were no recipients in "
         "the specified group, News",
         "Message, \"A 100% %s offer\", was not forwarded because there were no recipients in the specified group, "
         "News"},
        {5001, "News~Hello", 0,
         "Message from Ann@Example.org, \"Hello\", was not forwarded because the moderator "
         "blocked it",
         "Message, \"Hello\", was not forwarded because the moderator blocked it"},
        {5005, "News", 0,
         "Message from Ann@Example.org, \"\", was not forwarded because the sender does not have sending rights",
         "Message, \"\", was not forwarded because the sender does not have sending rights"},
        {5009, "News~Hello", 0,
         "Message from Ann@Example.org, \"Hello\", was not forwarded because a destination group was not specified",
         "Message, \"Hello\", was not forwarded because a destination group was not specified"},
        {5004, "News~Hello", 1234,
         "Message from Ann@Example.org, \"Hello\", was forwarded to 1,234 members of the group, News",
         "Message, \"Hello\", was forwarded to 1,234 members of the group, News"},
        {5008, "Ann@Example.org~Hello", 2, "Message from Ann@Example.org, \"Hello\", was forwarded to the group, Sales",
         "Message, \"Hello\", was forwarded to the group, Sales"},
        {5006, "", 12, "Ann@Example.org sent message to mailing list: Spring sale",
         "Member sent message to mailing list: Spring sale"},
        {5006, "", 0, "Ann@Example.org sent message to mailing list", "Member sent message to mailing list"},
        {5007, "", 12, "Member's message sent to Ann@Example.org: Spring sale",
         "Member's message sent to member: Spring sale"},
        {5007, "", 99, "Member's message sent to Ann@Example.org", "Member's message sent to member"},
    };
    // For 5006 and 5007 the number is a mailing. Both 0 and the unknown 99 drop the subject
    // together with its colon.
    Check(std::begin(cases), std::end(cases));
}

// Most of these codes take the mailing from the number, so 12 adds ": Spring sale" and 0 ends the
// sentence before the colon. Others use the number differently: 6003 counts delayed messages, 6006
// to 6008 count recipients, 6009 and 6011 name a group, and 6024 gives days.
TEST_F(HistorySentences, MessageSendingRows)
{
    // An empty detail reads as "Unexpected error" for 6001 but is simply left out for 6002.
    // Whether a leading count is split off depends on the number: "1200~Hello %FirstName%, news"
    // with 0 gives 1,200 recipients and the rest as the subject, while "3~Sale" with 7 keeps its
    // tilde and reports 7. The merge field in that subject stays as written.
    const Case cases[] = {
        {6000, "News", 12, "Message sent to Members of News: Spring sale", nullptr},
        {6000, "News", 0, "Message sent to Members of News", nullptr},
        {6001, "timeout", 0, "Error sending automated message to Ann@Example.org: timeout",
         "Error sending automated message: timeout"},
        {6001, "", 0, "Error sending automated message to Ann@Example.org: Unexpected error",
         "Error sending automated message: Unexpected error"},
        {6002, "Welcome", 0, "Automated message delivered to Ann@Example.org: Welcome",
         "Automated message delivered: Welcome"},
        {6002, "", 0, "Automated message delivered to Ann@Example.org", "Automated message delivered"},
        {6003, "", 4, "Scheduled delivery of 4 delayed messages to Ann@Example.org",
         "Scheduled delivery of 4 delayed messages"},
        {6004, "", 0, "Automated message to Ann@Example.org could not be sent because the e-mail address is invalid",
         nullptr},
        {6005, "", 12, "Message sent to Ann@Example.org: Spring sale", "Message sent to member: Spring sale"},
        {6005, "", 0, "Message sent to Ann@Example.org", "Message sent to member"},
        {6006, "Sale", 2000, "The message, \"Sale\" failed delivery to all 2,000 recipients", nullptr},
        {6007, "Sale", 1500, "The message, \"Sale\" was sent to 1,500 recipients (with some failures)", nullptr},
        {6008, "Sale", 10, "The message, \"Sale\" was sent successfully to all 10 recipients", nullptr},
        // Rows written before the count had a field of its own; a count in its field leaves the subject whole.
        {6008, "1200~Hello %FirstName%, news", 0,
         "The message, \"Hello %FirstName%, news\" was sent successfully to all 1,200 recipients", nullptr},
        {6007, "21~Spring", 0, "The message, \"Spring\" was sent to 21 recipients (with some failures)", nullptr},
        {6006, "3~Sale", 7, "The message, \"3~Sale\" failed delivery to all 7 recipients", nullptr},
        {6009, "Welcome", 1,
         "Delivery of the automated task, \"Welcome\", was cancelled because Ann@Example.org no longer exists in the "
         "group, News",
         "Delivery of the automated task, \"Welcome\", was cancelled because member no longer exists in the group, "
         "News"},
        {6010, "Welcome", 0,
         "Delivery of the automated task, \"Welcome\", was cancelled because Ann@Example.org no longer exists in the "
         "mailing list",
         "Delivery of the automated task, \"Welcome\", was cancelled because member no longer exists in the mailing "
         "list"},
        {6011, "Welcome", 2,
         "Delivery of the automated task, \"Welcome\", was cancelled because Ann@Example.org joined a group blocked "
         "by a rule: Sales",
         "Delivery of the automated task, \"Welcome\", was cancelled because member joined a group blocked by a "
         "rule: Sales"},
        {6012, "Bought", 0,
         "Delivery of an automated task for Ann@Example.org was cancelled because a termination rule was "
         "encountered: Bought",
         "Delivery of an automated task was cancelled because a termination rule was encountered: Bought"},
        {6013, "News", 12, "SMS sent to members of News: Spring sale", nullptr},
        {6013, "News", 0, "SMS sent to members of News", nullptr},
        {6014, "", 12, "SMS sent to Ann@Example.org: Spring sale", "SMS sent to member: Spring sale"},
        {6014, "", 0, "SMS sent to Ann@Example.org", "SMS sent to member"},
        {6015, "News", 12, "Message sent to News had no recipients: Spring sale", nullptr},
        {6015, "News", 0, "Message sent to News had no recipients", nullptr},
        {6016, "News", 0, "Letters printed for members of News", nullptr},
        {6017, "", 12, "Letter printed for Ann@Example.org: Spring sale", "Letter printed for member: Spring sale"},
        {6017, "", 0, "Letter printed for Ann@Example.org", "Letter printed for member"},
        {6018, "News", 0, "Labels printed for members of News", nullptr},
        {6019, "", 0, "Label printed for Ann@Example.org", "Label printed for member"},
        // The group rows keep the group in DetailID and the send-log row in Detail.
        {6020, "12", 1, "Message sent to Members of News: Spring sale", nullptr},
        {6020, "x", 1, "Message sent to Members of News", nullptr},
        {6021, "12", 2, "SMS sent to members of Sales: Spring sale", nullptr},
        {6021, "", 2, "SMS sent to members of Sales", nullptr},
        {6022, "12", 1, "Letters printed for members of News", nullptr},
        {6023, "12", 2, "Labels printed for members of Sales", nullptr},
        {6024, "", 30,
         "Delivery of an automated task for Ann@Example.org was cancelled because member activity was detected in "
         "the last 30 days",
         "Delivery of an automated task was cancelled because member activity was detected in the last 30 days"},
    };
    // In the cases from 6020 to 6023 the mailing's ID is text. "x" is not a number and the subject
    // is left out, as with an empty detail. The sentences for letters and labels, 6022 and 6023,
    // do not show the subject even for "12".
    Check(std::begin(cases), std::end(cases));
}

// The response codes find the mailing in different places. 8003 takes it from the number, or shows
// the detail when the number is 0. 8004 needs the number for the group and therefore reads the
// mailing from the detail, so "12" with 1 gives Spring sale and News. 8005 has no group to name
// and also reads the detail.
TEST_F(HistorySentences, OptInTrackingAndSubscribeRows)
{
    // For 8000 the five characters of "Sale!" are not shown and the sentence says "message we
    // sent", while the six of "Sales!" appear as the subject. For 9000 the detail is the malformed
    // address and the row's own address is the corrected one. 9006 reads a group of -1 as the
    // mailing list. An empty detail in 9002 becomes All Groups. The domain "org" in 9015 is taken
    // from the row's address, not from the detail.
    const Case cases[] = {
        {7000, "News", 0, "Subscribe confirmation sent to Ann@Example.org for joining the group, News",
         "Subscribe confirmation sent for joining the group, News"},
        {7001, "News", 0, "Unsubscribe confirmation sent to Ann@Example.org for removal from the group, News",
         "Unsubscribe confirmation sent for removal from the group, News"},
        {8000, "Sale!", 0, "Ann@Example.org read message we sent", "Member read message we sent"},
        {8000, "Sales!", 0, "Ann@Example.org read message of the subject: Sales!",
         "Member read message of the subject: Sales!"},
        {8001, "Sale", 0, "Ann@Example.org who read message, \"Sale\", does not exist in the mailing list",
         "Member who read message, \"Sale\", does not exist in the mailing list"},
        {8002, "Sale", 0,
         "Read receipt was not processed for Ann@Example.org reading the message, \"Sale\", because a read receipt "
         "has already been recently processed",
         "Read receipt was not processed for member reading the message, \"Sale\", because a read receipt has "
         "already been recently processed"},
        {8003, "", 12, "Response received from Ann@Example.org to message, Spring sale",
         "Response received from member to message, Spring sale"},
        {8003, "by phone", 0, "Response received from Ann@Example.org to message we sent: by phone",
         "Response received from member to message we sent: by phone"},
        {8004, "12", 1, "Ann@Example.org joined group, News, in response to message we sent: Spring sale",
         "Member joined group, News, in response to message we sent: Spring sale"},
        {8004, "", 1, "Ann@Example.org joined group, News, in response to message we sent",
         "Member joined group, News, in response to message we sent"},
        {8005, "12", 0, "Ann@Example.org joined a group in response to message we sent: Spring sale",
         "Member joined a group in response to message we sent: Spring sale"},
        {8005, "", 0, "Ann@Example.org joined a group in response to message we sent",
         "Member joined a group in response to message we sent"},
        {9000, "ann@example,org", 0,
         "Automatically fixed the malformatted address \"ann@example,org\" to \"Ann@Example.org\"", nullptr},
        {9001, "", 1, "Ann@Example.org subscribed to the group, News", "Member subscribed to the group, News"},
        {9006, "", -1, "Ann@Example.org attempted to subscribe to the mailing list again",
         "Member attempted to subscribe to the mailing list again"},
        {9006, "", 2, "Ann@Example.org attempted to subscribe to the group, Sales, again",
         "Member attempted to subscribe to the group, Sales, again"},
        {9007, "News", 0, "Subscription of Ann@Example.org failed because the user already exists in the group, News",
         nullptr},
        {9013, "", 0, "Ann@Example.org subscribed to All Groups", nullptr},
        {9016, "", 0, "Subscription of Ann@Example.org failed because the user did not specify a group to join",
         nullptr},
        {9002, "", 0, "Subscription of Ann@Example.org to All Groups failed because user belongs to a blocked country",
         nullptr},
        {9003, "News", 0, "Subscription of Ann@Example.org to News failed because the user's domain has been blocked",
         nullptr},
        {9004, "News", 0, "Subscription of Ann@Example.org to News failed because the email address has been blocked",
         nullptr},
        {9005, "News", 0,
         "Subscription of Ann@Example.org to News failed because the email address contains text blocked by your "
         "exception rules",
         nullptr},
        {9008, "News", 0, "Subscription of Ann@Example.org to News failed because the email address is invalid",
         nullptr},
        {9009, "News", 0, "Subscription of Ann@Example.org to News failed because the specified group is invalid",
         nullptr},
        {9010, "News", 0, "Subscription of Ann@Example.org to News failed because the specified group is locked",
         nullptr},
        {9011, "News", 0, "Subscription of Ann@Example.org to News failed because the Administrator blocked the action",
         nullptr},
        {9012, "News", 0,
         "Subscription of Ann@Example.org to News failed because the address exists in the Unsubscribers list",
         nullptr},
        {9014, "News", 0,
         "Subscription of Ann@Example.org to News failed because the address exists in the Undeliverable list",
         nullptr},
        {9015, "News", 0,
         "Subscription of Ann@Example.org to News failed because the address has an invalid Top-Level Domain, org",
         nullptr},
        {9017, "News", 0,
         "Subscription of Ann@Example.org to News failed because the user already exists in the mailing list", nullptr},
    };
    // The failed subscriptions, such as 9003 and 9017, name the address under either setting of
    // the flag, which is why their second sentence is null. The successful 9001 gives way to
    // "Member", but 9013 does not.
    Check(std::begin(cases), std::end(cases));
}

// Two pairs of codes share their sentences: 10500 reads like 10006 and 10501 like 10007. For 11002
// the number is the group and 0 means all groups, whereas 11008 takes the group from the detail,
// where "All_Groups" has that meaning.
TEST_F(HistorySentences, UpdateUnsubscribeAndVacationRows)
{
    const Case cases[] = {
        {10000, "new@x.org", 0,
         "Update of the email address Ann@Example.org to new@x.org failed because the address was not found in the "
         "mailing list",
         nullptr},
        {10001, "new.org", 1200, "1,200 addresses were updated from the domain Ann@Example.org to new.org", nullptr},
        {10002, "a@x.org to b@x.org", 0, "Member address updated a@x.org to b@x.org", nullptr},
        {10002, "b@x.org", 0, "Member changed address from Ann@Example.org to b@x.org", nullptr},
        {10003, "b@@x", 0,
         "Update of the email address Ann@Example.org to b@@x failed because the new address is invalid", nullptr},
        {10004, "b@x.org", 0, "The email address Ann@Example.org was updated to b@x.org", nullptr},
        {10005, "x.org To y.org", 0,
         "Error updating addresses of the domain x.org To y.org because no addresses of the domain were found",
         nullptr},
        {10005, "y.org", 0,
         "Update of the domain Ann@Example.org to y.org failed because no addresses of the specified domain were "
         "found",
         nullptr},
        {10006, "", 0, "Ann@Example.org updated their contact details", "Member updated their contact details"},
        {10500, "", 0, "Ann@Example.org updated their contact details", "Member updated their contact details"},
        {10007, "News", 0, "Ann@Example.org changed their group membership to News",
         "Member changed their group membership to News"},
        {10501, "News", 0, "Ann@Example.org changed their group membership to News",
         "Member changed their group membership to News"},
        {11001, "", 0, "Removed Ann@Example.org without group membership from the mailing list",
         "Removed member without group membership from the mailing list"},
        {11002, "", 1, "Ann@Example.org unsubscribed from the group, News", "Member unsubscribed from the group, News"},
        {11002, "", 0, "Ann@Example.org unsubscribed from all groups", "Member unsubscribed from all groups"},
        {11003, "News", 0,
         "Unsubscribe of Ann@Example.org from News failed because the member does not exist in the group", nullptr},
        {11004, "", 0, "Unsubscribe of Ann@Example.org failed because the member does not exist in the mailing list",
         nullptr},
        {11005, "", 1, "1 member of the domain, Ann@Example.org, was unsubscribed from All Groups", nullptr},
        {11005, "News", 2500, "2,500 members of the domain, Ann@Example.org, were unsubscribed from News", nullptr},
        {11006, "News", 0,
         "Unsubscribe of members of the domain, Ann@Example.org, from News failed because no members were found of "
         "the specified domain",
         nullptr},
        {11007, "Nws", 0, "Unsubscribe of Ann@Example.org from Nws failed because the specified group is invalid",
         nullptr},
        {11008, "All_Groups", 0, "Ann@Example.org unsubscribed from all groups", "Member unsubscribed from all groups"},
        {11008, "News", 0, "Ann@Example.org unsubscribed from the group, News",
         "Member unsubscribed from the group, News"},
        {11009, "", 0,
         "Unsubscribe of Ann@Example.org failed because a group from which to unsubscribe was not specified", nullptr},
        {12000, "", 0, "Ann@Example.org disabled vacation mode (message delivery will be recommenced)",
         "Member disabled vacation mode (message delivery will be recommenced)"},
        {12001, "", 0, "Ann@Example.org enabled vacation mode (message delivery will be disabled)",
         "Member enabled vacation mode (message delivery will be disabled)"},
        {12002, "", 0,
         "Enabling of vacation mode by Ann@Example.org failed because the member could not be found in the mailing "
         "list",
         nullptr},
        {12003, "", 14,
         "Automatically disabled vacation mode for Ann@Example.org who has been on vacation for 14 days (message "
         "delivery will be recommenced)",
         "Automatically disabled vacation mode for Member who has been on vacation for 14 days (message delivery "
         "will be recommenced)"},
    };
    // In 12003 the number is the days of vacation. Its sentence without the address puts a capital
    // "Member" in the middle, so the replacement word is not fitted to its position there.
    Check(std::begin(cases), std::end(cases));
}

TEST_F(HistorySentences, SynchronizationAndCustomerRows)
{
    // For 13000 the number counts the contacts affected, written as 1,500, and the detail follows
    // in brackets. A count of 0 has its own ending, "No contacts were updated", which differs from
    // the "in sync" of 13001. In the failure rows, 13009 to 13015, the detail is the reason and
    // follows a colon. The contact rows from 14000 add a colon only when there is a detail, as
    // 14000 and 14001 show.
    const Case cases[] = {
        {13000, "3 added", 1500,
         "Synchronization of your mailing list with Outlook Contacts completed: 1,500 contacts were affected (3 "
         "added)",
         nullptr},
        {13000, "", 0, "Synchronization of your mailing list with Outlook Contacts completed: No contacts were updated",
         nullptr},
        {13001, "", 0,
         "Synchronization of your mailing list with Outlook Contacts completed: All contacts were found to be in "
         "sync",
         nullptr},
        {13002, "busy", 0, "Synchronization of your mailing list with Outlook Contacts failed with the error: busy",
         nullptr},
        {13003, "", 0, "Outlook Contact, Ann@Example.org, added to your mailing list",
         "Outlook Contact added to your mailing list"},
        {13004, "", 0, "Ann@Example.org was synchronized with Outlook Contact",
         "Member was synchronized with Outlook Contact"},
        {13005, "", 0, "Ann@Example.org was deleted when synchronizing with Outlook Contacts",
         "Member was deleted when synchronizing with Outlook Contacts"},
        {13006, "", 0, "Ann@Example.org was added to Outlook Contacts", "Member was added to Outlook Contacts"},
        {13007, "", 0, "Outlook Contact was synchronized with Ann@Example.org",
         "Outlook Contact was synchronized with Member"},
        {13008, "", 0, "Outlook Contact, Ann@Example.org, was deleted when synchronizing with your mailing list",
         "Outlook Contact was deleted when synchronizing with your mailing list"},
        {13009, "rule 2", 0,
         "Addition of Outlook Contact, Ann@Example.org, failed because the address matched a blocking rule: rule 2",
         "Addition of Outlook Contact failed because the address matched a blocking rule: rule 2"},
        {13010, "err", 0, "Addition of Outlook Contact, Ann@Example.org, to mailing list failed: err",
         "Addition of Outlook Contact to mailing list failed: err"},
        {13011, "err", 0, "Updating of Ann@Example.org during synchronization failed: err",
         "Updating of Member during synchronization failed: err"},
        {13012, "err", 0, "Deletion of Ann@Example.org during synchronization failed: err",
         "Deletion of Member during synchronization failed: err"},
        {13013, "err", 0, "Addition of Outlook Contact, Ann@Example.org, failed: err",
         "Addition of Outlook Contact failed: err"},
        {13014, "err", 0, "Update of Outlook Contact, Ann@Example.org, during synchronization failed: err",
         "Update of Outlook Contact during synchronization failed: err"},
        {13015, "err", 0, "Deletion of Outlook Contact, Ann@Example.org, during synchronization failed: err",
         "Deletion of Outlook Contact during synchronization failed: err"},
        {14000, "", 0, "Successfully contacted member, Ann@Example.org, via telephone",
         "Successfully contacted member via telephone"},
        {14001, "no answer", 0, "Unable to contact member, Ann@Example.org, via telephone: no answer",
         "Unable to contact member via telephone: no answer"},
        {14002, "", 0, "Unsuccessful contact of member, Ann@Example.org, via telephone",
         "Unsuccessful contact of member via telephone"},
        {14003, "offer", 0, "Sent email to Ann@Example.org: offer", "Sent email to member: offer"},
        {14004, "", 0, "Sent Fax to member, Ann@Example.org,", "Sent Fax to member"},
        {14005, "", 0, "Contacted member, Ann@Example.org, via post", "Contacted member via post"},
        {14006, "", 0, "Received telephone call from member, Ann@Example.org,", "Received telephone call from member"},
        {14007, "thanks", 0, "Received email from Ann@Example.org: thanks", "Received email from member: thanks"},
        {14008, "", 0, "Received Fax from member, Ann@Example.org,", "Received Fax from member"},
        {14009, "order form", 0, "Received post from member, Ann@Example.org,: order form",
         "Received post from member: order form"},
        {14010, "2 books", 0, "Ann@Example.org ordered product: 2 books", "Member ordered product: 2 books"},
        {14011, "", 0, "Ann@Example.org canceled order of product", "Member canceled order of product"},
    };
    // For sentences that begin with the address the replacement is "Member", as in 14010, while
    // 14003 and 14007 use a lower-case "member" after "to" and "from".
    Check(std::begin(cases), std::end(cases));
}

// For -117 the number is the remote command and the detail holds its parameter and the error,
// split at the tilde. "news~bad password" gives SUBSCRIBE news and then the error. With nothing
// before the tilde the command stands alone, and without a tilde the whole text is the parameter
// and no error is shown.
TEST_F(HistorySentences, SeriousErrorRows)
{
    // For -114 only the file name is shown. Both slashes and backslashes end the folder part,
    // whatever system the test runs on, because a row may hold either kind of path. Codes -110 and
    // -103 share one sentence. -115 and -102 name no address, so the flag does not matter to them.
    // Many of the others drop the address along with its "for" or "to", but where the member is
    // the object, as in -116, the word "member" takes its place.
    const Case cases[] = {
        {-117, "news~bad password", 3,
         "Error processing remote command \"SUBSCRIBE news\" for Ann@Example.org: bad password", nullptr},
        {-117, "~bad password", 3, "Error processing remote command \"SUBSCRIBE\" for Ann@Example.org: bad password",
         nullptr},
        {-117, "news", 3, "Error processing remote command \"SUBSCRIBE news\" for Ann@Example.org", nullptr},
        {-116, "locked", 0, "Error removing Ann@Example.org without group membership: locked",
         "Error removing member without group membership: locked"},
        {-115, "timeout", 0, "Error forwarding message to mailing list: timeout", nullptr},
        {-114, "/home/ann/messages/Welcome.qvn", 0,
         "Sending of automated message to Ann@Example.org failed because the message file could not be found: "
         "Welcome.qvn",
         "Sending of automated message failed because the message file could not be found: Welcome.qvn"},
        {-114, "C:\\Messages\\Old.qvn", 0,
         "Sending of automated message to Ann@Example.org failed because the message file could not be found: "
         "Old.qvn",
         "Sending of automated message failed because the message file could not be found: Old.qvn"},
        {-113, "e", 0, "Error unsubscribing Ann@Example.org from mailing list: e",
         "Error unsubscribing member from mailing list: e"},
        {-112, "e", 0, "Error subscribing Ann@Example.org to mailing list: e",
         "Error subscribing member to mailing list: e"},
        {-111, "e", 0, "Error sending double opt-in message schedule to Ann@Example.org: e",
         "Error sending double opt-in message schedule: e"},
        {-110, "e", 0, "Error removing Ann@Example.org from the mailing list: e",
         "Error removing member from the mailing list: e"},
        {-103, "e", 0, "Error removing Ann@Example.org from the mailing list: e",
         "Error removing member from the mailing list: e"},
        {-109, "e", 0, "Error removing send task for Ann@Example.org: e", "Error removing send task: e"},
        {-108, "e", 0, "Error processing response or read receipt for Ann@Example.org: e",
         "Error processing response or read receipt: e"},
        {-107, "e", 0, "Error processing delayed message schedule for Ann@Example.org: e",
         "Error processing delayed message schedule: e"},
        {-106, "e", 0, "Error updating email address for Ann@Example.org: e", "Error updating email address: e"},
        {-105, "e", 0, "Error processing form message for Ann@Example.org: e", "Error processing form message: e"},
        {-104, "e", 0, "Error setting vacation status for Ann@Example.org: e",
         "Error setting vacation status for member: e"},
        {-102, "e", 0, "Error encountered forward message from POP account: e", nullptr},
        {-101, "e", 0, "Error updating undeliverable message count for Ann@Example.org: e",
         "Error updating undeliverable message count: e"},
        {-100, "e", 0, "Error adding message to Sending Tasks for Ann@Example.org: e",
         "Error adding message to Sending Tasks: e"},
    };
    // Apart from the special forms of -117 and -114, the detail in these rows is the error text,
    // and it is appended unchanged after a colon.
    Check(std::begin(cases), std::end(cases));
}

TEST_F(HistorySentences, UnknownCodesAndRowsWithoutAnAddress)
{
    // Several of these codes lie just past a range: 1011 follows 1010, 4003 follows 4002, 14013
    // follows 14012, and -99 and -118 enclose the serious errors. An unknown code gives an empty
    // sentence, and its detail is not shown as a substitute.
    for (const int code : {0, 1011, 4003, 10008, 14013, -99, -118, 99999})
        EXPECT_EQ(Sentence(code, "detail", 1), "") << code;

    // A list-wide row has no address to name, even when the caller asks for one.
    EXPECT_EQ(GetHistoryDescription(TSmtpAddress(), 1009, "Spring cleaning", true, 0), "Spring cleaning");
    // An empty address overrides the flag: the sentence falls back to "Member", as if the caller
    // had asked for no address.
    EXPECT_EQ(GetHistoryDescription(TSmtpAddress(), 9001, "", true, 1), "Member subscribed to the group, News");

    // Groups and subjects that the list does not hold read as unknown.
    EXPECT_EQ(Sentence(1001, "", 7), "Ann@Example.org deleted from the mailing list by the Administrator");
    // Mailing 13 is not stored, so the sentence ends before the colon, exactly as it does for 0.
    EXPECT_EQ(Sentence(6005, "", 13), "Message sent to Ann@Example.org");
}

}  // namespace
