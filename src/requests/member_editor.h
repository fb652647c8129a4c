#pragma once

#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// The one editor of a member record, without a window: the indexed field model that both presentations of the
// member properties show, loading it from the current member, and saving it with its checks and the handling of an
// address that another member has already.

/// The fields of the editor by index. 0 to 36 are the rows of the compact grid; the rest exist only in the tabbed
/// presentation.
enum MemberFieldIndex : int {
    mfEmail = 0,
    mfFullName = 1,
    mfTitle = 2,
    mfFirstName = 3,
    mfLastName = 4,
    mfCompany = 5,
    mfAddress = 6,
    mfCity = 7,
    mfState = 8,
    mfZIP = 9,
    mfCountry = 10,
    mfPhone = 11,
    mfMobile = 12,
    mfFax = 13,
    mfBirthday = 14,
    mfGender = 15,
    mfLanguage = 16,
    mfUserID = 17,
    mfSubscriptionDate = 18,
    mfNewUser = 19,
    mfGroupMembership = 20,
    mfActivity = 21,
    mfMessagesSent = 22,
    mfLastMessage = 23,
    mfMessagesRead = 24,
    mfResponses = 25,
    mfMemberSent = 26,
    mfMessagesReturned = 27,
    mfVacation = 28,
    mfVacationSince = 29,
    mfVacationExpiry = 30,
    mfSendRights = 31,
    mfNotes = 32,
    mfLastUpdated = 33,
    mfLastReminder = 34,
    mfStarStatus = 35,
    mfSendAcknowledgement = 36,
    mfSendWelcome = 37,
    mfRemoteAdmin = 38,
    mfBounceCount = 39,
    mfLastBounce = 40,
};
inline constexpr int kMemberGridRows = 37;
inline constexpr int kMemberFieldCount = 41;

/// How a field is edited in the compact grid.
enum class MemberFieldKind { Text = 0, ReadOnly = 1, Date = 2, Stars = 3, YesNo = 4 };

struct MemberFieldInfo {
    const char* Caption;
    MemberFieldKind Kind;
};
/// The caption and kind of a grid row, 0 to 36.
const MemberFieldInfo& MemberGridField(int index);

/// The answers of the duplicate member confirmation.
enum DuplicateAnswer : int {
    DuplicateCancel = 2,
    DuplicateReplace = 10001,
    DuplicateMerge = 10002,
    DuplicateAddAnyway = 10003,
};

/// One row of a member's history as the editor lists it.
struct MemberHistoryItem {
    int Index = 0;
    int Code = 0;
    DateTime Date;
    QString Sentence;
    /// 1000000 + the sent-log ID of a message row, 9000000 + Index of an entry the user made, the group of a
    /// subscription, else -1.
    qint64 Reference = -1;

    enum Kind { Other, Message, UserEntry, Subscription };
    Kind RowKind() const;
};
/// The member's history rows whose sentence is not empty, oldest first. A member ID below 1 gives none.
QList<MemberHistoryItem> LoadMemberHistory(int memberId);

/// The field model of one member, and its load and save.
class MemberEditor {
public:
    enum Mode { EditCurrent = 0, NewBlank = 1, NewCopy = 2 };
    enum GroupsState { GroupsNotLoaded = 0, GroupsLoaded = 1, GroupsChanged = 2 };

    Mode EditMode() const { return m_mode; }
    void SetEditMode(Mode mode) { m_mode = mode; }
    bool IsNew() const { return m_mode != EditCurrent; }
    int EditedMemberId() const { return m_memberId; }
    QString LoadedAddress() const { return m_loadedAddress; }

    /// A field's text as the tabbed controls show it: line breaks as they are, dates in the short date format.
    QString Text(int index) const { return m_text.at(index); }
    void SetText(int index, const QString& text);
    bool Flag(int index) const { return m_flag.at(index); }
    void SetFlag(int index, bool on);
    DateTime Birthday() const { return m_birthday; }
    void SetBirthday(DateTime date);
    int BounceCount() const { return m_bounceCount; }
    void SetBounceCount(int count);
    int StarLevel() const { return m_starLevel; }
    QString StarHint() const { return m_starHint; }
    QString SubscriptionHint() const { return m_subscriptionHint; }
    /// The caption of the vacation box, which tells since when and until when.
    QString VacationCaption() const { return m_vacationCaption; }

    /// A row of the compact grid as it shows it.
    QString GridText(int row) const;
    /// The user edited a row of the compact grid. Only an edited address or notes row is read back with "|" as line
    /// breaks; a date or yes/no that does not read is kept and reported at the save.
    void SetGridText(int row, const QString& text);
    /// A row that the user edited holds a value that does not read; the save reports it.
    bool GridValuePending(int row) const { return m_pendingGrid.contains(row); }

