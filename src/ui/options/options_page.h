#pragma once

#include "ui/options/option_bindings.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

// The Options dialog is a frame of twelve pages, each a class of its own. The frame runs the pages' loading, their
// checks and their write-back in the dialog's order, which stands in its tables; the pages know their controls. A page
// binds each control once to its settings field (option_bindings.h), and the same binding shows the field when the
// dialog opens and writes it back after OK, so that no setting is read or written twice by hand. A check that fails
// stops OK before anything is written, most with its page made active; once written, the settings are saved at once
// (SaveAllSettings).

/// The pages in their order; the index is what DisplayOptions passes to open a page.
enum class OptionsPageIndex {
    Groups = 0,
    EmailProcessing = 1,
    OptIn = 2,
    AutoEmails = 3,
    Sending = 4,
    IspLimits = 5,
    MemberSending = 6,
    Commands = 7,
    Blocking = 8,
    DeliveryFailure = 9,
    Database = 10,
    Other = 11,
};
constexpr int kOptionsPageCount = 12;

/// The working copies of the option lists that the list buttons edit; copied back on OK.
enum class OptionsList {
    BlockedTexts,
    SubscribeSynonyms,
    UnsubscribeSynonyms,
    ModifySynonyms,
    IgnoreWords,
    OutOfOfficeSubjects
};

/// The checks of OK, in the order that the dialog runs them. Each is run by the page that holds its controls.
enum class OptionsCheck {
    InvalidGroupActions,           ///< Groups: the POP rule of the group actions, with its message.
    RecipientsPerMessage,          ///< Sending Email.
    SendingDays,                   ///< ISP Limits.
    ToAddress,                     ///< Sending Email: takes the To address over at once, then warns.
    FailureCopyAddress,            ///< Automatic Emails.
    MemberSendingModeration,       ///< Member Sending.
    DefaultGroup,                  ///< Groups.
    AdminSmtpServer,               ///< Sending Email: never stops.
    ActiveRetrievalAccounts,       ///< Email Processing.
    DefaultAccountComplete,        ///< Email Processing.
    MemberSendingAccount,          ///< Member Sending.
    PermittedAddresses,            ///< Member Sending.
    SendingGroup,                  ///< Member Sending.
    BackupAddress,                 ///< Database.
    MemberSendingDuplicateSource,  ///< Member Sending.
    MemberDefaultGroup,            ///< Member Sending.
    EmailSoftware,                 ///< Other: raises EError "No Email Software selected!".
    MemberRules,                   ///< Database: stores the member rules and tells of those switched off.
};

/// What a check decided.
enum class CheckResult {
    Pass,
    StopAtPage,  ///< The dialog stays open with the check's page active.
    Stop,        ///< The dialog stays open on whatever page is active (the check may have made one active).
};

/// The pieces of the write-back after OK, in the order that the dialog writes them.
enum class OptionsWriteBack {
    MemberSendingSource,     ///< Member Sending: source and rights.
    SendingProfiles,         ///< Sending Email: the two profile choices.
    GroupActions,            ///< Groups: the four group actions and the default group.
    AutomaticEmails,         ///< Automatic Emails: with the language and the copy address.
    DoubleOptIn,             ///< Double Opt-In.
    Commands,                ///< Commands: the lists and addresses.
    MemberSendingOptions,    ///< Member Sending.
    DatabaseUsage,           ///< Database: the usage profile.
    BatchSending,            ///< Sending Email: batch sending and the sending summary.
    AutomaticSearching,      ///< Database: automatic searching and the per-database switch.
    OptimisationAndMembers,  ///< Database: optimisation and member rules.
    BackUp,                  ///< Database.
    DeliveryFailure,         ///< Delivery Failure: lists and options.
    Blocking,                ///< Blocking.
    WebFormsAndSchedule,     ///< Email Processing: web-form processing and the checking schedule.
    SendingRestrictions,     ///< ISP Limits: stagger delay, the two restrictions and the override.
    InterfaceAndTracking,    ///< Other: interface and SMS switches, message tracking.
};

class OptionsPage;

