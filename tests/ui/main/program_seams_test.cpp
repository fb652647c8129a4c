// Every slot through which one part of the program reaches another is connected once the program has made its
// connections as it does at start, unless it waits for work that is still to come and stands in the list below. A
// slot that nobody connects does nothing, or fails, only when a user reaches it; here it fails at once. A slot that
// still holds the default that its struct gives it counts as unconnected, and so does an interface that the program
// provides while it is still its own default object (or its standby). A struct that gains a slot fails to compile
// until the slot is listed here; an interface that the sources provide fails here until it is listed.

#include "app/connect_layers.h"
#include "app/foundation_host.h"
#include "app/list_host.h"
#include "app/main_window_services.h"
#include "app/outlook_toolbar.h"
#include "app/parameter_services.h"
#include "app/program_mail_store.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "app/retrieval_host.h"
#include "app/retrieval_timer.h"
#include "app/sending_timer.h"
#include "app/settings_load.h"
#include "compose/personalization_sources.h"
#include "database/data_module.h"
#include "database/list_host.h"
#include "database/transactions.h"
#include "exchange/address_files.h"
#include "exchange/contact_sync.h"
#include "exchange/exchange_host.h"
#include "exchange/exchange_windows.h"
#include "exchange/import_file.h"
#include "exchange/import_session.h"
#include "exchange/member_export.h"
#include "foundation/address_list_entries.h"
#include "foundation/foundation_host.h"
#include "foundation/processing_summary.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/splash_screen.h"
#include "foundation/web_form_mapping.h"
#include "imaging/preview_dialog_call.h"
#include "incoming/desktop_retrieval.h"
#include "incoming/email_command_services.h"
#include "incoming/member_post_review.h"
#include "incoming/outlook_connection_error.h"
#include "incoming/remote_admin.h"
#include "incoming/retrieval_host.h"
#include "incoming/retrieval_run.h"
#include "mailstore/mail_program/mail_program.h"
#include "mailstore/mail_program/mail_program_host.h"
#include "members/member_host.h"
#include "net/update_check.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "requests/member_editor.h"
#include "requests/request_host.h"
#include "requests/web_forms.h"
#include "sending/mail_send.h"
#include "sending/member_sending_options.h"
#include "sending/message_forwarding.h"
#include "sending/recipient_chooser.h"
#include "sending/run_observer.h"
#include "sending/sending_host.h"
#include "sending/sending_profiles.h"
#include "tests/support/aggregate_members.h"
#include "tests/ui/support/window_test.h"
#include "ui/connect_windows.h"
#include "ui/controls/grid_routines.h"
#include "ui/editor/condition_value_editors.h"
#include "ui/editor/view_log_message_dialog.h"
#include "ui/exchange/program_mail_host.h"
#include "ui/incoming/auto_responder_edit_dialog.h"
#include "ui/incoming/web_form_schema_editor.h"
#include "ui/main/embedded_pages.h"
#include "ui/main/group_action_handlers.h"
#include "ui/main/keyboard_shortcuts.h"
#include "ui/main/main_window.h"
#include "ui/main/member_action_handlers.h"
#include "ui/main/mode_tree.h"
#include "ui/main/properties_panel.h"
#include "ui/options/database_page.h"
#include "ui/sending/send_message_window.h"
#include "ui/sending/send_task_windows.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest-spi.h>

#include <array>
#include <functional>
#include <map>
#include <set>
#include <type_traits>
#include <typeinfo>