    // Groups.
    GroupsState GroupState() const { return m_groupsState; }
    /// The member's own groups, as loaded: what a new blank member starts with is none.
    QSet<int> MemberGroups() const { return m_memberGroups; }
    QSet<int> CheckedGroups() const { return m_checkedGroups; }
    /// The group page was filled with the checks.
    void GroupsShown();
    /// The user checked or cleared a group.
    void SetGroupChecked(int groupId, bool checked);
    QString GroupSummary() const { return m_text.at(mfGroupMembership); }

    // Custom fields.
    QList<QPair<QString, QString>>& CustomFields() { return m_customFields; }
    const QList<QPair<QString, QString>>& CustomFields() const { return m_customFields; }
    bool CustomFieldsChanged() const { return m_customChanged; }
    void SetCustomFieldValue(int row, const QString& value);
    void MarkCustomFieldsChanged();

    // State.
    bool Modified() const { return m_modified; }
    void SetModified(bool modified);
    bool Saved() const { return m_saved; }
    bool Loading() const { return m_loading; }
    /// Runs when Modified is set, unless the editor is loading.
    std::function<void()> OnModified;
    /// Runs before a save question, so that a window can show the page concerned: 3 the groups.
    std::function<void(int page)> ShowPage;
    /// The "Send Welcome Message" box is shown, so that its tick decides the welcome messages.
    bool WelcomeBoxShown = false;
    /// The save answered the duplicate question for an existing member.
    bool DuplicateAnswered() const { return m_duplicateAnswered; }

    /// A new blank member: no groups, every custom field empty, no address loaded.
    void PrepareNewMember();
    /// Loads the current member of tblMain. Raises "No member found" for an empty list.
    void LoadMember();
    /// True when saved. Checks first, then writes the record, the duplicate's removal or merge and the groups in
    /// one transaction: a refused or failed save leaves every member and its history as it was.
    bool SaveMember();

    /// The location of the member's address for a map: the address lines, city, state, ZIP and country.
    QString MapLocation() const;
    bool HasMapLocation() const;

private:
    struct Duplicate;
    void CopyFromRecord(bool merge);
    void MergeCustomFieldsFrom(int memberId);
    bool ReadPendingGridValues();
    bool AskForNames();
    int FindDuplicate(Duplicate& duplicate);
    void WriteRecord(const Duplicate& duplicate);
    void MakeEditedMemberCurrent() const;
    void RefreshVacationCaption(DateTime expiry);

    Mode m_mode = EditCurrent;
    int m_memberId = 0;
    QString m_loadedAddress;
    std::array<QString, kMemberFieldCount> m_text;
    std::array<bool, kMemberFieldCount> m_flag{};
    DateTime m_birthday;
    DateTime m_lastBounce;
    int m_bounceCount = 0;
    int m_starLevel = 0;
    QString m_starHint;
    QString m_subscriptionHint;
    QString m_vacationCaption;
    QMap<int, QString> m_pendingGrid;
    GroupsState m_groupsState = GroupsNotLoaded;
    QSet<int> m_memberGroups;
    QSet<int> m_checkedGroups;
    QList<QPair<QString, QString>> m_customFields;
    bool m_customChanged = false;
    bool m_modified = false;
    bool m_saved = false;
    bool m_loading = false;
    bool m_duplicateAnswered = false;
};

/// Where a member record is exported to, and in what form.
struct MemberRecordExport {
    bool Csv = false;
    bool CustomFieldsOnly = false;
    /// The text of the history list's rows ("date", "sentence"); none when the history is not wanted.
    QList<QPair<QString, QString>> History;
    /// The subscribe report shown, if any.
    QString SubscriptionDetails;
    bool SubscriptionShown = false;
};
/// The member record as lines of label, separator and value. In CSV form a label or value that holds a comma, a
/// double quote or a line break is quoted, with its quotes doubled.
QString MemberRecordText(const MemberEditor& editor, const MemberRecordExport& form);
/// A CSV field as the record export writes it.
QString MemberRecordCsvField(const QString& text);

/// A file of custom-field values: "NAME,VALUE" or "NAME=VALUE" lines.
struct CustomFieldImport {
    QChar Separator;
    QList<QPair<QString, QString>> Rows;  ///< Names and trimmed values; lines without a name are left out.
};
/// Reads the lines. Raises "Import file is empty" and "Import file does not contain any separating characters (comma
/// or equals)".
CustomFieldImport ReadCustomFieldImport(const QString& text);
/// Takes the values into the editor's custom fields, asking once whether unknown fields with a value are to be
/// created. The number of values taken.
int ApplyCustomFieldImport(MemberEditor& editor, const CustomFieldImport& import);
