/*
 * Checks the options that sort incoming mail: command words, bounce and automatic reply phrases,
 * blocking rules and web form subjects. Their values come from two sources. LoadLists takes word
 * lists from files in the settings folder, with built-in defaults for some of them, while ReadKeys
 * and WriteKeys handle single values in an IniFile. The tests that touch list files use the
 * ProgramTest fixture; the others work on objects in memory.
 */
#include "foundation/ini_file.h"
#include "foundation/mail_processing_options.h"
#include "foundation/settings_folder.h"
#include "platform/folders.h"
#include "tests/support/program_test.h"

#include <QFile>

using testing::ElementsAre;

namespace {

using MailProcessingOptionsTest = ProgramTest;

QString SettingsFile(const QString& name)
{
    // The name is joined on directly, so the folder has to end with its separator.
    return GetSettingsFolder() + name;
}

}  // namespace

TEST(WordList, IsSortedAndIgnoresCaseAndDuplicates)
{
    WordList list{"JOIN", "ADD"};
    EXPECT_FALSE(list.Add("ADD"));
    EXPECT_FALSE(list.Add("add"));
    EXPECT_TRUE(list.Add("Zap"));
    EXPECT_TRUE(list.Add("bring"));
    // The order ignores case too: sorting by character code would put "bring" behind "Zap". A
    // refused duplicate leaves the first spelling in place, here "ADD".
    EXPECT_THAT(list.Entries(), ElementsAre("ADD", "bring", "JOIN", "Zap"));
    EXPECT_EQ(list.IndexOf(u"join"), 2);
    // IndexOf and Contains compare whole entries, so "JOINS" is not found through "JOIN".
    EXPECT_FALSE(list.Contains(u"JOINS"));
}

TEST(BlockingOptions, MatchTheExceptionListAnywhereButNeverByAnEmptyEntry)
{
    TBlockingOptions options;
    // Entries of the default exception list match as parts of the address in any case, so
    // ".com.com" is caught while a plain ".com" address passes.
    const struct {
        const char* text;
        bool matches;
    } cases[] = {{"someone@example.com.com", true},
                 {"Someone@HOTMIAL.com", true},
                 {"x-NoThanks@example.org", true},
                 {"someone@example.com", false},
                 {"", false}};
    for (const auto& [text, matches] : cases)
        EXPECT_EQ(options.MatchesExceptionList(QString(text)), matches) << text;

    // Every text contains the empty string, so without a special rule a blank entry would match
    // all addresses.
    options.ExceptionList = {""};
    EXPECT_FALSE(options.MatchesExceptionList(u"anything"));
}

TEST(BlockingOptions, AcknowledgeFormerUnsubscribersOnlyWhileTheyAreBlocked)
{
    using Ack = BlockedAcknowledgement;
    using Mode = UnsubscriberBlockingMode;
    // Only one combination changes the stored value. When former unsubscribers may rejoin, nobody
    // is blocked for having unsubscribed, so IfDueToUnsubscribe becomes Never; Always and Never
    // pass through under the modes tried here.
    const struct {
        Ack stored;
        Mode blocking;
        Ack effective;
    } cases[] = {{Ack::IfDueToUnsubscribe, Mode::MayRejoin, Ack::Never},
                 {Ack::IfDueToUnsubscribe, Mode::NotTheList, Ack::IfDueToUnsubscribe},
                 {Ack::IfDueToUnsubscribe, Mode::NotTheSameGroup, Ack::IfDueToUnsubscribe},
                 {Ack::Always, Mode::MayRejoin, Ack::Always},
                 {Ack::Never, Mode::NotTheList, Ack::Never}};
    for (const auto& [stored, blocking, effective] : cases) {
        TBlockingOptions options;
        options.AcknowledgementsForBlockedAddresses = stored;
        options.UnsubscriberBlocking = blocking;
        EXPECT_EQ(options.GetAcknowledgementsForBlockedAddresses(), effective);
    }
}

TEST(BlockingOptions, AnEmptyCountryIsNeverBlocked)
{
    TBlockingOptions options;
    // An address whose country is unknown has an empty one, and a blank entry in the list must not
    // block it. Names match in any case but in full, so the trailing space in "Germany " is enough
    // to miss.
    options.BlockedCountries = {"", "Germany"};
    EXPECT_FALSE(options.IsBlockedCountry(u""));
    EXPECT_TRUE(options.IsBlockedCountry(u"GERMANY"));
    EXPECT_FALSE(options.IsBlockedCountry(u"Germany "));
}