namespace {

/// Slots that hold no connection yet (they are empty, or hold the default that their struct gives them) until the
/// work that connects them is done, with that work.
const std::map<QString, QString> kWaiting = {};

/// The program provides its own implementation of a host interface, not the stand-in that answers before then. A
/// host that names no stand-in is not there at all until it is provided.
template <class Host>
bool ProvidedByTheProgram()
{
    Host* host = ProgramState::Current().Existing<Host>();
    if constexpr (requires { typename Host::Standby; })
        return host && dynamic_cast<typename Host::Standby*>(host) == nullptr;
    else
        return host != nullptr;
}

template <class S>
struct Slot {
    const char* Name;
    bool (*Filled)(const S& seam);
};

/// A slot is connected when it holds a function other than the one that its struct starts it with: the type of a
/// lambda is its own, so a slot that still holds its struct's default lambda is told from one that was connected.
template <class F>
bool Connected(const F& slot, const F& startingValue)
{
    return static_cast<bool>(slot) && (!startingValue || slot.target_type() != startingValue.target_type());
}

// clang-format off
#define SEAM_SLOT(member) Slot<Seam>{#member, [](const Seam& seam) { return Connected(seam.member, Seam{}.member); }}
// clang-format on

/// An interface that the program provides is connected when it was provided, and its one object is neither the
/// interface's own default object nor the standby that it names.
template <class I>
bool Provided()
{
    if constexpr (std::is_abstract_v<I> && !requires { typename I::Standby; })
        if (!ProgramState::Current().Existing<I>())
            return false;
    const I& object = Instance<I>();
    if constexpr (requires { typename I::Standby; })
        if (typeid(object) == typeid(typename I::Standby))
            return false;
    return typeid(object) != typeid(I);
}

/// The interfaces that the sources make the program's one object of: every name in a Provide<...>.
std::set<QString> ProvidedInterfaces()
{
    static const QRegularExpression provide(R"(\bProvide<(\w+),)");
    std::set<QString> found;
    QDirIterator files(SourcePath("src"), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QRegularExpressionMatch& match : provide.globalMatch(QString::fromUtf8(file.readAll())))
            found.insert(match.captured(1));
    }
    return found;
}

