#pragma once

#include "foundation/smtp_address.h"
#include "members/selection_description.h"
#include "sending/recipient_list_build.h"
#include "sending/send_exclusion.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class GroupTreeView;

// Who receives a message, an SMS or a printed letter: all members, the members the main window shows, the rows of a
// recipients file, a typed list, or the checked members; who is left out; and how many they are. The chooser is the
// one source of recipients for its owner, which counts, describes and walks through them, and finally builds the
// task's recipient table from it. Its window only shows and edits this state.

/// What the recipients go to. Stored by the owners; keep the values.
enum class RecipientType { Email = 1, Sms = 2, Letter = 3 };

/// The five choices of recipients. Stored with tasks and drafts; keep the values.
enum class RecipientChoice { AllMembers = 0, SelectedGroups = 1, File = 2, CustomList = 3, CheckedMembers = 4 };

/// The recipients file that the import engine's file dialog holds open. The dialog provides it; without one the
/// chooser behaves as if no file were loaded.
class RecipientsFileSource : public RecipientsFileRows {
public:
    virtual bool FileLoaded() const = 0;
    /// The file's full path.
    virtual QString FileName() const = 0;
    virtual void Prior() = 0;
    virtual void Last() = 0;
    /// Loads the file again when it changed on disk since it was loaded.
    virtual void ReloadIfChanged() = 0;
    /// Searches from the row after the given one (from 0), wrapping round; the row found becomes current and its
    /// index is given, -1 when there is none.
    virtual qint64 Find(const QString& text, qint64 fromIndex) = 0;
    /// Shows the dialog; with OK and Cancel buttons, true when it ended with OK, otherwise when it was closed.
    virtual bool ShowDialog(bool okAndCancel) = 0;
    /// Lets the user edit the current row; true when it changed.
    virtual bool EditCurrentRow() { return false; }
    /// The file's column names, which personalization fields may name.
    virtual QStringList ColumnNames() const { return {}; }
    /// Loads another file into the dialog, as a file opened through the message window.
    virtual void OpenFile(const QString& /*fileName*/) {}
    /// What the rows are sent to: the column of an address or of a phone number, or none for letters.
    virtual void SetRecipientType(RecipientType /*type*/) {}
};

class RecipientsFileDialogsAlone;

/// The recipients-file dialog (ui/exchange/recipients_file_dialog.h), which ConnectWindows provides:
/// Instance<RecipientsFileDialogs>(). Until then, and in a program of this layer alone, RecipientsFileDialogsAlone
/// says that there is none; the file choice, its button and the commands that start from a file are then hidden.
class RecipientsFileDialogs {
public:
    using Standby = RecipientsFileDialogsAlone;

    virtual ~RecipientsFileDialogs() = default;
    virtual bool ProvidesRecipientsFileDialog() const = 0;
    /// A dialog of its own for one chooser, which the chooser's owner keeps as long as it lives; null without one.
    virtual std::unique_ptr<RecipientsFileSource> NewRecipientsFileDialog() = 0;
};

class RecipientsFileDialogsAlone : public RecipientsFileDialogs {
public:
    bool ProvidesRecipientsFileDialog() const override { return false; }
    std::unique_ptr<RecipientsFileSource> NewRecipientsFileDialog() override { return nullptr; }
};

/// What the chooser reads of the main window. The defaults stand for a program without one.
struct RecipientChooserWindow {
    /// The display mode and, for the group modes, the checked groups and whether their members are hidden.
    std::function<DisplayedMembers()> Displayed;
    /// The member grid is bound to the members table.
    std::function<bool()> GridBound;
    /// The member grid shows its "Tagged" column.
    std::function<bool()> TaggedColumnShown;
    /// The group tree, for counting a sending on its checked groups; null while there is none.
    std::function<const GroupTreeView*()> GroupTree;
};

/// One count and the choice and selection it belongs to; any other choice or selection finds nothing.
class TRecipientCountCache {
public:
    void Clear();
    /// -1 when the count was made for another choice or selection, or not at all.
    int Get(RecipientChoice choice, const QString& selection) const;
    void Put(RecipientChoice choice, const QString& selection, int count);
    int Key() const { return m_key; }

private:
    static constexpr int kEmptyKey = 1127;
    int m_key = kEmptyKey;
    int m_count = -1;
    QString m_selection;
};

struct RecipientCount {
    int Count = 0;
    bool Estimated = false;
};

struct RecipientDetails {
    QString Address;  ///< The phone number for SMS.
    QString Name;
    QString DisplayText;
    /// Whether the recipient is a member of the list, made current in the members table.
    bool IsMember = false;
    ExclusionReason Exclusion = ExclusionReason::NotExcluded;
};