TEST(BounceOptions, RecogniseDeliveryWarningsInAnyCase)
{
    const TBounceOptions options;
    // The phrase may stand anywhere in the subject, here behind "RE: ". The default object knows
    // these phrases without LoadLists.
    EXPECT_TRUE(options.IsDeliveryWarning(u"RE: delivery HAS been Delayed: News"));
    EXPECT_TRUE(options.IsDeliveryWarning(u"Warning: could not send message for past 4 hours"));
    EXPECT_FALSE(options.IsDeliveryWarning(u"Undeliverable: News"));
}

TEST_F(MailProcessingOptionsTest, TheShippedPhrasesRecogniseRealBouncesAndAutomaticReplies)
{
    TBounceOptions options;
    options.LoadLists();
    // Stops the test at once if the phrases did not load, rather than reporting nearly every
    // subject below.
    ASSERT_GT(options.FailureWords.Count(), 20);
    ASSERT_GT(options.OutOfOfficeWords.Count(), 20);

    // A bounce must match the failure phrases and not the out-of-office ones, so the two lists may
    // not share a phrase that occurs here. "ÉCHEC" in capitals also needs case folding beyond
    // ASCII.
    const char* bounces[] = {
        "Undelivered Mail Returned to Sender",
        "Delivery Status Notification (Failure)",
        "Mail delivery failed: returning message to sender",
        "Undeliverable: March newsletter",
        "Returned mail: see transcript for details",
        "failure notice",
        "DELIVERY FAILURE: User jsmith (jsmith@example.com) not listed in Domino Directory",
        "Message status - undeliverable",
        "Mail System Error - Returned Mail",
        "Permanent Delivery Failure",
        "Unzustellbar: Newsletter März",
        "Nicht zustellbar: Newsletter",
        "Non remis : Lettre d'information",
        "ÉCHEC DE LA REMISE : Lettre",
        "No se puede entregar: Boletín",
        "Non recapitabile: Notiziario",
        "Onbestelbaar: Nieuwsbrief",
        "Não é possível entregar: Boletim",
    };
    for (const char* subject : bounces) {
        EXPECT_TRUE(options.IsFailureSubject(QString::fromUtf8(subject))) << subject;
        EXPECT_FALSE(options.IsOutOfOfficeSubject(QString::fromUtf8(subject))) << subject;
    }

    const char* automaticReplies[] = {
        "Automatic reply: March newsletter",      "Out of Office: Newsletter",
        "Out of Office AutoReply: Newsletter",    "AUTO: Jane Doe is out of the office (returning 14/03/2025)",
        "Auto-Reply: Thank you for your message", "Abwesenheitsnotiz: Newsletter März",
        "Automatische Antwort: Newsletter",       "Réponse automatique : Lettre d'information",
        "RÉPONSE AUTOMATIQUE : Lettre",           "Respuesta automática: Boletín",
        "Risposta automatica: Notiziario",        "Automatisch antwoord: Nieuwsbrief",
        "Resposta automática: Boletim",
    };
    for (const char* subject : automaticReplies) {
        EXPECT_TRUE(options.IsOutOfOfficeSubject(QString::fromUtf8(subject))) << subject;
        EXPECT_FALSE(options.IsFailureSubject(QString::fromUtf8(subject))) << subject;
    }

    // Ordinary mail, and warnings of a message that is still on its way.
    const char* others[] = {
        "Subscribe",
        "Please unsubscribe me",
        "Re: March newsletter",
        "Question about delivery times",
        "Our office is moving",
        "Automatic renewal of your membership",
        "Returned your call",
        "Delivery Status Notification (Delay)",
        "Warning: could not send message for past 4 hours",
        "Delayed Mail (still being retried)",
        "Delivery delayed: March newsletter",
    };
    // These subjects share words with real bounces and replies, so a listed phrase as short as
    // "delivery", "returned", "office" or "automatic" would break the test. "Delivery Status
    // Notification" counts as a failure with "(Failure)" behind it, but not with "(Delay)".
    for (const char* subject : others) {
        EXPECT_FALSE(options.IsFailureSubject(QString::fromUtf8(subject))) << subject;
        EXPECT_FALSE(options.IsOutOfOfficeSubject(QString::fromUtf8(subject))) << subject;
    }
}