/// The structs of std::function slots that the program keeps as one program-wide object: a struct whose body holds
/// such a member at its top level, and whose name stands in an Instance<...> somewhere in the sources.
std::set<QString> ProgramWideSlotStructs()
{
    QString sources;
    QStringList headers;
    QDirIterator files(SourcePath("src"), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        sources += text;
        if (file.fileName().endsWith(".h"))
            headers << text;
    }
    static const QRegularExpression structs(R"(^struct (\w+) \{\n(.*?)^\};)",
                                            QRegularExpression::MultilineOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression slot(R"(^    std::function<)", QRegularExpression::MultilineOption);
    std::set<QString> found;
    for (const QString& header : headers)
        for (const QRegularExpressionMatch& match : structs.globalMatch(header)) {
            const QString name = match.captured(1);
            if (match.captured(2).contains(slot) && sources.contains("Instance<" + name + ">"))
                found.insert(name);
        }
    return found;
}

class ProgramSeams : public ProgramTest {
protected:
    template <class S, std::size_t N>
    void Check(const char* seamName, const std::array<Slot<S>, N>& slots)
    {
        static_assert(SlotCount<S>() == N, "Every slot of the struct is listed");
        const S& seam = Instance<S>();
        for (const Slot<S>& slot : slots) {
            const QString name = QString("%1::%2").arg(seamName, slot.Name);
            checked.insert(name);
            const auto waiting = kWaiting.find(name);
            if (waiting == kWaiting.end())
                EXPECT_TRUE(slot.Filled(seam)) << name.toStdString() << " is not connected";
            else
                EXPECT_FALSE(slot.Filled(seam))
                    << name.toStdString() << " is filled now: it no longer waits for " << waiting->second.toStdString();
        }
    }

    template <class I>
    void CheckProvided(const char* name)
    {
        interfaces.insert(name);
        EXPECT_TRUE(Provided<I>()) << name << " is not provided";
    }

    std::set<QString> checked;
    std::set<QString> interfaces;
};

// Each interface through which a layer reaches the program is the program's own once it has made its connections;
// before them, or where a connection leaves one out, the stand-in answers and the check fails.
TEST_F(ProgramSeams, EveryHostInterfaceIsTheProgramsOwn)
{
    EXPECT_EQ(dynamic_cast<ProgramFoundationHost*>(&Foundation()), nullptr) << "nothing connected yet";
    EXPECT_FALSE(dmQV().HasHost()) << "nothing connected yet";
    EXPECT_FALSE(ProvidedByTheProgram<MemberHost>()) << "nothing connected yet";
    EXPECT_FALSE(ProvidedByTheProgram<ExchangeHost>()) << "nothing connected yet";
    EXPECT_FALSE(ProvidedByTheProgram<RetrievalHost>()) << "nothing connected yet";
    ConnectLayers();
    ConnectWindows();
    EXPECT_NE(dynamic_cast<ProgramFoundationHost*>(&Foundation()), nullptr);
    EXPECT_NE(dynamic_cast<ProgramListHost*>(&dmQV().Host()), nullptr);
    EXPECT_TRUE(ProvidedByTheProgram<MemberHost>());
    EXPECT_TRUE(ProvidedByTheProgram<ExchangeHost>());
    EXPECT_TRUE(ProvidedByTheProgram<RetrievalHost>());

    // The program checks addresses as the list does, and refuses the excluded domain.
    FoundationHost& foundation = Foundation();
    EXPECT_FALSE(foundation.IsValidEmailAddress("ann@example.c"));
    EXPECT_TRUE(foundation.IsValidEmailAddress("ann@example.com"));
    // The list's pick lists come from the members layer.
    EXPECT_TRUE(dmQV().Host().CountryNames().contains("France"));
    // The imports and the retrieval follow the program's settings.
    TProgramSettings& settings = Instance<TProgramSettings>();
    settings.DefaultDelimiter = ";";
    settings.ProfileName = "Work";
    EXPECT_EQ(ExchangeLayerHost().DefaultDelimiter(), ";");
    EXPECT_EQ(RetrievalLayerHost().ProfileName(), "Work");
    // The members layer follows the member-sending options: new members get no sending rights unless they say so.
    MemberHost& members = MemberLayerHost();
    TMemberSendingOptions& sending = Instance<TMemberSendingOptions>();
    EXPECT_TRUE(members.DefaultNoMemberSending());
    sending.DefaultNoMemberSending = false;
    sending.AllowMemberSending = true;
    sending.ForwardingRights = 1;
    EXPECT_FALSE(members.DefaultNoMemberSending());
    EXPECT_TRUE(members.AllowMemberSending());
    EXPECT_EQ(members.ForwardingRights(), 1);
    // And compares by the message conditions' evaluators: 2 is "contains".
    EXPECT_TRUE(members.EvaluateCondition("Paris, France", 2, "france", false));
}

// The foundation's and the list's hosts have no stand-in: a routine that reaches one that nobody gave stops at once.
TEST_F(ProgramSeams, AHostThatNobodyGaveStopsTheProgramAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(dmQV().Host(), "The list has no host");
    EXPECT_DEATH(
        {
            const ProgramState fresh;
            Foundation();
        },
        "The program has no FoundationHost");
    ConnectLayers();
    EXPECT_NE(dynamic_cast<ProgramListHost*>(&dmQV().Host()), nullptr);
    EXPECT_NE(dynamic_cast<ProgramFoundationHost*>(&Foundation()), nullptr);
}

// The store's stand-in for the mail program is built once the windows are connected, with the program's host, and
// the layers' hosts hand that one store on; before then there is none, and a routine that reaches it stops at once.
TEST_F(ProgramSeams, TheDesktopStoreIsBuiltWithTheProgramsMailHost)
{
    ConnectLayers();
    EXPECT_EQ(FindProgramMailStore(), nullptr) << "the windows are not connected yet";
    EXPECT_THROW(RetrievalLayerHost().DesktopStore(), std::logic_error);
    ConnectWindows();
    ASSERT_NE(FindProgramMailStore(), nullptr);
    MailProgramHost& host = ProgramMailStore().Host();
    EXPECT_NE(dynamic_cast<ProgramMailHost*>(&host), nullptr);
    EXPECT_EQ(&RetrievalLayerHost().DesktopStore(), &ProgramMailStore()) << "the incoming mail reads the same store";

    // The program's profile is the one that the store logs on with.
    Instance<TProgramSettings>().ProfileName = "Work";
    EXPECT_EQ(host.ProfileName(), "Work");
    EXPECT_TRUE(host.Explorers().isEmpty()) << "no search window is open";
}

// The requests and sending layers reach the program through their hosts once the windows are connected: the main
// window's page, counters and pause, and the program's settings, answer there.
TEST_F(ProgramSeams, TheRequestAndSendingHostsAreTheProgramsOwn)
{
    ConnectLayers();
    EXPECT_FALSE(ProvidedByTheProgram<RequestHost>()) << "the windows are not connected yet";
    EXPECT_FALSE(ProvidedByTheProgram<SendingHost>()) << "the windows are not connected yet";
    ConnectWindows();
    EXPECT_TRUE(ProvidedByTheProgram<RequestHost>());
    EXPECT_TRUE(ProvidedByTheProgram<SendingHost>());

    Instance<TProgramSettings>().NeverSendDomains_Automated = "*@blocked.test";
    EXPECT_EQ(RequestLayerHost().NeverSendDomains(), "*@blocked.test");
    {
        MainWindow window;
        EXPECT_FALSE(RequestLayerHost().ShowsGroupsPage()) << "the window starts on its home page";
        EXPECT_FALSE(window.Tree().OptionalNodeShown(dmArchivedTasks));
        Instance<SendingHost>().ShowArchivedTasksFolder();
        EXPECT_TRUE(window.Tree().OptionalNodeShown(dmArchivedTasks)) << "a task was archived";
    }
    EXPECT_TRUE(Instance<SendingHost>().EditsTasks(false));
    EXPECT_TRUE(Instance<SendingHost>().EditsTasks(true));
    Instance<SendingHost>().SetPauseAllSendingMoment(kTestTime + std::chrono::minutes(5));
    EXPECT_EQ(Instance<SendingHost>().PauseAllSendingMoment(), kTestTime + std::chrono::minutes(5));
}

// Every program-wide struct of std::function slots.
TEST_F(ProgramSeams, EverySlotIsFilledOrWaitsForNamedWork)
{
    ConnectLayers();
    ConnectWindows();
    Provide<Prompts, ScriptedPrompts>();
    const MainWindow window;

    CheckProvided<AutomatedMessageEditor>("AutomatedMessageEditor");
    CheckProvided<AutomaticWorkWindow>("AutomaticWorkWindow");
    CheckProvided<DatabaseOptimisationDialogs>("DatabaseOptimisationDialogs");
    CheckProvided<EmailCommandServices>("EmailCommandServices");
    CheckProvided<ExchangeHost>("ExchangeHost");
    CheckProvided<ExchangeWindows>("ExchangeWindows");
    EXPECT_NE(dynamic_cast<ProgramFoundationHost*>(&Foundation()), nullptr) << "the FoundationHost is not provided";
    CheckProvided<HistoryPage>("HistoryPage");
    EXPECT_NE(dynamic_cast<ProgramListHost*>(&dmQV().Host()), nullptr) << "the data module's ListHost is not provided";
    CheckProvided<MainWindowDialogs>("MainWindowDialogs");
    CheckProvided<MainWindowView>("MainWindowView");
    EXPECT_NE(FindProgramMailStore(), nullptr) << "the desktop store is not built";
    CheckProvided<MemberGridHooks>("MemberGridHooks");
    CheckProvided<MemberCommandWindows>("MemberCommandWindows");
    CheckProvided<MemberHost>("MemberHost");
    CheckProvided<MemberPostReviewer>("MemberPostReviewer");
    CheckProvided<MemberPropertiesFrame>("MemberPropertiesFrame");
    CheckProvided<MessageViewerLinks>("MessageViewerLinks");
    CheckProvided<MessageWindowLinks>("MessageWindowLinks");
    CheckProvided<MessageWindows>("MessageWindows");
    CheckProvided<OutlookMailbox>("OutlookMailbox");
    CheckProvided<ParameterServices>("ParameterServices");
    CheckProvided<PersonalizationSources>("PersonalizationSources");
    CheckProvided<ProcessingSummaryView>("ProcessingSummaryView");
    CheckProvided<ProgressView>("ProgressView");
    CheckProvided<Prompts>("Prompts");
    CheckProvided<RecipientsFileDialogs>("RecipientsFileDialogs");
    CheckProvided<RequestHost>("RequestHost");
    CheckProvided<RetrievalHost>("RetrievalHost");
    CheckProvided<RetrievalRunView>("RetrievalRunView");
    CheckProvided<SendTaskWindows>("SendTaskWindows");
    CheckProvided<SendingDisplay>("SendingDisplay");
    CheckProvided<SendingHost>("SendingHost");
    CheckProvided<SendingProfileEditor>("SendingProfileEditor");
    CheckProvided<SendingRunObserver>("SendingRunObserver");
    CheckProvided<SendingSummaryView>("SendingSummaryView");
    CheckProvided<SendingTasksPage>("SendingTasksPage");
    CheckProvided<SettingsParts>("SettingsParts");
    CheckProvided<SplashScreen>("SplashScreen");
    CheckProvided<StatisticsPage>("StatisticsPage");
    CheckProvided<TPVPreviewDialogs>("TPVPreviewDialogs");
    CheckProvided<TaskPropertiesFrame>("TaskPropertiesFrame");
    CheckProvided<UpdateCheckView>("UpdateCheckView");
    for (const QString& name : ProvidedInterfaces())
        EXPECT_TRUE(interfaces.contains(name)) << name.toStdString() << " is provided but not checked here";

    for (const auto& [name, work] : kWaiting)
        EXPECT_TRUE(checked.contains(name)) << name.toStdString() << " is listed as waiting, but is no slot";

    // A new struct of slots is checked here too.
    std::set<QString> structs;
    for (const QString& name : checked)
        structs.insert(name.section("::", 0, 0));
    for (const QString& name : ProgramWideSlotStructs())
        EXPECT_TRUE(structs.contains(name)) << name.toStdString() << " holds slots that this test does not check";
}

/// A seam kept only to show the check at work.
struct ShownSeam {
    std::function<void()> Empty;
    std::function<bool()> Defaulted = [] { return false; };
};

/// An interface with default bodies, kept only to show the check at work.
class ShownInterface {
public:
    virtual ~ShownInterface() = default;
    virtual bool Answer() { return false; }
};

class ShownImplementation : public ShownInterface {
public:
    bool Answer() override { return true; }
};

TEST_F(ProgramSeams, FailsForASlotOrAnInterfaceThatIsNeverConnected)
{
    using Seam = ShownSeam;
    const auto check = [this] { Check<Seam>("ShownSeam", std::array{SEAM_SLOT(Empty), SEAM_SLOT(Defaulted)}); };
    Instance<Seam>().Empty = [] {};
    EXPECT_NONFATAL_FAILURE(check(), "ShownSeam::Defaulted is not connected");
    Instance<Seam>().Defaulted = [] { return true; };
    check();
    Instance<Seam>().Empty = nullptr;
    EXPECT_NONFATAL_FAILURE(check(), "ShownSeam::Empty is not connected");

    EXPECT_NONFATAL_FAILURE(CheckProvided<ShownInterface>("ShownInterface"), "ShownInterface is not provided");
    // A standby is no connection either.
    EXPECT_NONFATAL_FAILURE(CheckProvided<MainWindowDialogs>("MainWindowDialogs"), "MainWindowDialogs is not provided");
    EXPECT_NONFATAL_FAILURE(CheckProvided<SendingHost>("SendingHost"), "SendingHost is not provided");
    EXPECT_NONFATAL_FAILURE(CheckProvided<RetrievalHost>("RetrievalHost"), "RetrievalHost is not provided");
    EXPECT_NONFATAL_FAILURE(CheckProvided<ExchangeWindows>("ExchangeWindows"), "ExchangeWindows is not provided");
    // Nor is a host without a standby that nothing provided, which the check finds without asking for it.
    EXPECT_NONFATAL_FAILURE(CheckProvided<MemberHost>("MemberHost"), "MemberHost is not provided");
    EXPECT_NONFATAL_FAILURE(CheckProvided<RequestHost>("RequestHost"), "RequestHost is not provided");
    Provide<ShownInterface, ShownImplementation>();
    CheckProvided<ShownInterface>("ShownInterface");
}

}  // namespace