class TRecipientChooser {
public:
    /// Takes the exclusion settings; the window (or the owner without one) calls SaveSettings when it goes. The host
    /// shows the addresses that a build from a file refused.
    explicit TRecipientChooser(SendingHost& host);

    RecipientChooserWindow Window;
    /// The recipients file; null while the owner has none.
    RecipientsFileSource* File = nullptr;

    // Set-up

    void SetRecipientType(RecipientType type, std::function<void(TRecipientChooser&)> onChange = {});
    RecipientType GetRecipientType() const { return m_type; }
    RecipientChoice GetRecipientMode() const { return m_choice; }
    /// Switches the members table's filter as the choice needs, then tells the owner.
    void SetRecipientMode(RecipientChoice choice);
    /// For the window: the owner's change callback.
    void NotifyChange();

    QStringList CustomList;
    void SetCustomList(const QStringList& lines);
    /// The custom list's lines that hold text, trimmed: the recipients of that choice.
    QStringList CustomLines() const;
    const QStringList& ExclusionList() const { return m_exclusions; }
    void SetExclusionList(const QStringList& entries);

    // The exclusion switches, as the window's controls hold them.
    bool ExcludeUnsubscribed = false;
    bool ExcludeLastDaysChecked = false;
    int LastDays = 7;  ///< 1 to 3650.
    bool ExcludeWithoutPostal = true;
    /// The last-days exclusion applies to member choices only.
    bool LastDaysEnabled() const;
    bool PostalEnabled() const { return m_type == RecipientType::Letter; }
    /// The unsubscribed switch counts for SMS and letters only with member choices.
    bool UnsubscribedEnabled() const;
    /// Clicking an exclusion control: the count made before no longer holds.
    void ExclusionsChanged() { m_cache.Clear(); }
    /// Writes the exclusion switches back to the program's settings.
    void SaveSettings() const;

    int GetExcludeLastDays() const;
    void SetExcludeLastDays(int days);

    /// Reloads a recipients file that changed; call before walking through or building.
    void PrepareRecipients();

    // Counts and texts

    int GetRawRecipientCount() const;
    RecipientCount GetRecipientCountEstimate();
    int GetRecipientCount() { return GetRecipientCountEstimate().Count; }
    QString GetRecipientsDescription(bool longForm) const;
    QString GetRecipientGroupsText() const;
    QString GetPersonalizationGroups() const;
    bool IsGroupSelection() const;
    /// The recipients are the members that the main window's current search or custom filter shows.
    bool IsSearchSelection() const;
    QStringList GetSelectedGroupNames() const;
    bool CanBuildListWhenSending() const;
    void IncrementGroupSentCounts() const;

    // Walking through the recipients; the index counts from 0.

    void FirstRecipient();
    bool NextRecipient();
    void PriorRecipient();
    void LastRecipient();
    bool IsFirstRecipient() const;
    bool IsLastRecipient();
    /// The next recipient whose text holds the text, wrapping round; a miss tells the user and keeps the current one.
    bool FindRecipient(const QString& text);
    qint64 CurrentIndex() const { return m_index; }

    /// The current recipient; with tokens, its personalization values; with testExclusion, why it would be left out.
    /// False after an error, which is shown.
    bool GetCurrentRecipientDetails(RecipientDetails& details, const QStringList* tokens = nullptr,
                                    QStringList* values = nullptr, bool testExclusion = false);
    TSmtpAddress GetCurrentRecipientAddress();

    /// Fills the open recipient table; its row count, or -1 after an error, which is shown.
    int BuildRecipientTable(bool personalized, const QStringList& tokens, int sentMailId);

    /// The questions of closing the window; false keeps it open.
    bool CanClose() const;

private:
    bool IsMemberChoice() const;
    /// The members of the selection with the contact the type needs, counted up to 500 raw recipients and cached;
    /// -1 when not known.
    int GetUniqueRecipientCount(int rawCount);
    DisplayedMembers Displayed() const;
    bool GridBound() const;
    bool InGroupModes() const;  ///< Display modes 4, 5 and 6.
    QString SelectionKey() const;
    qint64 MemberCount() const;

    SendingHost& m_host;
    RecipientType m_type = RecipientType::Email;
    RecipientChoice m_choice = RecipientChoice::AllMembers;
    std::function<void(TRecipientChooser&)> m_onChange;
    QStringList m_exclusions;
    qint64 m_index = 0;
    bool m_filterSaved = false;
    QString m_savedFilter;
    TRecipientCountCache m_cache;
};