TEST_F(MailProcessingOptionsTest, ListFilesOfTheSettingsFolderReplaceTheDefaults)
{
    // Windows line breaks are accepted, and "Join" is dropped as a duplicate of "join", whose
    // spelling stays because it came first.
    WriteFile(SettingsFile("Addstr.txt"), "join\r\nSIGNUP\r\nJoin\r\n");
    WriteFile(SettingsFile("Failed.txt"), "Bounced\n");
    WriteFile(SettingsFile("BlockedCountries.txt"), "France\n");

    TMailingListCommandOptions commands;
    commands.LoadLists();
    EXPECT_THAT(commands.SubscribeWords.Entries(), ElementsAre("join", "SIGNUP"));
    // Replacement goes list by list: ModifyWords has no file here and keeps its defaults, as do
    // the out-of-office phrases below, although Failed.txt replaced the failure words beside them.
    EXPECT_THAT(commands.ModifyWords.Entries(), ElementsAre("CHANGE", "MODIFY", "UPDATE"));

    TBounceOptions bounces;
    bounces.LoadLists();
    EXPECT_THAT(bounces.FailureWords.Entries(), ElementsAre("Bounced"));
    EXPECT_TRUE(bounces.IsOutOfOfficeSubject(u"Automatic reply: News"));

    TBlockingOptions blocking;
    blocking.LoadLists();
    EXPECT_TRUE(blocking.IsBlockedCountry(u"france"));

    // A list whose file is gone is empty again, not what an earlier settings folder held.
    QFile::remove(SettingsFile("BlockedCountries.txt"));
    blocking.LoadLists();
    EXPECT_TRUE(blocking.BlockedCountries.IsEmpty());
}

TEST_F(MailProcessingOptionsTest, SavedListsReadBackTheSame)
{
    TMailingListCommandOptions commands;
    commands.IgnoreWords.Add("kindly");
    commands.SaveLists();
    // The file holds one entry a line in sorted order, which puts the added "kindly" between
    // "from" and "me".
    EXPECT_EQ(ReadFile(SettingsFile("IgnoreWords.txt")), "from\nkindly\nme\nplease\nre:\nto\n");

    TMailingListCommandOptions loaded;
    // Emptied first, so that the entries compared below come from the file and not from the
    // defaults the object started with.
    loaded.IgnoreWords.Clear();
    loaded.LoadLists();
    EXPECT_EQ(loaded.IgnoreWords.Entries(), commands.IgnoreWords.Entries());
}

TEST_F(MailProcessingOptionsTest, WebFormSubjectsTakeOverTheOlderSingleSubject)
{
    // The older key gives the single subject when it has a value; a missing key and an empty one
    // both lead to the default subject.
    const struct {
        const char* settings;
        QStringList subjects;
    } cases[] = {
        {"", {"Submission from your web site"}},
        {"[Settings]\nWebFormSubject=Join form\n", {"Join form"}},
        {"[Settings]\nWebFormSubject=\n", {"Submission from your web site"}},
    };
    for (const auto& [text, subjects] : cases) {
        IniFile settings;
        settings.SetText(text);
        TWebFormProcessing processing;
        processing.LoadLists(settings);
        EXPECT_EQ(processing.WebFormSubjects, subjects) << text;
    }

    // Once the list file exists it wins over the older key. Its subjects keep the order of the
    // file, "Zeta form" before "Alpha form", unlike the sorted word lists.
    WriteFile(SettingsFile("WebFormSubjects.ddt"), "Zeta form\nAlpha form\n");
    IniFile settings;
    settings.SetText("[Settings]\nWebFormSubject=Join form\n");
    TWebFormProcessing processing;
    processing.LoadLists(settings);
    EXPECT_THAT(processing.WebFormSubjects, ElementsAre("Zeta form", "Alpha form"));
}

TEST(MailProcessingOptionsKeys, ReadTheirDefaultsAndSaveEffectiveValues)
{
    IniFile settings;
    // The keys lie in more than one section. Those left out, such as the one for BounceDays, must
    // come back as their defaults, and "No" has to be read as false.
    settings.SetText("[Settings]\nBounceMax=4\nUnsubscriberBlocking=0\nAllowSubInfo=No\n"
                     "[AutoProcessing]\nAcknowledgementsForBlockedAddresses=1\n");
    TBounceOptions bounces;
    bounces.ReadKeys(settings);
    EXPECT_EQ(bounces.BounceMax, 4);
    EXPECT_EQ(bounces.BounceDays, 7);
    EXPECT_TRUE(bounces.ProcessUnknownUndeliverableMessages);

    TMailingListCommandOptions commands;
    commands.ReadKeys(settings);
    EXPECT_FALSE(commands.AllowSubInfo);

    TBlockingOptions blocking;
    blocking.ReadKeys(settings);
    // Reading keeps the stored choice, 1, in the field. WriteKeys saves what
    // GetAcknowledgementsForBlockedAddresses makes of it: with UnsubscriberBlocking at 0 that is
    // Never, written as 0.
    EXPECT_EQ(blocking.AcknowledgementsForBlockedAddresses, BlockedAcknowledgement::IfDueToUnsubscribe);
    blocking.WriteKeys(settings);
    EXPECT_EQ(settings.ReadString("AutoProcessing", "AcknowledgementsForBlockedAddresses"), "0");
    // This key was not in the text that was read; saving adds it with its default, spelled as a
    // word.
    EXPECT_EQ(settings.ReadString("Database", "BlockInvalidTlds"), "False");
}