/// What a page may ask of the dialog that holds it.
class OptionsDialogContext {
public:
    virtual ~OptionsDialogContext() = default;
    /// False while the controls are being filled: boxes that open an editor when checked open none then.
    virtual bool Loaded() const = 0;
    /// The working copy of an option list. The dialog fills the six copies from the option objects before the pages
    /// load, and copies them back into the objects with the write-back pieces Commands (the four command lists),
    /// DeliveryFailure (the out-of-office subjects) and Blocking (the blocked texts), just after the page wrote that
    /// piece: a page only edits and shows them.
    virtual QStringList& WorkingList(OptionsList list) = 0;
    /// Shows the on or off pictures of the five pages that have one.
    virtual void UpdateTabPictures() = 0;
    virtual OptionsPage& Page(OptionsPageIndex index) = 0;
    template <class P>
    P& PageAs(OptionsPageIndex index)
    {
        return static_cast<P&>(Page(index));
    }
    virtual void ActivatePage(OptionsPageIndex index) = 0;
    /// The dialog itself, as the owner of the sub-dialogs and the messages.
    virtual QWidget* Window() = 0;
};

/// One page of the Options dialog.
class OptionsPage : public QWidget {
public:
    OptionsPage(OptionsDialogContext& context, OptionsPageIndex index);

    OptionsPageIndex Index() const { return m_index; }
    /// The page's caption on its tab, and the help topic of its Help button.
    virtual QString Caption() const = 0;
    virtual QString HelpTopic() const = 0;

    /// The page's share of the loading, run before the dialog's loaded flag is set. The default loads the bindings.
    virtual void Load() { m_bindings.Load(); }
    /// Run after the flag is set: the enabling that depends on the loaded values.
    virtual void AfterLoad() {}
    virtual CheckResult Check(OptionsCheck /*check*/) { return CheckResult::Pass; }
    /// The default writes the bindings back for the first piece the dialog asks for. A page with more than one
    /// piece writes each itself.
    virtual void WriteBack(OptionsWriteBack piece);
    /// Whether the page's tab shows its "on" picture; nothing for the pages that show no picture.
    virtual std::optional<bool> TabPictureOn() const { return std::nullopt; }
    /// The group boxes, headings and right-hand buttons that the dialog's layout widens to the page.
    virtual QList<QWidget*> WidthFollowers() const { return {}; }
    /// Hides (true) or shows the page's "Group Options" box: the dialog opened only to edit groups hides it. Only the
    /// Groups page has one.
    virtual void HideGroupOptions(bool /*hide*/) {}

    /// The list's groups changed on the Groups page: the page fills its group combos again. A combo that showed
    /// renamedFrom shows renamedTo; one that names a group the list no longer has shows the default group text.
    virtual void GroupsChanged(const QString& /*renamedFrom*/ = {}, const QString& /*renamedTo*/ = {}) {}
    /// Something that the page's enabling depends on changed on another page (a retrieval account, sub-grouping, an
    /// acknowledgement box): the page runs its enabling again.
    virtual void DependenciesChanged() {}

protected:
    OptionsDialogContext& Context() const { return m_context; }
    OptionBindings& Bindings() { return m_bindings; }

private:
    OptionsDialogContext& m_context;
    OptionsPageIndex m_index;
    OptionBindings m_bindings;
    bool m_written = false;
};

// The pages, each made by its own file.
std::unique_ptr<OptionsPage> MakeGroupsPage(OptionsDialogContext& context);
std::unique_ptr<OptionsPage> MakeEmailProcessingPage(OptionsDialogContext& context);
std::unique_ptr<OptionsPage> MakeOptInPage(OptionsDialogContext& context);
std::unique_ptr<OptionsPage> MakeAutoEmailsPage(OptionsDialogContext& context);
std::unique_ptr<OptionsPage> MakeSendingPage(OptionsDialogContext& context);
std::unique_ptr<OptionsPage> MakeIspLimitsPage(OptionsDialogContext& context);
std::unique_ptr<OptionsPage> MakeMemberSendingPage(OptionsDialogContext& context);
std::unique_ptr<OptionsPage> MakeCommandsPage(OptionsDialogContext& context);
std::unique_ptr<OptionsPage> MakeBlockingPage(OptionsDialogContext& context);
std::unique_ptr<OptionsPage> MakeDeliveryFailurePage(OptionsDialogContext& context);
std::unique_ptr<OptionsPage> MakeDatabasePage(OptionsDialogContext& context);
std::unique_ptr<OptionsPage> MakeOtherPage(OptionsDialogContext& context);
